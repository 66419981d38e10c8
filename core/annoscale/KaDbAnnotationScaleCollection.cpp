/*
 * Puts the plain annotation scales of a drawing behind the general collection interface. The
 * collection itself keeps just its record: look-ups, additions, removals and the current context
 * are passed on to it, and what the record returns or throws reaches the caller unchanged.
 * Iterators walk the record's own map, not a copy.
 */
#include "KaDbAnnotationScaleCollection.h"
#include "KaDbAnnotationScaleCollectionIterator.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAnnotationScaleCollection, KaDbObjectContextCollection, {
  KaSmartPtr<KaDbAnnotationScaleCollection> p = KaRxObjectImpl<KaDbAnnotationScaleCollection>::createObject();
  return KaRxObjectPtr(p.get());
});

KaSmartPtr<KaDbAnnotationScaleCollection> KaDbAnnotationScaleCollection::createObject(KaDbDatabase* pDb)
{
  KaSmartPtr<KaDbAnnotationScaleCollection> p = createObject();
  // Replaces the record made by the constructor, which has no database; false makes newContext
  // give plain scales rather than views.
  p->m_pImpl = std::make_unique<KaDbAnnotationScaleCollectionImpl>(pDb, false);
  return p;
}

// A collection without a database can be searched, but adding a new name to it throws eNoDatabase.
KaDbAnnotationScaleCollection::KaDbAnnotationScaleCollection() : m_pImpl(std::make_unique<KaDbAnnotationScaleCollectionImpl>(nullptr, false))
{
}

KaString KaDbAnnotationScaleCollection::name() const
{
  return KaString(L"ACDB_ANNOTATIONSCALES");
}

KaDbObjectContextPtr KaDbAnnotationScaleCollection::currentContext(const KaDbObject*) const
{
  return m_pImpl->currentContext();
}

KaResult KaDbAnnotationScaleCollection::setCurrentContext(const KaDbObjectContext* pContext)
{
  return m_pImpl->setCurrentContext(pContext);
}

KaResult KaDbAnnotationScaleCollection::addContext(const KaDbObjectContext* pContext)
{
  // False: a scale added here is an ordinary one, so a later remove does not refuse it as the unit
  // scale.
  return m_pImpl->add(pContext, false);
}

KaResult KaDbAnnotationScaleCollection::removeContext(const KaString& name)
{
  return m_pImpl->remove(name);
}

KaResult KaDbAnnotationScaleCollection::lockContext(const KaDbObjectContext*)
{
  return eNotImplementedYet;
}

KaResult KaDbAnnotationScaleCollection::unlockContext()
{
  return eNotImplementedYet;
}

bool KaDbAnnotationScaleCollection::locked() const
{
  return true;
}

KaDbObjectContextPtr KaDbAnnotationScaleCollection::getContext(const KaString& name) const
{
  return m_pImpl->get(name);
}

bool KaDbAnnotationScaleCollection::hasContext(const KaString& name) const
{
  return !m_pImpl->get(name).isNull();
}

KaSmartPtr<KaDbObjectContextCollectionIterator> KaDbAnnotationScaleCollection::newIterator() const
{
  KaSmartPtr<KaDbAnnotationScaleCollectionIterator> p = KaDbAnnotationScaleCollectionIterator::createObject();
  p->setContexts(&m_pImpl->contexts());
  return KaSmartPtr<KaDbObjectContextCollectionIterator>(p.get());
}
