/*
 * Holds the state behind a database object and runs what depends on it: opening and closing,
 * reactor calls, undo records, extended data, audit and conversion for a save. Rarely needed state
 * lives in a Side record made on demand; one word holds either the database pointer or the tagged
 * Side pointer, so both are reached through it. Closing clears the per-opening flags and gives
 * back a Side that holds nothing. Extended data passes through KaXData between result buffers, DWG
 * and DXF. A save converts an object first, then walks what it owns, marking stubs so that none is
 * converted twice.
 */
#include "KaDbObjectImpl.h"
#include "KaDbObjectInternal.h"
#include "KaDbObjectUndoRecords.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbUndoRecording.h"
#include "KaDbDictionary.h"
#include "KaDbObject.h"
#include "KaDbObjectReactor.h"
#include "KaDbObjectOverrule.h"
#include "KaDbEvalWatcherPE.h"
#include "FieldContainer.h"
#include "KaRxDictionary.h"
#include "KaDbStubExt.h"
#include "KaDbUndoFiler.h"
#include "KaDbAuditInfo.h"
#include "KaDbDxfFiler.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectNames.h"
#include "KaDbXDataRegApp.h"
#include "KaDbOwnershipWalk.h"
#include "KaDbSaveConversion.h"
#include "KaError_InvalidResBuf.h"
#include "KaError_WithId.h"
#include "KaResBuf.h"
#include "KaXData.h"
#include "KaEntityContainer.h"
#include "KaProxyStuff.h"

#include <cstring>
#include <algorithm>
#include <optional>
#include <vector>

#include <cmath>

// One for every object of a drawing: the vtable, count, flags, id and the word of the database or side record.
static_assert(sizeof(void*) != 8 || sizeof(KaDbObjectImpl) == 32);

KaDbObjectImpl::KaDbObjectImpl()
{
  // The creator holds the first reference; releaseObject() deletes the object when it is called
  // with the count at 1.
  m_nRefCounter = 1;
}

KaDbObjectImpl::~KaDbObjectImpl()
{
  delete side();
}

// The field dictionary is reference counted and may have other holders, so it is released; the
// extended data and the extension belong to this record alone and are deleted. The database
// pointer is merely borrowed and is left untouched.
KaDbObjectImpl::Side::~Side()
{
  if (m_pFieldDictionary)
    m_pFieldDictionary->release();
  delete m_pXData;
  delete m_pExtension;
}

// Turns the word from a plain database pointer into a tagged Side pointer, without a lock. It
// relies on the kHasSide bit being clear in real pointers, so callers must mask that bit off
// before using the address.
KaDbObjectImpl::Side& KaDbObjectImpl::makeSide()
{
  auto* pNew = new Side;
  // The transaction depths move over from the flag bits, because setTransDepths() writes to the
  // Side alone once there is one.
  pNew->m_transSavedIn = depthOf(m_flags >> 21);
  pNew->m_transModifiedIn = depthOf(m_flags >> 19);
  // Another thread that made one first wins; ours goes. The database the word held moves into ours.
  std::uintptr_t expected = __atomic_load_n(&m_word, __ATOMIC_ACQUIRE);
  while (!(expected & kHasSide))
  {
    // Set again on each turn: a failed exchange reloads the word into expected, and setDatabase()
    // on another thread may have put a different database there meanwhile.
    pNew->m_pDatabase = reinterpret_cast<KaDbDatabase*>(expected);
    if (__atomic_compare_exchange_n(&m_word, &expected, reinterpret_cast<std::uintptr_t>(pNew) | kHasSide, false,
                                    __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
      return *pNew;
  }
  // The loop ended because another thread's record is in the word. Ours was not published, so
  // nobody else can hold it.
  delete pNew;
  return *reinterpret_cast<Side*>(expected & ~kHasSide);
}

// Works whether the word still holds the plain pointer or already a Side. The exchange fails if
// the word changed since it was read, so a Side made in between is not overwritten by the bare
// pointer.
void KaDbObjectImpl::setDatabase(KaDbDatabase* pDb)
{
  std::uintptr_t expected = __atomic_load_n(&m_word, __ATOMIC_ACQUIRE);
  // A side record made meanwhile on another thread takes the database instead of the word.
  while (!(expected & kHasSide))
    if (__atomic_compare_exchange_n(&m_word, &expected, reinterpret_cast<std::uintptr_t>(pDb), false, __ATOMIC_ACQ_REL,
                                    __ATOMIC_ACQUIRE))
      return;
  reinterpret_cast<Side*>(expected & ~kHasSide)->m_pDatabase = pDb;
}

// Tells whether the Side can be dropped without losing anything: what remains is the database
// pointer, which fits the word, and depths small enough for the flags. A new member of Side has to
// be tested here too, or dropIdleSide() would discard its value.
bool KaDbObjectImpl::isIdle(const Side& side)
{
  return depthFitsFlags(side.m_transSavedIn) && depthFitsFlags(side.m_transModifiedIn) && !side.m_pFieldDictionary &&
         !side.m_pGsNode && side.m_persistentReactors.empty() && side.m_transientReactors.empty() &&
         !side.m_streamSize && !side.m_undoDisabled && !side.m_pXData && !side.m_pXDictionary && !side.m_pExtension;
}

// Takes ownership of the extension and deletes the one held before. Null on an object without a
// Side returns at once, so clearing does not allocate a record just to store nothing.
void KaDbObjectImpl::setSideExtension(Side::Extension* pExtension)
{
  Side* p = side();
  if (!p && !pExtension)
    return;
  if (!p)
    p = &makeSide();
  Side::Extension* pOld = p->m_pExtension;
  p->m_pExtension = pExtension;
  delete pOld;
}

void KaDbObjectImpl::dropIdleSide()
{
  Side* p = side();
  if (!p || !isIdle(*p))
    return;
  // The database goes back into the record's word.
  __atomic_store_n(&m_word, reinterpret_cast<std::uintptr_t>(p->m_pDatabase), __ATOMIC_RELEASE);
  // Must follow the store above: with the word untagged, setTransDepths() finds no Side and writes
  // the depths into the flags. Done earlier it would write them into the record that is about to
  // be deleted.
  setTransDepths(p->m_transModifiedIn, p->m_transSavedIn);
  delete p;
}

const KaDbObjectIdArray& KaDbObjectImpl::noIds()
{
  // One shared empty array, so that a caller can be given a reference for an object that has no
  // Side, without making one.
  static const KaDbObjectIdArray s_none;
  return s_none;
}

const KaDbObjectReactorArray& KaDbObjectImpl::transientReactors() const
{
  static const KaDbObjectReactorArray s_none;
  const Side* p = side();
  return p ? p->m_transientReactors : s_none;
}

void KaDbObjectImpl::clearPersistentReactors()
{
  if (Side* p = side())
    p->m_persistentReactors.clear();
}

void KaDbObjectImpl::setPersistentReactors(const KaDbObjectIdArray& ids)
{
  // An empty list goes through the clearing path, which leaves an object without a Side as it is;
  // assigning it would make a Side to hold nothing.
  if (ids.empty())
    clearPersistentReactors();
  else
    persistentReactorsToWrite() = ids;
}

// Depths go to the Side if there is one, else into the flag bits, else into a Side made for them
// because a value is too large for the bits. The two depths move together: if one does not fit,
// both live in the Side.
void KaDbObjectImpl::setTransDepths(KaInt32 modifiedIn, KaInt32 savedIn)
{
  if (Side* p = side())
  {
    p->m_transModifiedIn = modifiedIn;
    p->m_transSavedIn = savedIn;
  }
  else if (depthFitsFlags(modifiedIn) && depthFitsFlags(savedIn))
    setFlags(kObjModifiedDepthBits | kObjSavedDepthBits, depthBits(modifiedIn) << 19 | depthBits(savedIn) << 21);
  else
  {
    Side& side = makeSide();
    side.m_transModifiedIn = modifiedIn;
    side.m_transSavedIn = savedIn;
  }
}

// Calls nest: after two calls with true, one with false leaves recording still disabled and the
// second enables it again. A surplus call with false is ignored, so the counter does not go below
// zero, and closing the object resets it.
void KaDbObjectImpl::disableUndoRecording(bool disable)
{
  Side* p = side();
  if (disable)
    ++sideToWrite().m_undoDisabled;
  else if (p && p->m_undoDisabled > 0)
    --p->m_undoDisabled;
}

void KaDbObjectImpl::setGsNode(KaGsCache* pNode)
{
  // A null node is written only if a Side exists already, since without one there is no node to
  // clear.
  if (pNode || side())
    sideToWrite().m_pGsNode = pNode;
}

// Takes ownership of the record and deletes the former one. Passing the record already held is
// allowed: the comparison keeps it from being deleted and then stored again as a dangling pointer.
void KaDbObjectImpl::setXDataRecord(KaXData* pData)
{
  if (!pData && !side())
    return;
  Side& side = sideToWrite();
  if (side.m_pXData != pData)
    delete side.m_pXData;
  side.m_pXData = pData;
}

KaXData& KaDbObjectImpl::xDataRecordToWrite()
{
  Side& side = sideToWrite();
  if (!side.m_pXData)
    side.m_pXData = new KaXData;
  return *side.m_pXData;
}

// Hands ownership to the caller and leaves the object without extended data. handOverTo() uses it
// to move the record to the replacement without copying.
KaXData* KaDbObjectImpl::takeXDataRecord()
{
  Side* p = side();
  KaXData* pData = p ? p->m_pXData : nullptr;
  if (p)
    p->m_pXData = nullptr;
  return pData;
}

// Takes over one reference from the caller, as setField() passes a detached pointer, and releases
// the dictionary held before. No reference is added here, so a caller that keeps using its own
// pointer needs another one.
void KaDbObjectImpl::setFieldDictionary(KaRxObject* pDictionary)
{
  if (!pDictionary && !side())
    return;
  Side& side = sideToWrite();
  if (side.m_pFieldDictionary)
    side.m_pFieldDictionary->release();
  side.m_pFieldDictionary = pDictionary;
}

// Opening adds flags and clears none: an object open for read and then for write has both bits.
// Going back is possible through kNotOpen alone, which ends whatever belonged to this opening.
void KaDbObjectImpl::setOpenMode(KaDb::OpenMode mode)
{
  switch (mode)
  {
  case KaDb::kForNotify:
    m_flags |= kObjNotifyEnabled | kObjWriteEnabled | kObjReadEnabled;
    break;
  case KaDb::kForWrite:
    m_flags |= kObjWriteEnabled | kObjReadEnabled;
    break;
  case KaDb::kForRead:
    m_flags |= kObjReadEnabled;
    break;
  case KaDb::kNotOpen:
    m_flags &= ~kObjPerOpeningFlags;
    if (Side* p = side())
    {
      // The undo counter and the depths are reset before dropIdleSide(), because a leftover count
      // or a depth too large for the flags would make isIdle() refuse and the Side would outlive
      // the opening.
      p->m_undoDisabled = 0;
      setTransDepths(-1, -1);
      dropIdleSide();
    }
    else
      setFlags(kObjModifiedDepthBits | kObjSavedDepthBits, depthBits(-1) << 19 | depthBits(-1) << 21);
    break;
  }
}

// The strongest right wins. kForNotify also sets the write and read bits, so an object opened that
// way is reported as kForWrite; kForNotify comes out only when the notify bit stands without the
// other two.
KaDb::OpenMode KaDbObjectImpl::getOpenMode() const
{
  if (m_flags & kObjWriteEnabled)
    return KaDb::kForWrite;
  if (m_flags & kObjReadEnabled)
    return KaDb::kForRead;
  if (m_flags & kObjNotifyEnabled)
    return KaDb::kForNotify;
  return KaDb::kNotOpen;
}

void KaDbObjectImpl::setModified(bool modified)
{
  // The mark for extended data is a detail of the general one: clearing the general mark clears it
  // too, while setting the general mark leaves it as it was.
  setFlag(kObjModifiedItself, modified);
  if (!modified)
    setFlag(kObjModifiedXData, false);
}

void KaDbObjectInternal::markClosed(KaDbObjectImpl* pImpl)
{
  pImpl->setOpenMode(KaDb::kNotOpen);
  // Still valid after the close: if that dropped the Side, the database pointer went back into the
  // word.
  if (KaDbDatabase* pDb = pImpl->database())
  {
    try
    {
      pDb->enqueuePaging(pImpl->m_id); // nothing without a pager
    }
    catch (...)
    {
    }
  }
}

// Decides by the count before the release. At 2 with an id, the stub and the last opener are left,
// so this is a close; at 1 nobody else holds the object and it is deleted. In other cases the
// count simply goes down, as for a second smart pointer on an open object.
void KaDbObjectImpl::releaseObject(KaDbObject* pObject)
{
  KaDbObjectImpl* pImpl = pObject->m_pImpl;
  const int n = pImpl->m_nRefCounter;
  if (n == 2 && !pImpl->m_id.isNull())
  {
    try
    {
      // A write open is ended by downgradeOpen(). For a read open the close hook is enough, called
      // through the overrule if the object has one; the database's own object is left out of that.
      if (pImpl->isFlagSet(kObjWriteEnabled))
        pObject->downgradeOpen();
      else if (pImpl->isFlagSet(kObjReadEnabled) && static_cast<KaDbObject*>(pImpl->database()) != pObject)
      {
        // A read close: what the downgrade does for it (the class's close hook), without its calls.
        if (KaDbObjectOverrule* pOverrule = objectOverrule(pObject))
          pOverrule->close(pObject);
        else
          pObject->subClose();
      }
    }
    catch (...)
    {
      // The close always completes.
    }
    // From its first close on, the object no longer counts as new, whether or not the hooks above
    // threw.
    pImpl->setFlag(kObjNew, false);
    if (pImpl->isReallyClosing())
      KaDbObjectInternal::markClosed(pImpl);
    // Lowered after the hooks, so a smart pointer taken and dropped inside one goes from 2 to 3
    // and back, and the nested release sees 3 and does not start a second close.
    --pImpl->m_nRefCounter;
    return;
  }
  if (n == 1)
  {
    KaDbStub* pStub = pImpl->m_id;
    // Only transient reactors hear goodbye, and nearly every object has none: read where they would be.
    const Side* pSide = pImpl->side();
    // An object whose stub is marked as paged out is leaving memory, not the drawing, so its
    // reactors are not told goodbye.
    if (pSide && !pSide->m_transientReactors.empty() && (!pStub || !pStub->isSet(kStubPagedOut)))
    {
      pImpl->setFlag(kObjReadEnabled, true);
      // With the count raised to 2, a reactor that takes and drops a smart pointer releases at 3.
      // Left at 1, such a release would see 2 and run a close in the middle of the deletion.
      ++pImpl->m_nRefCounter;
      try
      {
        pImpl->fire_goodbye(pObject);
      }
      catch (...)
      {
      }
      --pImpl->m_nRefCounter;
    }
    pImpl->setOpenMode(KaDb::kNotOpen);
    delete pObject;
    return;
  }
  --pImpl->m_nRefCounter;
}

template <class Notify, class PersistentNotify>
void KaDbObjectImpl::fire(KaDbObject* pObject, const Notify& notify, const PersistentNotify& persistentNotify)
{
  // Nearly every object has no reactor: nothing to copy, mark or call.
  Side* pSide = side();
  if (!pSide || (pSide->m_transientReactors.empty() && pSide->m_persistentReactors.empty()))
    return;
  // Puts the mark back to what it was rather than clearing it, so a notification raised inside
  // another leaves the outer one marked. As a destructor it also runs when a reactor throws.
  struct NotifyingScope
  {
    KaDbObjectImpl* p;
    bool was;
    ~NotifyingScope() { p->setFlag(kObjNotifying, was); }
  } scope{this, isFlagSet(kObjNotifying)};
  setFlag(kObjNotifying, true);

  // A copy is walked because a reactor may attach or detach others while it is called, which would
  // upset a loop over the live array. One attached during the round is not in the copy and hears
  // the next event first.
  const KaDbObjectReactorArray snapshot = pSide->m_transientReactors;
  for (const auto& pReactor : snapshot)
  {
    bool attached = false;
    // The live list is checked again before each call: if A, called first, detaches B, then B is
    // still in the copy but must not be called, as it may exist no more.
    for (const auto& p : pSide->m_transientReactors)
      if (p.get() == pReactor.get())
      {
        attached = true;
        break;
      }
    if (attached)
      notify(pReactor.get());
  }
  const KaDbObjectIdArray ids = pSide->m_persistentReactors;
  for (const KaDbObjectId& id : ids)
  {
    // An object listed as its own reactor is not told about itself.
    if (id == m_id)
      continue;
    KaDbObjectPtr pReactor;
    // Erased reactors are opened too and still hear the event. One that cannot be opened is passed
    // over, so a stale id does not stop the others.
    if (id.openObject(pReactor, KaDb::kForNotify, true) != eOk || pReactor.isNull())
      continue;
    persistentNotify(pReactor.get());
    // The notify right was given for this call; it is taken back so that it does not stay on a
    // reactor that remains open elsewhere.
    KaDbObjectImpl::getImpl(pReactor)->setFlag(kObjNotifyEnabled, false);
  }
}

namespace
{
// Satisfies fire() where persistent reactors have no part; fire_goodbye() empties their list
// beforehand, so it is not expected to be reached.
void noPersistent(KaDbObject*) {}
} // namespace

void KaDbObjectImpl::fire_copied(KaDbObject* pObject, const KaDbObject* pNewObject)
{
  fire(pObject, [&](KaDbObjectReactor* r) { r->copied(pObject, pNewObject); },
       [&](KaDbObject* r) { r->copied(pObject, pNewObject); });
}

void KaDbObjectImpl::fire_erased(KaDbObject* pObject, bool erasing)
{
  fire(pObject, [&](KaDbObjectReactor* r) { r->erased(pObject, erasing); },
       [&](KaDbObject* r) { r->erased(pObject, erasing); });
}

void KaDbObjectImpl::fire_goodbye(KaDbObject* pObject)
{
  // Persistent reactors never hear goodbye.
  if (transientReactors().empty())
    return;
  // The list is put aside because fire() would otherwise open each persistent reactor, perhaps
  // loading it, just to tell it nothing. It is put back on both ways out.
  const KaDbObjectIdArray keep = persistentReactors();
  clearPersistentReactors();
  try
  {
    fire(pObject, [&](KaDbObjectReactor* r) { r->goodbye(pObject); }, noPersistent);
  }
  catch (...)
  {
    // The list is restored before the exception goes on to the caller, so a reactor that throws
    // cannot cost the object its links.
    setPersistentReactors(keep);
    throw;
  }
  setPersistentReactors(keep);
}

void KaDbObjectImpl::fire_openedForModify(KaDbObject* pObject)
{
  fire(pObject, [&](KaDbObjectReactor* r) { r->openedForModify(pObject); },
       [&](KaDbObject* r) { r->openedForModify(pObject); });
}

void KaDbObjectImpl::fire_modified(KaDbObject* pObject)
{
  fire(pObject, [&](KaDbObjectReactor* r) { r->modified(pObject); }, [&](KaDbObject* r) { r->modified(pObject); });
}

void KaDbObjectImpl::fire_modifiedGraphics(KaDbObject* pObject)
{
  fire(pObject, [&](KaDbObjectReactor* r) { r->modifiedGraphics(pObject); },
       [&](KaDbObject* r) { r->modifiedGraphics(pObject); });
}

void KaDbObjectImpl::fire_subObjModified(KaDbObject* pObject, const KaDbObject* pSubObject)
{
  fire(pObject, [&](KaDbObjectReactor* r) { r->subObjModified(pObject, pSubObject); },
       [&](KaDbObject* r) { r->subObjModified(pObject, pSubObject); });
}

void KaDbObjectImpl::fire_modifyUndone(KaDbObject* pObject)
{
  fire(pObject, [&](KaDbObjectReactor* r) { r->modifyUndone(pObject); },
       [&](KaDbObject* r) { r->modifyUndone(pObject); });
}

void KaDbObjectImpl::fire_modifiedXData(KaDbObject* pObject)
{
  fire(pObject, [&](KaDbObjectReactor* r) { r->modifiedXData(pObject); },
       [&](KaDbObject* r) { r->modifiedXData(pObject); });
}

void KaDbObjectImpl::fire_unappended(KaDbObject* pObject)
{
  fire(pObject, [&](KaDbObjectReactor* r) { r->unappended(pObject); },
       [&](KaDbObject* r) { r->unappended(pObject); });
}

void KaDbObjectImpl::fire_reappended(KaDbObject* pObject)
{
  fire(pObject, [&](KaDbObjectReactor* r) { r->reappended(pObject); },
       [&](KaDbObject* r) { r->reappended(pObject); });
}

void KaDbObjectImpl::fire_objectClosed(const KaDbObjectId& id)
{
  // Null will do for the object, since fire() itself does not use that argument; the callbacks
  // here pass on the id alone.
  fire(nullptr, [&](KaDbObjectReactor* r) { r->objectClosed(id); }, [&](KaDbObject* r) { r->objectClosed(id); });
}

namespace
{
// Null when the extension class is not registered, when the object has no class, or when its class
// carries no such extension; the two callers below then do nothing.
KaDbEvalWatcherPE* evalWatcherOf(const KaDbObject* pObject)
{
  if (!pObject || !KaDbEvalWatcherPE::desc() || !pObject->isA())
    return nullptr;
  // The class keeps its extension alive while attached.
  return dynamic_cast<KaDbEvalWatcherPE*>(pObject->isA()->getX(KaDbEvalWatcherPE::desc()).get());
}
} // namespace

void KaDbObjectImpl::modified(KaDbObject* pObject, const KaDbObject* pWatched)
{
  if (KaDbEvalWatcherPE* pPE = evalWatcherOf(pObject))
    pPE->modified(pObject, pWatched);
}

void KaDbObjectImpl::openedForModify(KaDbObject* pObject, const KaDbObject* pWatched)
{
  if (KaDbEvalWatcherPE* pPE = evalWatcherOf(pObject))
    pPE->openedForModify(pObject, pWatched);
}

void KaDbObjectImpl::wrEraseUndo(KaDbDwgFiler* pFiler, bool erasing)
{
  // With both ids null no place is looked up, so the record holds -1 and no owner.
  KaDbObjectInternal::writeEraseUndo(pFiler, erasing, KaDbObjectId(), KaDbObjectId());
}

namespace
{
// Returns the entity's position in its owner's list, or -1 when there is none to give: a null id,
// an object that is its own owner, an owner that does not open or one that holds no entity list.
int placeInEntityList(const KaDbObjectId& id, const KaDbObjectId& ownerId)
{
  if (id.isNull() || ownerId.isNull() || ownerId == id)
    return -1;
  KaDbObjectPtr pOwner;
  try
  {
    pOwner = ownerId.openObject(KaDb::kForRead);
  }
  catch (const KaError&)
  {
    return -1; // an owner that does not open has no place to give
  }
  KaEntityContainer* pList = pOwner.isNull() ? nullptr : KaDbObjectImpl::getImpl(pOwner.get())->entContainer();
  return pList ? pList->getEntityPosition(id) : -1;
}
} // namespace

// Writes one record: the class, 0 for an erase or 1 for taking it back, the position, and the
// owner only if the position is not -1. Whoever reads it has to test the position before reading
// an owner, or the rest of the stream is misread.
void KaDbObjectInternal::writeEraseUndo(KaDbDwgFiler* pFiler, bool erasing, const KaDbObjectId& id,
                                        const KaDbObjectId& ownerId)
{
  static_cast<KaDbUndoFiler*>(pFiler)->wrClass(KaDbObject::desc());
  pFiler->wrInt16(erasing ? 0 : 1);
  // The place goes with an erase: the undo puts the entity back there should the list lose it meanwhile.
  const KaInt32 position = erasing ? placeInEntityList(id, ownerId) : -1;
  pFiler->wrInt32(position);
  if (position != -1)
    pFiler->wrHardPointerId(ownerId);
}

void KaDbObjectInternal::putBackInEntityList(KaDbObject* pObject, int position, const KaDbObjectId& ownerId)
{
  const KaDbObjectId id = pObject->objectId();
  KaDbObjectPtr pOwner;
  try
  {
    pOwner = ownerId.openObject(KaDb::kForWrite);
  }
  catch (const KaError&)
  {
    return; // an owner erased or gone meanwhile keeps nothing
  }
  KaEntityContainer* pList = pOwner.isNull() ? nullptr : KaDbObjectImpl::getImpl(pOwner.get())->entContainer();
  if (!pList)
    return;
  // The walk includes erased entries, since an entity that is erased but still listed has kept its
  // place. Inserting it regardless would list it twice.
  for (KaDbObjectId at = pList->entNextWithErased(KaDbObjectId()); !at.isNull(); at = pList->entNextWithErased(at))
    if (at == id)
      return; // still listed: its place is its own
  pList->insertEntityAt(position, id);
  pObject->setOwnerId(ownerId);
  KaDbObjectImpl::getImpl(pOwner.get())->setModified(true);
}

// Shares the layout of the other short records here: the class first, then a number telling the
// kind. In this file 0 and 1 stand for erase and its reversal, 2 and 3 for append and its
// reversal, 4 for a hand-over, 9 for transaction depths, 11 for a changed subobject and 12 for
// extended data. The numbers are part of the undo stream, so a new kind needs one of its own.
void KaDbObjectImpl::wrAppendUndo(KaDbDwgFiler* pFiler, bool appending)
{
  static_cast<KaDbUndoFiler*>(pFiler)->wrClass(KaDbObject::desc());
  pFiler->wrInt16(appending ? 2 : 3);
}

void KaDbObjectImpl::wrSubObjModifiedUndo(KaDbDwgFiler* pFiler)
{
  static_cast<KaDbUndoFiler*>(pFiler)->wrClass(KaDbObject::desc());
  pFiler->wrInt16(11);
}

// For an erase the object's state is written ahead of the erase record; for the reversal the short
// record suffices. The database object and classes with the 0x100 custom flag get no state record.
void KaDbObjectImpl::wrEraseUndoHistory(KaDbDwgFiler* pFiler, const KaDbObjectId& id, const KaDbObjectId& ownerId,
                                        bool erasing)
{
  // Opened even if erased, as the object may be in that state already when its history is written.
  KaDbObjectPtr pObject = id.openObject(KaDb::kForRead, true);
  if (erasing && !pObject.isNull())
  {
    KaRxClass* pDbClass = KaDbDatabase::desc();
    const bool isDb = pDbClass && pObject->isKindOf(pDbClass);
    const bool classOptsOut = pObject->isA() && (pObject->isA()->customFlags() & 0x100);
    if (!isDb && !classOptsOut)
      static_cast<KaDbUndoFiler*>(pFiler)->writeObjectUndo(pObject.get(), false);
  }
  KaDbObjectInternal::writeEraseUndo(pFiler, erasing, id, ownerId);
}

// Puts pNew in the place of pOld under the same id, stub and database. Undo data is written first,
// then the contents move, then the identity, and last the flags and the extension dictionary.
// Afterwards pOld is an object outside the database without reactors or links, and references held
// by id lead to pNew.
void KaDbObjectImpl::handOverTo(KaDbObject* pOld, KaDbObject* pNew, bool keepExtendedData,
                                bool keepExtensionDictionary, bool /*updateSubObjectOwners*/)
{
  KaDbObjectImpl* pOldImpl = pOld->m_pImpl;
  KaDbObjectImpl* pNewImpl = pNew->m_pImpl;
  // The old object must be in a database and the new one must not; otherwise two objects would
  // claim one id, or a resident object would lose its own.
  if (pOldImpl->m_id.isNull() || !pNewImpl->m_id.isNull())
    throw KaError(eIllegalReplacement);
  KaDbUndoRecording(pOldImpl->database()).forceOutput(true);
  pOld->assertWriteEnabled(false, true);
  // The whole old state goes into the undo stream before anything is moved, because after the
  // steps below the old object no longer has it.
  if (KaDbDwgFiler* pFiler = pOld->undoFiler())
  {
    auto* pUndo = static_cast<KaDbUndoFiler*>(pFiler);
    pUndo->wrClass(KaDbObject::desc());
    pFiler->wrInt16(4);
    pUndo->wrClass(pOld->isA());
    // A proxy made again from its class would not know what it stands for.
    if (const KaProxyStuff* pProxy = KaProxyStuff::of(pOld))
      pUndo->wrClass(KaDbObjectUndoRecords::proxiedClass(pOld, pProxy));
    pOld->dwgOut(pFiler);
    // The record's place in its file is not kept (0); its size is.
    pFiler->wrInt64(0);
    pFiler->wrInt64(static_cast<KaInt64>(pOldImpl->streamSize()));
    // The object's own undo form keeps the live entities only: the list itself comes back whole.
    if (const KaEntityContainer* pList = pOldImpl->entContainer(); pList && pList->writePartialUndo(pFiler) != eOk)
      pFiler->wrInt32(0);
  }
  // Called while the old object still has its id and reactors, so a class can move its own data
  // with both objects intact.
  pOld->subHandOverTo(pNew);
  if (keepExtendedData)
    pNewImpl->setXDataRecord(pOldImpl->takeXDataRecord());
  // The link leaves the old object in any case. Whether the new one gets it is decided at the end
  // by keepExtensionDictionary.
  KaDbStub* pXDict = pOldImpl->xDictionaryStub();
  pOldImpl->setXDictionaryStub(nullptr);
  pNewImpl->setPersistentReactors(pOldImpl->persistentReactors());
  pOldImpl->clearPersistentReactors();
  // The transient reactors replace those of the new object, they are not merged: if the old one
  // had none, the new one's list is emptied as well.
  if (Side* pOldSide = pOldImpl->side())
  {
    pNewImpl->transientReactorsToWrite() = pOldSide->m_transientReactors;
    pOldSide->m_transientReactors.clear();
  }
  else if (Side* pNewSide = pNewImpl->side())
    pNewSide->m_transientReactors.clear();

  // The owners of owned objects live in the stubs, which stay: handing the stub over keeps them.
  KaDbStub* pStub = pOldImpl->m_id;
  pNewImpl->m_id = pOldImpl->m_id;
  pNewImpl->setDatabase(pOldImpl->database());
  // Cleared before the old object is let go, so that releaseObject() sees a null id and does not
  // take the release for a close of a resident object.
  pOldImpl->m_id.setNull();
  KaDbObjectPtr keepOld(pOld); // the stub's reference moves to the new object
  pStub->setObject(pNew);
  kaDbTrackClass(pNewImpl->database(), pNew);

  const KaUInt32 copied = kObjNew | kObjUndoing | kObjErasedAtOpening;
  // Carries over just these three flags, set or cleared as in the old object; the rest keep the
  // new object's own values.
  pNewImpl->setFlags(copied, pOldImpl->flags());
  pNew->assertWriteEnabled(false, true);
  pNewImpl->setTransDepths(pOldImpl->transModifiedIn(), pOldImpl->transSavedIn());
  pOldImpl->setTransDepths(0, 0);
  pOldImpl->setFlag(kObjNew, true);
  pOldImpl->setFlag(kObjTransactionResident, false);

  if (keepExtensionDictionary)
  {
    // The extension dictionary taken over may bring fields of its own, so those the new object
    // gathered in memory are dropped. In the other branch they are moved into a dictionary made
    // for them.
    pNewImpl->setFieldDictionary(nullptr);
    pNewImpl->setXDictionaryStub(pXDict);
  }
  else
    pNewImpl->makeDBROFieldDictionary(pNew);
}

void kaDbSaveTransactionContext(KaDbObject* pObject)
{
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  // Null means there is nowhere to record to, and the depths are left unrecorded. Otherwise a
  // reader must take them in the same order: modified first, then saved.
  KaDbUndoFiler* pFiler = KaDbObjectUndoRecords::wrObjectRecordHead(pObject, 9);
  if (!pFiler)
    return;
  pFiler->wrInt32(pImpl->transModifiedIn());
  pFiler->wrInt32(pImpl->transSavedIn());
}

// ---- Extended data ----

namespace
{
// An object read before it joins a database has none of its own, so the filer's is used. Null if
// neither has one.
KaDbDatabase* dbOf(const KaDbObjectImpl* pImpl, KaDbFiler* pFiler)
{
  if (KaDbDatabase* pDb = pImpl->database())
    return pDb;
  return pFiler ? pFiler->database() : nullptr;
}

void hostWarning(KaDbDatabase* pDb, KaResult result, const KaDbObjectId& id)
{
  if (KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr)
    pHost->warning(result, id);
}

// Reports one repaired problem through the audit context: one error found and fixed.
void auditReport(KaDbAuditInfo* pAudit, KaDbDatabase* pDb, const KaDbObjectId& id, const KaString& value,
                 unsigned validation, unsigned fix)
{
  KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  const KaString v = pHost ? pHost->formatMessage(validation) : KaString();
  const KaString f = pHost ? pHost->formatMessage(fix) : KaString();
  // Opened even if erased, so the report can show the object itself; failing that, it names the
  // id.
  KaDbObjectPtr pObject = id.openObject(KaDb::kForRead, true);
  if (!pObject.isNull())
    pAudit->printError(pObject.get(), value, v, f);
  else
    pAudit->printError(kaDbGetObjectIdName(id), value, v, f);
  pAudit->errorsFound(1);
  pAudit->errorsFixed(1);
}

// Tells where the next application's block begins. A 5006 item, holding the application's id
// instead of its name, counts only if the caller allows that form.
bool isAppMarker(const KaResBuf* pRb, bool appAsId)
{
  return pRb->restype() == 1001 || (appAsId && pRb->restype() == 5006);
}
} // namespace

// Builds a chain with each application's name as a 1001 item followed by its values. A null or
// empty name asks for all of them; a given name is compared without regard to case, and the search
// ends at its block. The result is null when nothing matches.
KaResBufPtr KaDbObjectImpl::xData(const wchar_t* appName, bool layerNamesAsHandles) const
{
  if (!xDataRecord())
    return KaResBufPtr();
  const bool all = !appName || !*appName;
  KaResBufPtr pHead, pTail;
  KaUInt32 pos = xDataRecord()->firstItemPos();
  KaXData::Item item;
  while (xDataRecord()->nextItem(pos, item))
  {
    const KaString name = item.getAppName();
    if (all && name.isEmpty())
      break;
    if (!all && name.iCompare(appName) != 0)
      continue;
    KaResBufPtr pApp = KaResBuf::newRb(1001, name);
    if (pTail.isNull())
      pHead = pApp;
    else
      pTail->setNext(pApp.get());
    pTail = pApp;
    auto pIter = item.getReadIterator(layerNamesAsHandles);
    while (!pIter->atEndOfApp())
    {
      KaResBufPtr pRb = pIter->readItem(database());
      // A value of unknown type ends this application's values, since what follows cannot be told
      // apart; other applications are still read.
      if (KaDxfCode::_getType(pRb->restype()) == KaDxfCode::kNone)
        break;
      pTail->setNext(pRb.get());
      pTail = pRb;
    }
    if (!all)
      break;
  }
  return pHead;
}

// Stores the chain application by application, so applications the chain does not name keep their
// data. The chain has to begin with an application marker, otherwise it is refused before anything
// is changed.
void KaDbObjectImpl::setXData(const KaResBuf* pChain, bool layerNamesAsHandles, KaUInt16 limit, bool appAsId,
                              bool throwAtLimit)
{
  if (!pChain)
    return;
  if (!isAppMarker(pChain, appAsId))
    throw KaError_InvalidResBuf();
  xDataRecordToWrite();
  // Done by a destructor because a throw halfway may come after some applications were already
  // stored, and the object is modified then too.
  struct MarkModified
  {
    KaDbObjectImpl* p;
    ~MarkModified()
    {
      p->setFlag(kObjModifiedXData, true);
      p->setModified(true);
    }
  } mark{this};
  KaResBufPtr pRb(const_cast<KaResBuf*>(pChain));
  while (!pRb.isNull())
  {
    KaString name;
    if (pRb->restype() == 5006)
      name = KaDbXDataRegApp::getRegAppName(pRb->getObjectId(database()));
    else
      name = pRb->getString();
    KaUInt32 target = xDataRecord()->find(name);
    KaBinaryData scratch;
    auto pWrite = KaXData::Item::getWriteIterator(scratch, xDataRecord()->isInR15Format(), layerNamesAsHandles);
    pRb = pRb->next();
    bool stopped = false;
    for (; !pRb.isNull() && !isAppMarker(pRb.get(), appAsId); pRb = pRb->next())
    {
      pWrite->writeItem(pRb.get(), database());
      // Tested after each value, and reaching the limit already counts as too much: with a limit
      // of 100, 99 bytes pass and 100 do not. As the limit is a 16-bit number, the length cast
      // below loses nothing.
      if (scratch.size() >= limit)
      {
        KaError error(eXdataSizeExceeded);
        if (throwAtLimit)
          throw KaError_WithId(eXdataSizeExceeded, m_id, KaString());
        if (database() && database()->appServices())
          database()->appServices()->warning(error);
        // When not throwing, the application is stored with no values rather than with a part of
        // them.
        scratch.clear();
        stopped = true;
        break;
      }
    }
    KaXData::Item item;
    item.setAppName(name);
    item.m_dataLength = static_cast<KaUInt16>(scratch.size());
    item.m_pData = scratch.data();
    xDataRecord()->setNextItem(target, item, database());
    // With A, a string reaching the limit, then B, the item after the string is B's marker and B
    // is read. With another value between the two, the loop ends and B is not read.
    if (stopped)
    {
      // Go on only when the item after the one that reached the limit starts an application.
      pRb = pRb->next();
      if (pRb.isNull() || !isAppMarker(pRb.get(), appAsId))
        break;
    }
  }
}

bool KaDbObjectImpl::hasXDataBlock(const wchar_t* appName) const
{
  if (!xDataRecord())
    return false;
  // Without a name the question is whether there is extended data of any application.
  if (!appName || !*appName)
    return !xDataRecord()->empty();
  KaXData::Item item;
  return xDataRecord()->find(KaString(appName), item);
}

bool KaDbObjectImpl::hasXData(int version, int) const
{
  return xDataRecord() && version > 13;
}

// Writes blocks of length, application id and bytes, closed by a length of 0; an object without
// extended data writes that 0 alone. dwgInXData() reads the same layout back.
void KaDbObjectImpl::dwgOutXData(KaDbDwgFiler* pFiler)
{
  if (!xDataRecord())
  {
    pFiler->wrInt16(0);
    return;
  }
  KaDbDatabase* pDb = dbOf(this, pFiler);
  // Converts the object's own record, not a copy, so after writing it stays in the form the
  // filer's version asked for.
  xDataRecord()->convertToFormat(pFiler->dwgVersion() <= 25, pDb);
  const bool fileFiler = pFiler->filerType() == KaDb::kFileFiler;
  KaUInt32 pos = xDataRecord()->firstItemPos();
  KaXData::Item item;
  while (xDataRecord()->nextItem(pos, item))
  {
    KaDbObjectId appId = item.getAppId(KaDbXDataRegApp::regAppDatabase(pDb));
    // A file names applications only by their records: one the drawing does not register cannot be written.
    if (appId.isNull() && fileFiler)
      throw KaError(eInvalidRegApp, kaDbGetWarningName(m_id) + L": extended data of \"" + item.getAppName() +
                                        L"\", an application the drawing does not register");
    pFiler->wrInt16(static_cast<KaInt16>(item.m_dataLength));
    pFiler->wrHardPointerId(appId);
    // In-memory filers carry a name-form application as a null id followed by its name.
    if (appId.isNull())
      pFiler->wrString(item.getAppName());
    pFiler->wrBytes(item.m_pStored, item.m_dataLength);
  }
  pFiler->wrInt16(0);
}

// A first length of 0 means no extended data, and what the object held is removed. A file names
// applications by handle and takes its own path; other filers carry ids, or a null id followed by
// a name.
void KaDbObjectImpl::dwgInXData(KaDbDwgFiler* pFiler)
{
  KaUInt16 length = static_cast<KaUInt16>(pFiler->rdInt16());
  if (length == 0)
  {
    setXDataRecord(nullptr);
    return;
  }
  KaDbDatabase* pDb = dbOf(this, pFiler);
  if (pFiler->filerType() == KaDb::kFileFiler)
  {
    KaDbObjectInternal::dwgInFileXData(this, pFiler, length, pDb);
    return;
  }
  // Read whole first, so a short stream leaves the extended data as it was.
  struct Block
  {
    KaDbObjectId appId;
    KaString appName;
    KaBinaryData bytes;
  };
  std::vector<Block> blocks;
  bool nameForm = false;
  while (length != 0)
  {
    Block block;
    block.appId = pFiler->rdHardPointerId();
    if (block.appId.isNull())
    {
      block.appName = pFiler->rdString();
      nameForm = true;
    }
    block.bytes.resize(length);
    pFiler->rdBytes(block.bytes.asArrayPtr(), length);
    blocks.push_back(std::move(block));
    length = static_cast<KaUInt16>(pFiler->rdInt16());
  }
  xDataRecordToWrite() = KaXData();
  // The bytes are stored as they came, so the record must be told which form they are in. The
  // version test has to match the one in dwgOutXData().
  xDataRecord()->setXDataFormatIsR15(pFiler->dwgVersion() <= 25);
  KaUInt32 pos = xDataRecord()->endPos();
  for (const Block& block : blocks)
  {
    KaXData::Item item;
    if (block.appId.isNull())
      item.setAppName(block.appName);
    else
      item.setAppId(block.appId);
    item.m_dataLength = static_cast<KaUInt16>(block.bytes.size());
    item.m_pData = block.bytes.data();
    // An application the drawing does not register (a damaged file) came as its name: the container
    // keeps names then, as it did before.
    xDataRecord()->setNextItem(pos, item, nameForm ? nullptr : pDb);
  }
}

// Reads extended data from a file, where blocks may be damaged, into a local record that replaces
// the object's at the end. If reading throws, the object keeps what it had.
void KaDbObjectInternal::dwgInFileXData(KaDbObjectImpl* pImpl, KaDbDwgFiler* pFiler, KaUInt16 length,
                                        KaDbDatabase* pDb)
{
  const KaDbObjectId& m_id = pImpl->m_id;
  if (!pDb)
    throw KaError(eNoDatabase, KaString(L"extended data read from a file"));
  KaXData read;
  read.setXDataFormatIsR15(pFiler->dwgVersion() <= 25);
  KaUInt32 pos = read.endPos();
  KaUInt64 running = 0;
  while (length != 0)
  {
    KaDbHandle handle = pFiler->rdDbHandle();
    // False asks for an existing id alone, so an unknown handle gives null and goes to the repair
    // below instead of creating an entry for it.
    KaDbObjectId appId = pDb->getKaDbObjectId(handle, false);
    // A handle of an object that is no application record is as damaged as one of nothing.
    if (!appId.isNull() && KaDbXDataRegApp::getRegAppId(KaDbXDataRegApp::getRegAppName(appId), pDb) != appId)
      appId = KaDbObjectId();
    if (appId.isNull())
    {
      // A damaged file: the application is registered under a name made of its handle, and the repair named.
      if (handle.isNull())
        handle = KaDbHandle(running++);
      const KaString hex = handle.ascii();
      // A lost application with handle 2F becomes _APP2F, so separate lost handles stay separate.
      // Null handles have nothing to tell them apart and are given running numbers from 0 instead.
      const KaString name = KaString(L"_APP") + hex;
      pDb->newRegApp(name);
      appId = KaDbXDataRegApp::getRegAppId(name, pDb);
      KaDbHostAppServices* pHost = pDb->appServices();
      const KaString value = pHost ? pHost->formatMessage(606, hex.c_str()) : KaString();
      if (KaDbAuditInfo* pAudit = pFiler->getAuditInfo())
        auditReport(pAudit, pDb, m_id, value, 563, 581);
      else if (pHost)
        pHost->warning(kaDbGetWarningName(m_id) + L": " + value + L" " + pHost->formatMessage(563));
    }
    // An oversized block is left out, but its bytes must still be passed over, or the next length
    // would be read from the middle of it. The seek counts bits: 40000 bytes are 320000.
    if (KaDbObjectImpl::verifyXDataSize(length, pFiler, nullptr, m_id))
    {
      KaBinaryData bytes;
      bytes.resize(length);
      pFiler->rdBytes(bytes.asArrayPtr(), length);
      KaXData::Item item;
      item.setAppId(appId);
      item.m_dataLength = length;
      item.m_pData = bytes.data();
      read.setNextItem(pos, item, pDb);
    }
    else
      pFiler->seek(static_cast<KaInt64>(length) * 8, KaDb::kSeekFromCurrent);
    length = static_cast<KaUInt16>(pFiler->rdInt16());
  }
  pImpl->xDataRecordToWrite() = std::move(read);
}

void KaDbObjectImpl::dxfOutXData(KaDbDxfFiler* pFiler)
{
  if (!xDataRecord())
    return;
  KaDbDatabase* pDb = dbOf(this, pFiler);
  KaUInt32 pos = xDataRecord()->firstItemPos();
  KaXData::Item item;
  while (xDataRecord()->nextItem(pos, item))
  {
    // Data read by name names the application as read; a save may have renamed its record since.
    KaString app = item.getAppName();
    if (const KaDbObjectId appId = item.getAppId(pDb); !appId.isNull())
      app = KaDbXDataRegApp::getRegAppName(appId);
    pFiler->wrString(1001, app);
    auto pIter = item.getReadIterator(false);
    // An item that cannot be written ends this application's output with a warning; the outer loop
    // goes on with the next application.
    while (!pIter->atEndOfApp())
    {
      const bool written = pIter->dxfOutItem(pFiler);
      if (KaString handle; KaXDataIteratorImpl::getImpl(pIter.get())->takeUnresolvedLayer(handle))
        if (KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr)
          pHost->warning(kaDbGetWarningName(m_id) + L": extended data of \"" + item.getAppName() +
                         L"\": a layer reference (handle " + handle + L") that names no layer left out");
      if (!written)
      {
        hostWarning(pDb, eInvalidGroupCode, m_id);
        break;
      }
    }
  }
}

bool KaDbObjectImpl::verifyXDataSize(KaUInt32 size, KaDbDwgFiler* pDwgFiler, KaDbDxfFiler* pDxfFiler,
                                     const KaDbObjectId& id)
{
  // 32767 bytes pass, 32768 do not. The refusal is reported here, to the audit if one is running
  // and otherwise to the host, so a caller just has to drop the data.
  if (size < 32768)
    return true;
  KaDbFiler* pFiler = pDwgFiler ? static_cast<KaDbFiler*>(pDwgFiler) : pDxfFiler;
  // The object's own database is preferred; the filer's serves when the object has no id yet.
  KaDbDatabase* pDb = id.isNull() ? (pFiler ? pFiler->database() : nullptr) : id.database();
  KaDbAuditInfo* pAudit = pFiler ? pFiler->getAuditInfo() : nullptr;
  KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  if (pAudit)
    auditReport(pAudit, pDb, id, pHost ? pHost->formatMessage(609, static_cast<int>(size)) : KaString(), 562, 582);
  else
    hostWarning(pDb, eXdataSizeExceeded, id);
  return false;
}

// Reads the extended data at the end of an object and returns the layer references that could not
// be resolved, given as application, item index and layer, for the caller to deal with once the
// object is read. With clearFirst the old data goes first; without it the applications read are
// added to, or replace, what is there.
std::vector<KaDbXDataLayer::Unresolved> KaDbObjectImpl::dxfInXData(KaDbDxfFiler* pFiler, bool clearFirst)
{
  std::vector<KaDbXDataLayer::Unresolved> changes;
  if (clearFirst && xDataRecord())
  {
    *xDataRecord() = KaXData();
    setFlag(kObjModifiedXData, true);
    setModified(true);
  }
  if (pFiler->atEndOfObject())
    return changes;
  KaDbDatabase* pDb = KaDbXDataRegApp::regAppDatabase(dbOf(this, pFiler));
  KaDbDatabase* pWarnDb = dbOf(this, pFiler);
  const bool type3 = pFiler->filerType() == 3;
  // Groups the object's own reader left over are skipped up to the first application, except for
  // filers of type 3, whose data may go on with ordinary groups.
  if (!type3)
    while (!pFiler->atExtendedData() && !pFiler->atEndOfObject())
      pFiler->nextItem();
  KaDbAuditInfo* pAudit = pFiler->getAuditInfo();
  while (pFiler->atExtendedData())
  {
    KaBinaryData scratch;
    auto pWrite = KaXData::Item::getWriteIterator(scratch, false, false);
    pFiler->nextItem();
    const KaString name = pFiler->rdString();
    int items = 0;
    while (!pFiler->atEndOfObject() && !pFiler->atExtendedData())
    {
      // The code is looked at first, so that a dropped group can be named in the report.
      const int code = pFiler->nextItem();
      pFiler->pushBackItem();
      // For type 3 a code below 1000 is no extended data. It was pushed back above, so the
      // object's own reader finds it still unread.
      if (type3 && code < 1000)
        break;
      bool ok = false;
      try
      {
        ok = pWrite->dxfInItem(pFiler);
      }
      catch (const KaError& e)
      {
        // A value the item layout cannot hold (too long) is dropped like an unreadable group.
        if (e.code() != eInvalidInput && e.code() != eInvalidGroupCode)
          throw;
      }
      // The number of items stored so far is the index of the current one, so this has to come
      // before the count is raised: an unresolved layer in the first item is recorded as 0.
      if (KaString layer; KaXDataIteratorImpl::getImpl(pWrite.get())->takeUnresolvedLayer(layer))
        changes.push_back({name, items, layer});
      if (ok)
        ++items;
      if (!ok)
      {
        // Removes what the failed group may have left in the writer, so it does not get into the
        // next item. The bad group alone is lost and reading goes on.
        KaXDataIteratorImpl::getImpl(pWrite.get())->clearCache();
        if (pAudit)
        {
          KaDbHostAppServices* pHost = pWarnDb ? pWarnDb->appServices() : nullptr;
          auditReport(pAudit, pWarnDb, m_id, pHost ? pHost->formatMessage(608, code) : KaString(), 563, 582);
        }
        else
          hostWarning(pWarnDb, eInvalidGroupCode, m_id);
      }
    }
    if (!verifyXDataSize(static_cast<KaUInt32>(scratch.size()), nullptr, pFiler, m_id))
      continue;
    // An application already present is found and its block replaced, so a name met twice keeps
    // the later data; a new name is added.
    KaUInt32 pos = xDataRecordToWrite().find(name);
    KaXData::Item item;
    item.setAppName(name);
    item.m_dataLength = static_cast<KaUInt16>(scratch.size());
    item.m_pData = scratch.data();
    xDataRecord()->setNextItem(pos, item, pDb);
  }
  setFlag(kObjModifiedXData, true);
  setModified(true);
  return changes;
}

void KaDbObjectImpl::wrXDataUndo(KaDbDwgFiler* pFiler, KaDbObjectImpl* pImpl)
{
  if (!pFiler)
    return;
  static_cast<KaDbUndoFiler*>(pFiler)->wrClass(KaDbObject::desc());
  pFiler->wrInt16(12);
  // The full extended data follows the kind. For an object without any that is a single 0, which
  // on reading clears the data, so undo can also return to having none.
  pImpl->dwgOutXData(pFiler);
}

void KaDbObjectImpl::auditXData(KaDbAuditInfo* pAudit)
{
  if (!xDataRecord() || !pAudit)
    return;
  // Apart from the test: most objects have no extended data, and their call costs the test alone.
  auditXDataItems(pAudit);
}

// Checks block by block that the application exists and that codes, numbers, handles and braces
// are sound. With fixing on, blocks are repaired in place while the walk goes on, so the start of
// each is kept and the position set back when a block changes size. Without fixing, problems are
// counted and printed and the data stays as it is.
void KaDbObjectImpl::auditXDataItems(KaDbAuditInfo* pAudit)
{
  const bool fix = pAudit->fixErrors();
  KaDbDatabase* pDb = database();
  KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  auto text = [&](unsigned id, auto... args) { return pHost ? pHost->formatMessage(id, args...) : KaString(); };
  KaDbObjectPtr pSelf = m_id.openObject(KaDb::kForRead, true);
  int count = 0;
  auto report = [&](const KaString& value, unsigned validation, const KaString& fixText) {
    ++count;
    if (!pSelf.isNull())
      pAudit->printError(pSelf.get(), value, text(validation), fixText);
    else
      pAudit->printError(kaDbGetObjectIdName(m_id), value, text(validation), fixText);
  };

  // Applications can be checked only against a registered-application table.
  KaDbDatabase* pAppDb = KaDbXDataRegApp::regAppDatabase(pDb);
  const bool asId = xDataRecord()->getAppAsIdFlag();
  KaUInt32 pos = xDataRecord()->firstItemPos();
  for (;;)
  {
    // nextItem() moves the position past the block, while repairs need its beginning.
    const KaUInt32 blockStart = pos;
    KaXData::Item item;
    if (!xDataRecord()->nextItem(pos, item))
      break;
    bool appReported = false;
    if (asId && pAppDb && !KaDbXDataRegApp::isLiveRegApp(item.m_appId))
    {
      appReported = true;
      // An application erased, or an object of another kind in its place: its record brought back or made.
      report(text(606, kaDbGetObjectIdName(item.m_appId).c_str()), 563, text(581));
      if (fix)
      {
        const KaDbObjectId app = KaDbXDataRegApp::repairRegApp(item.m_appId, KaString(), pAppDb);
        void* stub = static_cast<KaDbStub*>(app);
        // In this form a block begins with the stub pointer itself. Overwriting it changes no
        // length, so the position already advanced past the block stays right.
        std::memcpy(xDataRecord()->bytes().asArrayPtr() + blockStart, &stub, sizeof(void*));
        item.setAppId(app);
      }
    }
    const KaString name = asId ? KaDbXDataRegApp::getRegAppName(item.m_appId) : item.getAppName();
    // Checked after the id form was handled, as a record kept by names has no id to repair; it is
    // looked up in the table instead.
    if (!asId && pAppDb && !name.isEmpty() && KaDbXDataRegApp::getRegAppId(name, pAppDb).isNull())
    {
      // Kept by its name, an application the table does not hold: registered.
      report(text(606, name.c_str()), 563, text(581));
      if (fix)
        KaDbXDataRegApp::repairRegApp(KaDbObjectId(), name, pAppDb);
    }
    if (name.isEmpty())
    {
      // A block without a name cannot belong to any application: it goes whole.
      if (!appReported)
        report(text(606, name.c_str()), 563, text(581));
      if (fix)
      {
        // Writing an item without a name at the block's start takes the block out. What followed
        // now begins there, so the walk resumes at the same offset; moving on would skip a block.
        KaXData::Item none;
        KaUInt32 at = blockStart;
        xDataRecord()->setNextItem(at, none, nullptr);
        pos = blockStart;
      }
      continue;
    }
    auto pIter = item.getReadIterator(false);
    KaXDataIteratorImpl* pImpl = KaXDataIteratorImpl::getImpl(pIter.get());
    int depth = 0;
    bool stopped = false;
    bool caught = false;
    KaUInt32 keepUpTo = 0; // offset of an invalid code; values before it stay
    try
    {
      while (!pIter->atEndOfApp())
      {
        const int code = pIter->curRestype();
        const int t = pImpl->type();
        if (t == KaDxfCode::kNone)
        {
          // Values from an invalid code on cannot be told apart, so reading ends here and the
          // offset is noted. Those before it are kept by the repair below.
          report(text(608, code), 563, text(582));
          keepUpTo = pIter->position();
          stopped = true;
          break;
        }
        if (code == 1002)
        {
          // An opening brace adds one and another control string takes one away. A closing brace
          // before an opening one gives -1 and ends the check at once; one left open shows as a
          // depth above 0 at the end. Both are reported below.
          depth += pIter->getString() == L"{" ? 1 : -1;
          if (depth < 0)
          {
            stopped = true;
            break;
          }
        }
        else if (t == KaDxfCode::kReal)
        {
          const double v = pIter->getDouble();
          // A number of 1e100 or more in size is taken as damage and set to 0. The value is
          // overwritten in place, so the rest of the block stays valid.
          if (std::fabs(v) >= 1e100)
          {
            report(text(611, code, v), 563, text(568, 0.0));
            if (fix)
              pIter->setDouble(code, 0.0);
          }
        }
        else if (t == KaDxfCode::kPoint)
        {
          KaGePoint3d pt = pIter->getPoint3d();
          if (std::fabs(pt.x) >= 1e100 || std::fabs(pt.y) >= 1e100 || std::fabs(pt.z) >= 1e100)
          {
            report(text(610, code, pt.x, pt.y, pt.z), 563, text(568, 0.0));
            if (fix)
            {
              // Just the damaged coordinates are reset: (1e120, 5, 0) becomes (0, 5, 0).
              for (double* c : {&pt.x, &pt.y, &pt.z})
                if (std::fabs(*c) >= 1e100)
                  *c = 0.0;
              pIter->setPoint3d(code, pt);
            }
          }
        }
        else if ((code == 1003 || code == 1005) && pDb)
        {
          const KaDbHandle h = pIter->getHandle();
          // A null handle points to nothing and is accepted. Another one must lead to an object
          // that opens, even an erased one; otherwise it is replaced by the null handle.
          if (!h.isNull())
          {
            const KaDbObjectId target = pDb->getKaDbObjectId(h, false);
            KaDbObjectPtr pTarget;
            if (target.isNull() || target.openObject(pTarget, KaDb::kForRead, true) != eOk || pTarget.isNull())
            {
              report(text(607, h.ascii().c_str()), 563, text(579));
              if (fix)
                pIter->setHandle(code, KaDbHandle());
            }
          }
        }
        pIter->next();
      }
    }
    catch (const KaError&)
    {
      // The values could not be read to the end. No offset was noted in that case, so the repair
      // keeps the application but none of its values.
      caught = true;
      stopped = true;
    }
    if (caught)
      report(text(606, name.c_str()), 563, text(582));
    else if (depth != 0)
    {
      report(text(612), 563, text(582));
      stopped = true;
    }
    if (stopped && fix)
    {
      KaBinaryData kept;
      // Copies the bytes in front of the invalid code: with data starting at 40 and the code at
      // 52, 12 bytes are kept. For the other reasons to stop keepUpTo is still 0 and the block
      // becomes empty.
      if (keepUpTo > item.m_dataOffset)
        for (KaUInt32 i = item.m_dataOffset; i < keepUpTo; ++i)
          kept.append(xDataRecord()->bytes()[i]);
      KaXData::Item out;
      if (asId)
        out.setAppId(item.m_appId);
      else
        out.setAppName(name);
      out.m_dataLength = static_cast<KaUInt16>(kept.size());
      out.m_pData = kept.data();
      // The shortened block is written over the old one from its start, and the position then
      // follows from the new length. The old position would no longer point to a block's
      // beginning.
      pos = blockStart;
      xDataRecord()->setNextItem(pos, out, nullptr);
    }
  }
  if (count > 0)
  {
    pAudit->errorsFound(count);
    if (fix)
      pAudit->errorsFixed(count);
  }
}

// Makes sure the object has a live extension dictionary. One that exists is left alone, an erased
// one is brought back and emptied, and if there is none to bring back a new one is made, for which
// the object has to be open for write. Without an id or a database it throws.
void KaDbObjectImpl::createExtensionDictionary(KaDbObject* pObject)
{
  KaDbDatabase* pDb = pObject->database();
  if (m_id.isNull() || !pDb)
    throw KaError(eNoDatabase);
  const KaDbObjectId recorded(xDictionaryStub());
  KaDbDictionaryPtr pDict;
  if (!recorded.isNull())
  {
    if (!recorded.isErased())
      return;
    // An erase without undo deletes the dictionary for good; a new one is made below then.
    pDict = KaDbDictionary::cast(recorded.openObject(KaDb::kForWrite, true).get());
    if (!pDict.isNull())
    {
      pDict->assertWriteEnabled(true, true);
      pDict->erase(false);
      // The keys are collected first, because removing entries while the iterator stands on them
      // would disturb the walk. The entries go since the caller expects a new dictionary, not the
      // contents from before the erase.
      std::vector<KaString> keys;
      for (KaDbDictionaryIteratorPtr it = pDict->newIterator(KaRx::kDictCollated); !it->done(); it->next())
        keys.push_back(it->name());
      for (const KaString& key : keys)
        pDict->remove(key);
    }
  }
  if (pDict.isNull())
  {
    if (!isFlagSet(kObjWriteEnabled))
      throw KaError(eNotOpenForWrite);
    // Adding the dictionary is no graphics change of the object.
    const bool graphicsModified = isFlagSet(kObjModifiedGraphics);
    pDict = KaDbDictionary::createObject();
    // Added with this object as the owner, which is what safeXDictionary() later compares against.
    setXDictionaryStub(pDb->addKaDbObject(pDict, m_id));
    setFlag(kObjModifiedGraphics, graphicsModified);
  }
  pDict->setTreatElementsAsHard(true);
}

// Audit and conversion for older file versions

void KaDbObjectImpl::audit(KaDbAuditInfo* pAudit)
{
  // Nearly every object has no side record, so neither an extension dictionary, a persistent reactor nor
  // extended data to check: their checks are made apart, and its call costs the test alone.
  const Side* pSide = side();
  if (!pAudit || !pSide)
    return;
  if (pSide->m_pXDictionary || !pSide->m_persistentReactors.empty())
    auditLinks(pAudit);
  auditXData(pAudit);
}

// Checks the extension dictionary and the persistent reactors. With fixing on, bad links are
// removed, not the objects they lead to.
void KaDbObjectImpl::auditLinks(KaDbAuditInfo* pAudit)
{
  const bool fix = pAudit->fixErrors();
  KaDbDatabase* pDb = database();
  KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  auto text = [&](unsigned id, auto... args) { return pHost ? pHost->formatMessage(id, args...) : KaString(); };
  // Opened and named only when a line is printed: nearly every object reports nothing.
  KaDbObjectPtr pSelf;
  bool selfOpened = false;
  // Opens the object at the first report and remembers that it tried, so a failed opening is not
  // repeated for later lines.
  auto self = [&]() -> const KaDbObjectPtr& {
    if (!selfOpened)
    {
      selfOpened = true;
      pSelf = m_id.openObject(KaDb::kForRead, true);
    }
    return pSelf;
  };
  auto selfName = [&] { return self().isNull() ? kaDbGetObjectIdName(m_id) : kaDbGetObjectName(pSelf.get()); };
  int count = 0;
  auto report = [&](const KaString& value, unsigned fixText) {
    ++count;
    if (!self().isNull())
      pAudit->printError(pSelf.get(), value, text(563), text(fixText));
    else
      pAudit->printError(selfName(), value, text(563), text(fixText));
  };

  const KaDbObjectId xdict(xDictionaryStub());
  if (!xdict.isNull() && !xdict.isErased())
  {
    KaDbObjectPtr pDict = xdict.openObject(KaDb::kForRead);
    // The link must lead to a dictionary that is not erased, and not to the database's named
    // objects dictionary, which belongs to the database and not to one object.
    const bool valid = !pDict.isNull() && pDict->isKindOf(KaDbDictionary::desc()) &&
                       !(pDb && xdict == pDb->getNamedObjectsDictionaryId());
    if (!valid)
    {
      report(text(603, selfName().c_str()), 579);
      if (fix)
        setXDictionaryStub(nullptr);
    }
    else if (std::optional<bool> onOwnerLoop; closesOwnershipCycle(xdict, onOwnerLoop))
    {
      // Dropping the link keeps both objects; the dictionary stays with the owner its stub names.
      report(text(603, kaDbGetObjectIdName(xdict).c_str()), 579);
      if (pHost)
        pHost->warning(kaDbGetWarningName(m_id) + L": extension dictionary (handle " + xdict.getHandle().ascii() +
                       (fix ? L") dropped, it leads back to the object (cycle)"
                            : L") leads back to the object (cycle), left as it is"));
      if (fix)
        setXDictionaryStub(nullptr);
    }
  }
  // The index moves on only when the entry stays. After removeAt() the next reactor has taken the
  // same index, and raising it would leave that one unchecked.
  for (KaUInt32 i = 0; i < persistentReactors().size();)
  {
    const KaDbObjectId id = persistentReactors()[i];
    // Erased reactors open here and are kept, as an undo may bring them back. Null entries are
    // passed over without a report.
    if (id.isNull() || !id.openObject(KaDb::kForRead, true).isNull())
    {
      ++i;
      continue;
    }
    report(text(602, kaDbGetObjectIdName(id).c_str()), 582);
    if (fix)
      persistentReactorsToWrite().removeAt(i);
    else
      ++i;
  }
  if (count > 0)
  {
    pAudit->errorsFound(count);
    if (fix)
      pAudit->errorsFixed(count);
  }
}

// Tells whether following ownership from the given object leads back to this one. onOwnerLoop
// carries an answer between calls: it is worked out at first need and reused if the caller passes
// the same variable again, so it must start empty for each object.
bool KaDbObjectImpl::closesOwnershipCycle(const KaDbObjectId& id, std::optional<bool>& onOwnerLoop) const
{
  const KaDbStub* pOwned = id;
  const KaDbStub* pSelf = m_id;
  if (!pOwned || !pSelf)
    return false;
  if (pOwned == pSelf)
    return true;
  if (pOwned->owner() == pSelf)
  {
    // Owned as its stub says: only a loop of owner links through this object and the owned one can
    // close a cycle, so the usual owned object costs no search. A loop longer than any real owner chain
    // is left to the save, which names it.
    constexpr unsigned kLongestOwnerLoop = 256;
    if (!onOwnerLoop)
      onOwnerLoop = KaDbOwnershipWalk::isOnOwnerLoop(m_id, kLongestOwnerLoop);
    // This object may lie on a loop that does not pass through the owned one; then the link closes
    // nothing and the search is spared.
    if (!*onOwnerLoop || !KaDbOwnershipWalk::isSelfOrOwner(id, m_id))
      return false;
  }
  // Reached for an object whose stub names a different owner, or when both are on an owner loop:
  // here the full search has to decide.
  return KaDbOwnershipWalk::reaches(id, m_id);
}

// Converts an object and then what it owns, at any depth, for the file version being written. The
// mark on the stub keeps an object reached by two ways from being converted twice. An object
// without an id is converted by itself, with no walk.
void KaDbObjectImpl::decomposeForSave(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  KaDbStub* pStub = m_id;
  if (!pStub)
  {
    decomposeObject(pObject, saveType, version);
    return;
  }
  // One conversion per object and save.
  if (pStub->isSet(kStubOwnershipChecked))
    return;
  // Marked before the conversion starts, so that a path leading back here during it finds the
  // object done and does not begin again.
  pStub->setFlags(kStubOwnershipChecked, true);
  // Taken before the conversion, which may hand the id over to a replacement.
  const KaDbObjectId id = m_id;
  KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
  if (!decomposeObject(pObject, saveType, version))
    return;
  // What the id owns after the conversion: the converted object's, or its replacement's.
  const auto ownedAfter = [](KaDbObject* pConverted, const KaDbObjectId& at, KaDbObjectIdArray& owned) {
    if (getImpl(pConverted)->m_id == at)
      KaDbOwnershipWalk::ownedIds(pConverted, owned);
    else if (KaDbObjectPtr pNow = at.openObject(KaDb::kForRead); !pNow.isNull())
      KaDbOwnershipWalk::ownedIds(pNow.get(), owned);
  };
  // An object that keeps its id gives what it owns a piece at a time: a model space's whole list was held
  // through the walk, when the save's peak comes.
  KaDbObjectIdArray owned;
  // If the id went to a replacement, pObject no longer stands for it, so the list is taken through
  // the id instead of in pieces from the object.
  const bool keepsId = getImpl(pObject)->m_id == id;
  KaDbOwnershipWalk::OwnedPieces pieces(keepsId ? pObject : nullptr);
  if (keepsId)
    pieces.next(owned);
  else
    ownedAfter(pObject, id, owned);
  // The drawing the walk saves: the converted object's, which the conversions of what it owns leave as it is.
  KaDbDatabase* const pDb = database();
  // Handles one owned object for the walk and adds what it owns to next. False tells the walk
  // there is nothing to follow: already marked, erased, not to be opened or not converted.
  const auto visit = [&](const KaDbObjectId& ownedId, KaDbObjectIdArray& next) {
    KaDbStub* pOwned = ownedId;
    // A stub holding its object tells its erase from its flags.
    if (pOwned->isSet(kStubOwnershipChecked) ||
        (pOwned->getObject().isNull() ? ownedId.isErased() : pOwned->isSet(kStubErasedMask)))
      return false;
    // Most entities have nothing to convert: not opened, what they own is walked all the same.
    if (const KaDbObject* pAsIs = kadbEntitySavedAsIs(pOwned, pDb, saveType, version))
    {
      pOwned->setFlags(kStubOwnershipChecked, true);
      KaDbDatabaseFiling(pDb).progressConversion();
      KaDbOwnershipWalk::ownedIds(pAsIs, next);
      return true;
    }
    KaDbObjectPtr p = ownedId.openObject(KaDb::kForWrite);
    if (p.isNull())
      return false;
    pOwned->setFlags(kStubOwnershipChecked, true);
    if (!getImpl(p.get())->decomposeObject(p.get(), saveType, version))
      return false;
    ownedAfter(p.get(), ownedId, next);
    return true;
  };
  // Without an audit the cycle is written as it was read; the log says where it is.
  const auto onCycle = [&](const KaDbObjectId& ownerId, const KaDbObjectId& ownedId) {
    if (pHost)
      pHost->warning(kaDbGetWarningName(ownerId) + L": " + KaDbOwnershipWalk::cycleText(ownerId, ownedId) +
                     L" (cycle), written as it is");
  };
  do
    KaDbOwnershipWalk::run(id, owned, visit, onCycle);
  while (pieces.next(owned));
}

// Converts one object, without what it owns. If its class offers a replacement, that takes over
// the id and is converted in turn, so a chain of replacements has to end with an object that
// offers none. The steps after that adjust fields and extended data for older versions.
bool KaDbObjectImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  bool exchangeXData = true;
  KaDbObjectId replacementId;
  KaSmartPtr<KaDbObject> pReplacement = pObject->decomposeForSave(saveType, version, replacementId, exchangeXData);
  // A class may name its replacement by id instead of returning it open; both forms continue the
  // same way from here.
  if (pReplacement.isNull() && !replacementId.isNull())
    pReplacement = replacementId.safeOpenObject(KaDb::kForWrite);
  if (!pReplacement.isNull())
  {
    const KaDbObjectId id = pObject->objectId();
    pObject->handOverTo(pReplacement.get(), exchangeXData, false);
    // The replacement runs its own conversion on the id, which stays marked.
    KaDbObjectPtr pNew = id.safeOpenObject(KaDb::kForWrite);
    return getImpl(pNew.get())->decomposeObject(pNew.get(), saveType, version);
  }
  const KaDbObjectId xdict(xDictionaryStub());
  if (!xdict.isNull() && !xdict.isErased())
  {
    KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
    const bool roundTrip = pHost && pHost->getSAVEROUNDTRIP();
    // Fields are taken out for versions up to 2000 unless round trip saving is on; a later version
    // keeps them in either case.
    if (!roundTrip && version <= KaDb::kDHL_2000)
    {
      KaSmartPtr<KaDbDictionary> pDict = KaDbDictionary::cast(xdict.openObject(KaDb::kForWrite).get());
      if (!pDict.isNull() && pDict->has(KaString(L"ACAD_FIELD")))
      {
        pDict->remove(KaString(L"ACAD_FIELD"));
        if (pHost)
          pHost->warning(kaDbGetWarningName(m_id) + L": fields left out, " + KaDb::DwgVersionToStr(version) +
                         L" keeps them only with SAVEROUNDTRIP on");
      }
    }
  }
  if (xDataRecord() && version <= KaDb::kDHL_R14)
    xDataRecord()->convertToFormat(true, database());
  if (database())
    KaDbDatabaseFiling(database()).progressConversion();
  return true;
}

void KaDbObjectImpl::composeForLoad(KaDbObject*, KaDb::SaveType, KaDb::DwgVersion version)
{
  // Nothing to do for R12 and older, without an extension dictionary, or while the database
  // converts object by object.
  if (version <= KaDb::kDHL_R12 || !xDictionaryStub() || (database() && database()->isPerObjectConverting()))
    return;
  // An extension dictionary that is no dictionary is dropped; a dictionary is composed by the walk.
  if (KaDbDictionary::cast(KaDbObjectId(xDictionaryStub()).openObject(KaDb::kForWrite).get()).isNull())
    setXDictionaryStub(nullptr);
}

// An object's basic share of the ownership walk is its extension dictionary; an erased one is left
// out, so it is neither converted nor followed.
void KaDbObjectImpl::ownedIds(KaDbObjectIdArray& owned) const
{
  const KaDbObjectId xdict(xDictionaryStub());
  if (!xdict.isNull() && !xdict.isErased())
    owned.append(xdict);
}

bool KaDbObjectImpl::isAnnotativeByXdata() const
{
  if (!xDataRecord())
    return false;
  // The first application with data decides. The second name is looked at only if there is none
  // under the first, not if its marker says 0.
  for (const wchar_t* app : {L"AcadAnnotative", L"AcadAnnotativeDecomposition"})
  {
    KaSmartPtr<KaResBuf> pChain = xData(app, false);
    if (pChain.isNull())
      continue;
    // The marker: the first control string, two items on, is a 1070 holding 1.
    KaResBuf* p = pChain->next().get();
    while (p && p->restype() != 1002)
      p = p->next().get();
    // In the chain 1001, 1000, 1002 {, 1070 1, 1070 0, 1002 } the search stops at the brace and
    // two steps lead to the second 1070. It holds 0, so the answer is false; a chain that ends
    // earlier also gives false.
    for (int step = 0; step < 2 && p; ++step)
      p = p->next().get();
    return p && p->restype() == 1070 && p->getInt16() == 1;
  }
  return false;
}

// ---- Overrules and fields ----

KaDbObjectOverrule* KaDbObjectImpl::findObjectOverrule(const KaDbObject* pObject)
{
  const KaDbObjectImpl* pImpl = pObject->m_pImpl;
  // The database is an object too, but is not subject to overrules, so the search for one is
  // spared.
  if (pImpl->database() && static_cast<const KaDbObject*>(pImpl->database()) == pObject)
    return nullptr;
  return KaDbObjectOverrule::first(pObject);
}

// Moves fields gathered in memory into a real ACAD_FIELD dictionary once the object has an id and
// a database. The in-memory dictionary is given up at the start, so a second call finds nothing to
// do.
void KaDbObjectImpl::makeDBROFieldDictionary(KaDbObject* pObject)
{
  Side* pSide = side();
  if (!pSide || !pSide->m_pFieldDictionary)
    return;
  // Attaching takes over the reference the Side held without adding one. The pointer there has to
  // be cleared with it, or the Side would release the same reference again when deleted.
  KaRxDictionaryPtr pRoot(static_cast<KaRxDictionary*>(pSide->m_pFieldDictionary), kKaRxObjAttach);
  pSide->m_pFieldDictionary = nullptr;
  KaRxDictionaryPtr pFields(dynamic_cast<KaRxDictionary*>(pRoot->getAt(KaString(L"ACAD_FIELD")).get()));
  if (pFields.isNull())
    return;
  // The holders in the order their fields were set.
  std::vector<std::pair<KaString, KaSmartPtr<FieldContainer>>> holders;
  for (KaRxDictionaryIteratorPtr it = pFields->newIterator(KaRx::kDictCollated); !it->done(); it->next())
  {
    KaSmartPtr<FieldContainer> pHolder(dynamic_cast<FieldContainer*>(it->object().get()));
    if (!pHolder.isNull())
      holders.emplace_back(it->getKey(), pHolder);
  }
  // The iterator goes by key, so the holders are put back in the order of setting: B with 1 and A
  // with 2 arrive as A, B and leave as B, A.
  std::stable_sort(holders.begin(), holders.end(),
                   [](const auto& a, const auto& b) { return a.second->sequence() < b.second->sequence(); });

  createExtensionDictionary(pObject);
  KaDbDictionaryPtr pXDict = KaDbDictionary::cast(KaDbObjectId(xDictionaryStub()).safeOpenObject(KaDb::kForWrite).get());
  if (pXDict.isNull())
    throw KaError_WithId(eNotThatKindOfClass, KaDbObjectId(xDictionaryStub()));
  KaDbDictionaryPtr pDict = KaDbDictionary::createObject();
  pDict->setTreatElementsAsHard(true);
  pXDict->setAt(KaString(L"ACAD_FIELD"), pDict.get());
  for (const auto& [name, pHolder] : holders)
  {
    // A holder whose field does not open is left out, and the others still go in.
    KaDbObjectPtr pField = pHolder->getField(KaDb::kForWrite);
    if (!pField.isNull())
      pDict->setAt(name, pField.get());
  }
}

// Opens the extension dictionary for write and corrects its owner if the dictionary names another
// object. Null comes back when there is no link, it does not open, or it leads to something other
// than a dictionary.
KaDbDictionaryPtr KaDbObjectImpl::safeXDictionary(KaDbAuditInfo* pAudit)
{
  const KaDbObjectId xDictId(xDictionaryStub());
  KaDbObjectPtr pObject;
  if (xDictId.isNull() || xDictId.openObject(pObject, KaDb::kForWrite, false) != eOk)
    return KaDbDictionaryPtr();
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pObject.get());
  if (pDict.isNull() || pDict->ownerId() == m_id)
    return pDict;
  KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
  if (pAudit)
  {
    // With an audit the repair is counted and printed, without one the host is warned. The message
    // is made before the owner is changed, as it names the wrong one.
    pAudit->errorsFound(1);
    pAudit->errorsFixed(1);
    if (pHost)
      pAudit->printError(pDict.get(), pHost->formatMessage(604, kaDbGetObjectIdName(pDict->ownerId()).c_str()),
                         pHost->formatMessage(563), pHost->formatMessage(570, kaDbGetObjectIdName(m_id).c_str()));
  }
  else if (pHost)
    pHost->warning(eInvalidOwnerObject, xDictId);
  pDict->setOwnerId(m_id);
  return pDict;
}
