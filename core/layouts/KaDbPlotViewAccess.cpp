/*
 * Keeps one process-wide atomic pointer; the table behind it is not copied, so it must outlive its
 * use.
 */
#include "KaDbPlotViewAccess.h"

#include <atomic>

namespace
{
std::atomic<const KaDbPlotViewAccess*> g_pAccess{nullptr};
}

void kadbSetPlotViewAccess(const KaDbPlotViewAccess* pAccess)
{
  g_pAccess = pAccess;
}

const KaDbPlotViewAccess* kadbPlotViewAccess()
{
  return g_pAccess;
}
