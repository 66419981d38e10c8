/*
 * Keeps one process-wide pointer, set and read atomically, without owning what it points to.
 */
#include "KaDbFrameSettingsAccess.h"

#include <atomic>

namespace
{
std::atomic<const KaDbFrameSettingsAccess*> g_pAccess{nullptr};
}

void kadbSetFrameSettingsAccess(const KaDbFrameSettingsAccess* pAccess)
{
  g_pAccess = pAccess;
}

const KaDbFrameSettingsAccess* kadbFrameSettingsAccess()
{
  return g_pAccess;
}
