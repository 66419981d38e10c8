#include "KaDbIdMappingIterImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbIdMappingIterImpl, KaDbIdMappingIter, KA_RX_NO_CONSTRUCTOR);

KaDbIdMappingIterImpl::KaDbIdMappingIterImpl(const KaDbIdMappingImpl* pMapping)
    : m_pMapping(const_cast<KaDbIdMappingImpl*>(pMapping))
{
  if (!pMapping)
    throw KaError(eNullObjectPointer, KaString(L"id mapping"));
  start();
}

void KaDbIdMappingIterImpl::start()
{
  m_it = m_pMapping->pairs().begin();
}

bool KaDbIdMappingIterImpl::done() const
{
  return m_it == m_pMapping->pairs().end();
}

void KaDbIdMappingIterImpl::next()
{
  if (!done())
    ++m_it;
}

bool KaDbIdMappingIterImpl::getMap(KaDbIdPair& pair) const
{
  if (done())
    return false;
  pair = m_it->second;
  return true;
}
