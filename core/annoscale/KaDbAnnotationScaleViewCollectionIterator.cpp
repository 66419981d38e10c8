/*
 * Steps through the contexts of a view collection by a position in the map borrowed from its
 * record; start() takes the walk back to the first name.
 */
#include "KaDbAnnotationScaleViewCollectionIterator.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAnnotationScaleViewCollectionIterator, KaDbObjectContextCollectionIterator, {
  KaSmartPtr<KaDbAnnotationScaleViewCollectionIterator> p = KaRxObjectImpl<KaDbAnnotationScaleViewCollectionIterator>::createObject();
  return KaRxObjectPtr(p.get());
});

void KaDbAnnotationScaleViewCollectionIterator::setContexts(const KaDbAnnotationScaleCollectionImpl::Contexts* pContexts)
{
  m_pContexts = pContexts;
  start();
}

KaResult KaDbAnnotationScaleViewCollectionIterator::start()
{
  // Without a map m_at has no usable position; done() tests the pointer first and so does not
  // compare it.
  if (m_pContexts)
    m_at = m_pContexts->begin();
  return eOk;
}

bool KaDbAnnotationScaleViewCollectionIterator::next()
{
  if (done())
    return false;
  ++m_at;
  return true;
}

bool KaDbAnnotationScaleViewCollectionIterator::done() const
{
  return !m_pContexts || m_at == m_pContexts->end();
}

KaDbObjectContextPtr KaDbAnnotationScaleViewCollectionIterator::getContext() const
{
  return done() ? KaDbObjectContextPtr() : m_at->second;
}
