#include "KaDbStubExtFactory.h"
#include "KaAlloc.h"
#include "KaDbStubExt.h"
#include "KaDbObject.h"
#include "KaDbObjectImpl.h"
#include "KaRxObjectImpl.h"

#include <new>

namespace
{
KaSmartPtr<KaDbStubFactory> defaultFactory()
{
  return KaRxObjectImpl<KaDbStubExtFactory, KaDbStubFactory>::createObject();
}

KaDbStubFactoryFunc s_factoryFunc = &defaultFactory;
} // namespace

KaDbStub* KaDbStubExtFactory::createStub(KaRxObject* pDatabase, const KaDbHandle& handle)
{
  void* p = karxAlloc(sizeof(KaDbStubExt));
  if (!p)
    throw std::bad_alloc();
  return new (p) KaDbStubExt(pDatabase, handle);
}

namespace
{
void freeExt(KaDbStubExt* pExt)
{
  // An object someone else still holds stays valid, taken off the stub; the common one, held by the stub
  // alone, goes with it without the detaching call.
  if (const KaRxObject* pObject = pExt->getObject().get();
      pObject && !pExt->isSet(kStubNotInMemoryMask) && pObject->numRefs() > 1)
    pExt->detachObject();
  pExt->~KaDbStubExt();
  karxFree(pExt);
}

// The object of a stub, or null for one that holds a resolver instead (nothing worth fetching).
KaRxObject* residentObject(const KaDbStub* pStub)
{
  return pStub->isSet(kStubNotInMemoryMask) ? nullptr : pStub->getObject().get();
}

// isKindOf without its call: asked for nearly every object of a drawing being freed.
bool isDbObject(const KaRxObject* pObject)
{
  const KaRxClass* pClass = pObject->isA();
  return pClass && pClass->derivesFrom(KaDbObject::desc());
}
} // namespace

void KaDbStubExtFactory::freeStub(KaDbStub* pStub)
{
  if (pStub)
    freeExt(static_cast<KaDbStubExt*>(pStub));
}

void KaDbStubExtFactory::freeStubAhead(KaDbStub* pStub, KaDbStub* pObjectAhead, KaDbStub* pRecordAhead)
{
  if (pObjectAhead)
    if (const KaRxObject* pObject = residentObject(pObjectAhead))
      __builtin_prefetch(pObject);
  // The object's record: its first lines hold what every destructor reads.
  if (pRecordAhead)
    if (const KaRxObject* pObject = residentObject(pRecordAhead); pObject && isDbObject(pObject))
    {
      const char* pRecord = reinterpret_cast<const char*>(KaDbObjectImpl::getImpl(static_cast<const KaDbObject*>(pObject)));
      __builtin_prefetch(pRecord);
      __builtin_prefetch(pRecord + 64);
    }
  if (pStub)
    freeExt(static_cast<KaDbStubExt*>(pStub));
}

void kadbSetStubFactoryFunc(KaDbStubFactoryFunc func)
{
  s_factoryFunc = func ? func : &defaultFactory;
}

KaSmartPtr<KaDbStubFactory> kadbNewStubFactory()
{
  return s_factoryFunc();
}

void forseErasing(const KaDbObjectId& id)
{
  if (!id.isNull())
    static_cast<KaDbStubExt*>(static_cast<KaDbStub*>(id))->erasePermanently();
}
