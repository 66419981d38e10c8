#ifndef KA_OBJ_MT_LOAD_RESOLVER_H
#define KA_OBJ_MT_LOAD_RESOLVER_H

#include "KaObjLoadResolver.h"
#include "KaResult.h"

// The load resolver of a drawing loaded on worker threads. With its multi-threaded flag off it is a
// plain load resolver; with it on, loading goes through the controller's thread-aware loadObject, and
// the stub's loading mark is only ever changed by atomic masked updates, since workers mark other
// bits of the same flag word meanwhile.
class KA_EXPORT KaObjMTLoadResolver : public KaObjLoadResolver
{
public:
  KaObjMTLoadResolver(const KaDbObjectId& id, KaUInt32 loadKey, bool multiThreaded)
      : KaObjLoadResolver(id, loadKey), m_multiThreaded(multiThreaded)
  {
  }

  // Multi-threaded: the object loaded on the calling thread (thread index -1), with a new reference.
  // A failed load is thrown (the resolver is back in the stub) rather than answered with null, which
  // would let the stub be taken for permanently erased.
  KaRxObject* queryX(const KaRxClass* pClass) const override;

  // Loads the object on a worker thread of that index, or on the calling thread with -1. The stub
  // keeps the loaded object, closed and queued for paging; the controller's result is given back.
  // On any failure the stub gets this resolver back.
  KaResult loadObject(KaDbFilingContext* pController, KaUInt32 threadIndex) const;

  bool isMultiThreaded() const { return m_multiThreaded; }

private:
  bool m_multiThreaded;
};

#endif
