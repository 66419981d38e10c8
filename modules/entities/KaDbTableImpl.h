#ifndef KA_DB_TABLE_IMPL_H
#define KA_DB_TABLE_IMPL_H

#include "KaDbBlockReferenceImpl.h"
#include "KaDbTable.h"
#include "KaDbTableContent.h"
#include "KaBitBinaryData.h"

#include <vector>

// A table's state on top of its block reference. Groups of the table a file gives that are not fields here
// (overrides of the table as a whole) are kept in file order and written back.
class KaDbTableImpl : public KaDbBlockReferenceImpl
{
public:
  static KaDbTableImpl* getImpl(const KaDbTable* pTable);

  // The table's subclass is read whole as soon as its marker comes: its group codes repeat the insert's.
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  void dwgInOwn(KaDbDwgFiler* pFiler) override;
  void dwgOutOwn(KaDbDwgFiler* pFiler) const override;
  void audit(KaDbAuditInfo* pAudit) override;

  // DWG files up to 2004 (the form before cell values); what it cannot say waits, named.
  void dwgInFileForm(KaDbDwgFiler* pFiler);
  void dwgOutFileForm(KaDbDwgFiler* pFiler) const;
  // DWG files from 2010: the contents with their layout; the table's rows, columns and cells are made of them.
  void dwgInContentForm(KaDbDwgFiler* pFiler);
  void dwgOutContentForm(KaDbDwgFiler* pFiler) const;
  // The contents of a table of another source for a file from 2010: those its DXF file keeps (the contents and
  // laid-out cells its round-trip record names) while they agree with its rows, columns and cells; else why not.
  KaString makeContentForm(const KaDbTable* pTable) const;
  // Whether the formats of the contents a DWG file from 2010 gave are lost where the table's own form is written.
  bool contentFormatsLost(const KaDbTable* pTable) const;
  void dxfInTable(KaDbDxfFiler* pFiler);
  void dxfOutTable(const KaDbTable* pTable, KaDbDxfFiler* pFiler) const;

  KaDbObjectId m_tableStyle;
  KaDbObjectId m_blockRecord; // the record of the table's block as the file names it (343)
  KaGeVector3d m_direction{1.0, 0.0, 0.0};
  KaInt32 m_flags = 0;
  KaInt32 m_overrides[4] = {0, 0, 0, 0};
  KaInt16 m_dataVersion = 0;
  std::vector<double> m_rowHeights;
  std::vector<double> m_columnWidths;
  std::vector<KaDbTable::Cell> m_cells;
  std::vector<KaResBufPtr> m_headExtra; // before the row heights
  std::vector<KaResBufPtr> m_tail;      // after the cells
  // The form of DWG files from 2010, as read: written back there while the cells are not set anew.
  KaDbTableContentPtr m_content;
  KaDb::DwgVersion m_contentVersion = KaDb::kDHL_2018;
  KaBitBinaryData m_tailBits; // after the contents
  // Made for one DWG write by makeContentForm: the contents and the table's breaks into parts.
  struct Break
  {
    KaGePoint3d offset;
    KaInt32 firstRow = 0, lastRow = 0;
  };
  mutable KaDbTableContentPtr m_madeContent;
  mutable std::vector<Break> m_madeBreaks;
  mutable bool m_madeLoses = false; // the table says more than the contents made for it
  KaUInt8 m_headByte = 0;
  KaDbObjectId m_headRef;
  KaInt32 m_headValues[2] = {0, 0};
  mutable KaString m_lostInFile;        // what the last DWG file write left out
  KaString m_fileFormRefused;           // why the last DWG file read could not take the table, if it could not
};

#endif
