#include "KaDbOpenObject.h"
#include "KaDbLoadWorkerScope.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbObjectImpl.h"
#include "KaDbObject.h"
#include "KaDbObjectOverrule.h"
#include "KaDbStub.h"
#include "KaRxClass.h"
#include "KaMutexAutoLockId.h"

#include <utility>

namespace
{
[[gnu::noinline]] KaDbObject* castAcrossLibraries(KaRxObject* pObject)
{
  return dynamic_cast<KaDbObject*>(pObject);
}

// A class-tree look-up costs a few loads; a dynamic_cast across our libraries compares type names. Inline in
// the open paths, which pass it for every object.
inline KaDbObject* objectOf(KaRxObject* pObject)
{
  if (!pObject)
    return nullptr;
  if (const KaRxClass* pClass = pObject->isA(); pClass && pClass->derivesFrom(KaDbObject::g_pDesc))
    return static_cast<KaDbObject*>(pObject);
  return castAcrossLibraries(pObject);
}
} // namespace

KaDbObject* kaDbObjectOf(KaRxObject* pObject)
{
  return objectOf(pObject);
}

KaDbObject* kaResidentObject(KaDbStub* pStub)
{
  if (!pStub || pStub->isSet(kStubNotInMemoryMask | kStubRedirected))
    return nullptr;
  if (auto* pDb = static_cast<KaDbDatabase*>(pStub->database());
      pDb && KaDbDatabaseImpl::getImpl(pDb)->multiThreadedMode() != KaDb::kSTMode)
    return nullptr;
  KaDbObject* pObject = objectOf(pStub->getObject().get());
  return pObject && !KaDbObjectImpl::objectOverrule(pObject) ? pObject : nullptr;
}

KaResult kaOpenObject(KaDbStub* pStub, KaSmartPtr<KaDbObject>& pObject, KaDb::OpenMode mode, bool openErasedOne,
                      KaDb::OpenMode* pPreviousMode)
{
  if (KaDbLoadWorkerScope::refuse())
  {
    pObject.release();
    return eWrongObjectType; // a load worker reads its object's own data only
  }
  return kaOpenObjectOffWorker(pStub, pObject, mode, openErasedOne, pPreviousMode);
}

KaResult kaOpenObjectOffWorker(KaDbStub* pStub, KaSmartPtr<KaDbObject>& pObject, KaDb::OpenMode mode,
                               bool openErasedOne, KaDb::OpenMode* pPreviousMode)
{
  KaSmartPtr<KaDbObject> pObj;
  if (pStub->isSet(kStubNotInMemoryMask))
  {
    // The stub holds a resolver: asking it for the object class brings the object in and re-binds it.
    const KaRxObjectPtr pResolver = pStub->getObject();
    if (!pResolver.isNull())
      pObj = KaDbObject::cast(pResolver.get());
  }
  else
  {
    pObj = objectOf(pStub->getObject().get());
  }
  if (pObj.isNull())
  {
    // Atomic: during a multi-threaded load, workers may set marks on the same stub.
    if (!pStub->isSet(kStubPermanentlyErased))
      pStub->setFlagsSync(kStubPermanentlyErased, true);
    pObject.release();
    return eWasPermanentlyErased;
  }
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObj);
  // Nearly every open finds the object closed: the mode is worked out only when it is open.
  const KaDb::OpenMode prev = pImpl->isFlagSet(kObjReadEnabled | kObjWriteEnabled | kObjNotifyEnabled)
                                  ? pImpl->getOpenMode()
                                  : KaDb::kNotOpen;
  if (pPreviousMode)
    *pPreviousMode = prev;
  if (prev == KaDb::kNotOpen)
  {
    pImpl->setFlag(kObjErasedAtOpening, pStub->isSet(kStubErasedMask));
  }
  else if (mode == KaDb::kForWrite || mode == KaDb::kForNotify)
  {
    if (pImpl->isFlagSet(kObjNotifying))
    {
      pObject.release();
      return eWasNotifying;
    }
    if (!pImpl->isFlagSet(kObjTransactionResident) && pImpl->isFlagSet(kObjUndoing))
    {
      pObject.release();
      return eWasOpenForUndo;
    }
  }
  pImpl->setOpenMode(mode);
  KaDbObjectOverrule* pOverrule = KaDbObjectImpl::objectOverrule(pObj.get());
  const KaResult res = pOverrule ? pOverrule->open(pObj.get(), mode) : pObj->subOpen(mode);
  if (res != eOk)
  {
    pObject.release();
    const KaUInt32 bit = mode == KaDb::kForWrite    ? kObjWriteEnabled
                         : mode == KaDb::kForNotify ? kObjNotifyEnabled
                                                    : kObjReadEnabled;
    pImpl->setFlag(bit, false);
    if (prev != KaDb::kNotOpen)
      pImpl->setOpenMode(prev);
    else
    {
      // An open that was refused never happened: the object stays closed and no close runs for it.
      pImpl->setOpenMode(KaDb::kNotOpen);
      if (pImpl->m_nRefCounter == 2)
      {
        pObj.detach();
        --pImpl->m_nRefCounter;
      }
    }
    return res;
  }
  if (pStub->getObject().get() != pObj.get())
    pStub->setObject(pObj.get());
  if (!openErasedOne && pStub->isSet(kStubErasedMask))
  {
    pObject.release();
    return eWasErased;
  }
  pObject = std::move(pObj); // the open's reference passes on: no second count and release
  return eOk;
}

KaResult kaMTOpenObject(KaDbDatabase* pDb, KaDbStub* pStub, KaSmartPtr<KaDbObject>& pObject, KaDb::OpenMode mode,
                        bool openErasedOne)
{
  if (pStub->isObjectLocked() && mode == KaDb::kForRead)
  {
    pObject = KaSmartPtr<KaDbObject>(static_cast<KaDbObject*>(pStub->getObject().get()));
    return eOk;
  }
  KaMutexAutoLockId lock(pStub, pDb);
  KaDb::OpenMode prev = KaDb::kNotOpen;
  const KaResult res = kaOpenObject(pStub, pObject, mode, openErasedOne, &prev);
  if (res != eOk)
    return res;
  if (mode == KaDb::kForWrite || mode == KaDb::kForNotify)
  {
    if (pStub->isObjectLocked())
      pStub->unlockObject();
  }
  else if (prev == KaDb::kNotOpen && !pStub->isObjectLocked())
  {
    pStub->lockObject();
  }
  return eOk;
}
