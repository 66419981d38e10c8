#ifndef KA_DB_BLOCK_ITERATOR_H
#define KA_DB_BLOCK_ITERATOR_H

#include "KaArray.h"
#include "KaDbObjectId.h"
#include "KaRxMembers.h"

class KaDbBlockTableRecord;
class KaDbFilter;

// A walk over the entities of a block, plain or through an index that answers a filter.
class KA_EXPORT KaDbBlockIterator : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbBlockIterator);

  virtual void start() = 0;
  // The id now current after the step; null when the entities are exhausted.
  virtual KaDbObjectId next() = 0;
  virtual KaDbObjectId id() const = 0;
  virtual bool seek(const KaDbObjectId& id) = 0;

  // Not started.
  static KaSmartPtr<KaDbBlockIterator> newBlockIterator(const KaDbBlockTableRecord* pBlock);
  // Through the block's index of the filter's index class; without one, through a temporary index
  // rebuilt for the call. KaError 20 for a null block or filter.
  static KaSmartPtr<KaDbBlockIterator> newFilteredIterator(const KaDbBlockTableRecord* pBlock,
                                                           const KaDbFilter* pFilter);
  // 20 for a null block, 5 for no filters; one filter as newFilteredIterator; more give null (no
  // combined walk is made).
  static KaSmartPtr<KaDbBlockIterator> newCompositeIterator(const KaDbBlockTableRecord* pBlock,
                                                            const KaArray<KaSmartPtr<KaDbFilter>>& filters);
};

using KaDbBlockIteratorPtr = KaSmartPtr<KaDbBlockIterator>;

#endif
