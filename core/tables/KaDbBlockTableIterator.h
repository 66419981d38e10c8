#ifndef KA_DB_BLOCK_TABLE_ITERATOR_H
#define KA_DB_BLOCK_TABLE_ITERATOR_H

#include "KaDbSymbolTableIterator.h"

class KaDbBlockTableIteratorImpl;

// Walks a block table: the model-space block, the paper-space block (each visited even while its slot
// is empty), then the indexed records in stored order; backwards the other way round. Erased records
// are skipped only among the indexed ones.
class KA_EXPORT KaDbBlockTableIterator : public KaDbSymbolTableIterator
{
public:
  KA_DECLARE_MEMBERS(KaDbBlockTableIterator);

  explicit KaDbBlockTableIterator(KaDbBlockTableIteratorImpl* pImpl);
};

using KaDbBlockTableIteratorPtr = KaSmartPtr<KaDbBlockTableIterator>;

#endif
