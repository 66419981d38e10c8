#ifndef KA_DB_LAYER_STATE_MANAGER_IMPL_H
#define KA_DB_LAYER_STATE_MANAGER_IMPL_H

#include <set>

#include "KaDbLayerStateManager.h"

// The record of a layer-state manager: its reactors, its drawing, the last state restored and the
// states external references brought in.
class KA_EXPORT KaDbLayerStateManagerImpl
{
public:
  static KaDbLayerStateManagerImpl* getImpl(const KaDbLayerStateManager* pManager) { return pManager->m_pImpl; }

  // Each reactor in order of registration; the count is read anew before each call.
  template <class Call>
  void notify(Call&& call)
  {
    for (KaArray<KaSmartPtr<KaDbLayerStateManagerReactor>>::size_type i = 0; i < m_reactors.length(); ++i)
    {
      KaSmartPtr<KaDbLayerStateManagerReactor> pReactor = m_reactors[i];
      call(pReactor.get());
    }
  }

  KaArray<KaSmartPtr<KaDbLayerStateManagerReactor>> m_reactors;
  KaDbDatabase* m_pDb = nullptr;
  KaString m_lastRestored;
  std::set<KaDbObjectId> m_dependentStates;
};

#endif
