#ifndef KA_DB_OBJECT_INTERNAL_H
#define KA_DB_OBJECT_INTERNAL_H

#include "KaDbObjectId.h"
#include "KaString.h"

class KaDbDatabase;
class KaDbDwgFiler;
class KaDbObject;
class KaDbObjectImpl;
class KaRxObject;

// Helpers shared by the sources of KaDbObject; not part of its interface.
namespace KaDbObjectInternal
{
KaString classNameOf(const KaRxObject* p);
// Undo opcode 0 or 1; an erase also gives the object's place in its owner's entity list, when it has one.
void writeEraseUndo(KaDbDwgFiler* pFiler, bool erasing, const KaDbObjectId& id, const KaDbObjectId& ownerId);
// The undo of an erase: an entity its owner's list lost goes back to its place in it.
void putBackInEntityList(KaDbObject* pObject, int position, const KaDbObjectId& ownerId);
// The DWG form of extended data from a file filer, after its first length: applications come as handles,
// and one the drawing lacks is registered, named.
void dwgInFileXData(KaDbObjectImpl* pImpl, KaDbDwgFiler* pFiler, KaUInt16 length, KaDbDatabase* pDb);
// The last close's mark: not open, and a paging candidate (the close completes whatever the pager says).
void markClosed(KaDbObjectImpl* pImpl);
} // namespace KaDbObjectInternal

#endif
