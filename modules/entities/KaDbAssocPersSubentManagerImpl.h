#ifndef KA_DB_ASSOC_PERS_SUBENT_MANAGER_IMPL_H
#define KA_DB_ASSOC_PERS_SUBENT_MANAGER_IMPL_H

#include "KaDbObjectImpl.h"

#include <vector>

class KaDbAssocPersSubentManager;

// The record of the association framework's id manager, filed as
// KaDbClassDescription<KaDbAssocPersSubentManager> says.
class KaDbAssocPersSubentManagerImpl : public KaDbObjectImpl
{
public:
  static KaDbAssocPersSubentManagerImpl* getImpl(const KaDbAssocPersSubentManager* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  KaInt32 m_version = 2;
  KaInt32 m_head[3] = {3, 0, 2};
  KaInt32 m_lastId = 0;
  // The count of records and their integers, all records' in a row, as read: no drawing seen tells where
  // one record ends or what its integers are.
  KaInt32 m_records = 0;
  std::vector<KaInt32> m_recordData;
  std::vector<KaInt32> m_ids[2];
  bool m_flag = false;
};

#endif
