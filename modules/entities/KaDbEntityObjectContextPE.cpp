/*
 * Gives annotative entities the data object that holds their look at one annotation scale. attach
 * hangs a single shared extension on eight entity classes, and derived classes find it through
 * their parent. When a scale is added, createContextData asks newDataFor for an empty data object
 * of the right class, fills it from the source scale or the entity, and binds it to the new scale.
 * The choice of class is a chain of casts in which the order matters, because some kinds derive
 * from others. attach has to run after the entity classes are registered, and detach before they
 * are removed.
 */
#include "KaDbEntityObjectContextPE.h"

#include "KaDb2LineAngularDimension.h"
#include "KaDb3PointAngularDimension.h"
#include "KaDbAlignedDimension.h"
#include "KaDbAlignedDimensionObjectContextData.h"
#include "KaDbAngularDimensionObjectContextData.h"
#include "KaDbArcDimension.h"
#include "KaDbAttribute.h"
#include "KaDbAttributeDefinition.h"
#include "KaDbBlkRefObjectContextData.h"
#include "KaDbBlockReference.h"
#include "KaDbDiametricDimension.h"
#include "KaDbDiametricDimensionObjectContextData.h"
#include "KaDbFcf.h"
#include "KaDbFcfObjectContextData.h"
#include "KaDbHatch.h"
#include "KaDbHatchScaleContextData.h"
#include "KaDbLeader.h"
#include "KaDbLeaderObjectContextData.h"
#include "KaDbMLeader.h"
#include "KaDbMLeaderObjectContextData.h"
#include "KaDbMTextAttributeObjectContextData.h"
#include "KaDbOrdinateDimension.h"
#include "KaDbOrdinateDimensionObjectContextData.h"
#include "KaDbRadialDimension.h"
#include "KaDbRadialDimensionLarge.h"
#include "KaDbRadialDimensionLargeObjectContextData.h"
#include "KaDbRadialDimensionObjectContextData.h"
#include "KaDbRotatedDimension.h"
#include "KaDbMText.h"
#include "KaDbMTextObjectContextData.h"
#include "KaDbText.h"
#include "KaDbTextObjectContextData.h"
#include "KaRxClass.h"
#include "KaStaticRxObject.h"

namespace
{
// One static instance serves all the classes. It can be shared because the extension has no fields
// of its own: whatever it works on arrives as an argument.
KaStaticRxObject<KaDbEntityObjectContextPE> g_pe;

// Attributes and their definitions derive from text, multiple inserts from the block reference and the
// kinds of dimension from the dimension: they inherit its extension.
KaRxClass* contextClasses(std::size_t i)
{
  // The array is built anew on each call because descriptors exist only between rxInit and
  // rxUninit; a static table could keep stale ones. The loops in attach and detach stop at the
  // first null, so an unregistered class in the middle would also cut off those after it.
  KaRxClass* classes[] = {KaDbText::desc(),      KaDbMText::desc(), KaDbBlockReference::desc(), KaDbDimension::desc(),
                          KaDbLeader::desc(),    KaDbFcf::desc(),   KaDbHatch::desc(),          KaDbMLeader::desc()};
  // Null past the end is what stops the callers' loops: with eight classes, index 8 ends them.
  return i < std::size(classes) ? classes[i] : nullptr;
}

template <class Data>
KaDbObjectContextDataPtr made()
{
  // The base-typed pointer is built while the temporary from createObject is still alive; the
  // temporary gives up its hold only at the end of the full expression, so the object survives the
  // change of type.
  return KaDbObjectContextDataPtr(Data::createObject().get());
}

// Attributes and attribute definitions are separate classes, so each needs its own cast. An object
// that is neither, plain text included, answers false and goes on to the text test in newDataFor.
bool multilineAttribute(const KaDbObject* pObject)
{
  if (KaDbAttributePtr p = KaDbAttribute::cast(pObject); !p.isNull())
    return p->isMTextAttribute();
  if (KaDbAttributeDefinitionPtr p = KaDbAttributeDefinition::cast(pObject); !p.isNull())
    return p->isMTextAttribute();
  return false;
}

// Several kinds share a data class: rotated and aligned dimensions use one, and the two angular
// kinds and the arc dimension another. A dimension of any other kind gets null, which
// createContextData passes on as "no data".
KaDbObjectContextDataPtr dimensionDataFor(const KaDbObject* pObject)
{
  if (!KaDbRotatedDimension::cast(pObject).isNull() || !KaDbAlignedDimension::cast(pObject).isNull())
    return made<KaDbAlignedDimensionObjectContextData>();
  if (!KaDb2LineAngularDimension::cast(pObject).isNull() || !KaDb3PointAngularDimension::cast(pObject).isNull() ||
      !KaDbArcDimension::cast(pObject).isNull())
    return made<KaDbAngularDimensionObjectContextData>();
  if (!KaDbDiametricDimension::cast(pObject).isNull())
    return made<KaDbDiametricDimensionObjectContextData>();
  if (!KaDbRadialDimensionLarge::cast(pObject).isNull())
    return made<KaDbRadialDimensionLargeObjectContextData>();
  if (!KaDbRadialDimension::cast(pObject).isNull())
    return made<KaDbRadialDimensionObjectContextData>();
  if (!KaDbOrdinateDimension::cast(pObject).isNull())
    return made<KaDbOrdinateDimensionObjectContextData>();
  return KaDbObjectContextDataPtr();
}
} // namespace

KaDbObjectContextDataPtr KaDbEntityObjectContextPE::newDataFor(const KaDbObject* pObject)
{
  if (!KaDbBlockReference::cast(pObject).isNull())
    return KaDbObjectContextDataPtr(KaDbBlkRefObjectContextData::createObject().get());
  if (!KaDbMText::cast(pObject).isNull())
    return made<KaDbMTextObjectContextData>();
  // Must come before the text test: attributes derive from text, so a multiline attribute would
  // otherwise be given single-line text data.
  if (multilineAttribute(pObject))
    return made<KaDbMTextAttributeObjectContextData>();
  if (!KaDbText::cast(pObject).isNull())
    return made<KaDbTextObjectContextData>();
  if (!KaDbDimension::cast(pObject).isNull())
    return dimensionDataFor(pObject);
  if (!KaDbLeader::cast(pObject).isNull())
    return made<KaDbLeaderObjectContextData>();
  if (!KaDbFcf::cast(pObject).isNull())
    return made<KaDbFcfObjectContextData>();
  if (!KaDbHatch::cast(pObject).isNull())
    return made<KaDbHatchScaleContextData>();
  if (!KaDbMLeader::cast(pObject).isNull())
    return made<KaDbMLeaderObjectContextData>();
  return KaDbObjectContextDataPtr();
}

KaDbObjectContextDataPtr KaDbEntityObjectContextPE::createContextData(const KaDbObject* pObject,
                                                                      const KaDbObjectContext* pContext,
                                                                      const KaDbObjectContext* pFrom) const
{
  // Created before the source is looked up because its class decides whether the source's data can
  // be copied.
  KaDbObjectContextDataPtr pData = newDataFor(pObject);
  if (pData.isNull() || !pContext)
    return KaDbObjectContextDataPtr();
  const KaDbObjectContextDataPtr pStart = getContextData(pObject, pFrom);
  // The classes must match exactly. An attribute that has since become multiline may still hold
  // text data at the old scale; that cannot fill the new multiline data, so the entity itself is
  // the source instead.
  if (!pStart.isNull() && pStart->isA() == pData->isA())
    pData->copyFrom(pStart.get());
  else
    pData->copyFrom(pObject);
  // Set after the copy, so that the new data names its own scale and is not the default, whatever
  // the source carried.
  pData->setContext(pContext);
  pData->setIsDefault(false);
  return pData;
}

void KaDbEntityObjectContextPE::attach()
{
  // Without the core's context classes (a partial start) there is nothing to attach to.
  if (!KaDbObjectContextPE::desc() || !KaDbObjectContextInterface::desc())
    return;
  // The extension is filed under the interface's descriptor, not its own class's, so detach has to
  // remove it by that same key.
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
