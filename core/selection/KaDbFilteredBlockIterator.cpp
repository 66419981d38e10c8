/*
 * Supplies the defaults for iterators that do not buffer ids: addToBuffer() drops what it is
 * given.
 */
#include "KaDbFilteredBlockIterator.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbFilteredBlockIterator, KaDbBlockIterator, KA_RX_NO_CONSTRUCTOR);

bool KaDbFilteredBlockIterator::buffersForComposition() const
{
  return false;
}

void KaDbFilteredBlockIterator::addToBuffer(const KaDbObjectId&) {}
