#include "KaObjLoadResolver.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbFilingContext.h"
#include "KaDbObject.h"
#include "KaDbStub.h"

namespace
{
// Clears the loading mark however the load ends.
class LoadingMark
{
public:
  LoadingMark(KaDbStub* pStub, bool atomic) : m_pStub(pStub), m_atomic(atomic) { set(true); }
  ~LoadingMark() { set(false); }
  LoadingMark(const LoadingMark&) = delete;
  LoadingMark& operator=(const LoadingMark&) = delete;

private:
  void set(bool on)
  {
    if (m_atomic)
      m_pStub->setFlagsSync(kStubLoading, on);
    else
      m_pStub->setFlags(kStubLoading, on);
  }
  KaDbStub* m_pStub;
  bool m_atomic;
};
} // namespace

bool KaObjLoadResolver::isObjectClass(const KaRxClass* pClass)
{
  KaRxClass* pObjectClass = KaDbObject::desc();
  return pClass && pObjectClass && (pClass == pObjectClass || pClass->isDerivedFrom(pObjectClass));
}

KaDbFilingContext* KaObjLoadResolver::controllerOf(const KaDbObjectId& id)
{
  KaDbDatabase* pDb = id.originalDatabase();
  if (!pDb)
    return nullptr;
  return KaDbFilingContext::ofObject(KaDbDatabaseImpl::getImpl(pDb)->m_pFilerController.get());
}

void KaObjLoadResolver::restoreLoaded(KaDbObject*) const {}

void KaObjLoadResolver::putBack(KaDbStub* pStub) const
{
  if (pStub->getObject().isNull())
    pStub->setObject(const_cast<KaObjLoadResolver*>(this));
}

void KaObjLoadResolver::settleLoaded(KaDbObject* pObject, bool atomic) const
{
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  pImpl->setOpenMode(KaDb::kNotOpen); // closed, transaction marks -1
  KaDbStub* pStub = m_id;
  const KaDbStub* pBoundTo = pImpl->m_id;
  if (pStub->getObject().isNull() && (!pBoundTo || pBoundTo == pStub))
  {
    // Bound by hand rather than through the stub: binding there would clear erase marks the file set,
    // and would write the flag word without the atomic update other threads rely on.
    pStub->setObject(pObject);
    pImpl->m_id = pStub;
    pImpl->setDatabase(static_cast<KaDbDatabase*>(pStub->database()));
  }
  if (pStub->getObject().get() == pObject)
  {
    if (atomic)
      pStub->setFlagsSync(kStubLeftOnDisk, false);
    else
      pStub->setFlags(kStubLeftOnDisk, false);
  }
}

KaRxObject* KaObjLoadResolver::queryX(const KaRxClass* pClass) const
{
  if (!isObjectClass(pClass))
    return KaRxObject::queryX(pClass);
  KaDbFilingContext* pController = controllerOf(m_id);
  if (!pController)
    return nullptr;
  // The stub held this resolver; once it lets go, only this reference keeps it alive.
  const KaRxObjectPtr keep(this);
  KaDbStub* pStub = m_id;
  KaSmartPtr<KaDbObject> pObject;
  {
    pStub->setObject(nullptr);
    LoadingMark loading(pStub, false);
    try
    {
      pObject = pController->filingLoadObject(static_cast<KaUInt64>(m_loadKey));
    }
    catch (...)
    {
      putBack(pStub);
      throw;
    }
    if (pObject.isNull())
      return nullptr;
    settleLoaded(pObject.get(), false);
    restoreLoaded(pObject.get());
  }
  if (!pObject->isKindOf(pClass))
    return nullptr; // loaded all the same; a caller asking for another class gets none
  return pObject.detach();
}
