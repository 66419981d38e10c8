/*
 * Holds the state behind a KaDbDataTable, which its accessors and its DWG and DXF functions reach
 * through getImpl.
 */
#ifndef KA_DB_DATA_TABLE_IMPL_H
#define KA_DB_DATA_TABLE_IMPL_H

#include "KaDbDataTable.h"
#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"

#include <vector>

// The record of a table of data, filed as KaDbClassDescription<KaDbDataTable> says.
class KaDbDataTableImpl : public KaDbObjectImpl
{
public:
  static KaDbDataTableImpl* getImpl(const KaDbDataTable* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaInt16 m_flags = 0;
  KaString m_name;
  KaInt32 m_rows = 0;
  // Each column has m_rows values, in its type's vector.
  std::vector<KaDbDataTable::Column> m_columns;
};

#endif
