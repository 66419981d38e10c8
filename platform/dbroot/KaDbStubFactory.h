#ifndef KA_DB_STUB_FACTORY_H
#define KA_DB_STUB_FACTORY_H

#include "KaDbHandle.h"
#include "KaRxObject.h"

#include <cstddef>
#include <cstring>

class KaDbStub;

// Where a stub keeps its handle, a 64-bit value: the handle tree reads it there instead of keeping a copy
// beside each stub (the stub class checks the place).
inline constexpr std::size_t kKaDbStubHandleOffset = 8;
inline KaUInt64 kaDbStubHandle(const KaDbStub* pStub)
{
  KaUInt64 value;
  std::memcpy(&value, reinterpret_cast<const char*>(pStub) + kKaDbStubHandleOffset, sizeof value);
  return value;
}

// Makes and frees the stubs of a handle tree; the database core supplies the concrete factory.
class KA_EXPORT KaDbStubFactory : public KaRxObject
{
public:
  virtual KaDbStub* createStub(KaRxObject* pDatabase, const KaDbHandle& handle) = 0;
  virtual void freeStub(KaDbStub* pStub) = 0;
  // freeStub at the end of a whole tree, with two stubs to be freed a few stubs from now (null where none),
  // so that what freeing them reads can be fetched meanwhile: pObjectAhead may be read, pRecordAhead comes
  // later and may read what was fetched for it as pObjectAhead. One call a stub: a drawing has one for
  // every object.
  virtual void freeStubAhead(KaDbStub* pStub, KaDbStub* pObjectAhead, KaDbStub* pRecordAhead)
  {
    static_cast<void>(pObjectAhead);
    static_cast<void>(pRecordAhead);
    freeStub(pStub);
  }
};

#endif
