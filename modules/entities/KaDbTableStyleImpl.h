#ifndef KA_DB_TABLE_STYLE_IMPL_H
#define KA_DB_TABLE_STYLE_IMPL_H

#include "KaCmColor.h"
#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"
#include "KaDbTableCellStyle.h"

#include <array>
#include <utility>
#include <vector>

class KaDbTableStyle;

// The record of a table style, filed as KaDbClassDescription<KaDbTableStyle> says: the plain fields
// described, the three rows as one step.
class KaDbTableStyleImpl : public KaDbObjectImpl
{
public:
  static KaDbTableStyleImpl* getImpl(const KaDbTableStyle* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  struct Border
  {
    KaInt16 lineWeight = -2;
    bool visible = true;
    KaCmColor color{KaCmEntityColor::kByBlock};
  };
  struct Row
  {
    KaDbObjectId textStyle;
    KaString textStyleName; // as filed, for a drawing whose text styles are not known
    double textHeight = 0.18;
    KaInt16 alignment = 2;
    KaCmColor textColor{KaCmEntityColor::kByBlock};
    KaCmColor fillColor{KaCmEntityColor::kByACI};
    bool fillOn = false;
    KaInt32 dataType = 512;
    KaInt32 unitType = 0;
    KaString format;
    std::array<Border, 6> borders;
  };

  KaInt16 m_version = 0;
  KaString m_description;
  KaInt16 m_flowDirection = 0;
  KaInt16 m_flags = 0;
  double m_horzMargin = 0.06;
  double m_vertMargin = 0.06;
  bool m_titleSuppressed = false;
  bool m_headerSuppressed = false;
  // Data, title, header: the file order.
  std::array<Row, 3> m_rows;
  // The form of DWG files from 2010: the flags it gives after the description, the whole table's cell
  // style and the cell styles by key. Empty while the style came from elsewhere: made from the rows (or
  // the style's cell style map) when such a file is written.
  KaInt32 m_cellFlowFlags = 0;
  KaInt32 m_cellFlags = 101;
  bool m_hasCellStyles = false;
  KaDbTableCellStyle m_tableCellStyle;
  std::vector<std::pair<KaInt32, KaDbTableCellStyle>> m_cellStyles;
  // The table these files name after the cell styles (a template; none in the drawings seen).
  KaDbObjectId m_template;
  // Where a DXF reading is: past the style's own values, in which row.
  bool m_readHeadSeen = false;
  int m_readRow = -1;
};

#endif
