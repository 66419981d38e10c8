/*
 * Makes purge walks through one installed factory; create() throws eNotInitializedYet until
 * setFactory() has been given one.
 */
#include "KaDbPurgeWalk.h"
#include "KaError.h"

namespace
{
KaDbPurgeWalk::Factory s_factory = nullptr;
}

void KaDbPurgeWalk::setFactory(Factory factory)
{
  s_factory = factory;
}

std::unique_ptr<KaDbPurgeWalk> KaDbPurgeWalk::create()
{
  if (!s_factory)
    throw KaError(eNotInitializedYet, KaString(L"KaDbPurgeWalk"));
  return s_factory();
}
