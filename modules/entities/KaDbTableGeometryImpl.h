/*
 * Holds the row and column counts and the one flat list of cells behind a table geometry, with the
 * hooks that audit it and take its DXF groups one at a time.
 */
#ifndef KA_DB_TABLE_GEOMETRY_IMPL_H
#define KA_DB_TABLE_GEOMETRY_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"
#include "KaDbTableGeometry.h"

#include <vector>

// The record of a table geometry, filed as KaDbClassDescription<KaDbTableGeometry> says.
class KaDbTableGeometryImpl : public KaDbObjectImpl
{
public:
  static KaDbTableGeometryImpl* getImpl(const KaDbTableGeometry* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaInt32 m_rows = 0;
  KaInt32 m_columns = 0;
  std::vector<KaDbTableGeometry::Cell> m_cells;
};

#endif
