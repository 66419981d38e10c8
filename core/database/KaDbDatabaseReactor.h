#ifndef KA_DB_DATABASE_REACTOR_H
#define KA_DB_DATABASE_REACTOR_H

#include "KaArray.h"
#include "KaClrMemAllocator.h"
#include "KaRxMembers.h"
#include "KaString.h"

#include "KaDbDatabaseReactorNotifications.inc"

class KaDbDatabase;
class KaDbObject;
class KaDbObjectId;

using KaDbObjectIdArray = KaArray<KaDbObjectId, KaClrMemAllocator<KaDbObjectId>>;

// Follows one database: objects appended, changed and erased, every header- and dimension-variable
// change (by name, and through one notification per variable), undo and redo, and the database's
// end. Every notification does nothing by default. The database does not count its reactors, so
// addRef and release stay abstract and a reactor must leave the database before it goes.
class KA_EXPORT KaDbDatabaseReactor : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbDatabaseReactor);

#define KA_DB_DECLARE_NOTIFICATION(Name, Params, Args) virtual void Name Params {}
  KA_DB_DATABASE_REACTOR_NOTIFICATIONS(KA_DB_DECLARE_NOTIFICATION)
#undef KA_DB_DECLARE_NOTIFICATION
};

#endif
