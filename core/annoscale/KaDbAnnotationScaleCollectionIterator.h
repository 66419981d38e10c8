#ifndef KA_DB_ANNOTATION_SCALE_COLLECTION_ITERATOR_H
#define KA_DB_ANNOTATION_SCALE_COLLECTION_ITERATOR_H

#include "KaDbAnnotationScaleCollectionImpl.h"
#include "KaDbObjectContextCollectionIterator.h"

// A walk over the contexts of a KaDbAnnotationScaleCollection in name order. It holds no reference: the collection outlives
// it and does not change while it walks.
class KA_EXPORT KaDbAnnotationScaleCollectionIterator : public KaDbObjectContextCollectionIterator
{
public:
  KA_DECLARE_MEMBERS(KaDbAnnotationScaleCollectionIterator);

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
