/*
 * Holds the network's own fields, which the DWG and DXF routines fill and write and
 * decomposeForSave adapts to the target version.
 */
#ifndef KA_DB_ASSOC_NETWORK_IMPL_H
#define KA_DB_ASSOC_NETWORK_IMPL_H

#include "KaDbAssocActionImpl.h"

class KaDbAssocNetwork;

// The record of an association network, filed as KaDbClassDescription<KaDbAssocNetwork> says.
class KaDbAssocNetworkImpl : public KaDbAssocActionImpl
{
public:
  static KaDbAssocNetworkImpl* getImpl(const KaDbAssocNetwork* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  KaInt32 m_networkVersion = 0;
  KaInt32 m_maxActionIndex = 0;
  std::vector<KaDbAssocListedId> m_actions;
  // Plain ids, filed as soft pointers without the flag that m_actions carries.
  std::vector<KaDbObjectId> m_namedActions;
};

#endif
