#include "KaDbSymbolTableAccess.h"
#include "KaError.h"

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

const KaDbSymbolTableAccess& kadbSymbolTableAccessFor(const wchar_t* what)
{
  const KaDbSymbolTableAccess* pAccess = g_pAccess;
  if (!pAccess)
    throw KaError(eNotImplementedYet, KaString(what) + L" waits for the symbol tables");
  return *pAccess;
}
