#ifndef KA_DB_BLOCK_ITERATOR_IMPL_H
#define KA_DB_BLOCK_ITERATOR_IMPL_H

#include "KaDbBlockIterator.h"
#include "KaDbObjectIterator.h"

// The plain walk: the block's live entities in stored order. Holds the block alive.
class KA_EXPORT KaDbBlockIteratorImpl : public KaDbBlockIterator
{
public:
  explicit KaDbBlockIteratorImpl(const KaDbBlockTableRecord* pBlock);

  void start() override;
  KaDbObjectId next() override;
  KaDbObjectId id() const override;
  bool seek(const KaDbObjectId& id) override;

private:
  KaDbObjectPtr m_pBlock;
  KaDbObjectIteratorPtr m_pEntities;
};

#endif
