/*
 * Keeps the process-wide pointer to the symbol tables' functions and turns its absence into an
 * error. kadbSymbolTableIn goes through kadbSymbolTableAccessFor, so tables not installed are
 * reported before an object of the wrong class.
 */
#include "KaDbSymbolTableAccess.h"
#include "KaDbObjectNames.h"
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
  // Loaded once, so the pointer tested is the one dereferenced even if another thread changes it
  // in between.
  const KaDbSymbolTableAccess* pAccess = g_pAccess;
  if (!pAccess)
    throw KaError(eNotImplementedYet, KaString(what) + L" needs the symbol tables of the core library, not installed");
  return *pAccess;
}

const KaDbSymbolTable* kadbSymbolTableIn(const KaDbObject* pTable, const wchar_t* what)
{
  if (const KaDbSymbolTable* pSymbols = kadbSymbolTableAccessFor(what).asTable(pTable))
    return pSymbols;
  throw KaError(eNotThatKindOfClass,
                KaString(what) + L": " + kaDbGetObjectName(pTable) + L" is in the place of the symbol table");
}
