/*
 * Collects the references an object files while it is cloned, then clones the objects they lead
 * to. The write overrides and addReference() fill m_refs, and defaultProcessReferences() takes
 * objects from it until nextToCopy() has no more.
 */
#include "KaDbWblockCloneFilerImpl.h"
#include "KaDbObject.h"

KaDbWblockCloneFilerImpl::KaDbWblockCloneFilerImpl(KaDbIdMapping* pMapping) : KaDbCloneFilerBase(pMapping) {}

void KaDbWblockCloneFilerImpl::wrSoftOwnershipId(const KaDbObjectId& id)
{
  Base::wrSoftOwnershipId(id);
  m_refs.setOwnerXlated(id);
}

void KaDbWblockCloneFilerImpl::wrHardOwnershipId(const KaDbObjectId& id)
{
  Base::wrHardOwnershipId(id);
  // The flag tells an owned object from one that is merely pointed to, which wrHardPointerId()
  // adds with false.
  m_refs.add(id, true);
}

void KaDbWblockCloneFilerImpl::wrHardPointerId(const KaDbObjectId& id)
{
  Base::wrHardPointerId(id);
  m_refs.add(id, false);
}

void KaDbWblockCloneFilerImpl::addReference(const KaDbObjectId& id, KaDb::ReferenceType refType)
{
  if (refType == KaDb::kHardPointerRef || refType == KaDb::kHardOwnershipRef)
    m_refs.add(id, false);
}

void KaDbWblockCloneFilerImpl::defaultProcessReferences()
{
  KaDbObjectIdContainer::NestingScope nesting;
  start();
  for (KaDbObjectPtr pObject, pOwnerCopy; m_refs.nextToCopy(pObject, pOwnerCopy);)
  {
    if (pObject->database() == idMapping()->destDb())
      continue;
    pObject->wblockClone(*idMapping(), pOwnerCopy.get(), false);
  }
}
