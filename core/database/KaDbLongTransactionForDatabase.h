#ifndef KA_DB_LONG_TRANSACTION_FOR_DATABASE_H
#define KA_DB_LONG_TRANSACTION_FOR_DATABASE_H

#include "KaDbObjectId.h"

class KaDbDatabase;

// The database's undo record of its current long transaction: the id it held before.
inline constexpr KaInt16 kKaDbLongTransactionOpcode = 11;

// The long transaction whose edit is open in the drawing; null while none is.
KA_EXPORT KaDbObjectId kadbLongTransactionForDatabase(const KaDbDatabase* pDb);
// Records the previous id for undo (when the drawing records undo), then stores the new one.
KA_EXPORT void kadbSetLongTransactionForDatabase(KaDbDatabase* pDb, const KaDbObjectId& id);

#endif
