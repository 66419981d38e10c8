#ifndef KA_DB_PERS_SUBENT_MANAGER_IMPL_H
#define KA_DB_PERS_SUBENT_MANAGER_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"

#include <vector>

class KaDbPersSubentManager;

// The record of the manager of persistent ids, filed as KaDbClassDescription<KaDbPersSubentManager> says.
class KaDbPersSubentManagerImpl : public KaDbObjectImpl
{
public:
  static KaDbPersSubentManagerImpl* getImpl(const KaDbPersSubentManager* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  KaInt32 m_version = 2;
  KaInt32 m_head[3] = {0, 2, 0};
  std::vector<KaInt32> m_entries;
};

#endif
