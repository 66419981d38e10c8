#ifndef KA_DB_LOAD_WORKER_SCOPE_H
#define KA_DB_LOAD_WORKER_SCOPE_H

#include "KaRootExport.h"

#include <cstddef>

class KaDbStub;

// Marks the calling thread, while it lives, as a worker thread decoding the objects of a load. Such a
// thread may read an object's own data only: every open of an object from it is refused with 39
// ("Wrong object type", the object is not loaded yet) and remembered, so that the loader reads that
// object again on the loading thread, where the objects it reaches are in place.
class KA_EXPORT KaDbLoadWorkerScope
{
public:
  KaDbLoadWorkerScope();
  ~KaDbLoadWorkerScope();
  KaDbLoadWorkerScope(const KaDbLoadWorkerScope&) = delete;
  KaDbLoadWorkerScope& operator=(const KaDbLoadWorkerScope&) = delete;

  // Whether anything read in this scope tried to open an object.
  bool refused() const { return m_refused; }
  // For the open paths: true, and the scope marked, when the calling thread is in a scope.
  static bool refuse();
  // Marks the calling thread as placing a load's objects while the load's workers decode others: its
  // releases close the objects rather than count them down.
  static void setPlacing(bool placing);
  static bool placing();
  // The load's stubs by handle (null where it has none), so that the reading in this scope finds a stub
  // without the drawing's lock, which every worker takes in turn.
  void setStubs(KaDbStub* const* pStubs, std::size_t count)
  {
    m_pStubs = pStubs;
    m_nStubs = count;
  }
  // The stub of a handle from the calling thread's scope; null where it has none (ask the drawing then).
  static KaDbStub* stubOf(KaUInt64 handle);

private:
  KaDbLoadWorkerScope* m_pWas;
  KaDbStub* const* m_pStubs = nullptr;
  std::size_t m_nStubs = 0;
  bool m_refused = false;
};

#endif
