/*
 * Opens the cursor's current entry for read from its id, without asking for erased objects.
 */
#include "KaDbDictionaryIterator.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbDictionaryIterator, KaRxIterator, KA_RX_NO_CONSTRUCTOR);

KaRxObjectPtr KaDbDictionaryIterator::object() const
{
  KaDbObjectPtr p = objectId().openObject(KaDb::kForRead, false);
  return KaRxObjectPtr(p.get());
}
