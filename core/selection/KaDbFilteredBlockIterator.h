/*
 * Adds to the block walk an estimate and a test of one id that a concrete iterator must supply,
 * and two buffering hooks it may leave alone.
 */
#ifndef KA_DB_FILTERED_BLOCK_ITERATOR_H
#define KA_DB_FILTERED_BLOCK_ITERATOR_H

#include "KaDbBlockIterator.h"

// The walk an index gives for a filter.
class KA_EXPORT KaDbFilteredBlockIterator : public KaDbBlockIterator
{
public:
  KA_DECLARE_MEMBERS(KaDbFilteredBlockIterator);

  virtual double estimatedHitFraction() const = 0;
  virtual bool accepts(const KaDbObjectId& id) const = 0;
  virtual bool buffersForComposition() const;
  virtual void addToBuffer(const KaDbObjectId& id);
};

using KaDbFilteredBlockIteratorPtr = KaSmartPtr<KaDbFilteredBlockIterator>;

#endif
