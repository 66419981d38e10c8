/*
 * Holds in memory the cell styles behind a cell style map object, with the entry points for its
 * audit and DXF reading.
 */
#ifndef KA_DB_CELL_STYLE_MAP_IMPL_H
#define KA_DB_CELL_STYLE_MAP_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"
#include "KaDbTableCellStyle.h"

#include <vector>

class KaDbCellStyleMap;

// The record of a cell style map, filed as KaDbClassDescription<KaDbCellStyleMap> says.
class KaDbCellStyleMapImpl : public KaDbObjectImpl
{
public:
  static KaDbCellStyleMapImpl* getImpl(const KaDbCellStyleMap* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  // Held by value in vector order; nothing in this field itself keeps names unique.
  std::vector<KaDbTableCellStyle> m_styles;
};

#endif
