/*
 * Collects what an object owns while that object writes itself, then deep-clones each collected
 * object under its owner's copy.
 */
#include "KaDbDeepCloneFilerImpl.h"
#include "KaDbObject.h"

KaDbDeepCloneFilerImpl::KaDbDeepCloneFilerImpl(KaDbIdMapping* pMapping) : KaDbCloneFilerBase(pMapping) {}

void KaDbDeepCloneFilerImpl::wrSoftOwnershipId(const KaDbObjectId& id)
{
  Base::wrSoftOwnershipId(id);
  m_refs.add(id, true);
}

void KaDbDeepCloneFilerImpl::wrHardOwnershipId(const KaDbObjectId& id)
{
  Base::wrHardOwnershipId(id);
  m_refs.add(id, true);
}

void KaDbDeepCloneFilerImpl::addReference(const KaDbObjectId& id, KaDb::ReferenceType refType)
{
  // Ownership reported without being written is collected without the owner-translated mark, so
  // the copy still has to be attached to its owner later.
  if (refType == KaDb::kSoftOwnershipRef || refType == KaDb::kHardOwnershipRef)
    m_refs.add(id, false);
}

void KaDbDeepCloneFilerImpl::defaultProcessReferences()
{
  KaDbObjectIdContainer::NestingScope nesting;
  start();
  for (KaDbObjectPtr pObject, pOwnerCopy; m_refs.nextToCopy(pObject, pOwnerCopy);)
  {
    pObject->deepClone(*idMapping(), pOwnerCopy.get(), false);
  }
}
