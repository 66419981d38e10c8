#ifndef KA_DB_OBJECT_CONTEXT_COLLECTION_ITERATOR_H
#define KA_DB_OBJECT_CONTEXT_COLLECTION_ITERATOR_H

#include "KaDbObjectContext.h"

// A walk over the contexts of a collection.
class KA_EXPORT KaDbObjectContextCollectionIterator : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbObjectContextCollectionIterator);

  virtual KaResult start() = 0;
  // False at the end.
  virtual bool next() = 0;
  virtual bool done() const = 0;
  // Null when done.
  virtual KaDbObjectContextPtr getContext() const = 0;
};

#endif
