/*
 * Keeps one process-wide pointer to the installed layout calls; the table is not copied, so it
 * must outlive its use.
 */
#include "KaDbLayoutCalls.h"
#include "KaError.h"

#include <atomic>

namespace
{
std::atomic<const KaDbLayoutCalls*> g_pCalls{nullptr};
}

void kadbSetLayoutCalls(const KaDbLayoutCalls* pCalls)
{
  g_pCalls = pCalls;
}

const KaDbLayoutCalls& kadbLayoutCalls()
{
  const KaDbLayoutCalls* pCalls = g_pCalls;
  if (!pCalls)
    throw KaError(eNotInitializedYet, KaString(L"the layout manager"));
  return *pCalls;
}
