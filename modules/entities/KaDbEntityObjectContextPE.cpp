#include "KaDbEntityObjectContextPE.h"

#include "KaDbBlkRefObjectContextData.h"
#include "KaDbBlockReference.h"
#include "KaDbMText.h"
#include "KaDbMTextObjectContextData.h"
#include "KaDbText.h"
#include "KaDbTextObjectContextData.h"
#include "KaRxClass.h"
#include "KaStaticRxObject.h"

namespace
{
KaStaticRxObject<KaDbEntityObjectContextPE> g_pe;

// Attributes and their definitions derive from text, multiple inserts from the block reference: they
// inherit its extension.
KaRxClass* contextClasses(std::size_t i)
{
  KaRxClass* classes[] = {KaDbText::desc(), KaDbMText::desc(), KaDbBlockReference::desc()};
  return i < std::size(classes) ? classes[i] : nullptr;
}
} // namespace

KaDbObjectContextDataPtr KaDbEntityObjectContextPE::newDataFor(const KaDbObject* pObject)
{
  if (!KaDbBlockReference::cast(pObject).isNull())
    return KaDbObjectContextDataPtr(KaDbBlkRefObjectContextData::createObject().get());
  if (!KaDbMText::cast(pObject).isNull())
    return KaDbObjectContextDataPtr(KaDbMTextObjectContextData::createObject().get());
  if (!KaDbText::cast(pObject).isNull())
    return KaDbObjectContextDataPtr(KaDbTextObjectContextData::createObject().get());
  return KaDbObjectContextDataPtr();
}

KaDbObjectContextDataPtr KaDbEntityObjectContextPE::createContextData(const KaDbObject* pObject,
                                                                      const KaDbObjectContext* pContext,
                                                                      const KaDbObjectContext* pFrom) const
{
  KaDbObjectContextDataPtr pData = newDataFor(pObject);
  if (pData.isNull() || !pContext)
    return KaDbObjectContextDataPtr();
  const KaDbObjectContextDataPtr pStart = getContextData(pObject, pFrom);
  if (!pStart.isNull() && pStart->isA() == pData->isA())
    pData->copyFrom(pStart.get());
  else
    pData->copyFrom(pObject);
  pData->setContext(pContext);
  pData->setIsDefault(false);
  return pData;
}

void KaDbEntityObjectContextPE::attach()
{
  // Without the core's context classes (a partial start) there is nothing to attach to.
  if (!KaDbObjectContextPE::desc() || !KaDbObjectContextInterface::desc())
    return;
  for (std::size_t i = 0; KaRxClass* pClass = contextClasses(i); ++i)
    pClass->addX(KaDbObjectContextInterface::desc(), &g_pe);
}

void KaDbEntityObjectContextPE::detach()
{
  if (!KaDbObjectContextPE::desc() || !KaDbObjectContextInterface::desc())
    return;
  for (std::size_t i = 0; KaRxClass* pClass = contextClasses(i); ++i)
    pClass->delX(KaDbObjectContextInterface::desc());
}
