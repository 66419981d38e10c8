/*
 * Counts the hard references that reach chosen objects as they are reported to addReference. init
 * ties each id to a slot in the caller's array; the map keeps raw pointers, so that array must
 * outlive the counting. References within the controller's database also go on to the controller,
 * while foreign ownerships are queued.
 */
#include "KaDbCountFiler.h"

#include "KaDbFilerController.h"

KaDbCountFiler::KaDbCountFiler() = default;

KaDbCountFiler::~KaDbCountFiler() = default;

void KaDbCountFiler::init(const IdArray& ids, KaUInt32* pCounts)
{
  m_counters.clear();
  if (!pCounts)
    return;
  for (KaUInt32 i = 0; i < ids.size(); ++i)
    if (!ids[i].isErased())
      m_counters[ids[i]] = pCounts + i;
}

void KaDbCountFiler::countReference(const KaDbObjectId& id)
{
  auto it = m_counters.find(id);
  if (it != m_counters.end())
    ++*it->second;
}

void KaDbCountFiler::addReference(const KaDbObjectId& id, KaDb::ReferenceType type)
{
  if (id.isErased())
    return;
  KaDbFilerController* pController = controller();
  if (!pController)
    return;
  KaDbDatabase* pDb = pController->database();
  const bool hard = type == KaDb::kHardPointerRef || type == KaDb::kHardOwnershipRef;
  if (id.originalDatabase() == pDb)
  {
    pController->addReference(id, type);
    if (hard)
      countReference(id);
    return;
  }
  if (type == KaDb::kSoftOwnershipRef || type == KaDb::kHardOwnershipRef)
    queueForeign(id, type);
  if (!hard)
    return;
  // A foreign id can redirect to an object of this database; the hard reference then counts for
  // that object.
  KaDbObjectId target = id;
  target.convertToRedirectedId();
  if (target.originalDatabase() == pDb && !target.isErased())
    countReference(target);
}
