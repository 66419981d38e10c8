/*
 * Loads an object for its stub through the filer controller, on a worker thread or on the calling
 * one. The stub is emptied, the controller reads the object, and the base class settles it before
 * the stub is left as its keeper. A load that throws or reports an error first puts the resolver
 * back. The loading mark is set for the length of loadObject, whichever way it ends.
 */
#include "KaObjMTLoadResolver.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbFilingContext.h"
#include "KaDbObject.h"
#include "KaDbStub.h"
#include "KaError_WithId.h"

namespace
{
// Clears the loading mark atomically however the load ends.
class AtomicLoadingMark
{
public:
  explicit AtomicLoadingMark(KaDbStub* pStub) : m_pStub(pStub) { m_pStub->setFlagsSync(kStubLoading, true); }
  ~AtomicLoadingMark() { m_pStub->setFlagsSync(kStubLoading, false); }
  AtomicLoadingMark(const AtomicLoadingMark&) = delete;
  AtomicLoadingMark& operator=(const AtomicLoadingMark&) = delete;

private:
  KaDbStub* m_pStub;
};
} // namespace

KaResult KaObjMTLoadResolver::loadObject(KaDbFilingContext* pController, KaUInt32 threadIndex) const
{
  if (!pController)
    throw KaError(eNullObjectPointer, KaString(L"filer controller"));
  // The stub's reference may be the last one to this resolver, and emptying the stub below would
  // then destroy it in the middle of the load.
  const KaRxObjectPtr keep(this);
  KaDbStub* pStub = objectId();
  AtomicLoadingMark loading(pStub);
  // settleLoaded binds the object only when the stub is empty, so the resolver must be out of it
  // before the controller runs.
  pStub->setObject(nullptr);
  KaSmartPtr<KaDbObject> pObject;
  KaResult res = eOk;
  try
  {
    res = pController->filingLoadObject(pObject, this, threadIndex);
  }
  catch (...)
  {
    putBack(pStub);
    throw;
  }
  if (res != eOk)
  {
    putBack(pStub);
    return res;
  }
  if (pObject.isNull())
    return res;
  settleLoaded(pObject.get(), true);
  restoreLoaded(pObject.get());
  if (pStub->getObject().get() != pObject.get())
    return res; // the stub does not keep it: the reference goes the ordinary way
  // The stub keeps the object: the controller's reference is dropped without the close protocol,
  // which the object, closed above, needs no more.
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject.get());
  --pImpl->m_nRefCounter;
  pObject.detach();
  // An object still open is not queued, nor is one whose database has no paging.
  if (pImpl->getOpenMode() == KaDb::kNotOpen)
  {
    KaDbDatabase* pDb = pImpl->database();
    KaDbDatabaseImpl* pDbImpl = pDb ? KaDbDatabaseImpl::getImpl(pDb) : nullptr;
    if (pDbImpl && pDbImpl->isPagingSupported())
      pDbImpl->enqueuePagingOnClose(pImpl->m_id);
  }
  return res;
}

KaRxObject* KaObjMTLoadResolver::queryX(const KaRxClass* pClass) const
{
  if (!isObjectClass(pClass) || !m_multiThreaded)
    return KaObjLoadResolver::queryX(pClass);
  KaDbFilingContext* pController = controllerOf(objectId());
  if (!pController)
    return nullptr;
  const KaRxObjectPtr keep(this);
  KaDbStub* pStub = objectId();
  const KaResult res = loadObject(pController, static_cast<KaUInt32>(-1));
  if (res != eOk)
    throw KaError_WithId(res, objectId());
  // loadObject gives back only a result, so the object is fetched from the stub.
  const KaRxObjectPtr pObject = pStub->getObject();
  return pObject.isNull() ? nullptr : pObject->queryX(pClass);
}
