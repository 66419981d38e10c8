/*
 * Default bodies of the transform overrule: each passes its call to the next overrule that applies
 * to the subject or, at the end of the chain, to the entity's own sub operation. One link does the
 * work, and its answer is returned unchanged.
 */
#include "KaDbTransformOverrule.h"

#include "KaViVezaClassTable.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbTransformOverrule, KaRxOverrule, KA_RX_NO_CONSTRUCTOR);

KaResult KaDbTransformOverrule::transformBy(KaDbEntity* pSubject, const KaGeMatrix3d& xform)
{
  if (KaDbTransformOverrule* pNext = next(pSubject))
    return pNext->transformBy(pSubject, xform);
  return pSubject->subTransformBy(xform);
}

KaResult KaDbTransformOverrule::getTransformedCopy(const KaDbEntity* pSubject, const KaGeMatrix3d& xform,
                                                   KaSmartPtr<KaDbEntity>& pCopy)
{
  // pCopy is the caller's own smart pointer, passed down by reference; the result code travels
  // separately from it.
  if (KaDbTransformOverrule* pNext = next(pSubject))
    return pNext->getTransformedCopy(pSubject, xform, pCopy);
  return pSubject->subGetTransformedCopy(xform, pCopy);
}

KaResult KaDbTransformOverrule::explode(const KaDbEntity* pSubject, KaDbEntityPtrArray& pieces)
{
  if (KaDbTransformOverrule* pNext = next(pSubject))
    return pNext->explode(pSubject, pieces);
  return pSubject->subExplode(pieces);
}

bool KaDbTransformOverrule::cloneMeForDragging(KaDbEntity* pSubject)
{
  // The answers of several overrules are not combined: the first one that does not call on
  // decides.
  if (KaDbTransformOverrule* pNext = next(pSubject))
    return pNext->cloneMeForDragging(pSubject);
  return pSubject->subCloneMeForDragging();
}

bool KaDbTransformOverrule::hideMeForDragging(const KaDbEntity* pSubject)
{
  if (KaDbTransformOverrule* pNext = next(pSubject))
    return pNext->hideMeForDragging(pSubject);
  return pSubject->subHideMeForDragging();
}
