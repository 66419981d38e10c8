#include "KaDbStubExt.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDwgR18IncrementalInfo.h"
#include "KaDbObject.h"

void KaDbStubExt::bindObject(KaDbObject* pObject)
{
  // The stub's own reference, handed over.
  if (pObject)
    pObject->addRef();
  adoptObject(pObject);
}

void KaDbStubExt::adoptObject(KaDbObject* pObject)
{
  // The new object is in place before the old one is let go (a reference handed over for the object held
  // already is one too many).
  KaRxObject* pOld = m_pObject.detach();
  m_pObject.attach(pObject);
  if (pOld)
    pOld->release();
  // Workers of a load mark stubs while this thread places objects: the word is written only to clear a mark,
  // and then without losing theirs.
  if (isSet(kStubErasedMask))
    setFlagsSync(kStubErasedMask, false);
  if (pObject)
  {
    KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
    pImpl->m_id = this;
    // An object from a load's worker holds its database already: the setting's locked exchange is spared.
    if (auto* pDb = static_cast<KaDbDatabase*>(database()); pImpl->database() != pDb)
      pImpl->setDatabase(pDb);
  }
}

bool KaDbStubExt::canDetach() const
{
  if (m_pObject.isNull() || isSet(kStubNotInMemoryMask) || m_pObject->numRefs() <= 1)
    return false;
  return dynamic_cast<KaDbObject*>(m_pObject.get()) != nullptr;
}

void KaDbStubExt::detachObject()
{
  if (!canDetach())
    return;
  auto* pObject = dynamic_cast<KaDbObject*>(m_pObject.get());
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  if (static_cast<KaDbStub*>(pImpl->m_id) == this)
  {
    pImpl->m_id.setNull();
    pImpl->setXDictionaryStub(nullptr);
    pImpl->setDatabase(nullptr);
  }
  m_pObject.release();
}

void KaDbStubExt::erasePermanently()
{
  // The object's record in the file it came from becomes free space for an incremental save.
  if (canDetach())
  {
    const KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(dynamic_cast<KaDbObject*>(m_pObject.get()));
    auto* pDb = dynamic_cast<KaDbDatabase*>(database());
    KaDwgR18IncrementalInfo* pInfo = pDb ? KaDbDatabaseImpl::getImpl(pDb)->m_pIncrementalInfo.get() : nullptr;
    if (pImpl->streamSize() != 0 && pInfo)
      pInfo->addFreedBytes(pImpl->streamSize());
  }
  setFlags(kStubPermanentlyErased, true);
  detachObject();
}
