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
  if (refType == KaDb::kSoftOwnershipRef || refType == KaDb::kHardOwnershipRef)
    m_refs.add(id, false);
}

void KaDbDeepCloneFilerImpl::defaultProcessReferences()
{
  KaDbIdMapping* pMapping = idMapping();
  start();
  for (KaDbObjectId id; nextReference(id);)
  {
    KaDbObjectPtr pObject;
    if (id.openObject(pObject, KaDb::kForRead, false) != eOk)
      continue;
    KaDbIdPair ownerPair(pObject->ownerId(), KaDbObjectId(), false, false, false);
    KaDbObjectPtr pOwnerClone;
    if (!ownerPair.key().isNull() && pMapping->compute(ownerPair) && !ownerPair.value().isNull())
      pOwnerClone = ownerPair.value().openObject(KaDb::kForRead);
    pObject->deepClone(*pMapping, pOwnerClone.get(), false);
  }
}
