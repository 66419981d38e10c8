/*
 * Writes and replays the undo records whose effect goes beyond one object's own fields: the
 * hand-over of an id to a new object, an id translation and the annotative state. It also points
 * the references in a clone's extended data at the clone's destination. A replay reads its record
 * back in exactly the order it was written, so a change to one side needs the same change on the
 * other. The steps that belong to the annotation scales come in through two process-wide function
 * pointers, which may be null.
 */
#include "KaDbObjectUndoRecords.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDwgFiler.h"
#include "KaDbIdMapping.h"
#include "KaDbIdPair.h"
#include "KaDbObject.h"
#include "KaDbObjectImpl.h"
#include "KaDbUndoFiler.h"
#include "KaDbUndoRecording.h"
#include "KaDbUndoXlateFiler.h"
#include "KaDxfCode.h"
#include "KaDbStubExt.h"
#include "KaEntityContainer.h"
#include "KaGsModel.h"
#include "KaProxyStuff.h"
#include "KaStaticRxObject.h"
#include "KaXData.h"

#include <atomic>
#include <cstring>

namespace
{
// Atomic, so one thread may install a function while another replays. Each user loads the pointer
// once into a local, so the pointer tested is the one called.
std::atomic<KaDbObjectUndoRecords::AnnotativeSwitch> g_annotativeSwitch{nullptr};
std::atomic<KaDbObjectUndoRecords::RestoredHook> g_restoredHook{nullptr};

// Undo recording of the object off while it lasts, whatever ends it.
class UndoRecordingOff
{
public:
  explicit UndoRecordingOff(KaDbObject* pObject) : m_pObject(pObject) { m_pObject->disableUndoRecording(true); }
  ~UndoRecordingOff() { m_pObject->disableUndoRecording(false); }
  UndoRecordingOff(const UndoRecordingOff&) = delete;
  UndoRecordingOff& operator=(const UndoRecordingOff&) = delete;

private:
  KaDbObject* m_pObject;
};
} // namespace

const KaRxClass* KaDbObjectUndoRecords::proxiedClass(const KaDbObject* pProxy, const KaProxyStuff* pData)
{
  if (!pData)
    return nullptr;
  if (const KaRxClass* pClass = pData->originalClass())
    return pClass;
  KaDbDatabase* pDb = KaDbObjectImpl::getImpl(pProxy)->database();
  // A class number has meaning only within its own drawing, so without a database the number
  // cannot be resolved and the result is null.
  return pDb ? KaDbDatabaseFiling(pDb).classOfNumber(pData->originalClassNumber()) : nullptr;
}

void KaDbObjectUndoRecords::setRestoredHook(RestoredHook pHook)
{
  g_restoredHook = pHook;
}

// Reads in this order: the class, for a proxy also the class it stands for, the object's data, two
// 64-bit numbers and, for an entity container, its partial undo.
void KaDbObjectUndoRecords::replayHandOver(KaDbObject* pObject, KaDbDwgFiler* pFiler)
{
  auto* pUndo = static_cast<KaDbUndoFiler*>(pFiler);
  KaRxClass* pClass = pUndo->rdClass();
  if (!pClass)
    throw KaError(eInvalidInput, KaString(L"the undo of a hand-over names no class"));
  KaDbObjectPtr pNew = KaDbObject::cast(pClass->create().get());
  if (pNew.isNull())
    throw KaError(eWrongObjectType, KaString(L"the undo of a hand-over names a class that makes no object"));
  KaProxyStuff* pProxy = KaProxyStuff::of(pNew.get());
  // Read only when the new object is a proxy; reading it for another object would shift everything
  // after it in the record.
  const KaRxClass* pProxied = pProxy ? pUndo->rdClass() : nullptr;
  // The inverse record (for redo) is written here; the id, reactors and owner go to the new object.
  pObject->handOverTo(pNew.get(), false, false);
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pNew.get());
  {
    // The hand-over above has already recorded its inverse, so reading the old state in must not
    // add records of its own.
    UndoRecordingOff off(pNew.get());
    // Kept because dwgIn can replace the owner, and the graphics model at the end is told the
    // parent it knew the object under.
    const KaDbObjectId ownerBefore = pNew->ownerId();
    pNew->dwgIn(pFiler);
    pFiler->rdInt64(); // the record's place in its file, not kept
    pImpl->setStreamSize(static_cast<KaUInt32>(pFiler->rdInt64()));
    if (KaEntityContainer* pList = pImpl->entContainer())
      pList->readPartialUndo(pFiler);
    // After the read: the proxy's own data does not carry it.
    if (pProxy)
      pProxy->setOriginalClass(pProxied);
    // What the restored object owns is its own again, whoever took it over meanwhile.
    KaDbStub* pSelf = pImpl->m_id;
    KaDbObjectIdArray owned;
    pImpl->ownedIds(owned);
    for (const KaDbObjectId& id : owned)
    {
      KaDbStub* pStub = id;
      if (!pStub || pStub == pSelf || pStub->owner() == pSelf)
        continue;
      // Brought in first, so that its load does not name the old owner again.
      if (pStub->isSet(kStubNotInMemoryMask))
        id.openObject(KaDb::kForRead, true);
      pStub->setOwner(pSelf);
    }
    if (const RestoredHook pHook = g_restoredHook)
      pHook(pNew.get());
    // Restored without an owner, it has left the parent the graphics knew it under.
    if (!ownerBefore.isNull() && pNew->ownerId().isNull())
      if (KaGsCache* pNode = pNew->gsNode(); pNode && pNode->model())
        pNode->model()->onErased(pNew.get(), reinterpret_cast<std::intptr_t>(static_cast<KaDbStub*>(ownerBefore)));
  }
}

void KaDbObjectUndoRecords::wrObjectXlateUndo(KaDbDwgFiler* pFiler)
{
  static_cast<KaDbUndoFiler*>(pFiler)->wrClass(KaDbObject::desc());
  pFiler->wrInt16(10);
}

// The record holds pairs up to a null id: A, B, C, D, null maps A to B and C to D. The inverse
// written below is B, A, D, C, null, which has the same form and is therefore replayed by this
// same method.
void KaDbObjectUndoRecords::replayXlate(KaDbObject* pObject, KaDbDwgFiler* pFiler)
{
  KaDbDatabase* pDb = pObject->database();
  KaStaticRxObject<KaDbUndoXlateFiler> xlate(pDb);
  for (KaDbObjectId from = pFiler->rdSoftPointerId(); !from.isNull(); from = pFiler->rdSoftPointerId())
    xlate.idMap()[from] = pFiler->rdSoftPointerId();
  if (pDb)
    KaDbUndoRecording(pDb).forceOutput(true);
  pObject->assertWriteEnabled(false, true);
  KaDbDwgFiler* pUndo = pObject->undoFiler();
  if (pUndo && pDb && KaDbUndoRecording(pDb).isFilerEnabled())
  {
    // The inverse translation, for redo.
    wrObjectXlateUndo(pUndo);
    for (const auto& [from, to] : xlate.idMap())
    {
      pUndo->wrSoftPointerId(to);
      pUndo->wrSoftPointerId(from);
    }
    pUndo->wrSoftPointerId(KaDbObjectId());
  }
  xlate.translateObjectIds(pObject);
}

void KaDbObjectUndoRecords::setAnnotativeSwitch(AnnotativeSwitch pSwitch)
{
  g_annotativeSwitch = pSwitch;
}

KaDbObjectUndoRecords::AnnotativeSwitch KaDbObjectUndoRecords::annotativeSwitch()
{
  return g_annotativeSwitch;
}

void KaDbObjectUndoRecords::setAnnotative(KaDbObject* pObject, bool annotative)
{
  const AnnotativeSwitch pSwitch = g_annotativeSwitch;
  if (!pSwitch)
    throw KaError(eNotThatKindOfClass, KaString(L"no annotation scales to switch the annotative state"));
  // The function reports failure by its result; it is turned into an exception here, so a replay
  // cannot pass over it.
  const KaResult res = pSwitch(pObject, annotative);
  if (res != eOk)
    throw KaError(res);
}

KaDbUndoFiler* KaDbObjectUndoRecords::wrObjectRecordHead(KaDbObject* pObject, KaInt16 opcode)
{
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  if (!pImpl->database())
    return nullptr;
  KaDbUndoFiler* pFiler = KaDbUndoRecording(pImpl->database()).filer(true);
  if (!pFiler)
    return nullptr;
  // The order is fixed: the object's head, the class, then the opcode. The caller appends the data
  // that belongs to the opcode, as kadbWriteAnnotationUndo does with 15 and a single bool, and
  // writes nothing when null is returned.
  pFiler->writeObjectUndo(pObject, false);
  pFiler->wrClass(KaDbObject::desc());
  pFiler->wrInt16(opcode);
  return pFiler;
}

void kadbWriteAnnotationUndo(KaDbObject* pObject, bool annotative)
{
  if (!pObject || KaDbObjectImpl::getImpl(pObject)->m_id.isNull())
    return;
  if (KaDbUndoFiler* pFiler = KaDbObjectUndoRecords::wrObjectRecordHead(pObject, 15))
    pFiler->wrBool(annotative);
}

void KaDbObjectUndoRecords::translateXData(KaDbObject* pObject, const KaDbIdMapping& mapping)
{
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  KaXData* pXData = pImpl->xDataRecord();
  if (!pXData)
    return;
  const KaDb::DeepCloneType context = mapping.deepCloneContext();
  KaDbDatabase* pDest = mapping.destDb();
  // A mapping that names no source database falls back on the database the object is in.
  KaDbDatabase* pSource = mapping.origDb() ? mapping.origDb() : pImpl->database();
  const bool otherDatabase = pSource != pDest;
  // The mapped id of a source object; null when it has none.
  auto mapped = [&mapping](const KaDbObjectId& id) {
    KaDbIdPair pair(id, KaDbObjectId(), false);
    return mapping.compute(pair) ? pair.value() : KaDbObjectId();
  };
  KaUInt32 pos = pXData->firstItemPos();
  KaXData::Item item;
  // nextItem moves pos on to the following item, so at keeps the start of the current one, which
  // is needed to overwrite its application id.
  for (KaUInt32 at = pos; pXData->nextItem(pos, item); at = pos)
  {
    if (pXData->getAppAsIdFlag())
    {
      const KaDbObjectId app = item.getAppId();
      if (!app.isNull() && app.database() != pDest)
      {
        const KaDbObjectId clone = mapped(app);
        if (!clone.isNull())
        {
          KaDbStub* pStub = clone;
          // The stub pointer is replaced in place by one of the same size, so the item's length
          // and the positions after it stay as they are. It is copied as bytes because its place
          // in the array need not be aligned for a pointer.
          std::memcpy(pXData->bytes().asArrayPtr() + at, &pStub, sizeof(void*));
        }
      }
    }
    // Handles can only be looked up in a source database; the application id above needs none.
    if (!pSource)
      continue;
    auto pCursor = item.getReadIterator(false);
    for (; !pCursor->atEndOfApp(); pCursor->next())
    {
      const int code = pCursor->curRestype();
      // A code of no known type ends the reading of this application's data; the outer loop goes
      // on with the next application.
      if (KaDxfCode::_getType(code) == KaDxfCode::kNone)
        break;
      if (code != 1003 && code != 1005)
        continue;
      const KaDbHandle handle = pCursor->getHandle();
      if (handle.isNull())
        continue;
      const KaDbObjectId id = pSource->getKaDbObjectId(handle, false);
      // A handle that finds no object in the source is cleared, whatever the kind of clone.
      if (id.isNull())
      {
        pCursor->setHandle(code, KaDbHandle());
        continue;
      }
      // Within one database only an explode or a block clone redirects handles; other clones go on
      // referring to the original objects.
      if (!(context == KaDb::kDcExplode || context == KaDb::kDcBlock || otherDatabase))
        continue;
      const KaDbObjectId clone = mapped(id);
      if (!clone.isNull())
        pCursor->setHandle(code, clone.getHandle());
      else if (otherDatabase && id.database() != pDest)
        pCursor->setHandle(code, KaDbHandle());
    }
  }
}
