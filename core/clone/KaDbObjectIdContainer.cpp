#include "KaDbObjectIdContainer.h"
#include "KaDbObject.h"

namespace
{
thread_local int t_nesting = 0;

// A pair as a new key starts: no value and no flag set.
KaDbIdPair blankPair(const KaDbObjectId& id)
{
  return KaDbIdPair(id, KaDbObjectId(), false, false, false);
}
} // namespace

KaDbObjectIdContainer::KaDbObjectIdContainer(KaDbIdMapping* pMapping) : m_pMapping(pMapping)
{
  if (!pMapping)
    throw KaError(eNullObjectPointer, KaString(L"id mapping"));
}

bool KaDbObjectIdContainer::next(KaDbObjectId& id)
{
  if (m_cursor >= m_ids.size())
    return false;
  id = m_ids[m_cursor++];
  return true;
}

void KaDbObjectIdContainer::add(const KaDbObjectId& id, bool ownerXlated)
{
  if (id.isNull() || id.isErased())
    return;
  KaDbIdPair pair = blankPair(id);
  const bool mapped = m_pMapping->compute(pair);
  if (!mapped || pair.value().isNull())
  {
    m_ids.append(id);
    if (ownerXlated)
      pair.setIsOwnerXlated(true);
    pair.setIsPrimary(false);
    m_pMapping->assign(pair);
  }
  else if (ownerXlated && !pair.isOwnerXlated())
  {
    pair.setIsOwnerXlated(true);
    pair.setIsPrimary(false);
    m_pMapping->assign(pair);
  }
}

void KaDbObjectIdContainer::setOwnerXlated(const KaDbObjectId& id)
{
  if (id.isNull() || id.isErased())
    return;
  KaDbIdPair pair = blankPair(id);
  m_pMapping->compute(pair);
  if (pair.isOwnerXlated())
    return;
  pair.setIsOwnerXlated(true);
  m_pMapping->assign(pair);
}

KaDbObjectId KaDbObjectIdContainer::translated(const KaDbObjectId& id) const
{
  if (id.isNull())
    return id;
  // Only counterparts that are final are read back: stand-ins (an owner given, a container mapped onto the
  // destination's) and copies whose owner is settled. A copy still to be attached may be merged into an existing
  // object when its owner takes it, so references to it keep the source's id until the translation that ends the
  // clone.
  KaDbIdPair pair = blankPair(id);
  if (m_pMapping->compute(pair) && !pair.value().isNull() && (!pair.isCloned() || pair.isOwnerXlated()))
    return pair.value();
  return id;
}

bool KaDbObjectIdContainer::nextToCopy(KaSmartPtr<KaDbObject>& pObject, KaSmartPtr<KaDbObject>& pOwnerCopy)
{
  for (KaDbObjectId id; next(id);)
  {
    pObject = nullptr;
    if (id.openObject(pObject, KaDb::kForRead, false) != eOk)
      continue;
    pOwnerCopy = nullptr;
    KaDbIdPair ownerPair(pObject->ownerId(), KaDbObjectId(), false, false, false);
    if (!ownerPair.key().isNull() && m_pMapping->compute(ownerPair) && !ownerPair.value().isNull())
      pOwnerCopy = ownerPair.value().openObject(KaDb::kForRead);
    return true;
  }
  return false;
}

KaDbObjectIdContainer::NestingScope::NestingScope()
{
  if (t_nesting >= kMaxNesting)
    throw KaError(eInvalidInput, KaString().format(L"objects owned more than %d levels deep are not copied", kMaxNesting));
  ++t_nesting;
}

KaDbObjectIdContainer::NestingScope::~NestingScope()
{
  --t_nesting;
}
