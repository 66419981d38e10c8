/*
 * Keeps the pairs of a clone in a hash map and, beside it, a list of keys in order of first
 * assignment. An entry stores its slot in that list, so del can empty the slot without a search
 * and without moving the others. Iterators read the pairs back by slot through pairAt.
 */
#include "KaDbIdMappingImpl.h"
#include "KaDbIdMappingIterImpl.h"
#include "KaDbStub.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbIdMappingImpl, KaDbIdMapping,
                           return KaRxObjectImpl<KaDbIdMappingImpl>::createObject().get(););

namespace
{
KaDbStub* stubOf(const KaDbObjectId& id)
{
  return static_cast<KaDbStub*>(id);
}
} // namespace

void KaDbIdMappingImpl::fill(KaDbIdPair& pair, const IdMapValue& entry)
{
  pair.setValue(entry.value);
  pair.setIsCloned((entry.flags & IdMapValue::kCloned) != 0);
  pair.setIsOwnerXlated((entry.flags & IdMapValue::kOwnerXlated) != 0);
  pair.setIsPrimary((entry.flags & IdMapValue::kPrimary) != 0);
}

void KaDbIdMappingImpl::assign(const KaDbIdPair& pair)
{
  if (pair.key().isNull())
    throw KaError(eNullObjectId, KaString(L"id pair key"));
  const std::uint32_t flags = (pair.isCloned() ? IdMapValue::kCloned : 0u) |
                              (pair.isOwnerXlated() ? IdMapValue::kOwnerXlated : 0u) |
                              (pair.isPrimary() ? IdMapValue::kPrimary : 0u);
  KaDbStub* pKey = stubOf(pair.key());
  auto [it, isNew] = m_pairs.try_emplace(pKey);
  // A key assigned again keeps its slot; only its value and flags change. A deleted key comes back
  // at the end: after A, B, deleting A leaves null, B, and assigning A gives null, B, A.
  if (isNew)
  {
    it->second.index = static_cast<std::uint32_t>(m_keys.size());
    m_keys.push_back(pKey);
  }
  it->second.value = pair.value();
  it->second.flags = flags;
}

bool KaDbIdMappingImpl::compute(KaDbIdPair& pair) const
{
  auto it = m_pairs.find(stubOf(pair.key()));
  // On a miss the pair is left untouched, so the values the caller preset still stand.
  if (it == m_pairs.end())
    return false;
  fill(pair, it->second);
  return true;
}

bool KaDbIdMappingImpl::del(const KaDbObjectId& key)
{
  auto it = m_pairs.find(stubOf(key));
  if (it == m_pairs.end())
    return false;
  // Must come before the erase, which destroys the entry holding the index.
  m_keys[it->second.index] = nullptr;
  m_pairs.erase(it);
  return true;
}

bool KaDbIdMappingImpl::pairAt(std::size_t slot, KaDbIdPair& pair) const
{
  KaDbStub* pKey = slot < m_keys.size() ? m_keys[slot] : nullptr;
  if (!pKey)
    return false;
  pair.setKey(KaDbObjectId(pKey));
  fill(pair, m_pairs.at(pKey));
  return true;
}

KaDbIdMappingIterPtr KaDbIdMappingImpl::newIterator() const
{
  return KaRxObjectImpl<KaDbIdMappingIterImpl, KaDbIdMappingIter>::createObject(this);
}
