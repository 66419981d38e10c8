#include "KaDbSymbolTableAccess.h"

#include <atomic>

namespace
{
std::atomic<const KaDbSymbolTableAccess*> g_pAccess{nullptr};
}

void kadbSetSymbolTableAccess(const KaDbSymbolTableAccess* pAccess)
{
  g_pAccess = pAccess;
}

const KaDbSymbolTableAccess* kadbSymbolTableAccess()
{
  return g_pAccess;
}
