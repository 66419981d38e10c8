/*
 * Forwards layer lookups in extended data to a set of functions installed at run time through
 * setResolver. The two lookups answer missing input themselves and throw when no resolver is
 * installed, while the report of an unresolved layer is then dropped.
 */
#include "KaDbXDataLayer.h"
#include "KaError.h"

#include <atomic>

namespace
{
std::atomic<const KaDbXDataLayer::Resolver*> g_pResolver{nullptr};

const KaDbXDataLayer::Resolver& resolver()
{
  // Loaded once, so the pointer tested is the pointer returned even if setResolver runs in
  // between.
  const KaDbXDataLayer::Resolver* p = g_pResolver;
  if (!p)
    throw KaError(eNotImplementedYet, L"layer names in extended data need the layer table of the core library, not installed");
  return *p;
}
} // namespace

void KaDbXDataLayer::setResolver(const Resolver* pResolver)
{
  g_pResolver = pResolver;
}

KaDbHandle KaDbXDataLayer::layerHandle(KaDbDatabase* pDb, const KaString& name)
{
  if (!pDb)
    return KaDbHandle();
  return resolver().layerHandle(pDb, name);
}

KaString KaDbXDataLayer::layerName(KaDbDatabase* pDb, const KaDbHandle& handle)
{
  if (!pDb || handle.isNull())
    return KaString();
  return resolver().layerName(pDb, handle);
}

void KaDbXDataLayer::unresolvedDxfIn(KaDbObject* pObject, KaDbDxfFiler* pFiler, const KaString& app, int item,
                                     const KaString& layer)
{
  if (const Resolver* p = g_pResolver)
    p->unresolvedDxfIn(pObject, pFiler, app, item, layer);
}
