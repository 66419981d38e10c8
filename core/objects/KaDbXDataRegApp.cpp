/*
 * Passes questions about registered applications to functions installed at run time through
 * setResolver. Null input is mostly answered before the resolver is looked at, so those calls work
 * without one; otherwise a missing resolver throws, except in regAppDatabase, which reports no
 * database.
 */
#include "KaDbXDataRegApp.h"
#include "KaError.h"

#include <atomic>

namespace
{
std::atomic<const KaDbXDataRegApp::Resolver*> g_pResolver{nullptr};

const KaDbXDataRegApp::Resolver& resolver()
{
  const KaDbXDataRegApp::Resolver* p = g_pResolver;
  if (!p)
    throw KaError(eNotImplementedYet, L"registered applications in extended data need the registered-application table of the core library, not installed");
  return *p;
}
} // namespace

void KaDbXDataRegApp::setResolver(const Resolver* pResolver)
{
  // Only the address is stored, so the resolver has to stay alive while it is installed; null
  // uninstalls it.
  g_pResolver = pResolver;
}

KaDbDatabase* KaDbXDataRegApp::regAppDatabase(KaDbDatabase* pDb)
{
  const Resolver* p = g_pResolver;
  // Null here is an ordinary answer, so a caller can ask this first and avoid the exception the
  // name and id lookups throw.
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

bool KaDbXDataRegApp::isLiveRegApp(const KaDbObjectId& id)
{
  if (id.isNull())
    return false;
  const Resolver& r = resolver();
  // This entry defaults to null in Resolver, so an installed resolver may still lack it; it is
  // tested apart from the resolver itself.
  if (!r.isLiveRegApp)
    throw KaError(eNotImplementedYet, L"checking the applications of extended data needs the registered-application table of the core library");
  return r.isLiveRegApp(id);
}

KaDbObjectId KaDbXDataRegApp::repairRegApp(const KaDbObjectId& id, const KaString& name, KaDbDatabase* pDb)
{
  const Resolver& r = resolver();
  if (!r.repairRegApp)
    throw KaError(eNotImplementedYet, L"repairing the applications of extended data needs the registered-application table of the core library");
  return r.repairRegApp(id, name, pDb);
}
