#ifndef KA_DB_XREF_BIND_H
#define KA_DB_XREF_BIND_H

#include "KaDbBlockTableRecord.h"
#include "KaDbObjectId.h"

#include <vector>

// Turning an external reference into host content. The block keeps its id and name and becomes an
// ordinary block holding copies of the referenced drawing's model space; the symbols come along under
// "block$n$name" (bind) or under their own names, merged into host records of the same name (insert).
class KA_EXPORT KaDbXrefBind
{
public:
  // One reference block, within its own host transaction: 105 for a block that is no external reference,
  // 57 for one not loaded (each with the host's bind warning), else the code of the error that aborted it
  // (the host as it was). The nested references the content brought, linked to the drawings their
  // sources had, are appended to nested.
  static KaResult bindBlock(KaDbBlockTableRecord* pBlock, bool insertBind, std::vector<KaDbObjectId>& nested);
  // Host records that stand for a reference's symbols become ordinary records: '|' gives way to "$n$"
  // (the first n free in the table), a layer's dependent linetype along. Records a loaded reference's
  // drawing has listed in the host are copied in under "block$n$name", the drawing's ids forwarding to
  // the copies from then on (also after a reload). 5 for an id of no symbol record, 406 for a record that
  // depends on no reference, 40 for one of a drawing no reference of the host has loaded, 193 while a long
  // transaction is open; nothing is bound then.
  static KaResult bindRecords(const KaDbObjectIdArray& recordIds, KaDbDatabase* pHost);
};

#endif
