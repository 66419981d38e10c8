/*
 * An atomic pointer lets threads set and fetch the table without racing.
 */
#include "KaDbMTLoadEnd.h"

#include <atomic>

namespace
{
std::atomic<const KaDbMTLoadEnd*> g_pEnd{nullptr};
}

void kadbSetMTLoadEnd(const KaDbMTLoadEnd* pEnd)
{
  g_pEnd = pEnd;
}

const KaDbMTLoadEnd* kadbMTLoadEnd()
{
  return g_pEnd;
}
