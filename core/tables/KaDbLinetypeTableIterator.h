#ifndef KA_DB_LINETYPE_TABLE_ITERATOR_H
#define KA_DB_LINETYPE_TABLE_ITERATOR_H

#include "KaDbSymbolTableIterator.h"

// A walk over the linetype table: ByBlock, ByLayer, then the named records (the reverse backwards).
// The slots are yielded even when erased or null.
class KA_EXPORT KaDbLinetypeTableIterator : public KaDbSymbolTableIterator
{
public:
  KA_DECLARE_MEMBERS(KaDbLinetypeTableIterator);

  explicit KaDbLinetypeTableIterator(KaDbSymbolTableIteratorImpl* pImpl = nullptr);
};

#endif
