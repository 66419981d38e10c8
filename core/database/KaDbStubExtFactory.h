#ifndef KA_DB_STUB_EXT_FACTORY_H
#define KA_DB_STUB_EXT_FACTORY_H

#include "KaDbStubFactory.h"
#include "KaDbObjectId.h"
#include "KaSmartPtr.h"

// Makes stubs of the default kind and frees them through the allocation library.
class KA_EXPORT KaDbStubExtFactory : public KaDbStubFactory
{
public:
  KaDbStub* createStub(KaRxObject* pDatabase, const KaDbHandle& handle) override;
  void freeStub(KaDbStub* pStub) override;
  void freeStubAhead(KaDbStub* pStub, KaDbStub* pObjectAhead, KaDbStub* pRecordAhead) override;
};

using KaDbStubFactoryFunc = KaSmartPtr<KaDbStubFactory> (*)();

// Installs the process's factory function; null restores the default, which makes a new
// default factory on each call.
KA_EXPORT void kadbSetStubFactoryFunc(KaDbStubFactoryFunc func);
KA_EXPORT KaSmartPtr<KaDbStubFactory> kadbNewStubFactory();
// Marks an id's stub permanently erased (for the clone and erase code).
KA_EXPORT void forseErasing(const KaDbObjectId& id);

#endif
