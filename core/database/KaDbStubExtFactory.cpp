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

void KaDbStubExtFactory::freeStub(KaDbStub* pStub)
{
  if (!pStub)
    return;
  auto* pExt = static_cast<KaDbStubExt*>(pStub);
  pExt->detachObject();
  pExt->~KaDbStubExt();
  karxFree(pExt);
}

void KaDbStubExtFactory::prefetchForFree(KaDbStub* pStub, int stage)
{
  // A stub that holds a resolver instead of its object has nothing worth fetching.
  if (!pStub || pStub->isSet(kStubNotInMemoryMask))
    return;
  KaRxObject* pObject = pStub->getObject().get();
  if (!pObject)
    return;
  if (stage == 1)
  {
    __builtin_prefetch(pObject);
    return;
  }
  // The object's record: its first lines hold what every destructor reads.
  if (pObject->isKindOf(KaDbObject::desc()))
  {
    const char* pRecord = reinterpret_cast<const char*>(KaDbObjectImpl::getImpl(static_cast<KaDbObject*>(pObject)));
    __builtin_prefetch(pRecord);
    __builtin_prefetch(pRecord + 64);
  }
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
