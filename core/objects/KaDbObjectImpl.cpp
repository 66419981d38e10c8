#include "KaDbObjectImpl.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbObject.h"
#include "KaDbObjectReactor.h"
#include "KaDbStubExt.h"
#include "KaDbUndoFilerImpl.h"

KaDbObjectImpl::KaDbObjectImpl()
{
  m_nRefCounter = 1;
  m_nUndoDisabled = 0;
}

KaDbObjectImpl::~KaDbObjectImpl()
{
  if (m_pFieldDictionary)
    m_pFieldDictionary->release();
  m_transientReactors.clear();
  m_persistentReactors.clear();
}

KaDbObjectImpl* KaDbObjectImpl::getImpl(const KaDbObject* pObject)
{
  return pObject ? pObject->m_pImpl : nullptr;
}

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
    m_transSavedIn = -1;
    m_transModifiedIn = -1;
    m_nUndoDisabled = 0;
    break;
  }
}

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
  setFlag(kObjModifiedItself, modified);
  if (!modified)
    setFlag(kObjModifiedXData, false);
}

void KaDbObjectImpl::releaseObject(KaDbObject* pObject)
{
  KaDbObjectImpl* pImpl = pObject->m_pImpl;
  const int n = pImpl->m_nRefCounter;
  if (n == 2 && !pImpl->m_id.isNull())
  {
    try
    {
      pObject->downgradeOpen();
    }
    catch (...)
    {
      // The close always completes.
    }
    pImpl->setFlag(kObjNew, false);
    if (pImpl->isReallyClosing())
    {
      pImpl->setOpenMode(KaDb::kNotOpen);
      // A closed object becomes a paging candidate; the close completes whatever the pager says.
      KaDbDatabaseImpl* pDbImpl = KaDbDatabaseImpl::getImpl(pImpl->m_pDatabase);
      if (pDbImpl && pDbImpl->isPagingSupported())
      {
        try
        {
          pDbImpl->enqueuePagingOnClose(pImpl->m_id);
        }
        catch (...)
        {
        }
      }
    }
    --pImpl->m_nRefCounter;
    return;
  }
  if (n == 1)
  {
    KaDbStub* pStub = pImpl->m_id;
    if (!pStub || !pStub->isSet(kStubPagedOut))
    {
      pImpl->setFlag(kObjReadEnabled, true);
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
  struct NotifyingScope
  {
    KaDbObjectImpl* p;
    bool was;
    ~NotifyingScope() { p->setFlag(kObjNotifying, was); }
  } scope{this, isFlagSet(kObjNotifying)};
  setFlag(kObjNotifying, true);

  const KaDbObjectReactorArray snapshot = m_transientReactors;
  for (const auto& pReactor : snapshot)
  {
    bool attached = false;
    for (const auto& p : m_transientReactors)
      if (p.get() == pReactor.get())
      {
        attached = true;
        break;
      }
    if (attached)
      notify(pReactor.get());
  }
  const KaDbObjectIdArray ids = m_persistentReactors;
  for (const KaDbObjectId& id : ids)
  {
    if (id == m_id)
      continue;
    KaDbObjectPtr pReactor;
    if (id.openObject(pReactor, KaDb::kForNotify, true) != eOk || pReactor.isNull())
      continue;
    persistentNotify(pReactor.get());
    KaDbObjectImpl::getImpl(pReactor)->setFlag(kObjNotifyEnabled, false);
  }
}

namespace
{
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
  const KaDbObjectIdArray keep = m_persistentReactors;
  m_persistentReactors.clear();
  try
  {
    fire(pObject, [&](KaDbObjectReactor* r) { r->goodbye(pObject); }, noPersistent);
  }
  catch (...)
  {
    m_persistentReactors = keep;
    throw;
  }
  m_persistentReactors = keep;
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
  fire(nullptr, [&](KaDbObjectReactor* r) { r->objectClosed(id); }, [&](KaDbObject* r) { r->objectClosed(id); });
}

void KaDbObjectImpl::wrEraseUndo(KaDbDwgFiler* pFiler, bool erasing)
{
  static_cast<KaDbUndoFiler*>(pFiler)->wrClass(KaDbObject::desc());
  pFiler->wrInt16(erasing ? 0 : 1);
  pFiler->wrInt32(-1);
}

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

void KaDbObjectImpl::wrEraseUndoHistory(KaDbDwgFiler* pFiler, const KaDbObjectId& id, const KaDbObjectId& ownerId,
                                        bool erasing)
{
  KaDbObjectPtr pObject = id.openObject(KaDb::kForRead, true);
  if (erasing && !pObject.isNull())
  {
    KaRxClass* pDbClass = KaDbDatabase::desc();
    const bool isDb = pDbClass && pObject->isKindOf(pDbClass);
    const bool classOptsOut = pObject->isA() && (pObject->isA()->customFlags() & 0x100);
    if (!isDb && !classOptsOut)
      static_cast<KaDbUndoFilerImpl*>(pFiler)->writeObjectUndo(pObject.get(), false);
  }
  // The position in an owner's entity list arrives with block records; until then it is unknown.
  static_cast<KaDbUndoFiler*>(pFiler)->wrClass(KaDbObject::desc());
  pFiler->wrInt16(erasing ? 0 : 1);
  pFiler->wrInt32(-1);
  (void)ownerId;
}

void KaDbObjectImpl::handOverTo(KaDbObject* pOld, KaDbObject* pNew, bool keepExtendedData,
                                bool keepExtensionDictionary, bool /*updateSubObjectOwners*/)
{
  KaDbObjectImpl* pOldImpl = pOld->m_pImpl;
  KaDbObjectImpl* pNewImpl = pNew->m_pImpl;
  if (pOldImpl->m_id.isNull() || !pNewImpl->m_id.isNull())
    throw KaError(eIllegalReplacement);
  KaDbDatabaseImpl* pDbImpl = KaDbDatabaseImpl::getImpl(pOldImpl->m_pDatabase);
  pDbImpl->forceUndoOutput(true);
  pOld->assertWriteEnabled(false, true);
  if (KaDbDwgFiler* pFiler = pOld->undoFiler())
  {
    auto* pUndo = static_cast<KaDbUndoFiler*>(pFiler);
    pUndo->wrClass(KaDbObject::desc());
    pFiler->wrInt16(4);
    pUndo->wrClass(pOld->isA());
    pOld->dwgOut(pFiler);
    pFiler->wrInt64(static_cast<KaInt64>(pOldImpl->m_streamOffset));
    pFiler->wrInt64(static_cast<KaInt64>(pOldImpl->m_streamSize));
  }
  pOld->subHandOverTo(pNew);
  (void)keepExtendedData; // extended data arrives with its own store
  KaDbStub* pXDict = pOldImpl->m_pXDictionary;
  pOldImpl->m_pXDictionary = nullptr;
  pNewImpl->m_persistentReactors = pOldImpl->m_persistentReactors;
  pOldImpl->m_persistentReactors.clear();
  pNewImpl->m_transientReactors = pOldImpl->m_transientReactors;
  pOldImpl->m_transientReactors.clear();

  // The owners of owned objects live in the stubs, which stay: handing the stub over keeps them.
  KaDbStub* pStub = pOldImpl->m_id;
  pNewImpl->m_id = pOldImpl->m_id;
  pNewImpl->m_pDatabase = pOldImpl->m_pDatabase;
  pOldImpl->m_id.setNull();
  KaDbObjectPtr keepOld(pOld); // the stub's reference moves to the new object
  pStub->setObject(pNew);
  kaDbTrackClass(pNewImpl->m_pDatabase, pNew);

  const KaUInt32 copied = kObjNew | kObjUndoing | kObjErasedAtOpening;
  pNewImpl->setFlags(copied, pOldImpl->flags());
  pNew->assertWriteEnabled(false, true);
  pNewImpl->m_transModifiedIn = pOldImpl->m_transModifiedIn;
  pNewImpl->m_transSavedIn = pOldImpl->m_transSavedIn;
  pOldImpl->m_transModifiedIn = 0;
  pOldImpl->m_transSavedIn = 0;
  pOldImpl->setFlag(kObjNew, true);
  pOldImpl->setFlag(kObjTransactionResident, false);

  if (keepExtensionDictionary)
  {
    if (pNewImpl->m_pFieldDictionary)
    {
      pNewImpl->m_pFieldDictionary->release();
      pNewImpl->m_pFieldDictionary = nullptr;
    }
    pNewImpl->m_pXDictionary = pXDict;
  }
}

void kaDbSaveTransactionContext(KaDbObject* pObject)
{
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  if (!pImpl->m_pDatabase)
    return;
  KaDbDatabaseImpl* pDbImpl = KaDbDatabaseImpl::getImpl(pImpl->m_pDatabase);
  KaDbUndoFiler* pFiler = pDbImpl->getDbUndoFiler(true);
  if (!pFiler)
    return;
  static_cast<KaDbUndoFilerImpl*>(pFiler)->writeObjectUndo(pObject, false);
  pFiler->wrClass(KaDbObject::desc());
  pFiler->wrInt16(9);
  pFiler->wrInt32(pImpl->m_transModifiedIn);
  pFiler->wrInt32(pImpl->m_transSavedIn);
}
