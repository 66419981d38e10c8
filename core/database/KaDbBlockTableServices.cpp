/*
 * Keeps three function pointers that install sets and the static calls forward to, so code in a
 * lower layer can reach the block table without its class. Until install has run, each call throws
 * eNotImplementedYet.
 */
#include "KaDbBlockTableServices.h"
#include "KaError.h"
#include "KaString.h"

#include <atomic>

namespace
{
// Atomic, so a thread reads a whole pointer while another installs; the constant null start holds
// before any dynamic initialisation runs.
std::atomic<KaDbBlockTableServices::SlotQuery> g_modelSpace{nullptr};
std::atomic<KaDbBlockTableServices::SlotQuery> g_paperSpace{nullptr};
std::atomic<KaDbBlockTableServices::LoadEnd> g_loadEnd{nullptr};

[[noreturn]] void notInstalled(const wchar_t* what)
{
  throw KaError(eNotImplementedYet, KaString(what) + L" waits for KaDbBlockTable");
}
} // namespace

void KaDbBlockTableServices::install(SlotQuery modelSpace, SlotQuery paperSpace, LoadEnd loadEnd)
{
  g_modelSpace = modelSpace;
  g_paperSpace = paperSpace;
  g_loadEnd = loadEnd;
}

KaDbObjectId KaDbBlockTableServices::modelSpaceId(const KaDbObject* pTable)
{
  // One load into a local: the pointer tested is the one called, even if install runs in between.
  // The two calls below do the same.
  const SlotQuery query = g_modelSpace;
  if (!query)
    notInstalled(L"the model-space block");
  return query(pTable);
}

KaDbObjectId KaDbBlockTableServices::paperSpaceId(const KaDbObject* pTable)
{
  const SlotQuery query = g_paperSpace;
  if (!query)
    notInstalled(L"the paper-space block");
  return query(pTable);
}

void KaDbBlockTableServices::endOfLoad(KaDbObject* pTable, bool update, bool eraseUnreferenced)
{
  const LoadEnd step = g_loadEnd;
  if (!step)
    notInstalled(L"the end of a load");
  step(pTable, update, eraseUnreferenced);
}
