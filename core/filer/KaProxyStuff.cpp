/*
 * Forwards proxy lookups to a function installed at run time and held in one shared atomic
 * pointer.
 */
#include "KaProxyStuff.h"

#include <atomic>

namespace
{
std::atomic<KaProxyStuff::Finder> g_finder{nullptr};
}

void KaProxyStuff::setFinder(Finder pFinder)
{
  g_finder = pFinder;
}

KaProxyStuff* KaProxyStuff::of(const KaDbObject* pObject)
{
  // A single load, so a concurrent setFinder(nullptr) cannot clear the pointer between test and
  // call.
  const Finder pFinder = g_finder;
  return pFinder && pObject ? pFinder(pObject) : nullptr;
}
