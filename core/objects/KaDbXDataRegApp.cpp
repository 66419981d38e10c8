#include "KaDbXDataRegApp.h"
#include "KaError.h"

#include <atomic>

namespace
{
std::atomic<const KaDbXDataRegApp::Resolver*> g_pResolver{nullptr};
}

void KaDbXDataRegApp::setResolver(const Resolver* pResolver)
{
  g_pResolver = pResolver;
}

KaDbDatabase* KaDbXDataRegApp::regAppDatabase(KaDbDatabase* pDb)
{
  const Resolver* p = g_pResolver;
  return p && pDb ? p->regAppDatabase(pDb) : nullptr;
}

KaDbObjectId KaDbXDataRegApp::getRegAppId(const KaString& name, KaDbDatabase* pDb)
{
  if (!pDb)
    return KaDbObjectId();
  const Resolver* p = g_pResolver;
  if (!p)
    throw KaError(eNotImplementedYet, L"registered applications in extended data need the registered-application table of the core library, not installed");
  return p->getRegAppId(name, pDb);
}

KaString KaDbXDataRegApp::getRegAppName(const KaDbObjectId& id)
{
  if (id.isNull())
    return KaString();
  const Resolver* p = g_pResolver;
  if (!p)
    throw KaError(eNotImplementedYet, L"registered applications in extended data need the registered-application table of the core library, not installed");
  return p->getRegAppName(id);
}
