/*
 * Holds one shared function pointer in an atomic, so that threads can replace and read it without
 * a data race.
 */
#include "KaDbActiveGsViewAccess.h"

#include <atomic>

namespace
{
std::atomic<KaDbActiveGsViewFunc> g_func{nullptr};
}

void kadbSetActiveGsViewAccess(KaDbActiveGsViewFunc func)
{
  g_func = func;
}

KaDbActiveGsViewFunc kadbActiveGsViewAccess()
{
  return g_func;
}
