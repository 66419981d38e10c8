/*
 * Passes the question for a drawing's loaded references to an installed function, and answers with
 * an empty list without one.
 */
#include "KaDbXrefDatabases.h"

#include <atomic>

namespace
{
std::atomic<KaDbXrefDatabases::Finder> g_finder{nullptr};
}

void KaDbXrefDatabases::setFinder(Finder finder)
{
  g_finder = finder;
}

std::vector<KaDbDatabase*> KaDbXrefDatabases::of(KaDbDatabase* pHost)
{
  const Finder finder = g_finder;
  return finder && pHost ? finder(pHost) : std::vector<KaDbDatabase*>();
}
