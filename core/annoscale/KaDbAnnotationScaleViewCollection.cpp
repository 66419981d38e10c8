/*
 * Offers the scales of a drawing as view contexts, through the same record class as the plain
 * collection but with the view flag on. With that flag addContext refuses plain scales, and the
 * current context is found by taking the name of the drawing's current scale and looking it up
 * among the views filed here. The record has its own map and current context, so setting one here
 * leaves the plain collection's alone.
 */
#include "KaDbAnnotationScaleViewCollection.h"
#include "KaDbAnnotationScaleViewCollectionIterator.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAnnotationScaleViewCollection, KaDbObjectContextCollection, {
  KaSmartPtr<KaDbAnnotationScaleViewCollection> p = KaRxObjectImpl<KaDbAnnotationScaleViewCollection>::createObject();
  return KaRxObjectPtr(p.get());
});

KaSmartPtr<KaDbAnnotationScaleViewCollection> KaDbAnnotationScaleViewCollection::createObject(KaDbDatabase* pDb)
{
  KaSmartPtr<KaDbAnnotationScaleViewCollection> p = createObject();
  p->m_pImpl = std::make_unique<KaDbAnnotationScaleCollectionImpl>(pDb, true);
  return p;
}

KaDbAnnotationScaleViewCollection::KaDbAnnotationScaleViewCollection() : m_pImpl(std::make_unique<KaDbAnnotationScaleCollectionImpl>(nullptr, true))
{
}

KaString KaDbAnnotationScaleViewCollection::name() const
{
  return KaString(L"ACDB_ANNOTATIONSCALE_VIEW_COLLECTION");
}

KaDbObjectContextPtr KaDbAnnotationScaleViewCollection::currentContext(const KaDbObject*) const
{
  return m_pImpl->currentContext();
}

KaResult KaDbAnnotationScaleViewCollection::setCurrentContext(const KaDbObjectContext* pContext)
{
  return m_pImpl->setCurrentContext(pContext);
}

KaResult KaDbAnnotationScaleViewCollection::addContext(const KaDbObjectContext* pContext)
{
  // The context is filed in this collection's map, but its scale object goes into the drawing's
  // scale list, which the plain collection uses too.
  return m_pImpl->add(pContext, false);
}

KaResult KaDbAnnotationScaleViewCollection::removeContext(const KaString& name)
{
  return m_pImpl->remove(name);
}

KaResult KaDbAnnotationScaleViewCollection::lockContext(const KaDbObjectContext*)
{
  return eNotImplementedYet;
}

KaResult KaDbAnnotationScaleViewCollection::unlockContext()
{
  return eNotImplementedYet;
}

bool KaDbAnnotationScaleViewCollection::locked() const
{
  return true;
}

KaDbObjectContextPtr KaDbAnnotationScaleViewCollection::getContext(const KaString& name) const
{
  return m_pImpl->get(name);
}

bool KaDbAnnotationScaleViewCollection::hasContext(const KaString& name) const
{
  return !m_pImpl->get(name).isNull();
}

KaSmartPtr<KaDbObjectContextCollectionIterator> KaDbAnnotationScaleViewCollection::newIterator() const
{
  KaSmartPtr<KaDbAnnotationScaleViewCollectionIterator> p = KaDbAnnotationScaleViewCollectionIterator::createObject();
  // The iterator gets the address of the live map, so removing the context it stands on would
  // leave it with a stale position.
  p->setContexts(&m_pImpl->contexts());
  return KaSmartPtr<KaDbObjectContextCollectionIterator>(p.get());
}
