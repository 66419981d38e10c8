#ifndef KA_DB_MERGED_ENTRY_KEY_H
#define KA_DB_MERGED_ENTRY_KEY_H

#include "KaDb.h"
#include "KaString.h"

class KaDbDictionary;

// The key under which a named dictionary entry of an external reference's drawing joins an existing
// dictionary of the host: in a bind with new names (context 3) the block's name, "$n$" and the key,
// n counting from 0 until the destination (open for read) has no such key; in a bind by insert
// (context 9) the key itself; otherwise the block's name, "|" and the key.
KA_EXPORT KaString kadbMergedEntryKey(const KaString& blockName, const KaString& key, KaDb::DeepCloneType context,
                                      const KaDbDictionary* pDestination);

#endif
