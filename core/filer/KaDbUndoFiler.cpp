/*
 * Keeps one process-wide factory and makes undo filers through it; create throws until setFactory
 * has installed one.
 */
#include "KaDbUndoFiler.h"
#include "KaError.h"

namespace
{
KaDbUndoFiler::Factory s_factory = nullptr;
}

void KaDbUndoFiler::setFactory(Factory factory)
{
  s_factory = factory;
}

KaSmartPtr<KaDbUndoFiler> KaDbUndoFiler::create(KaDbDatabase* pDatabase)
{
  if (!s_factory)
    throw KaError(eNotInitializedYet, KaString(L"KaDbUndoFiler"));
  return s_factory(pDatabase);
}
