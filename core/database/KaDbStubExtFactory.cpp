#include "KaDbStubExtFactory.h"
#include "KaAlloc.h"
#include "KaDbStubExt.h"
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
