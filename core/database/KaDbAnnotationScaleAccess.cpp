/*
 * Holds the address of the installed function table, not a copy, so the table must outlive its
 * installation.
 */
#include "KaDbAnnotationScaleAccess.h"

#include <atomic>

namespace
{
std::atomic<const KaDbAnnotationScaleAccess*> g_pAccess{nullptr};
}

void kadbSetAnnotationScaleAccess(const KaDbAnnotationScaleAccess* pAccess)
{
  g_pAccess = pAccess;
}

const KaDbAnnotationScaleAccess* kadbAnnotationScaleAccess()
{
  return g_pAccess;
}
