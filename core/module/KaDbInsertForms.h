#ifndef KA_DB_INSERT_FORMS_H
#define KA_DB_INSERT_FORMS_H

#include "KaDbObjectId.h"
#include "KaGeMatrix3d.h"
#include "KaSmartPtr.h"

class KaDbBlockTableRecord;
class KaDbDatabase;
class KaDbIdMapping;
class KaString;

// The two steps KaDbDatabase::insert is made of, for callers that run their own transaction and
// notifications (the layout manager). The preserve flag is taken and has no effect: the source is never
// changed. Refused copies are erased for good at the end when the destination has no transaction open.

// The source block (of another drawing) becomes the block of that name in pDest: a new block, or the
// redefinition of the one there (its id kept). Marks dynamic blocks. Answers the block's id.
KA_EXPORT KaDbObjectId insert(KaDbDatabase* pDest, const KaString& blockName, KaDbObjectId sourceBlockId,
                              bool preserveSource);
// The contents of the source block cloned into the destination block under the transform, with the
// records, styles, blocks, saved layer states and groups they need; newBlock: the destination block was
// made for this insert (it then takes the source's extension dictionary entries and draw order).
KA_EXPORT KaSmartPtr<KaDbIdMapping> insert(KaSmartPtr<KaDbBlockTableRecord> pDestBlock,
                                           KaSmartPtr<KaDbBlockTableRecord> pSourceBlock, bool preserveSource,
                                           KaGeMatrix3d xform, bool newBlock);

#endif
