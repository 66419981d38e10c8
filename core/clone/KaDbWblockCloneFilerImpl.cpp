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
  KaDbIdMapping* pMapping = idMapping();
  start();
  for (KaDbObjectId id; nextReference(id);)
  {
    KaDbObjectPtr pObject;
    if (id.openObject(pObject, KaDb::kForRead, false) != eOk)
      continue;
    if (pObject->database() == pMapping->destDb())
      continue;
    KaDbIdPair ownerPair(pObject->ownerId(), KaDbObjectId(), false, false, false);
    KaDbObjectPtr pOwnerClone;
    if (!ownerPair.key().isNull() && pMapping->compute(ownerPair) && !ownerPair.value().isNull())
      pOwnerClone = ownerPair.value().openObject(KaDb::kForRead);
    pObject->wblockClone(*pMapping, pOwnerClone.get(), false);
  }
}
