/*
 * Makes flushers through one replaceable factory pointer; create throws eNotInitializedYet while
 * none is set.
 */
#include "KaDbChangesFlusher.h"
#include "KaError.h"

namespace
{
KaDbChangesFlusher::Factory s_factory = nullptr;
}

void KaDbChangesFlusher::setFactory(Factory factory)
{
  s_factory = factory;
}

KaDbChangesFlusher* KaDbChangesFlusher::create(KaDbDatabase* pDb)
{
  if (!s_factory)
    throw KaError(eNotInitializedYet, KaString(L"KaDbChangesFlusher"));
  return s_factory(pDb);
}
