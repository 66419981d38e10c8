#include "KaDbObject.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaCopyFilerBase.h"
#include "KaDbDeepCloneFiler.h"
#include "KaDbDictionary.h"
#include "KaDbIdMapping.h"
#include "KaDbMergedEntryKey.h"
#include "KaDbWblockCloneFiler.h"
#include "KaError_InvalidOwnerObject.h"
#include "KaDbDiffUndoSwitch.h"
#include "KaDbField.h"
#include "KaDbFieldList.h"
#include "KaDbIOModule.h"
#include "KaDbObjectOverrule.h"
#include "KaDbPropertiesOverrule.h"
#include "FieldContainer.h"
#include "KaRxDictionary.h"
#include "KaDbXrecord.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectNames.h"
#include "KaDbObjectReactor.h"
#include "KaDbStubExt.h"
#include "KaDbUndoFilerImpl.h"
#include "KaResBufFiling.h"
#include "KaXData.h"
#include "KaError_WithId.h"
#include "KaMutexAutoLockId.h"
#include "KaDbOwnershipWalk.h"

#include <atomic>
#include <unordered_set>

KA_RX_DEFINE_TABLE_MEMBERS(KaDbObject, KaGiDrawable, KA_RX_NO_CONSTRUCTOR);

namespace
{
KaDbDatabaseImpl* dbImplOf(const KaDbObjectImpl* pImpl)
{
  return pImpl->m_pDatabase ? KaDbDatabaseImpl::getImpl(pImpl->m_pDatabase) : nullptr;
}

KaDbUndoFilerImpl* undoImpl(KaDbUndoFiler* pFiler)
{
  return static_cast<KaDbUndoFilerImpl*>(pFiler);
}

KaString classNameOf(const KaRxObject* p)
{
  KaRxClass* pClass = p ? p->isA() : nullptr;
  return pClass ? pClass->name() : KaString();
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

void KaDbObject::release()
{
  KaDbObjectImpl* pImpl = m_pImpl;
  KaDbDatabaseImpl* pDbImpl = pImpl->m_id.isNull() ? nullptr : dbImplOf(pImpl);
  if (!pDbImpl)
  {
    KaDbObjectImpl::releaseObject(this);
    return;
  }
  switch (pDbImpl->multiThreadedMode())
  {
  case KaDb::kMTLoading:
    if (pDbImpl->isMultiThreadedLoading() && pImpl->m_nRefCounter > 1)
      --pImpl->m_nRefCounter;
    else
      KaDbObjectImpl::releaseObject(this);
    break;
  case KaDb::kMTRendering:
  {
    KaMutexAutoLockId lock(pImpl->m_id, pImpl->m_pDatabase);
    KaDbObjectImpl::releaseObject(this);
    break;
  }
  default:
    KaDbObjectImpl::releaseObject(this);
  }
}

KaDbStub* KaDbObject::id() const
{
  return m_pImpl->m_id;
}

void KaDbObject::setGsNode(KaGsCache* pNode)
{
  assertReadEnabled();
  m_pImpl->m_pGsNode = pNode;
}

KaGsCache* KaDbObject::gsNode() const
{
  assertReadEnabled();
  return m_pImpl->m_pGsNode;
}

KaDbObjectId KaDbObject::objectId() const
{
  assertReadEnabled();
  return m_pImpl->m_id;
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

KaDbDatabase* KaDbObject::database() const
{
  assertReadEnabled();
  return m_pImpl->m_pDatabase;
}

bool KaDbObject::isDBRO() const
{
  assertReadEnabled();
  return !m_pImpl->m_id.isNull();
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

void KaDbObject::assertReadEnabled() const
{
  if (!m_pImpl->isFlagSet(kObjReadEnabled))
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
  if (m_pImpl->m_nUndoDisabled > 0 || disable)
  {
    if (disable)
      ++m_pImpl->m_nUndoDisabled;
    else
      --m_pImpl->m_nUndoDisabled;
  }
}

void KaDbObject::assertWriteEnabled(bool autoUndo, bool recordModified)
{
  KaDbObjectImpl* pImpl = m_pImpl;
  if (!pImpl->isFlagSet(kObjWriteEnabled))
    throw KaError_WithId(eNotOpenForWrite, pImpl->m_id, classNameOf(this));
  if (pImpl->m_id.isNull())
    return;
  KaDbDatabase* pDb = pImpl->m_pDatabase;
  KaDbDatabaseImpl* pDbImpl = KaDbDatabaseImpl::getImpl(pDb);
  const int n = pDbImpl->numActiveTransactions();
  if (recordModified)
  {
    const bool wasClear = !pImpl->isFlagSet(kObjModifiedItself);
    pImpl->setModified(true);
    if (wasClear)
    {
      pImpl->fire_openedForModify(this);
      pDbImpl->fire_objectOpenedForModify(pDb, this);
    }
  }
  KaDbUndoFiler* pFiler = pDbImpl->getDbUndoFiler(false);
  if (pFiler && n == 0 && !undoImpl(pFiler)->hasUndo())
    pFiler = nullptr;
  if (recordModified && n > 0 && pImpl->m_transModifiedIn < n)
  {
    if (!pImpl->isFlagSet(kObjTransactionResident))
    {
      pImpl->setFlag(kObjTransactionResident, true);
      pDbImpl->graphicsFlushQueue().push_front(KaDbObjectPtr(this));
    }
    kaDbSaveTransactionContext(this);
    pImpl->m_transModifiedIn = n;
  }
  if (pFiler && (pDbImpl->isUndoOutputForced() || (!pImpl->isUndoRecordingDisabled() && pImpl->m_transSavedIn < n)))
  {
    if (recordModified)
    {
      pDbImpl->setUndoFilerEnabled(!autoUndo);
      if (autoUndo)
        pImpl->m_transSavedIn = n;
      undoImpl(pFiler)->writeObjectUndo(this, autoUndo);
      pDbImpl->forceUndoOutput(false);
    }
    else
    {
      pDbImpl->setUndoFilerEnabled(true);
    }
    return;
  }
  pDbImpl->setUndoFilerEnabled(false);
  pDbImpl->forceUndoOutput(false);
}

KaDbDwgFiler* KaDbObject::undoFiler()
{
  if (!m_pImpl->isFlagSet(kObjWriteEnabled))
    throw KaError_WithId(eNotOpenForWrite, m_pImpl->m_id, classNameOf(this));
  if (m_pImpl->m_id.isNull() || m_pImpl->isUndoRecordingDisabled())
    return nullptr;
  return m_pImpl->m_pDatabase->undoFiler();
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
  if (pImpl->m_id.isNull() || static_cast<KaDbObject*>(pImpl->m_pDatabase) == this)
    return;
  if (KaDbObjectOverrule* pOverrule = KaDbObjectImpl::objectOverrule(this))
    pOverrule->close(this);
  else
    subClose();
  KaDbDatabaseImpl* pDbImpl = dbImplOf(pImpl);
  if (isWriteEnabled() && !(pDbImpl && pDbImpl->isDatabaseDestroying()))
  {
    xmitPropagateModify();
    pImpl->setFlag(kObjWriteEnabled, false);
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
  KaDbDatabaseImpl* pDbImpl = dbImplOf(pImpl);
  if (pDbImpl->isPerformingDbUndo())
    pDbImpl->forceUndoOutput(true);
  assertWriteEnabled(false, true);
  KaDbDwgFiler* pFiler = undoFiler();
  pStub->setFlags(kStubErased, erasing);
  if (!erasing)
    pDbImpl->m_entLastCache.last.setNull();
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
      KaDbObjectImpl::wrEraseUndo(pFiler, erasing);
  }
  else if (erasing && !pDbImpl->getDbUndoFiler(false) && !pImpl->isFlagSet(kObjTransactionResident) &&
           pImpl->subErasePermanently())
  {
    // Nothing can ever undo this erase: the object leaves its id now.
    downgradeOpen();
    pImpl->m_transSavedIn = 0;
    pImpl->m_transModifiedIn = 0;
    pImpl->m_nUndoDisabled = 0;
    pImpl->setFlags(0x7FFFF, kObjStartFlags);
    pImpl->m_id.setNull();
    pImpl->m_pXDictionary = nullptr;
    static_cast<KaDbStubExt*>(pStub)->erasePermanently();
    pStub->setFlags(kStubSameOnDisk, false);
  }
  return eOk;
}

void KaDbObject::handOverTo(KaDbObject* pNewObject, bool keepXData, bool keepExtDict)
{
  KaDbObjectImpl::handOverTo(this, pNewObject, keepXData, keepExtDict, true);
  if (m_pImpl->m_pGsNode)
  {
    pNewObject->m_pImpl->m_pGsNode = m_pImpl->m_pGsNode;
    m_pImpl->m_pGsNode = nullptr;
  }
}

void KaDbObject::swapIdWith(const KaDbObjectId& otherId, bool swapXData, bool swapExtDict)
{
  KaDbObjectPtr pOther;
  otherId.openObject(pOther, KaDb::kForWrite, true);
  KaDbObjectImpl* pImpl = m_pImpl;
  if (pOther.isNull() || pImpl->m_id.isNull() || pOther->m_pImpl->m_id.isNull())
    throw KaError(eNoDatabase);
  if (pImpl->m_pDatabase != pOther->m_pImpl->m_pDatabase)
    throw KaError(eWrongDatabase);
  KaDbObjectImpl* pOtherImpl = pOther->m_pImpl;
  assertWriteEnabled(false, false);
  subSwapIdWith(otherId, swapXData, swapExtDict);

  KaDbObjectPtr pKeep(this);
  KaDbDatabaseImpl* pDbImpl = dbImplOf(pImpl);
  pDbImpl->forceUndoOutput(true);
  assertWriteEnabled(false, true);
  if (KaDbUndoFiler* pFiler = pDbImpl->getDbUndoFiler(false))
  {
    if (pDbImpl->isUndoFilerEnabled())
    {
      pFiler->wrClass(KaDbObject::desc());
      pFiler->wrInt16(static_cast<KaInt16>(5 + (swapXData ? 1 : 0) + (swapExtDict ? 2 : 0)));
      pFiler->wrSoftPointerId(otherId);
    }
  }
  pOther->assertWriteEnabled(false, false);
  pOtherImpl->setModified(true);
  if (swapXData)
    std::swap(pImpl->m_pXData, pOtherImpl->m_pXData);
  if (swapExtDict)
    std::swap(pImpl->m_pXDictionary, pOtherImpl->m_pXDictionary);

  KaDbStub* pMyStub = pImpl->m_id;
  KaDbStub* pOtherStub = pOtherImpl->m_id;
  std::swap(pImpl->m_id, pOtherImpl->m_id);
  pOtherStub->setObject(this);
  pMyStub->setObject(pOther.get());

  // Owned objects follow their owners to the new ids.
  std::unordered_set<KaDbStub*> moved;
  KaHandleTree* pTree = pDbImpl->handleTree();
  if (!pImpl->isFlagSet(kObjIdsInFlux))
    reownChildren(pTree, pMyStub, pOtherStub, moved);
  if (!pOtherImpl->isFlagSet(kObjIdsInFlux))
    reownChildren(pTree, pOtherStub, pMyStub, moved);
  std::swap(pImpl->m_pGsNode, pOtherImpl->m_pGsNode);
}

void KaDbObject::dwgOut(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  dwgOutFields(pFiler);
  KaDbObjectImpl* pImpl = m_pImpl;
  const int type = pFiler->filerType();
  switch (type)
  {
  case KaDb::kIdXlateFiler:
    break;
  case KaDb::kIdFiler:
    // The chain form names applications by their record ids.
    if (pImpl->m_pXData && !pImpl->m_pXData->empty())
      throw KaError(eNotImplementedYet, L"application ids need the registered-application table");
    writeResBuf(pFiler, KaResBuf::newRb(-1, KaDbObjectId()).get());
    break;
  case KaDb::kPurgeFiler:
  case KaDb::kWblockCloneFiler:
    // Both add references to application records or layers of the extended data.
    if (pImpl->m_pXData && !pImpl->m_pXData->empty() && (type == KaDb::kPurgeFiler || pFiler->usesReferences()))
      throw KaError(eNotImplementedYet, L"references of extended data need the symbol tables");
    pImpl->dwgOutXData(pFiler);
    break;
  default:
    if (type > 9)
      break;
    pImpl->dwgOutXData(pFiler);
  }
}

void KaDbObject::dwgIn(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  dwgInFields(pFiler);
  KaDbObjectImpl* pImpl = m_pImpl;
  const int type = pFiler->filerType();
  if (type == KaDb::kIdXlateFiler || type > 9)
    return;
  if (type == KaDb::kIdFiler)
  {
    delete pImpl->m_pXData;
    pImpl->m_pXData = nullptr;
    KaResBufPtr pRb = readResBuf(pFiler);
    if (pRb->restype() != -1)
      throw KaError(eNotImplementedYet, L"application ids need the registered-application table");
    return;
  }
  pImpl->dwgInXData(pFiler);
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

void kadbTranslateXData(KaDbObject* pObject, KaDbIdMapping&)
{
  if (!pObject)
    throw KaError(static_cast<KaResult>(420));
  throw KaError(eNotImplementedYet, L"id mappings of the clone operations");
}

void KaDbObject::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  const KaDbObjectImpl* pImpl = m_pImpl;
  KaDbStub* pStub = pImpl->m_id;
  const KaDbObjectId owner = pStub ? KaDbObjectId(pStub->owner()) : KaDbObjectId();
  const KaDb::FilerType type = pFiler->filerType();
  switch (type)
  {
  case KaDb::kUndoFiler:
  {
    KaUInt8 flags = 0;
    if (pStub && pStub->isSet(kStubErased))
      flags |= 1;
    if (pImpl->isFlagSet(kObjUndoAppend))
      flags |= 2;
    pFiler->wrUInt8(flags);
    pFiler->wrSoftPointerId(owner);
    break;
  }
  case KaDb::kWblockCloneFiler:
    pFiler->wrHardPointerId(owner);
    break;
  case KaDb::kCopyFiler:
    break;
  default:
    pFiler->wrSoftPointerId(owner);
  }
  const KaDbObjectIdArray& reactors = pImpl->m_persistentReactors;
  if (type == KaDb::kFileFiler)
  {
    KaInt32 n = 0;
    for (const KaDbObjectId& id : reactors)
      if (!id.isErased())
      {
        pFiler->wrSoftPointerId(id);
        ++n;
      }
    pFiler->wrInt32(n);
  }
  else
  {
    pFiler->wrInt32(static_cast<KaInt32>(reactors.size()));
    for (const KaDbObjectId& id : reactors)
      pFiler->wrSoftPointerId(id);
  }
  const KaDbObjectId xdict = pStub ? KaDbObjectId(pImpl->m_pXDictionary) : KaDbObjectId();
  const int ver = pFiler->dwgVersion();
  if (ver <= KaDb::kDHL_2000)
    pFiler->wrHardOwnershipId(xdict);
  else
  {
    const bool none = xdict.isNull() || xdict.isErased();
    pFiler->wrBool(none);
    if (!none)
      pFiler->wrHardOwnershipId(xdict);
  }
  if (ver > 29)
    pFiler->wrBool(pImpl->isFlagSet(kObjHasDsData));
}

KaResult KaDbObject::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  KaDbObjectImpl* pImpl = m_pImpl;
  KaDbStub* pStub = pImpl->m_id;
  const KaDb::FilerType type = pFiler->filerType();
  switch (type)
  {
  case KaDb::kFileFiler:
  {
    KaDbObjectId owner = pFiler->rdSoftPointerId();
    if (pStub)
    {
      if (owner == pImpl->m_id)
        owner.setNull();
      pStub->setOwner(owner);
    }
    break;
  }
  case KaDb::kCopyFiler:
    break;
  case KaDb::kUndoFiler:
  {
    const KaUInt8 flags = pFiler->rdUInt8();
    erase((flags & 1) != 0);
    pImpl->setFlag(kObjUndoAppend, (flags & 2) != 0);
    const KaDbObjectId owner = pFiler->rdSoftPointerId();
    if (pStub)
      pStub->setOwner(owner);
    break;
  }
  case KaDb::kWblockCloneFiler:
  {
    const KaDbObjectId owner = pFiler->rdHardPointerId();
    if (pStub)
      pStub->setOwner(owner);
    break;
  }
  default:
  {
    const KaDbObjectId owner = pFiler->rdSoftPointerId();
    if (pStub)
      pStub->setOwner(owner);
  }
  }
  const KaInt32 count = pFiler->rdInt32();
  if (count < 0)
    throw KaError(eInvalidInput);
  pImpl->m_persistentReactors.clear();
  if (type == KaDb::kFileFiler)
  {
    // In blocks, so a bad count cannot make us reserve what the stream does not hold.
    for (KaInt32 done = 0; done < count;)
    {
      const KaInt32 block = std::min<KaInt32>(count - done, 65535);
      pImpl->m_persistentReactors.reserve(pImpl->m_persistentReactors.size() + static_cast<unsigned>(block));
      for (KaInt32 i = 0; i < block; ++i)
      {
        const KaDbObjectId id = pFiler->rdSoftPointerId();
        if (!id.isNull() && !pImpl->m_persistentReactors.contains(id))
          pImpl->m_persistentReactors.append(id);
      }
      done += block;
    }
  }
  else
  {
    for (KaInt32 i = 0; i < count; ++i)
      pImpl->m_persistentReactors.append(pFiler->rdSoftPointerId());
  }
  const int ver = pFiler->dwgVersion();
  bool readId = true;
  if (ver > KaDb::kDHL_2000)
    readId = !pFiler->rdBool();
  if (readId)
  {
    const KaDbObjectId xdict = pFiler->rdHardOwnershipId();
    pImpl->m_pXDictionary = pStub ? static_cast<KaDbStub*>(xdict) : nullptr;
  }
  if (ver > 29)
    pImpl->setFlag(kObjHasDsData, pFiler->rdBool());
  return eOk;
}

void KaDbObject::applyPartialUndo(KaDbDwgFiler* pFiler, KaRxClass* pClass)
{
  if (pClass != KaDbObject::desc())
    throw KaError(eNotThatKindOfClass);
  KaDbObjectImpl* pImpl = m_pImpl;
  const KaInt16 opcode = pFiler->rdInt16();
  switch (opcode)
  {
  case 0:
  case 1:
  {
    erase(opcode == 1);
    const KaInt32 position = pFiler->rdInt32();
    if (position == -1)
      break;
    // Re-insertion into an owner's entity list arrives with block records; the owner is read all the same.
    pFiler->rdHardPointerId();
    break;
  }
  case 2:
    pImpl->setFlag(kObjUndoAppend, true);
    erase(true);
    break;
  case 3:
    pImpl->setFlag(kObjUndoAppend, true);
    erase(false);
    break;
  case 4:
  {
    KaRxClass* pOldClass = static_cast<KaDbUndoFiler*>(pFiler)->rdClass();
    if (!pOldClass)
      throw KaError(eInvalidInput);
    KaDbObjectPtr pNew = KaDbObject::cast(pOldClass->create().get());
    if (pNew.isNull())
      throw KaError(eWrongObjectType);
    handOverTo(pNew.get(), false, false);
    pNew->disableUndoRecording(true);
    pNew->dwgIn(pFiler);
    pNew->m_pImpl->m_streamOffset = static_cast<KaUInt64>(pFiler->rdInt64());
    pNew->m_pImpl->m_streamSize = static_cast<KaUInt64>(pFiler->rdInt64());
    pNew->disableUndoRecording(false);
    break;
  }
  case 5:
  case 6:
  case 7:
  case 8:
  {
    const KaDbObjectId other = pFiler->rdSoftPointerId();
    const int bits = opcode - 5;
    swapIdWith(other, (bits & 1) != 0, (bits & 2) != 0);
    break;
  }
  case 9:
  {
    const KaInt32 modifiedIn = pFiler->rdInt32();
    const KaInt32 savedIn = pFiler->rdInt32();
    KaDbDatabaseImpl* pDbImpl = dbImplOf(pImpl);
    if (!pDbImpl || !pDbImpl->isPerformingDbUndo())
    {
      pImpl->m_transModifiedIn = modifiedIn;
      pImpl->m_transSavedIn = savedIn;
      pImpl->setFlag(kObjUndoing, false);
    }
    break;
  }
  case 10:
    // Id translation needs the in-memory copy filer.
    throw KaError(eNotImplementedYet, L"undo of an id translation");
  case 11:
    assertWriteEnabled(false, true);
    if (KaDbDwgFiler* pUndo = undoFiler())
      KaDbObjectImpl::wrSubObjModifiedUndo(pUndo);
    break;
  case 12:
  {
    assertWriteEnabled(false, true);
    KaDbDwgFiler* pUndo = undoFiler();
    KaDbDatabaseImpl* pDbImpl = dbImplOf(pImpl);
    if (pUndo && pDbImpl && pDbImpl->isUndoFilerEnabled())
      KaDbObjectImpl::wrXDataUndo(pUndo, pImpl);
    pImpl->dwgInXData(pFiler);
    pImpl->setFlag(kObjModifiedXData, true);
    break;
  }
  case 13:
    removePersistentReactor(pFiler->rdSoftPointerId());
    break;
  case 14:
    addPersistentReactor(pFiler->rdSoftPointerId());
    break;
  case 15:
    throw KaError(eNotImplementedYet, L"undo of the annotative state");
  default:
    break; // not a record of this class: ignored
  }
}

void KaDbObject::addReactor(KaDbObjectReactor* pReactor) const
{
  if (!pReactor)
    return;
  KaDbObjectReactorArray& reactors = m_pImpl->m_transientReactors;
  for (const auto& p : reactors)
    if (p.get() == pReactor)
      return;
  reactors.append(KaSmartPtr<KaDbObjectReactor>(pReactor));
}

void KaDbObject::removeReactor(KaDbObjectReactor* pReactor) const
{
  KaDbObjectReactorArray& reactors = m_pImpl->m_transientReactors;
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
  if (m_pImpl->m_persistentReactors.contains(reactorId))
    return;
  const bool graphics = m_pImpl->isFlagSet(kObjModifiedGraphics);
  assertWriteEnabled(false, true);
  m_pImpl->m_persistentReactors.append(reactorId);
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
  if (!m_pImpl->m_persistentReactors.contains(reactorId))
    return;
  const bool graphics = m_pImpl->isFlagSet(kObjModifiedGraphics);
  assertWriteEnabled(false, true);
  m_pImpl->m_persistentReactors.remove(reactorId);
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
  return m_pImpl->m_persistentReactors.contains(reactorId);
}

KaDbObjectIdArray KaDbObject::getPersistentReactors() const
{
  assertReadEnabled();
  return m_pImpl->m_persistentReactors;
}

KaDbObjectReactorArray KaDbObject::getTransientReactors() const
{
  assertReadEnabled();
  return m_pImpl->m_transientReactors;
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
  KaDbDatabase* pDb = pImpl->m_pDatabase;
  KaDbDatabaseImpl* pDbImpl = KaDbDatabaseImpl::getImpl(pDb);
  KaDbStub* pStub = pImpl->m_id;
  const bool erased = pStub->isSet(kStubErased);
  const KaUInt32 savedModeBits = pImpl->flags() & (kObjReadEnabled | kObjWriteEnabled | kObjNotifyEnabled);
  pImpl->setFlag(kObjReadEnabled, true);

  if (pImpl->isFlagSet(kObjNew))
  {
    pImpl->fire_openedForModify(pThis);
    pDbImpl->fire_objectOpenedForModify(pDb, this);
    pDbImpl->fire_objectAppended(pDb, this);
  }
  if (pImpl->isFlagSet(kObjModifiedGraphics))
    pImpl->fire_modifiedGraphics(pThis);
  if (pImpl->isFlagSet(kObjUndoing))
  {
    pImpl->fire_modifyUndone(pThis);
    if (pImpl->isFlagSet(kObjUndoAppend))
    {
      if (erased)
      {
        pImpl->fire_unappended(pThis);
        pDbImpl->fire_objectUnAppended(pDb, this);
      }
      else
      {
        pImpl->fire_reappended(pThis);
        pDbImpl->fire_objectReAppended(pDb, this);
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
  if (pImpl->isFlagSet(kObjModifiedXData))
    pImpl->fire_modifiedXData(pThis);
  if (pImpl->isFlagSet(kObjModifiedItself))
  {
    pImpl->fire_modified(pThis);
    pStub->setFlags(kStubModified, true);
  }
  if (eraseChanged)
    pDbImpl->fire_objectErased(pDb, this, erased);
  else if (pImpl->isModified())
    pDbImpl->fire_objectModified(pDb, this);
  if (!pImpl->isFlagSet(kObjUndoing))
  {
    const KaDbObjectId owner(pStub->owner());
    if (!owner.isNull() && owner != pImpl->m_id)
    {
      KaDbObjectPtr pOwner = owner.openObject(KaDb::kForWrite, false);
      if (!pOwner.isNull())
        pOwner->recvPropagateModify(this);
    }
  }
  pImpl->fire_objectClosed(pImpl->m_id);

  pImpl->setFlags(kObjReadEnabled | kObjWriteEnabled | kObjNotifyEnabled, savedModeBits);
  pImpl->setFlag(kObjNew, false);
  pImpl->setModified(false);
  pImpl->setFlag(kObjUndoing, false);
  pStub->setFlags(kStubSameOnDisk, false);
}

KaDbObjectId KaDbObject::extensionDictionary() const
{
  assertReadEnabled();
  if (m_pImpl->m_id.isNull())
    return KaDbObjectId();
  const KaDbObjectId id(m_pImpl->m_pXDictionary);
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
  const KaDbObjectId id(m_pImpl->m_pXDictionary);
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
  const KaResult res = KaDbObjectId(m_pImpl->m_pXDictionary).openObject(pObject, KaDb::kForWrite);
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

void KaDbObject::dxfOut(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  KaDbObjectImpl* pImpl = m_pImpl;
  if (pFiler->filerType() == KaDb::kFileFiler && !pImpl->m_id.isNull())
  {
    if (pImpl->isFlagSet(kObjModifiedItself) && pImpl->isFlagSet(kObjWriteEnabled))
      throw KaError_WithId(eWasOpenForWrite, pImpl->m_id, classNameOf(this));
    KaDbStub* pStub = pImpl->m_id;
    if (pStub->isSet(kStubOwnershipChecked))
    {
      const KaString name = isA() ? isA()->name() : KaString();
      if (name == L"AcDbBlockBegin" || name == L"AcDbBlockEnd" || name == L"AcDbSequenceEnd")
        throw KaError_WithId(eDwgNeedsRecovery, pImpl->m_id, name);
      if (KaDbHostAppServices* pHost = pImpl->m_pDatabase ? pImpl->m_pDatabase->appServices() : nullptr)
        pHost->warning(pHost->formatMessage(902, kaDbGetObjectIdName(pImpl->m_id).c_str()));
      return;
    }
    pStub->setFlags(kStubOwnershipChecked, true);
  }
  // The controller's progress meter and proxies for older versions arrive with the file module.
  KaRxClass* pClass = saveAsClass(isA());
  pFiler->wrString(0, pClass ? pClass->dxfName() : KaString());
  if (pFiler->dwgVersion() < 17)
    dxfOutFields_R12(pFiler);
  else
    dxfOutFields(pFiler);
  if (pImpl->hasXData(pFiler->dwgVersion(), pFiler->filerType()))
  {
    pFiler->writeXDataStart();
    pImpl->dxfOutXData(pFiler);
  }
}

KaResult KaDbObject::dxfIn(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  const bool type3 = pFiler->filerType() == 3;
  if (type3)
    m_pImpl->dxfInXData(pFiler, true);
  const KaResult res = pFiler->dwgVersion() > 16 ? dxfInFields(pFiler) : dxfInFields_R12(pFiler);
  if (res != eOk)
    return res;
  m_pImpl->dxfInXData(pFiler, !type3);
  return eOk;
}

void KaDbObject::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  const KaDbObjectImpl* pImpl = m_pImpl;
  if (pImpl->m_id.isNull())
    return;
  const KaString name = isA() ? isA()->name() : KaString();
  pFiler->wrHandle(name == L"AcDbDimStyleTableRecord" ? 105 : 5, pImpl->m_id.getHandle());
  const bool fileFiler = pFiler->filerType() == KaDb::kFileFiler;
  if (!pImpl->m_persistentReactors.empty())
  {
    pFiler->wrString(102, L"{ACAD_REACTORS");
    for (const KaDbObjectId& id : pImpl->m_persistentReactors)
      if (!fileFiler || !id.isErased())
        pFiler->wrObjectId(330, id);
    pFiler->wrString(102, L"}");
  }
  const KaDbObjectId xdict(pImpl->m_pXDictionary);
  if (!xdict.isNull() && !xdict.isErased())
  {
    pFiler->wrString(102, L"{ACAD_XDICTIONARY");
    pFiler->wrObjectId(360, xdict);
    pFiler->wrString(102, L"}");
  }
  pFiler->wrObjectId(330, KaDbObjectId(static_cast<KaDbStub*>(pImpl->m_id)->owner()));
}

namespace
{
// Reads a 102 group opened by "{NAME" up to its matching close, handing each inner group to the visitor.
template <class Visit>
void readBracedGroup(KaDbDxfFiler* pFiler, const Visit& visit)
{
  int depth = 1;
  while (depth > 0 && !pFiler->atEOF())
  {
    const int code = pFiler->nextItem();
    if (code == 102)
    {
      KaString s;
      pFiler->rdString(s);
      if (s.getLength() > 0 && s[0] == L'{')
        ++depth;
      else if (s.getLength() > 0 && s[0] == L'}')
        --depth;
    }
    else
      visit(code);
  }
}
} // namespace

KaResult KaDbObject::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  KaDbObjectImpl* pImpl = m_pImpl;
  pImpl->m_persistentReactors.clear();
  const bool fileFiler = pFiler->filerType() == KaDb::kFileFiler;
  while (!pFiler->atEOF())
  {
    const int code = pFiler->nextItem();
    if (code == 1001)
    {
      // The extended data that follows is read by its own reader.
      pFiler->pushBackItem();
      break;
    }
    switch (code)
    {
    case 102:
    {
      KaString s;
      pFiler->rdString(s);
      if (s == L"{ACAD_REACTORS")
      {
        readBracedGroup(pFiler, [&](int inner) {
          if (inner != 330)
            return;
          const KaDbObjectId id = pFiler->rdObjectId();
          if (!fileFiler || (!id.isNull() && !pImpl->m_persistentReactors.contains(id)))
            pImpl->m_persistentReactors.append(id);
        });
      }
      else if (s == L"{ACAD_XDICTIONARY")
      {
        readBracedGroup(pFiler, [&](int inner) {
          if (inner == 360)
            pImpl->m_pXDictionary = pFiler->rdObjectId();
        });
      }
      break;
    }
    case 0:
    case 5:
    case 105:
      break;
    case 330:
    {
      const KaDbObjectId owner = pFiler->rdObjectId();
      if (!pImpl->m_id.isNull())
        setOwnerId(owner);
      break;
    }
    default:
      if (pImpl->dxfReadData(pFiler, code, nullptr) == KaDbObjectImpl::kDxfStopReading)
      {
        pFiler->pushBackItem();
        return eOk;
      }
    }
  }
  return eOk;
}

KaResult KaDbObject::dxfInFields_R12(KaDbDxfFiler*)
{
  return eNotApplicable;
}

void KaDbObject::dxfOutFields_R12(KaDbDxfFiler*) const {}

// Conversion for older file versions

KaDb::DwgVersion KaDbObject::getObjectSaveVersion(const KaDbFiler* pFiler, KaDb::MaintReleaseVer* pMaint) const
{
  if (!pFiler)
    throw KaError(eNullObjectPointer);
  const KaDb::DwgVersion version = pFiler->dwgVersion();
  if (hasSaveVersionOverride() && isA())
  {
    const int classVersion = isA()->getClassVersion();
    if (version < classVersion)
      return static_cast<KaDb::DwgVersion>(classVersion);
  }
  return pFiler->dwgVersion(pMaint);
}

KaSmartPtr<KaDbObject> KaDbObject::decomposeForSave(KaDb::DwgVersion, KaDbObjectId& replacementId, bool&)
{
  replacementId = KaDbObjectId();
  return KaSmartPtr<KaDbObject>();
}

KaSmartPtr<KaDbObject> KaDbObject::decomposeForSave(KaDb::SaveType, KaDb::DwgVersion version,
                                                    KaDbObjectId& replacementId, bool& exchangeXData)
{
  return decomposeForSave(version, replacementId, exchangeXData);
}

void KaDbObject::convertForSave(KaDb::DwgVersion version)
{
  const KaDbDatabaseImpl* pDbImpl = dbImplOf(m_pImpl);
  m_pImpl->decomposeForSave(this, pDbImpl ? pDbImpl->m_saveType : KaDb::kDwg, version);
}

namespace
{
// Set while a load conversion walks what an object owns: the objects it reaches convert only themselves.
thread_local bool t_composingOwned = false;

// What the load conversion goes on with: no extension dictionary before R13, nothing while objects
// convert one by one.
bool ownedForLoad(const KaDbObject* pObject, KaDb::DwgVersion version, KaDbObjectIdArray& owned)
{
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  if (pImpl->m_pDatabase && pImpl->m_pDatabase->isPerObjectConverting())
    return false;
  KaDbOwnershipWalk::ownedIds(pObject, owned);
  const KaDbObjectId xdict(pImpl->m_pXDictionary);
  if (version <= KaDb::kDHL_R12 && !owned.empty() && owned[0] == xdict)
    owned.removeAt(0);
  return true;
}
} // namespace

void KaDbObject::composeForLoad(KaDb::SaveType saveType, KaDb::DwgVersion version, KaDbAuditInfo* pAuditInfo)
{
  KaDbStub* pStub = m_pImpl->m_id;
  if (pStub)
  {
    if (pStub->isSet(kStubComposedForLoad))
      return;
    pStub->setFlags(kStubComposedForLoad, true);
  }
  m_pImpl->composeForLoad(this, saveType, version, pAuditInfo);
  if (!pStub || t_composingOwned)
    return;
  KaDbObjectIdArray owned;
  if (!ownedForLoad(this, version, owned) || owned.empty())
    return;
  struct Walking
  {
    Walking() { t_composingOwned = true; }
    ~Walking() { t_composingOwned = false; }
  } walking;
  // A cycle is converted once and left to the audit, or to the save, to report.
  KaDbOwnershipWalk::run(
      KaDbObjectId(pStub), owned,
      [&](const KaDbObjectId& id, KaDbObjectIdArray& next) {
        if (id->isSet(kStubComposedForLoad))
          return false;
        KaDbObjectPtr pObject = id.openObject(KaDb::kForWrite);
        if (pObject.isNull())
          return false;
        pObject->composeForLoad(saveType, version, pAuditInfo);
        return ownedForLoad(pObject.get(), version, next);
      },
      [](const KaDbObjectId&, const KaDbObjectId&) {});
}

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
  assertWriteEnabled();
  const int before = pAuditInfo->numErrors();
  m_pImpl->audit(pAuditInfo);
  // The write check marked the object changed; an audit that found nothing changed nothing.
  if (pAuditInfo->numErrors() == before && !m_pImpl->isFlagSet(kObjNew))
    m_pImpl->setModified(false);
}

// ---- Overrules, class ids, clones ----

KaResult KaDbObject::getClassID(KaString* pClassId) const
{
  if (auto* pOverrule = KaDbPropertiesOverrule::first(this))
    return pOverrule->getClassID(this, pClassId);
  return subGetClassID(pClassId);
}

KaResult KaDbObject::subGetClassID(KaString*) const
{
  return eNotImplementedYet;
}

KaSmartPtr<KaDbObject> KaDbObject::deepClone(KaDbIdMapping& mapping, KaDbObject* pOwner, bool isPrimary) const
{
  if (KaDbObjectOverrule* pOverrule = KaDbObjectImpl::objectOverrule(this))
    return pOverrule->deepClone(this, mapping, pOwner, isPrimary);
  return subDeepClone(mapping, pOwner, isPrimary);
}

KaSmartPtr<KaDbObject> KaDbObject::wblockClone(KaDbIdMapping& mapping, KaDbObject* pOwner, bool isPrimary) const
{
  if (KaDbObjectOverrule* pOverrule = KaDbObjectImpl::objectOverrule(this))
    return pOverrule->wblockClone(this, mapping, pOwner, isPrimary);
  return subWblockClone(mapping, pOwner, isPrimary);
}

namespace
{
bool isDatabaseObject(const KaDbObject* pObject)
{
  const KaDbDatabase* pDb = KaDbObjectImpl::getImpl(pObject)->m_pDatabase;
  return pDb && static_cast<const KaDbObject*>(pDb) == pObject;
}

// A pair as a new key starts: no value and no flag set.
KaDbIdPair blankPair(const KaDbObjectId& key)
{
  return KaDbIdPair(key, KaDbObjectId(), false, false, false);
}

// Mapped to a copy, or to anything at all: the object is not copied again.
bool isMappedAlready(const KaDbIdMapping& mapping, const KaDbObjectId& key)
{
  KaDbIdPair pair = blankPair(key);
  return mapping.compute(pair) && (pair.isCloned() || !pair.value().isNull());
}

// A new, empty object of the source's class to copy into.
KaDbObjectPtr newObjectLike(const KaDbObject* pSource)
{
  if (pSource->isAProxy())
    throw KaError(eNotImplementedYet, L"copying a proxy object waits for the proxy object records");
  KaRxClass* pClass = pSource->isA();
  KaDbObjectPtr pClone = pClass ? KaDbObject::cast(pClass->create().get()) : KaDbObjectPtr();
  if (pClone.isNull())
    throw KaError_WithId(eWrongObjectType, KaDbObjectImpl::getImpl(pSource)->m_id, classNameOf(pSource));
  return pClone;
}

// The copy a clone filer carries: the source written (before the copy joins the drawing, so a source
// that cannot be written leaves no orphan), the copy added and read back, then hooked under its owner.
KaDbObjectPtr copyThrough(const KaDbObject* pSource, KaDbDwgFiler* pFiler, KaDbDatabase* pDest, bool isPrimary,
                          KaDbObject* pOwner)
{
  pSource->dwgOut(pFiler);
  KaDbObjectPtr pClone = newObjectLike(pSource);
  pDest->addKaDbObject(pClone.get());
  pFiler->seek(0, KaDb::kSeekFromStart);
  pClone->dwgIn(pFiler);
  KaDbObject::setOwnerToPrimaryClone(isPrimary, pClone.get(), pOwner);
  return pClone;
}

// The clone's pair: its value, cloned, primary as asked; the owner flag stays as the mapping had it.
void recordClone(KaDbIdMapping& mapping, const KaDbObjectId& key, const KaDbObjectId& clone, bool isPrimary)
{
  KaDbIdPair pair = blankPair(key);
  mapping.compute(pair);
  pair.setValue(clone);
  pair.setIsCloned(true);
  pair.setIsPrimary(isPrimary);
  mapping.assign(pair);
}

// True when the object is owned by its own database's paper-space block. A database without a block
// table has no paper space.
bool isOwnedByPaperSpace(const KaDbObject* pObject)
{
  KaDbDatabase* pDb = KaDbObjectImpl::getImpl(pObject)->m_pDatabase;
  if (!pDb || pDb->getBlockTableId().isNull())
    return false;
  const KaDbObjectId owner = pObject->ownerId();
  return !owner.isNull() && owner == pDb->getPaperSpaceId();
}

// The name of the symbol-table record with the id (erased records included); empty for anything else.
KaString symbolNameOf(const KaDbObjectId& id)
{
  KaDbObjectPtr pObject = id.isNull() ? KaDbObjectPtr() : id.openObject(KaDb::kForRead, true);
  if (pObject.isNull())
    return KaString();
  KaRxClass* pRecordClass = KaViVezaClassTable::desc(L"KaDbSymbolTableRecord");
  if (pRecordClass && pObject->isKindOf(pRecordClass))
    throw KaError(eNotImplementedYet, L"the name of an external-reference block waits for the block table records");
  return KaString();
}

// The source object's key in its own owner, when that owner is a dictionary that holds it.
bool sourceEntryName(const KaDbObjectId& sourceId, KaDbObjectId& sourceOwnerId, KaString& name)
{
  KaDbObjectPtr pSource = sourceId.isNull() ? KaDbObjectPtr() : sourceId.openObject(KaDb::kForRead, true);
  if (pSource.isNull())
    return false;
  sourceOwnerId = pSource->ownerId();
  KaDbObjectPtr pOwner = sourceOwnerId.isNull() ? KaDbObjectPtr() : sourceOwnerId.openObject(KaDb::kForRead, true);
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pOwner.get());
  if (pDict.isNull())
    return false;
  KaDbDictionaryIteratorPtr pIter = pDict->newIterator(KaRx::kDictCollated);
  if (pIter.isNull() || !pIter->setPosition(sourceId))
    return false;
  name = pIter->name();
  return true;
}

bool isAnonymousKey(const KaString& key)
{
  return key.getLength() >= 2 && key[0] == L'*' && (key[1] == L'A' || key[1] == L'a');
}
} // namespace

KaSmartPtr<KaDbObject> KaDbObject::subDeepClone(KaDbIdMapping& mapping, KaDbObject* pOwner, bool isPrimary) const
{
  assertReadEnabled();
  // The database object itself is never copied.
  if (isDatabaseObject(this))
    return KaDbObjectPtr();
  const KaDbObjectId key = m_pImpl->m_id;
  if (isMappedAlready(mapping, key))
    return KaDbObjectPtr();
  KaDbDatabase* pDest = mapping.destDb();
  if (!pDest)
    throw KaError(eNoDatabase);
  if (m_pImpl->m_pDatabase != pDest)
    throw KaError(eWrongDatabase);
  // A copy that only took the database's pointer has no id to map.
  if (key.isNull())
    throw KaError(eNotInDatabase);
  KaDbDeepCloneFilerPtr pFiler = KaDbDeepCloneFiler::createObject(&mapping);
  KaDbObjectPtr pClone = copyThrough(this, pFiler.get(), pDest, isPrimary, pOwner);
  recordClone(mapping, key, pClone->objectId(), isPrimary);
  pClone->setKaDbObjectIdsInFlux();
  pFiler->defaultProcessReferences();
  return pClone;
}

KaSmartPtr<KaDbObject> KaDbObject::subWblockClone(KaDbIdMapping& mapping, KaDbObject* pOwner, bool isPrimary) const
{
  assertReadEnabled();
  if (isDatabaseObject(this))
    return KaDbObjectPtr();
  KaDbDatabase* pDest = mapping.destDb();
  if (!pDest)
    throw KaError(eNoDatabase);
  if (pOwner && pOwner->database() != pDest)
    throw KaError_InvalidOwnerObject(eWrongDatabase);
  const KaDb::DeepCloneType context = mapping.deepCloneContext();
  if (context == KaDb::kDcXrefBind && isOwnedByPaperSpace(this))
    return KaDbObjectPtr();
  const KaDbObjectId key = m_pImpl->m_id;
  if (key.isNull())
    throw KaError(eNotInDatabase);
  if (isMappedAlready(mapping, key))
    return KaDbObjectPtr();
  if (context == KaDb::kDcInsert)
    throw KaError(eNotImplementedYet, L"moving an object into another drawing waits for the insert operation");
  if (isPrimary)
  {
    // The source owner maps to the new owner, so the copy's owner reads back as the new one.
    const KaDbObjectId sourceOwner = ownerId();
    if (!pOwner || pOwner->objectId().isNull())
      throw KaError_InvalidOwnerObject();
    KaDbIdPair ownerPair = blankPair(sourceOwner);
    if (!sourceOwner.isNull() && !(mapping.compute(ownerPair) && !ownerPair.value().isNull()))
    {
      ownerPair.setValue(pOwner->objectId());
      mapping.assign(ownerPair);
    }
  }
  KaDbWblockCloneFilerPtr pFiler = KaDbWblockCloneFiler::createObject(&mapping);
  KaDbObjectPtr pClone = copyThrough(this, pFiler.get(), pDest, isPrimary, pOwner);
  pClone->setKaDbObjectIdsInFlux();
  recordClone(mapping, key, pClone->objectId(), isPrimary);
  pFiler->defaultProcessReferences();
  if (key.isErased())
  {
    pClone->erase(true);
    mapping.del(key);
    return KaDbObjectPtr();
  }
  return pClone;
}

void KaDbObject::setOwnerToPrimaryClone(bool isPrimary, KaDbObject* pClone, const KaDbObject* pOwner)
{
  if (!isPrimary || !pClone)
    return;
  KaDbObjectId owner = pOwner ? KaDbObjectImpl::getImpl(pOwner)->m_id : KaDbObjectId();
  if (owner.isNull())
  {
    KaDbDatabase* pDb = pClone->database();
    if (!pDb)
      throw KaError(eNoDatabase);
    owner = pDb->objectId();
  }
  pClone->setOwnerId(owner);
}

void KaDbObject::appendToOwner(KaDbIdPair& pair, KaDbObject* pOwner, KaDbIdMapping& mapping)
{
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pOwner);
  if (pDict.isNull())
    throw KaError_InvalidOwnerObject();
  const KaDbObjectId previousOwner = ownerId();
  const KaDbObjectId dictId = pDict->objectId();
  removePersistentReactor(previousOwner);
  if (pDict->has(objectId()))
  {
    // Already an entry: it must go on hearing of its own erasure through the dictionary.
    addPersistentReactor(dictId);
    return;
  }
  KaString key(L"*A");
  KaDbObjectId existing;
  KaDbObjectId sourceOwner;
  KaString name;
  if (sourceEntryName(pair.key(), sourceOwner, name) && !isAnonymousKey(name))
  {
    key = name;
    const KaDbObjectId xrefBlock = mapping.insertingXrefBlockId();
    KaDbIdPair ownerPair = blankPair(sourceOwner);
    const bool ownerCloned = mapping.compute(ownerPair) && ownerPair.isCloned();
    if (!xrefBlock.isNull() && !ownerCloned)
      key = kadbMergedEntryKey(symbolNameOf(xrefBlock), name, mapping.deepCloneContext(), pDict.get());
    existing = pDict->getAt(key);
  }
  if (existing.isNull())
  {
    pDict->setAt(key, this);
    if (pDict->isKaDbObjectIdsInFlux())
      setOwnerId(previousOwner);
    return;
  }
  pair.setValue(existing);
  if (mapping.duplicateRecordCloning() == KaDb::kDrcReplace)
  {
    swapIdWith(existing, false, false);
    addPersistentReactor(dictId);
  }
  else
  {
    KaDbDatabase* pDest = mapping.destDb();
    if (!pDest)
      throw KaError(eNoDatabase);
    setOwnerId(pDest->objectId());
    pair.setIsCloned(false);
  }
  mapping.assign(pair);
}

namespace
{
// Copies the source's state into the destination, which keeps its identity and persistent reactors.
void copyState(KaDbObject* pDest, const KaDbObject* pSource)
{
  if (!pSource)
    throw KaError(eNullObjectPointer);
  KaDbObjectImpl* pDestImpl = KaDbObjectImpl::getImpl(pDest);
  KaDbObjectImpl* pSourceImpl = KaDbObjectImpl::getImpl(pSource);
  if (KaDbDatabase* pSourceDb = pSourceImpl->m_pDatabase)
  {
    if (!pDestImpl->m_pDatabase)
      pDestImpl->m_pDatabase = pSourceDb;
    else if (pDestImpl->m_pDatabase != pSourceDb)
      throw KaError(eWrongDatabase);
  }
  KaSmartPtr<KaDbDwgFiler> pFiler = kadbCreateCopyFiler(pDestImpl->m_pDatabase);
  const KaDbObjectIdArray reactors = pDestImpl->m_persistentReactors;
  try
  {
    if (pSource->isA() == pDest->isA())
    {
      pSource->dwgOut(pFiler.get());
      pFiler->seek(0, KaDb::kSeekFromStart);
      pDest->dwgIn(pFiler.get());
    }
    else
    {
      pSource->dwgOutFields(pFiler.get());
      pFiler->seek(0, KaDb::kSeekFromStart);
      pDest->dwgInFields(pFiler.get());
      if (KaResBufPtr pXData = pSource->xData(nullptr); !pXData.isNull())
        pDest->setXData(pXData.get());
    }
  }
  catch (...)
  {
    pDestImpl->m_persistentReactors = reactors;
    throw;
  }
  pDestImpl->m_persistentReactors = reactors;
  pSourceImpl->fire_copied(const_cast<KaDbObject*>(pSource), pDest);
}
} // namespace

void KaDbObject::copyFrom(const KaRxObject* pSource)
{
  if (!pSource)
    throw KaError(eNullObjectPointer);
  const KaDbObject* pObject = dynamic_cast<const KaDbObject*>(pSource);
  if (!pObject || pSource->isA() != isA())
    throw KaError(eWrongObjectType);
  copyState(this, pObject);
}

void KaDbObject::copyMeFrom(const KaDbObject* pSource)
{
  if (!pSource)
    throw KaError(eNullObjectPointer);
  if (!pSource->isKindOf(isA()))
    throw KaError(eWrongObjectType);
  copyState(this, pSource);
}

// ---- Fields ----

namespace
{
const KaString kFieldKey(L"ACAD_FIELD");

// The in-memory dictionary of fields of an object that is not yet in a database, or null.
KaRxDictionaryPtr memoryFields(const KaDbObjectImpl* pImpl)
{
  if (!pImpl->m_pFieldDictionary)
    return KaRxDictionaryPtr();
  KaRxDictionaryPtr pRoot(static_cast<KaRxDictionary*>(pImpl->m_pFieldDictionary));
  KaRxObjectPtr pEntry = pRoot->getAt(kFieldKey);
  return KaRxDictionaryPtr(dynamic_cast<KaRxDictionary*>(pEntry.get()));
}

KaSmartPtr<FieldContainer> holderAt(const KaRxDictionaryPtr& pFields, const KaString& name)
{
  if (pFields.isNull())
    return KaSmartPtr<FieldContainer>();
  KaRxObjectPtr p = pFields->getAt(name);
  return KaSmartPtr<FieldContainer>(dynamic_cast<FieldContainer*>(p.get()));
}

KaDbDictionaryPtr openDictionary(const KaDbObjectId& id, KaDb::OpenMode mode)
{
  KaDbObjectPtr pObject = id.safeOpenObject(mode);
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pObject.get());
  if (pDict.isNull())
    throw KaError_WithId(eNotThatKindOfClass, id, classNameOf(pObject.get()));
  return pDict;
}

KaUInt64 nextFieldSequence()
{
  static std::atomic<KaUInt64> s_next{0};
  return ++s_next;
}
} // namespace

bool KaDbObject::hasFields() const
{
  assertReadEnabled();
  if (!m_pImpl->m_id.isNull())
    return !getFieldDictionary().isNull();
  KaRxDictionaryPtr pFields = memoryFields(m_pImpl);
  return !pFields.isNull() && pFields->numEntries() > 0;
}

KaDbObjectId KaDbObject::getFieldDictionary() const
{
  assertReadEnabled();
  const KaDbObjectId xDictId = extensionDictionary();
  if (xDictId.isNull())
    return KaDbObjectId();
  KaDbDictionaryPtr pXDict = KaDbDictionary::cast(xDictId.openObject(KaDb::kForRead).get());
  if (pXDict.isNull())
    return KaDbObjectId();
  return pXDict->getAt(kFieldKey);
}

KaSmartPtr<KaDbObject> KaDbObject::getFieldDictionary(KaDb::OpenMode mode) const
{
  const KaDbObjectId id = getFieldDictionary();
  return id.isNull() ? KaDbObjectPtr() : id.safeOpenObject(mode);
}

KaDbObjectId KaDbObject::getField(const KaString& name) const
{
  assertReadEnabled();
  if (!m_pImpl->m_id.isNull())
  {
    KaDbDictionaryPtr pFields = KaDbDictionary::cast(getFieldDictionary(KaDb::kForRead).get());
    return pFields.isNull() ? KaDbObjectId() : pFields->getAt(name);
  }
  KaSmartPtr<FieldContainer> pHolder = holderAt(memoryFields(m_pImpl), name);
  return pHolder.isNull() ? KaDbObjectId() : pHolder->id();
}

KaSmartPtr<KaDbObject> KaDbObject::getField(const KaString& name, KaDb::OpenMode mode) const
{
  assertReadEnabled();
  if (!m_pImpl->m_id.isNull())
  {
    const KaDbObjectId id = getField(name);
    return id.isNull() ? KaDbObjectPtr() : id.safeOpenObject(mode);
  }
  KaSmartPtr<FieldContainer> pHolder = holderAt(memoryFields(m_pImpl), name);
  return pHolder.isNull() ? KaDbObjectPtr() : pHolder->getField(mode);
}

KaDbObjectId KaDbObject::setField(const KaString& name, KaDbField* pField)
{
  assertWriteEnabled();
  if (!pField)
    throw KaError(eInvalidInput);
  KaDbObjectImpl* pImpl = m_pImpl;
  const bool resident = !pImpl->m_id.isNull();
  if (resident && pImpl->m_pDatabase)
  {
    const KaResult res = pField->postInDatabase(pImpl->m_pDatabase);
    if (res != eOk)
      throw KaError(res);
  }
  if (resident)
  {
    createExtensionDictionary();
    KaDbDictionaryPtr pXDict = openDictionary(KaDbObjectId(pImpl->m_pXDictionary), KaDb::kForWrite);
    if (!pXDict->has(kFieldKey))
    {
      KaDbDictionaryPtr pNew = KaDbDictionary::createObject();
      pNew->setTreatElementsAsHard(true);
      pXDict->setAt(kFieldKey, pNew.get());
    }
    KaDbDictionaryPtr pFields = openDictionary(pXDict->getAt(kFieldKey), KaDb::kForWrite);
    pFields->setAt(name, pField);
  }
  else
  {
    if (!pImpl->m_pFieldDictionary)
      pImpl->m_pFieldDictionary = karxCreateDictionary().detach();
    KaRxDictionary* pRoot = static_cast<KaRxDictionary*>(pImpl->m_pFieldDictionary);
    KaRxDictionaryPtr pFields = memoryFields(pImpl);
    if (pFields.isNull())
    {
      pFields = karxCreateDictionary();
      pRoot->putAt(kFieldKey, pFields.get());
    }
    // A replaced holder keeps its place in the order of the fields.
    KaSmartPtr<FieldContainer> pOld = holderAt(pFields, name);
    KaSmartPtr<FieldContainer> pHolder =
        FieldContainer::createObject(pField, pOld.isNull() ? nextFieldSequence() : pOld->sequence());
    pFields->putAt(name, pHolder.get());
  }
  const KaDbObjectId fieldId(KaDbObjectImpl::getImpl(pField)->m_id);
  if (pImpl->m_pDatabase && !fieldId.isNull())
    kadbAddToFieldList(pImpl->m_pDatabase, fieldId);
  return fieldId;
}

KaResult KaDbObject::removeField(const KaDbObjectId& fieldId)
{
  if (fieldId.isNull())
    return eInvalidInput;
  assertWriteEnabled();
  KaDbDictionaryPtr pFields = KaDbDictionary::cast(getFieldDictionary(KaDb::kForWrite).get());
  if (pFields.isNull())
    return eOk;
  pFields->remove(fieldId);
  if (pFields->numEntries() == 0)
  {
    KaDbDictionaryPtr pXDict = openDictionary(KaDbObjectId(m_pImpl->m_pXDictionary), KaDb::kForWrite);
    pXDict->remove(kFieldKey);
    // Taken out of its owner, the empty dictionary would stay in the drawing as an orphan.
    pFields->erase(true);
  }
  kadbRemoveFromFieldList(m_pImpl->m_pDatabase, fieldId);
  return eOk;
}

KaDbObjectId KaDbObject::removeField(const KaString& name)
{
  assertWriteEnabled();
  if (m_pImpl->m_id.isNull() && m_pImpl->m_pFieldDictionary)
  {
    KaRxDictionaryPtr pFields = memoryFields(m_pImpl);
    KaSmartPtr<FieldContainer> pHolder = holderAt(pFields, name);
    if (pHolder.isNull())
      return KaDbObjectId();
    pFields->remove(name);
    return pHolder->id();
  }
  const KaDbObjectId id = getField(name);
  if (!id.isNull())
    removeField(id);
  return id;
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
  KaDbDatabaseImpl* pDbImpl = dbImplOf(KaDbObjectImpl::getImpl(pObject));
  if (!pDbImpl || !pDbImpl->getDbUndoFiler(false))
    return;
  throw KaError(eNotImplementedYet, L"discarding changes waits for per-object differential undo data");
}
