#ifndef KA_DB_COMMAND_CONTEXT_H
#define KA_DB_COMMAND_CONTEXT_H

#include "KaEdCommandContext.h"
#include "KaResult.h"
#include "KaRxMembers.h"

class KaDbDatabase;
class KaDbHostAppServices;

// A command context that works on a drawing database. One context per database can be registered in
// the system registry; the core itself registers none.
class KA_EXPORT KaDbCommandContext : public KaEdCommandContext
{
public:
  KA_DECLARE_MEMBERS(KaDbCommandContext);

  // 122 for a null database; a null context removes the registration.
  static KaResult registerCommandContext(KaDbDatabase* pDb, KaDbCommandContext* pContext);
  // Carries no reference of its own: valid while the registration lasts.
  static KaDbCommandContext* registredCommandContext(KaDbDatabase* pDb);

  // 122 when the context has no database.
  virtual KaDbDatabase* database();
  virtual KaDbHostAppServices* appServices();
};

#endif
