/*
 * Defines the linetype table's iterator; one made without an implementation walks no named records
 * and two null slots.
 */
#include "KaDbLinetypeTableIterator.h"
#include "KaDbLinetypeTableIteratorImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbLinetypeTableIterator, KaDbSymbolTableIterator, KA_RX_NO_CONSTRUCTOR);

KaDbLinetypeTableIterator::KaDbLinetypeTableIterator(KaDbSymbolTableIteratorImpl* pImpl)
    : KaDbSymbolTableIterator(pImpl ? pImpl : new KaDbLinetypeTableIteratorImpl({}, KaDbObjectId(), KaDbObjectId()))
{
}
