#include "KaDbObject.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbObjectHost.h"
#include "KaDbQuietOpen.h"
#include "KaDbTransactionQueue.h"
#include "KaDbUndoRecording.h"
#include "KaDbDictionary.h"
#include "KaDbIdMapping.h"
#include "KaDbIOModule.h"
#include "KaDbLoadWorkerScope.h"
#include "KaDbObjectOverrule.h"
#include "KaDbXrecord.h"
#include "KaDbDwgFiler.h"
#include "KaDbObjectReactor.h"
#include "KaDbStubExt.h"
#include "KaDbQuietOpen.h"
#include "KaDbUndoFiler.h"
#include "KaError_WithId.h"
#include "KaHandleTree.h"
#include "KaMutexAutoLockId.h"
#include "KaDbObjectInternal.h"
#include "KaDbDiffUndoSwitch.h"
#include "KaDbObjectUndoRecords.h"

#include <unordered_set>

KA_RX_DEFINE_TABLE_MEMBERS(KaDbObject, KaGiDrawable, KA_RX_NO_CONSTRUCTOR);

KaString KaDbObjectInternal::classNameOf(const KaRxObject* p)
{
  KaRxClass* pClass = p ? p->isA() : nullptr;
  return pClass ? pClass->name() : KaString();
}

using KaDbObjectInternal::classNameOf;

namespace
{
KaDbUndoFiler* undoImpl(KaDbUndoFiler* pFiler)
{
  return pFiler;
}

// Objects whose owner is the given stub: what an object owns, as far as the stubs tell.
void reownChildren(KaHandleTree* pTree, KaDbStub* pFrom, KaDbStub* pTo, std::unordered_set<KaDbStub*>& moved)
{
  for (KaHandleTreeIterator it(*pTree); !it.done(); it.step())
  {
    KaDbStub* pStub = it.getCurrentObjectId();
    if (pStub->owner() == pFrom && !moved.count(pStub) && pStub != pFrom && pStub != pTo)
    {
      pStub->setOwner(pTo);
      moved.insert(pStub);
    }
  }
}
} // namespace

KaDbObject::KaDbObject() : m_pImpl(new KaDbObjectImpl) {}

KaDbObject::KaDbObject(KaDbObjectImpl* pImpl) : m_pImpl(pImpl) {}

KaDbObject::~KaDbObject()
{
  delete m_pImpl;
}

void KaDbObject::addRef()
{
  ++m_pImpl->m_nRefCounter;
}

long KaDbObject::numRefs() const
{
  return m_pImpl->m_nRefCounter;
}

namespace
{
// The closes of the multi-threaded modes, apart so that the common close stays a few instructions.
[[gnu::noinline]] void releaseInMode(KaDbObject* pObject, KaDbObjectImpl* pImpl, KaDbDatabase* pDb,
                                     KaDb::MultiThreadedMode mode)
{
  // A reference that is neither the last nor the open's (the stub holds one): only counted down, in
  // every mode but rendering, whose counts change under the object's lock.
  if (pImpl->m_nRefCounter > 2 && mode != KaDb::kMTRendering)
  {
    --pImpl->m_nRefCounter;
    return;
  }
  if (mode == KaDb::kMTLoading)
  {
    // The thread that places a load's objects while its workers decode others closes them.
    if (KaDbObjectHost(pDb).isMultiThreadedLoading() && pImpl->m_nRefCounter > 1 && !KaDbLoadWorkerScope::placing())
      --pImpl->m_nRefCounter;
    else
      KaDbObjectImpl::releaseObject(pObject);
    return;
  }
  KaMutexAutoLockId lock(pImpl->m_id, pImpl->database());
  KaDbObjectImpl::releaseObject(pObject);
}
} // namespace

void KaDbObject::release()
{
  KaDbObjectImpl* pImpl = m_pImpl;
  KaDbDatabase* pDb = pImpl->m_id.isNull() ? nullptr : pImpl->database();
  if (pDb)
    if (const KaDb::MultiThreadedMode mode = pDb->multiThreadedMode();
        mode == KaDb::kMTLoading || mode == KaDb::kMTRendering)
    {
      releaseInMode(this, pImpl, pDb, mode);
      return;
    }
  // A reference that is neither the last nor the open's (the stub holds one): only counted down.
  if (pImpl->m_nRefCounter > 2)
  {
    --pImpl->m_nRefCounter;
    return;
  }
  KaDbObjectImpl::releaseObject(this);
}

KaDbStub* KaDbObject::id() const
{
  return m_pImpl->m_id;
}

void KaDbObject::setGsNode(KaGsCache* pNode)
{
  assertReadEnabled();
  m_pImpl->setGsNode(pNode);
}

KaGsCache* KaDbObject::gsNode() const
{
  assertReadEnabled();
  return m_pImpl->gsNode();
}

KaDbObjectId KaDbObject::ownerId() const
{
  assertReadEnabled();
  KaDbStub* pStub = m_pImpl->m_id;
  return pStub ? KaDbObjectId(pStub->owner()) : KaDbObjectId();
}

void KaDbObject::setOwnerId(const KaDbObjectId& ownerId)
{
  if (m_pImpl->m_id.isNull())
    throw KaError(eNotInDatabase);
  const bool graphics = m_pImpl->isFlagSet(kObjModifiedGraphics);
  assertWriteEnabled(true, true);
  m_pImpl->setFlag(kObjModifiedGraphics, graphics);
  static_cast<KaDbStub*>(m_pImpl->m_id)->setOwner(ownerId);
}

KaDbHandle KaDbObject::getDbHandle() const
{
  assertReadEnabled();
  return m_pImpl->m_id.getHandle();
}

bool KaDbObject::isErased() const
{
  assertReadEnabled();
  KaDbStub* pStub = m_pImpl->m_id;
  return pStub && pStub->isSet(kStubErased);
}

bool KaDbObject::isEraseStatusToggled() const
{
  assertReadEnabled();
  KaDbStub* pStub = m_pImpl->m_id;
  const bool erased = pStub && pStub->isSet(kStubErased);
  return erased != m_pImpl->isFlagSet(kObjErasedAtOpening);
}

void KaDbObject::throwNotOpenForRead() const
{
  throw KaError_WithId(eNotOpenForRead, m_pImpl->m_id, classNameOf(this));
}

void KaDbObject::assertNotifyEnabled() const
{
  if (!m_pImpl->isFlagSet(kObjNotifyEnabled))
    throw KaError(eInvalidOpenState);
}

void KaDbObject::setKaDbObjectIdsInFlux()
{
  assertReadEnabled();
  m_pImpl->setFlag(kObjIdsInFlux, true);
}

void KaDbObject::disableUndoRecording(bool disable)
{
  m_pImpl->disableUndoRecording(disable);
}

namespace
{
[[noreturn, gnu::noinline, gnu::cold]] void throwNotOpenForWrite(const KaDbObject* pObject, const KaDbObjectImpl* pImpl)
{
  throw KaError_WithId(eNotOpenForWrite, pImpl->m_id, classNameOf(pObject));
}

// The write check of an object in a database, apart so that the check of one not yet in a database (each
// object a drawing file's reader fills) stays a few instructions.
[[gnu::noinline]] void checkResidentWrite(KaDbObject* pObject, KaDbObjectImpl* pImpl, bool autoUndo,
                                          bool recordModified)
{
  KaDbDatabase* pDb = pImpl->database();
  const KaDbUndoRecording undo(pDb);
  const int n = pDb->numActiveTransactions();
  if (recordModified)
  {
    const bool wasClear = !pImpl->isFlagSet(kObjModifiedItself);
    pImpl->setModified(true);
    if (wasClear)
    {
      pImpl->fire_openedForModify(pObject);
      KaDbObjectHost(pDb).objectOpenedForModify(pObject);
    }
  }
  KaDbUndoFiler* pFiler = undo.filer();
  // A change that will not be recorded: a saved copy at this depth is closed first.
  if (kadbIsDiffUndoEnabled() && (!pFiler || pImpl->isUndoRecordingDisabled()) && !pImpl->isFlagSet(kObjUndoing))
    if (KaDbUndoFiler* pAny = undo.existingFiler())
      pAny->checkDiffUndoState(n, pObject);
  if (pFiler && n == 0 && !undoImpl(pFiler)->hasUndo())
    pFiler = nullptr;
  if (recordModified && n > 0 && pImpl->transModifiedIn() < n)
  {
    if (!pImpl->isFlagSet(kObjTransactionResident))
    {
      pImpl->setFlag(kObjTransactionResident, true);
      KaDbTransactionQueue(pDb).add(pObject);
    }
    kaDbSaveTransactionContext(pObject);
    pImpl->setTransModifiedIn(n);
  }
  if (pFiler && (undo.isOutputForced() || (!pImpl->isUndoRecordingDisabled() && pImpl->transSavedIn() < n)))
  {
    if (recordModified)
    {
      undo.setFilerEnabled(!autoUndo);
      if (autoUndo)
        pImpl->setTransSavedIn(n);
      undoImpl(pFiler)->writeObjectUndo(pObject, autoUndo);
      undo.forceOutput(false);
    }
    else
    {
      undo.setFilerEnabled(true);
    }
    return;
  }
  undo.setFilerEnabled(false);
  undo.forceOutput(false);
}
} // namespace

void KaDbObject::assertWriteEnabled(bool autoUndo, bool recordModified)
{
  KaDbObjectImpl* pImpl = m_pImpl;
  if (!pImpl->isFlagSet(kObjWriteEnabled))
    throwNotOpenForWrite(this, pImpl);
  if (!pImpl->m_id.isNull())
    checkResidentWrite(this, pImpl, autoUndo, recordModified);
}

KaDbDwgFiler* KaDbObject::undoFiler()
{
  if (!m_pImpl->isFlagSet(kObjWriteEnabled))
    throwNotOpenForWrite(this, m_pImpl);
  if (m_pImpl->m_id.isNull() || m_pImpl->isUndoRecordingDisabled())
    return nullptr;
  return m_pImpl->database()->undoFiler();
}

void KaDbObject::upgradeOpen()
{
  assertReadEnabled();
  if (isWriteEnabled() || m_pImpl->m_id.isNull())
    return;
  // A failure is not reported here: a later write check fails with 62.
  KaDbObjectPtr pSelf;
  m_pImpl->m_id.openObject(pSelf, KaDb::kForWrite, true);
}

void KaDbObject::downgradeOpen()
{
  assertReadEnabled();
  KaDbObjectImpl* pImpl = m_pImpl;
  if (pImpl->m_id.isNull() || static_cast<KaDbObject*>(pImpl->database()) == this)
    return;
  if (KaDbObjectOverrule* pOverrule = KaDbObjectImpl::objectOverrule(this))
    pOverrule->close(this);
  else
    subClose();
  KaDbDatabase* pDb = pImpl->database();
  if (isWriteEnabled() && !KaDbObjectHost::isDestroying(pDb))
  {
    // The close ends the undoing mark; a script written for this close still belongs to the undo.
    const bool undoing = pImpl->isFlagSet(kObjUndoing);
    xmitPropagateModify();
    pImpl->setFlag(kObjWriteEnabled, false);
    if (kadbIsDiffUndoEnabled() && pDb)
      if (KaDbUndoFiler* pUndo = KaDbUndoRecording(pDb).existingFiler())
      {
        pImpl->setFlag(kObjUndoing, undoing);
        try
        {
          pUndo->flushDiffData(this, false);
        }
        catch (...)
        {
          pImpl->setFlag(kObjUndoing, false);
          throw;
        }
        pImpl->setFlag(kObjUndoing, false);
      }
  }
}

KaResult KaDbObject::subOpen(KaDb::OpenMode)
{
  return eOk;
}

KaResult KaDbObject::subClose()
{
  return eOk;
}

KaResult KaDbObject::subErase(bool)
{
  return eOk;
}

void KaDbObject::subHandOverTo(KaDbObject*) {}

void KaDbObject::subSwapIdWith(const KaDbObjectId&, bool, bool) {}

KaResult KaDbObject::erase(bool erasing)
{
  KaDbObjectImpl* pImpl = m_pImpl;
  KaDbStub* pStub = pImpl->m_id;
  if (!pStub)
    return eNoDatabase;
  if (pStub->isSet(kStubErased) == erasing)
    return eOk;
  KaDbObjectOverrule* pOverrule = KaDbObjectImpl::objectOverrule(this);
  const KaResult res = pOverrule ? pOverrule->erase(this, erasing) : subErase(erasing);
  if (res != eOk)
    return res;
  KaDbDatabase* pDb = pImpl->database();
  const KaDbUndoRecording undo(pDb);
  if (undo.isPerformingUndo())
    undo.forceOutput(true);
  assertWriteEnabled(false, true);
  KaDbDwgFiler* pFiler = undoFiler();
  pStub->setFlags(kStubErased, erasing);
  if (!erasing)
    KaDbObjectHost(pDb).forgetLastEntity();
  // Up the owner chain, the owners are no longer as they were read; a cycle from a corrupt file ends the walk.
  std::unordered_set<KaDbStub*> visited;
  for (KaDbStub* pOwner = pStub->owner();
       pOwner && !pOwner->isSet(kStubErasedMask) && pOwner->isSet(kStubSameOnDisk) && visited.insert(pOwner).second;
       pOwner = pOwner->owner())
    pOwner->setFlags(kStubSameOnDisk, false);
  if (pFiler)
  {
    if (pImpl->isFlagSet(kObjUndoAppend))
      KaDbObjectImpl::wrAppendUndo(pFiler, !erasing);
    else
      KaDbObjectInternal::writeEraseUndo(pFiler, erasing, objectId(), KaDbObjectId(pStub->owner()));
  }
  else if (erasing && !undo.filer() && !pImpl->isFlagSet(kObjTransactionResident) &&
           pImpl->subErasePermanently())
  {
    // Nothing can ever undo this erase: the object leaves its id now.
    downgradeOpen();
    pImpl->setTransDepths(0, 0);
    if (KaDbObjectImpl::Side* pSide = pImpl->side())
      pSide->m_undoDisabled = 0;
    pImpl->setFlags(0x7FFFF, kObjStartFlags);
    pImpl->m_id.setNull();
    pImpl->setXDictionaryStub(nullptr);
    static_cast<KaDbStubExt*>(pStub)->erasePermanently();
    pStub->setFlags(kStubSameOnDisk, false);
  }
  return eOk;
}

void KaDbObject::handOverTo(KaDbObject* pNewObject, bool keepXData, bool keepExtDict)
{
  KaDbObjectImpl::handOverTo(this, pNewObject, keepXData, keepExtDict, true);
  if (KaGsCache* pNode = m_pImpl->gsNode())
  {
    pNewObject->m_pImpl->setGsNode(pNode);
    m_pImpl->setGsNode(nullptr);
  }
}

void KaDbObject::swapIdWith(const KaDbObjectId& otherId, bool swapXData, bool swapExtDict)
{
  KaDbObjectPtr pOther;
  otherId.openObject(pOther, KaDb::kForWrite, true);
  KaDbObjectImpl* pImpl = m_pImpl;
  if (pOther.isNull() || pImpl->m_id.isNull() || pOther->m_pImpl->m_id.isNull())
    throw KaError(eNoDatabase);
  if (pImpl->database() != pOther->m_pImpl->database())
    throw KaError(eWrongDatabase);
  KaDbObjectImpl* pOtherImpl = pOther->m_pImpl;
  assertWriteEnabled(false, false);
  subSwapIdWith(otherId, swapXData, swapExtDict);

  KaDbObjectPtr pKeep(this);
  const KaDbUndoRecording undo(pImpl->database());
  undo.forceOutput(true);
  assertWriteEnabled(false, true);
  if (KaDbUndoFiler* pFiler = undo.filer())
  {
    if (undo.isFilerEnabled())
    {
      pFiler->wrClass(KaDbObject::desc());
      pFiler->wrInt16(static_cast<KaInt16>(5 + (swapXData ? 1 : 0) + (swapExtDict ? 2 : 0)));
      pFiler->wrSoftPointerId(otherId);
    }
  }
  pOther->assertWriteEnabled(false, false);
  pOtherImpl->setModified(true);
  if (swapXData)
  {
    KaXData* pMine = pImpl->takeXDataRecord();
    pImpl->setXDataRecord(pOtherImpl->takeXDataRecord());
    pOtherImpl->setXDataRecord(pMine);
  }
  if (swapExtDict)
  {
    KaDbStub* pMine = pImpl->xDictionaryStub();
    pImpl->setXDictionaryStub(pOtherImpl->xDictionaryStub());
    pOtherImpl->setXDictionaryStub(pMine);
  }

  KaDbStub* pMyStub = pImpl->m_id;
  KaDbStub* pOtherStub = pOtherImpl->m_id;
  std::swap(pImpl->m_id, pOtherImpl->m_id);
  pOtherStub->setObject(this);
  pMyStub->setObject(pOther.get());

  // Owned objects follow their owners to the new ids.
  std::unordered_set<KaDbStub*> moved;
  KaHandleTree* pTree = kadbGetHandleTree(pImpl->database());
  if (!pImpl->isFlagSet(kObjIdsInFlux))
    reownChildren(pTree, pMyStub, pOtherStub, moved);
  if (!pOtherImpl->isFlagSet(kObjIdsInFlux))
    reownChildren(pTree, pOtherStub, pMyStub, moved);
  KaGsCache* pNode = pImpl->gsNode();
  pImpl->setGsNode(pOtherImpl->gsNode());
  pOtherImpl->setGsNode(pNode);
  // Saved copies of differential undo go with the objects, not with the ids.
  if (kadbIsDiffUndoEnabled())
    if (KaDbUndoFiler* pUndo = undo.existingFiler())
      pUndo->swapIds(pImpl->m_id, pOtherImpl->m_id);
  KaDbTransactionQueue(pImpl->database()).tellIdSwapped(this, pOther.get(), pImpl->database());
}

KaResBufPtr KaDbObject::xData(const wchar_t* appName) const
{
  assertReadEnabled();
  return m_pImpl->xData(appName, false);
}

KaResBufPtr KaDbObject::xData(const KaString& appName) const
{
  return xData(appName.c_str());
}

void KaDbObject::setXData(const KaResBuf* pChain)
{
  assertWriteEnabled(false, true);
  // The whole current extended data goes to undo first, so undo restores every application at once.
  if (KaDbDwgFiler* pFiler = undoFiler())
    KaDbObjectImpl::wrXDataUndo(pFiler, m_pImpl);
  m_pImpl->setXData(pChain, false, 16384, false, true);
}

bool KaDbObject::hasXData(const wchar_t* appName) const
{
  assertReadEnabled();
  return m_pImpl->hasXDataBlock(appName);
}

void kadbTranslateXData(KaDbObject* pObject, KaDbIdMapping& mapping)
{
  if (!pObject)
    throw KaError(static_cast<KaResult>(420));
  pObject->assertWriteEnabled();
  KaDbObjectUndoRecords::translateXData(pObject, mapping);
}

void KaDbObject::addReactor(KaDbObjectReactor* pReactor) const
{
  if (!pReactor)
    return;
  for (const auto& p : m_pImpl->transientReactors())
    if (p.get() == pReactor)
      return;
  m_pImpl->transientReactorsToWrite().append(KaSmartPtr<KaDbObjectReactor>(pReactor));
}

void KaDbObject::removeReactor(KaDbObjectReactor* pReactor) const
{
  KaDbObjectImpl::Side* pSide = m_pImpl->side();
  if (!pSide)
    return;
  KaDbObjectReactorArray& reactors = pSide->m_transientReactors;
  for (KaUInt32 i = 0; i < reactors.size(); ++i)
    if (reactors[i].get() == pReactor)
    {
      reactors.removeAt(i);
      return;
    }
}

void KaDbObject::addPersistentReactor(const KaDbObjectId& reactorId)
{
  assertReadEnabled();
  if (m_pImpl->persistentReactors().contains(reactorId))
    return;
  const bool graphics = m_pImpl->isFlagSet(kObjModifiedGraphics);
  assertWriteEnabled(false, true);
  m_pImpl->persistentReactorsToWrite().append(reactorId);
  if (KaDbDwgFiler* pFiler = undoFiler())
  {
    static_cast<KaDbUndoFiler*>(pFiler)->wrClass(KaDbObject::desc());
    pFiler->wrInt16(13);
    pFiler->wrSoftPointerId(reactorId);
  }
  m_pImpl->setFlag(kObjModifiedGraphics, graphics);
}

void KaDbObject::removePersistentReactor(const KaDbObjectId& reactorId)
{
  assertReadEnabled();
  if (!m_pImpl->persistentReactors().contains(reactorId))
    return;
  const bool graphics = m_pImpl->isFlagSet(kObjModifiedGraphics);
  assertWriteEnabled(false, true);
  m_pImpl->persistentReactorsToWrite().remove(reactorId);
  if (KaDbDwgFiler* pFiler = undoFiler())
  {
    static_cast<KaDbUndoFiler*>(pFiler)->wrClass(KaDbObject::desc());
    pFiler->wrInt16(14);
    pFiler->wrSoftPointerId(reactorId);
  }
  m_pImpl->setFlag(kObjModifiedGraphics, graphics);
}

bool KaDbObject::hasPersistentReactor(const KaDbObjectId& reactorId) const
{
  assertReadEnabled();
  return m_pImpl->persistentReactors().contains(reactorId);
}

KaDbObjectIdArray KaDbObject::getPersistentReactors() const
{
  assertReadEnabled();
  return m_pImpl->persistentReactors();
}

KaDbObjectReactorArray KaDbObject::getTransientReactors() const
{
  assertReadEnabled();
  return m_pImpl->transientReactors();
}

void KaDbObject::recvPropagateModify(const KaDbObject* pSubObject)
{
  m_pImpl->recvPropagateModify(this, pSubObject);
}

void KaDbObject::xmitPropagateModify() const
{
  KaDbObjectImpl* pImpl = m_pImpl;
  if (pImpl->m_id.isNull() || !pImpl->isModified())
    return;
  KaDbObject* pThis = const_cast<KaDbObject*>(this);
  KaDbDatabase* pDb = pImpl->database();
  if (!pDb)
    throw KaError(eNoDatabase);
  KaDbStub* pStub = pImpl->m_id;
  const bool erased = pStub->isSet(kStubErased);
  const KaUInt32 savedModeBits = pImpl->flags() & (kObjReadEnabled | kObjWriteEnabled | kObjNotifyEnabled);
  pImpl->setFlag(kObjReadEnabled, true);

  // Nearly every object has no reactor of its own: its notifications are not called at all. Each is checked
  // where it fires, as a reactor heard before may add one. Where neither the object nor a reactor of the
  // drawing hears anything, nothing runs that could add one: the drawing's notices are left out whole (every
  // close of a file's load).
  const bool heard = pImpl->hasReactors() || kadbObjectEventsHeard(pDb);
  if (!heard)
  {
    // Nothing listens: of the notices below only the marks they leave are made (each would call nothing).
    if (pImpl->isFlagSet(kObjUndoing))
      pImpl->setFlag(kObjUndoAppend, false);
    if (erased != pImpl->isFlagSet(kObjErasedAtOpening))
      pImpl->setFlag(kObjErasedAtOpening, erased);
    if (pImpl->isFlagSet(kObjModifiedItself) && !pStub->isSet(kStubModified))
      pStub->setFlagsSync(kStubModified, true);
  }
  else
  {
    if (pImpl->isFlagSet(kObjNew))
    {
      if (pImpl->hasReactors())
        pImpl->fire_openedForModify(pThis);
      const KaDbObjectHost host(pDb);
      host.objectOpenedForModify(this);
      host.objectAppended(this);
    }
    if (pImpl->isFlagSet(kObjModifiedGraphics) && pImpl->hasReactors())
      pImpl->fire_modifiedGraphics(pThis);
    if (pImpl->isFlagSet(kObjUndoing))
    {
      pImpl->fire_modifyUndone(pThis);
      if (pImpl->isFlagSet(kObjUndoAppend))
      {
        if (erased)
        {
          pImpl->fire_unappended(pThis);
          KaDbObjectHost(pDb).objectUnAppended(this);
        }
        else
        {
          pImpl->fire_reappended(pThis);
          KaDbObjectHost(pDb).objectReAppended(this);
        }
        pImpl->setFlag(kObjUndoAppend, false);
      }
    }
    bool eraseChanged = false;
    if (erased != pImpl->isFlagSet(kObjErasedAtOpening))
    {
      pImpl->setFlag(kObjErasedAtOpening, erased);
      pImpl->fire_erased(pThis, erased);
      eraseChanged = true;
    }
    if (pImpl->isFlagSet(kObjModifiedXData) && pImpl->hasReactors())
      pImpl->fire_modifiedXData(pThis);
    if (pImpl->isFlagSet(kObjModifiedItself))
    {
      if (pImpl->hasReactors())
        pImpl->fire_modified(pThis);
      // A load's workers mark this stub (referenced, owned) while the reading thread closes what it placed:
      // the word is written only when the bit changes, and then without losing their marks.
      if (!pStub->isSet(kStubModified))
        pStub->setFlagsSync(kStubModified, true);
    }
    if (eraseChanged)
      KaDbObjectHost(pDb).objectErased(this, erased);
    else if (pImpl->isModified())
      KaDbObjectHost(pDb).objectModified(this);
  }
  if (!pImpl->isFlagSet(kObjUndoing))
  {
    KaDbStub* pOwnerStub = pStub->owner();
    const KaDbObjectId owner(pOwnerStub);
    // An owner that takes nothing from the change is not opened, nor is the object itself: the first test
    // answers for nearly every close. The owner is nearly always another stub of the same database, told
    // apart without the id comparison's call; only a stub of another database may stand for the object.
    const auto ownerIsSelf = [&] {
      return pOwnerStub == pStub || (pOwnerStub->database() != pStub->database() && owner == pImpl->m_id);
    };
    if (pOwnerStub && !kadbOwnerIgnoresChange(pOwnerStub) && !ownerIsSelf())
    {
      KaDbObjectPtr pOwner = owner.openObject(KaDb::kForWrite, false);
      if (!pOwner.isNull())
        pOwner->recvPropagateModify(this);
    }
  }
  if (pImpl->hasReactors())
    pImpl->fire_objectClosed(pImpl->m_id);

  pImpl->setFlags(kObjReadEnabled | kObjWriteEnabled | kObjNotifyEnabled, savedModeBits);
  pImpl->setFlag(kObjNew, false);
  pImpl->setModified(false);
  pImpl->setFlag(kObjUndoing, false);
  if (pStub->isSet(kStubSameOnDisk))
    pStub->setFlagsSync(kStubSameOnDisk, false);
}

KaDbObjectId KaDbObject::extensionDictionary() const
{
  assertReadEnabled();
  if (m_pImpl->m_id.isNull())
    return KaDbObjectId();
  const KaDbObjectId id(m_pImpl->xDictionaryStub());
  return id.isNull() || id.isErased() ? KaDbObjectId() : id;
}

void KaDbObject::createExtensionDictionary()
{
  assertReadEnabled();
  m_pImpl->createExtensionDictionary(this);
}

bool KaDbObject::releaseExtensionDictionary()
{
  assertReadEnabled();
  if (m_pImpl->m_id.isNull())
    return true;
  const KaDbObjectId id(m_pImpl->xDictionaryStub());
  KaDbObjectPtr pObject = id.isNull() ? KaDbObjectPtr() : id.openObject(KaDb::kForRead, false);
  if (pObject.isNull())
    return true;
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pObject.get());
  if (pDict.isNull())
    throw KaError(eNotThatKindOfClass);
  if (pDict->numEntries() > 0)
    return false;
  pDict->upgradeOpen();
  pDict->erase();
  return true;
}

KaSmartPtr<KaDbXrecord> KaDbObject::createXrecord(const KaString& key, KaDb::DuplicateRecordCloning style)
{
  createExtensionDictionary();
  KaDbObjectPtr pObject;
  const KaResult res = KaDbObjectId(m_pImpl->xDictionaryStub()).openObject(pObject, KaDb::kForWrite);
  if (res != eOk)
    throw KaError(res);
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pObject.get());
  if (pDict.isNull())
    throw KaError(eNotThatKindOfClass);
  KaSmartPtr<KaDbXrecord> pRec = KaDbXrecord::cast(pDict->getAt(key, KaDb::kForWrite).get());
  if (pRec.isNull())
  {
    pRec = KaDbXrecord::createObject();
    pDict->setAt(key, pRec);
  }
  else
    pRec->setMergeStyle(style);
  return pRec;
}

namespace
{
// True when the write check of an audit that fixes may wait for its first finding: nothing would see the
// object between the check and the end of an audit that finds nothing. The object is open for write and
// unchanged, not new and has no reactor of its own, nor its drawing one that hears object events; no undo
// records it (none handed out, and none made by a transaction's save of the object's levels) and no
// differential undo saves it.
bool auditWriteCheckCanWait(const KaDbObjectImpl* pImpl)
{
  constexpr KaUInt32 kChanged = kObjModifiedItself | kObjModifiedGraphics | kObjModifiedXData | kObjNew;
  if (!pImpl->isFlagSet(kObjWriteEnabled) || (pImpl->flags() & kChanged) != 0 || pImpl->m_id.isNull())
    return false;
  if (const KaDbObjectImpl::Side* pSide = pImpl->side();
      pSide && (!pSide->m_transientReactors.empty() || !pSide->m_persistentReactors.empty()))
    return false;
  return kadbChangesGoUnseen(pImpl->database());
}
} // namespace

void KaDbObject::audit(KaDbAuditInfo* pAuditInfo)
{
  if (!pAuditInfo)
    throw KaError(eNullObjectPointer);
  if (!pAuditInfo->fixErrors())
  {
    assertReadEnabled();
    m_pImpl->audit(pAuditInfo);
    return;
  }
  if (auditWriteCheckCanWait(m_pImpl))
  {
    // Nearly every object has nothing to fix: the write check (its notifications and the transaction's
    // hold on the object) is made once the audit has counted a finding; one that finds nothing leaves the
    // object as it was.
    const int before = pAuditInfo->numErrors();
    try
    {
      m_pImpl->audit(pAuditInfo);
    }
    catch (...)
    {
      assertWriteEnabled();
      throw;
    }
    if (pAuditInfo->numErrors() != before)
      assertWriteEnabled();
    return;
  }
  assertWriteEnabled();
  const int before = pAuditInfo->numErrors();
  m_pImpl->audit(pAuditInfo);
  // The write check marked the object changed; an audit that found nothing changed nothing.
  if (pAuditInfo->numErrors() == before && !m_pImpl->isFlagSet(kObjNew))
    m_pImpl->setModified(false);
}

// ---- Proxies and transactions ----

KaResult kadbResurrectMeNow(const KaDbObjectId& id)
{
  KaDbObjectPtr pObject;
  const KaResult res = id.openObject(pObject, KaDb::kForWrite, false);
  if (res != eOk)
    return res;
  if (!pObject->isAProxy())
    return eOk;
  KaDbIOModule* pModule = nullptr;
  try
  {
    pModule = KaDbIOModule::load();
  }
  catch (const KaError& e)
  {
    return e.code();
  }
  return pModule->proxyToObject(pObject.get(), nullptr);
}

void kadbDiscardChanges(KaDbObject* pObject)
{
  if (!pObject || !kadbIsDiffUndoEnabled())
    return;
  KaDbDatabase* pDb = KaDbObjectImpl::getImpl(pObject)->database();
  KaDbUndoFiler* pUndo = pDb ? KaDbUndoRecording(pDb).existingFiler() : nullptr;
  if (!pUndo)
    return;
  pObject->disableUndoRecording(true);
  try
  {
    pUndo->flushDiffData(pObject, true);
  }
  catch (...)
  {
    pObject->disableUndoRecording(false);
    throw;
  }
  pObject->disableUndoRecording(false);
}
