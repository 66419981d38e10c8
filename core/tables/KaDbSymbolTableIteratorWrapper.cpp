/*
 * Adapts a table iterator to the general run-time iterator: a null iterator counts as finished,
 * next() moves forward past erased records and tells whether one is left, and object() opens the
 * current one.
 */
#include "KaDbSymbolTableIteratorWrapper.h"

#include "KaDbSymbolTableRecord.h"
#include "KaRxObjectImpl.h"

KaRxIteratorPtr KaDbSymbolTableIteratorWrapper::createObject(const KaSmartPtr<KaDbSymbolTableIterator>& pIterator)
{
  return KaRxObjectImpl<KaDbSymbolTableIteratorWrapper, KaRxIterator>::createObject(pIterator);
}

bool KaDbSymbolTableIteratorWrapper::done() const
{
  return m_pIterator.isNull() || m_pIterator->done();
}

bool KaDbSymbolTableIteratorWrapper::next()
{
  if (done())
    return false;
  m_pIterator->step(true, true);
  return !done();
}

KaRxObjectPtr KaDbSymbolTableIteratorWrapper::object() const
{
  if (done())
    return KaRxObjectPtr();
  return KaRxObjectPtr(m_pIterator->getRecord(KaDb::kForRead).get());
}
