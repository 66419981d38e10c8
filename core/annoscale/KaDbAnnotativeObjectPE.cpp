/*
 * Gives the default answers of the annotative extension and finds the one attached to a class. An
 * object is looked up through its class; a null object, a null class or an extension of another
 * type gives null, so callers must test the result.
 */
#include "KaDbAnnotativeObjectPE.h"

#include "KaRxClass.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAnnotativeObjectPE, KaRxObject, KA_RX_NO_CONSTRUCTOR);

bool KaDbAnnotativeObjectPE::forceAnnoAllVisible(const KaDbObject*) const
{
  return false;
}

KaResult KaDbAnnotativeObjectPE::setForceAnnoAllVisible(KaDbObject*, bool) const
{
  return eNotImplementedYet;
}

KaResult KaDbAnnotativeObjectPE::resetScaleDependentProperties(KaDbObject*)
{
  return eNotImplementedYet;
}

bool KaDbAnnotativeObjectPE::decompose(KaDbObject*, int, int)
{
  return false;
}

KaDbAnnotativeObjectPE* KaDbAnnotativeObjectPE::of(const KaRxObject* pObject)
{
  return pObject ? of(pObject->isA()) : nullptr;
}

KaDbAnnotativeObjectPE* KaDbAnnotativeObjectPE::of(const KaRxClass* pClass)
{
  if (!pClass)
    return nullptr;
  // The class keeps its extension alive while attached.
  return dynamic_cast<KaDbAnnotativeObjectPE*>(pClass->getX(KaDbAnnotativeObjectPE::desc()).get());
}
