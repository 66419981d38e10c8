/*
 * Walks the mapping's key list by slot number, which stays valid when the list grows during the
 * walk.
 */
#include "KaDbIdMappingIterImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbIdMappingIterImpl, KaDbIdMappingIter, KA_RX_NO_CONSTRUCTOR);

KaDbIdMappingIterImpl::KaDbIdMappingIterImpl(const KaDbIdMappingImpl* pMapping)
    : m_pMapping(const_cast<KaDbIdMappingImpl*>(pMapping))
{
  if (!pMapping)
    throw KaError(eNullObjectPointer, KaString(L"id mapping"));
  start();
}

void KaDbIdMappingIterImpl::skipDeleted() const
{
  const auto& keys = m_pMapping->keyList();
  // With slots null, B and the cursor at 0 this stops at 1; with only null slots left it stops at
  // the list's size, which done() takes as the end.
  while (m_cursor < keys.size() && !keys[m_cursor])
    ++m_cursor;
}

void KaDbIdMappingIterImpl::start()
{
  m_cursor = 0;
  skipDeleted();
}

bool KaDbIdMappingIterImpl::done() const
{
  return m_cursor >= m_pMapping->keyList().size();
}

void KaDbIdMappingIterImpl::next()
{
  if (done())
    throw KaError(eOutOfRange, KaString(L"past the last pair of the id mapping"));
  ++m_cursor;
  skipDeleted();
}

bool KaDbIdMappingIterImpl::getMap(KaDbIdPair& pair) const
{
  // The pair under the cursor may have been deleted since the last step.
  skipDeleted();
  if (done())
    throw KaError(eOutOfRange, KaString(L"past the last pair of the id mapping"));
  return m_pMapping->pairAt(m_cursor, pair);
}
