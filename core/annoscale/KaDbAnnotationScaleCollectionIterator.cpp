/*
 * Walks a borrowed map of contexts; stepping and reading check done() first, so an iterator
 * without a map acts as a finished one.
 */
#include "KaDbAnnotationScaleCollectionIterator.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAnnotationScaleCollectionIterator, KaDbObjectContextCollectionIterator, {
  KaSmartPtr<KaDbAnnotationScaleCollectionIterator> p = KaRxObjectImpl<KaDbAnnotationScaleCollectionIterator>::createObject();
  return KaRxObjectPtr(p.get());
});

void KaDbAnnotationScaleCollectionIterator::setContexts(const KaDbAnnotationScaleCollectionImpl::Contexts* pContexts)
{
  m_pContexts = pContexts;
  start();
}

KaResult KaDbAnnotationScaleCollectionIterator::start()
{
  if (m_pContexts)
    m_at = m_pContexts->begin();
  return eOk;
}

bool KaDbAnnotationScaleCollectionIterator::next()
{
  if (done())
    return false;
  ++m_at;
  // True means a step was taken, not that a context is there: with one entry the first next()
  // returns true and done() is then true.
  return true;
}

bool KaDbAnnotationScaleCollectionIterator::done() const
{
  return !m_pContexts || m_at == m_pContexts->end();
}

KaDbObjectContextPtr KaDbAnnotationScaleCollectionIterator::getContext() const
{
  return done() ? KaDbObjectContextPtr() : m_at->second;
}
