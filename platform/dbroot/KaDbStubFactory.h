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
  // A stub to be freed a few stubs from now, at the end of a whole tree: what freeing it reads can be
  // fetched meanwhile. Stage 1 may read the stub; stage 2 comes later and may read what stage 1 fetched.
  virtual void prefetchForFree(KaDbStub* pStub, int stage)
  {
    static_cast<void>(pStub);
    static_cast<void>(stage);
  }
};

#endif
