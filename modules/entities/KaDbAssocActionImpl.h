/*
 * Keeps the fields of an association action between reading and writing; the version tells whether
 * the parameters are held here or by the body.
 */
#ifndef KA_DB_ASSOC_ACTION_IMPL_H
#define KA_DB_ASSOC_ACTION_IMPL_H

#include "KaDbAssocFilingSteps.h"
#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"

#include <vector>

class KaDbAssocAction;

// The record of an association action, filed as KaDbClassDescription<KaDbAssocAction> says.
class KaDbAssocActionImpl : public KaDbObjectImpl
{
public:
  static KaDbAssocActionImpl* getImpl(const KaDbAssocAction* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  // A new record starts in the form of 2013 and later.
  KaInt32 m_version = 2;
  KaInt32 m_status = 0;
  KaDbObjectId m_owningNetwork;
  KaDbObjectId m_body;
  KaInt32 m_actionIndex = 0;
  KaInt32 m_maxDependencyIndex = 0;
  std::vector<KaDbAssocListedId> m_dependencies;
  // Owned by the action, and empty in version 1.
  std::vector<KaDbObjectId> m_params;
};

#endif
