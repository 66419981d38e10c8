#ifndef KA_DB_STUB_FACTORY_H
#define KA_DB_STUB_FACTORY_H

#include "KaDbHandle.h"
#include "KaRxObject.h"

class KaDbStub;

// Makes and frees the stubs of a handle tree; the database core supplies the concrete factory.
class KA_EXPORT KaDbStubFactory : public KaRxObject
{
public:
  virtual KaDbStub* createStub(KaRxObject* pDatabase, const KaDbHandle& handle) = 0;
  virtual void freeStub(KaDbStub* pStub) = 0;
};

#endif
