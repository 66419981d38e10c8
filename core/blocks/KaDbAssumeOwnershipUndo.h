#ifndef KA_DB_ASSUME_OWNERSHIP_UNDO_H
#define KA_DB_ASSUME_OWNERSHIP_UNDO_H

#include "KaDbObject.h"

#include <vector>

class KaDbBlockTableRecord;

// The database's undo record of entities about to be taken over by the block, written before anything
// moves: the block's has-attributes flag then, and per entity its owner now, itself and its place there.
KA_EXPORT void kadbWriteAssumeOwnershipUndo(KaDbBlockTableRecord* pBlock, bool hasAttributes,
                                            const std::vector<KaDbObjectPtr>& entities,
                                            const std::vector<int>& positions);

#endif
