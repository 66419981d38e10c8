#ifndef KA_DB_TABLE_CONTENT_IMPL_H
#define KA_DB_TABLE_CONTENT_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"
#include "KaDbTableContent.h"

#include <vector>

// The record of a table's contents, filed as KaDbClassDescription<KaDbTableContent> says.
class KaDbTableContentImpl : public KaDbObjectImpl
{
public:
  static KaDbTableContentImpl* getImpl(const KaDbTableContent* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  // The contents' DWG form without the object's common part: a table of 2010 and later holds it inline.
  static KaResult dwgInContents(KaDbTableContent* pContent, KaDbDwgFiler* pFiler);
  static void dwgOutContents(const KaDbTableContent* pContent, KaDbDwgFiler* pFiler);

  KaString m_name;
  KaString m_description;
  std::vector<KaDbTableContent::Column> m_columns;
  std::vector<KaDbTableContent::Row> m_rows;
  KaInt32 m_linkedFlags = 0; // after the rows, kept as read
  KaDbTableCellStyle m_tableFormat;
  std::vector<KaDbTableContent::Range> m_merged;
  KaDbObjectId m_tableStyle;
};

#endif
