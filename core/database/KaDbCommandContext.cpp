/*
 * Ties a command context to a database through the system registry, under a text key that
 * registering, removing and looking up all build the same way. The remaining methods reach the
 * database by casting the context's base database.
 */
#include "KaDbCommandContext.h"

#include "KaDbDatabase.h"
#include "KaError.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"
#include "KaViVezaClassTable.h"

#include <cstdint>

KA_RX_DEFINE_TABLE_MEMBERS(KaDbCommandContext, KaEdCommandContext, KA_RX_NO_CONSTRUCTOR);

namespace
{
KaString registryKey(const KaDbDatabase* pDb)
{
  KaString key;
  // A database at address 0x1A2B0 gets the key KADB_CMDCTX:1A2B0. The address is its whole
  // identity, so a registration must be removed before its database goes.
  key.format(L"KADB_CMDCTX:%llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pDb)));
  return key;
}
} // namespace

KaResult KaDbCommandContext::registerCommandContext(KaDbDatabase* pDb, KaDbCommandContext* pContext)
{
  if (!pDb)
    return eNoDatabase;
  KaRxDictionary* pRegistry = karxSysRegistry();
  if (!pRegistry)
    return eNotInitializedYet;
  if (pContext)
    pRegistry->putAt(registryKey(pDb), pContext);
  else
    pRegistry->remove(registryKey(pDb));
  return eOk;
}

KaDbCommandContext* KaDbCommandContext::registredCommandContext(KaDbDatabase* pDb)
{
  // A null database and a missing registry share the exit below, so the lookup answers null where
  // registering returns an error code.
  KaRxDictionary* pRegistry = pDb ? karxSysRegistry() : nullptr;
  if (!pRegistry)
    return nullptr;
  KaRxObjectPtr p = pRegistry->getAt(registryKey(pDb));
  // The cast is unchecked and relies on registerCommandContext putting only KaDbCommandContext
  // objects under this key.
  return static_cast<KaDbCommandContext*>(p.get()); // the registry's reference keeps it
}

KaDbDatabase* KaDbCommandContext::database()
{
  KaSmartPtr<KaDbDatabase> pDb = KaDbDatabase::cast(baseDatabase().get());
  if (pDb.isNull())
    throw KaError(eNoDatabase);
  return pDb.get(); // the context holds its database
}

KaDbHostAppServices* KaDbCommandContext::appServices()
{
  KaSmartPtr<KaDbDatabase> pDb = KaDbDatabase::cast(baseDatabase().get());
  // Unlike database(), a context without a drawing database gives null here and does not throw.
  return pDb.isNull() ? nullptr : pDb->appServices();
}
