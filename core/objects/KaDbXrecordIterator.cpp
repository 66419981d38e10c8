/*
 * Forwards each call to the owned cursor implementation and guards it, so that an iterator without
 * one behaves like an iterator at its end: start does nothing, next answers false, getCurResbuf
 * gives null and curRestype throws.
 */
#include "KaDbXrecordIterator.h"
#include "KaDbXrecordIteratorImpl.h"
#include "KaError.h"
#include "KaViVezaClassTable.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbXrecordIterator, KaRxObject, KA_RX_NO_CONSTRUCTOR);

KaDbXrecordIterator::KaDbXrecordIterator(KaDbXrecordIteratorImpl* pImpl) : m_pImpl(pImpl) {}

KaDbXrecordIterator::~KaDbXrecordIterator() = default;

void KaDbXrecordIterator::start()
{
  if (m_pImpl)
    m_pImpl->start();
}

bool KaDbXrecordIterator::done() const
{
  return !m_pImpl || m_pImpl->done();
}

int KaDbXrecordIterator::curRestype() const
{
  if (done())
    throw KaError(eInvalidGroupCode);
  return m_pImpl->curRestype();
}

bool KaDbXrecordIterator::next()
{
  if (done())
    return false;
  // Moving on may reach the end, so done is asked again.
  m_pImpl->next();
  return !done();
}

KaResBufPtr KaDbXrecordIterator::getCurResbuf(KaDbDatabase*) const
{
  if (done())
    return KaResBufPtr();
  return m_pImpl->getCurResbuf();
}
