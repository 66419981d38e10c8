/*
 * Declares the fields of a history object and the functions that take its DXF groups.
 */
#ifndef KA_DB_SH_HISTORY_IMPL_H
#define KA_DB_SH_HISTORY_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"

class KaDbShHistory;

// The record of a solid's history, filed as KaDbClassDescription<KaDbShHistory> says.
class KaDbShHistoryImpl : public KaDbObjectImpl
{
public:
  static KaDbShHistoryImpl* getImpl(const KaDbShHistory* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  // Returns true only for a group it has read, which is 280 or 281.
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaInt32 m_majorVersion = 33;
  KaInt32 m_minorVersion = 29;
  // Filed as a hard ownership id, DXF group 360.
  KaDbObjectId m_graph;
  KaInt32 m_nextNodeId = 1;
  bool m_showHistory = false;
  bool m_recordHistory = false;
};

#endif
