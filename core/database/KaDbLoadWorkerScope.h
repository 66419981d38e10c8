#ifndef KA_DB_LOAD_WORKER_SCOPE_H
#define KA_DB_LOAD_WORKER_SCOPE_H

#include "KaRootExport.h"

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

private:
  KaDbLoadWorkerScope* m_pWas;
  bool m_refused = false;
};

#endif
