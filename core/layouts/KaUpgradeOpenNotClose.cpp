#include "KaUpgradeOpenNotClose.h"

KaUpgradeOpenNotClose::KaUpgradeOpenNotClose(KaDbObject* pObject) : m_pObject(pObject)
{
  if (m_pObject && !m_pObject->isWriteEnabled())
  {
    m_pObject->upgradeOpen();
    m_upgraded = true;
  }
}

KaUpgradeOpenNotClose::~KaUpgradeOpenNotClose()
{
  if (!m_upgraded)
    return;
  try
  {
    m_pObject->xmitPropagateModify();
    m_pObject->downgradeOpen();
  }
  catch (...)
  {
    // A destructor cannot pass the error on; the object stays open for write.
  }
}
