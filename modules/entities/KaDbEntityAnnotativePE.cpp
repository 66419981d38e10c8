#include "KaDbEntityAnnotativePE.h"

#include "KaDbDictionary.h"
#include "KaDbDimension.h"
#include "KaDbEntityImpl.h"
#include "KaDbFcf.h"
#include "KaDbHatch.h"
#include "KaDbLeader.h"
#include "KaDbMText.h"
#include "KaDbText.h"
#include "KaStaticRxObject.h"

namespace
{
KaStaticRxObject<KaDbEntityAnnotativePE> g_pe;

// Attributes and their definitions derive from text and inherit its extension.
KaRxClass* annotativeClasses(std::size_t i)
{
  KaRxClass* classes[] = {KaDbText::desc(), KaDbMText::desc(), KaDbDimension::desc(), KaDbLeader::desc(),
                          KaDbFcf::desc(), KaDbHatch::desc()};
  return i < std::size(classes) ? classes[i] : nullptr;
}
} // namespace

bool KaDbEntityAnnotativePE::annotative(const KaDbObject* pObject) const
{
  if (!pObject)
    return false;
  if (KaDbObjectImpl::getImpl(pObject)->isAnnotativeByXdata())
    return true;
  KaDbEntityPtr pEntity = KaDbEntity::cast(pObject);
  return !pEntity.isNull() && KaDbEntityImpl::getImpl(pEntity.get())->isAnnotativeForRendering();
}

KaResult KaDbEntityAnnotativePE::setAnnotative(KaDbObject* pObject, bool annotative)
{
  if (!pObject)
    return eNullObjectPointer;
  // Making one annotative needs the data of the current scale, which the context data classes of
  // text, MTEXT, dimensions, leaders and hatches would make.
  if (annotative)
    return eNotImplementedYet;
  pObject->assertWriteEnabled();
  // An application name alone takes its data away: the marker goes.
  if (!pObject->xData(L"AcadAnnotative").isNull())
    pObject->setXData(KaResBuf::newRb(1001, KaString(L"AcadAnnotative")).get());
  if (KaDbEntityPtr pEntity = KaDbEntity::cast(pObject); !pEntity.isNull())
    KaDbEntityImpl::getImpl(pEntity.get())->createContextDataManager();
  const KaDbObjectId xdict = pObject->extensionDictionary();
  KaDbDictionaryPtr pDict = xdict.isNull() ? KaDbDictionaryPtr() : KaDbDictionary::cast(xdict.openObject(KaDb::kForWrite).get());
  if (!pDict.isNull() && pDict->has(KaString(L"AcDbContextDataManager")))
  {
    const KaDbObjectId removed = pDict->remove(KaString(L"AcDbContextDataManager"));
    if (KaDbObjectPtr pGone = removed.isNull() ? KaDbObjectPtr() : removed.openObject(KaDb::kForWrite); !pGone.isNull())
      pGone->erase(true);
  }
  return eOk;
}

void KaDbEntityAnnotativePE::attach()
{
  // Without the core's annotation classes (a partial start) there is nothing to attach to.
  if (!KaDbAnnotativeObjectPE::desc())
    return;
  for (std::size_t i = 0; KaRxClass* pClass = annotativeClasses(i); ++i)
    pClass->addX(KaDbAnnotativeObjectPE::desc(), &g_pe);
}

void KaDbEntityAnnotativePE::detach()
{
  if (!KaDbAnnotativeObjectPE::desc())
    return;
  for (std::size_t i = 0; KaRxClass* pClass = annotativeClasses(i); ++i)
    pClass->delX(KaDbAnnotativeObjectPE::desc());
}
