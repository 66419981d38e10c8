#ifndef KA_DB_ANNOTATION_SCALE_VIEW_COLLECTION_ITERATOR_H
#define KA_DB_ANNOTATION_SCALE_VIEW_COLLECTION_ITERATOR_H

#include "KaDbAnnotationScaleCollectionImpl.h"
#include "KaDbObjectContextCollectionIterator.h"

// A walk over the contexts of a KaDbAnnotationScaleViewCollection in name order. It holds no reference: the collection outlives
// it and does not change while it walks.
class KA_EXPORT KaDbAnnotationScaleViewCollectionIterator : public KaDbObjectContextCollectionIterator
{
public:
  KA_DECLARE_MEMBERS(KaDbAnnotationScaleViewCollectionIterator);

  // Starts the walk over the contexts.
  void setContexts(const KaDbAnnotationScaleCollectionImpl::Contexts* pContexts);

  KaResult start() override;
  bool next() override;
  bool done() const override;
  KaDbObjectContextPtr getContext() const override;

private:
  const KaDbAnnotationScaleCollectionImpl::Contexts* m_pContexts = nullptr;
  KaDbAnnotationScaleCollectionImpl::Contexts::const_iterator m_at;
};

#endif
