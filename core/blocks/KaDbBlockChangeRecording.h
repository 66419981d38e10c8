#ifndef KA_DB_BLOCK_CHANGE_RECORDING_H
#define KA_DB_BLOCK_CHANGE_RECORDING_H

#include "KaRootExport.h"

class KaDbBlockTableRecord;
class KaDbObjectId;

// Records a changed entity of a block for the block's indexes, when the block has an index and a change list.
// The indexes live above the blocks; the core module installs this when it starts and removes it when it stops.
using KaDbBlockChangeFunc = void (*)(KaDbBlockTableRecord* pBlock, const KaDbObjectId& entityId);

KA_EXPORT void kadbSetBlockChangeRecording(KaDbBlockChangeFunc func);
// Null while nothing is installed: no change is recorded.
KA_EXPORT KaDbBlockChangeFunc kadbBlockChangeRecording();

#endif
