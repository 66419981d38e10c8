/*
 * Keeps the installed clip function in one atomic pointer, shared by all threads.
 */
#include "KaDbClipBoundaryAccess.h"

#include <atomic>

namespace
{
std::atomic<KaDbClipBoundaryFunc> g_func{nullptr};
}

void kadbSetClipBoundaryAccess(KaDbClipBoundaryFunc func)
{
  g_func.store(func);
}

KaDbClipBoundaryFunc kadbClipBoundaryAccess()
{
  return g_func.load();
}
