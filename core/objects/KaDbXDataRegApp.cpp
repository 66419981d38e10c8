#include "KaDbXDataRegApp.h"
#include "KaError.h"

KaDbDatabase* KaDbXDataRegApp::regAppDatabase(KaDbDatabase*)
{
  return nullptr;
}

KaDbObjectId KaDbXDataRegApp::getRegAppId(const KaString&, KaDbDatabase* pDb)
{
  if (!pDb)
    return KaDbObjectId();
  throw KaError(eNotImplementedYet, L"the registered-application table");
}

KaString KaDbXDataRegApp::getRegAppName(const KaDbObjectId& id)
{
  if (id.isNull())
    return KaString();
  throw KaError(eNotImplementedYet, L"the registered-application table");
}
