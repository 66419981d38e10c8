#include "KaDbEntityAnnotativePE.h"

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

KaResult KaDbEntityAnnotativePE::setAnnotative(KaDbObject*, bool)
{
  // Waits for the context data classes of text, MTEXT, dimensions, leaders and hatches.
  return eNotImplementedYet;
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
