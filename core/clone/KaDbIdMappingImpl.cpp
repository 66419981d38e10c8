#include "KaDbIdMappingImpl.h"
#include "KaDbIdMappingIterImpl.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbIdMappingImpl, KaDbIdMapping,
                           return KaRxObjectImpl<KaDbIdMappingImpl>::createObject().get(););

void KaDbIdMappingImpl::assign(const KaDbIdPair& pair)
{
  if (pair.key().isNull())
    throw KaError(eNullObjectId, KaString(L"id pair key"));
  m_pairs[pair.key()] = pair;
}

bool KaDbIdMappingImpl::compute(KaDbIdPair& pair) const
{
  auto it = m_pairs.find(pair.key());
  if (it == m_pairs.end())
    return false;
  pair = it->second;
  return true;
}

bool KaDbIdMappingImpl::del(const KaDbObjectId& key)
{
  return m_pairs.erase(key) != 0;
}

KaDbIdMappingIterPtr KaDbIdMappingImpl::newIterator() const
{
  return KaRxObjectImpl<KaDbIdMappingIterImpl, KaDbIdMappingIter>::createObject(this);
}
