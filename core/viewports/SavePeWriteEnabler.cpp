/*
 * The constructor upgrades an object open for read and remembers it, so that the destructor
 * downgrades only what was upgraded.
 */
#include "SavePeWriteEnabler.h"

SavePeWriteEnabler::SavePeWriteEnabler(KaRxObject* pObject)
{
  KaDbObject* pDbObject = dynamic_cast<KaDbObject*>(pObject);
  if (!pDbObject || pDbObject->isWriteEnabled())
    return;
  pDbObject->upgradeOpen();
  m_pUpgraded = KaDbObjectPtr(pDbObject);
}

SavePeWriteEnabler::~SavePeWriteEnabler()
{
  if (!m_pUpgraded.isNull())
    m_pUpgraded->downgradeOpen();
}
