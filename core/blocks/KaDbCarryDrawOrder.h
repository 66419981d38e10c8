#ifndef KA_DB_CARRY_DRAW_ORDER_H
#define KA_DB_CARRY_DRAW_ORDER_H

#include "KaDbObjectId.h"

class KaDbIdMapping;

// The copies in the destination block take the relative draw order their sources had in the source block:
// only the stretch from the first to the last entity out of stored order is carried, and only copies the
// destination block owns. Nothing happens without a draw-order table of the source.
KA_EXPORT void kadbCarryDrawOrder(KaDbIdMapping& mapping, const KaDbObjectId& fromBlock, const KaDbObjectId& toBlock);

#endif
