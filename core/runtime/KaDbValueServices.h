#ifndef KA_DB_VALUE_SERVICES_H
#define KA_DB_VALUE_SERVICES_H

#include "KaDbObjectId.h"
#include "KaRootExport.h"
#include "KaString.h"

class KaDbBaseHostAppServices;
class KaDbDatabase;
class KaDbHandle;
class KaDbObject;

// What value types (result buffers, colours) ask of a database they know only by pointer: they lie
// below the database and do not see it. The database's answers (KaDbValueServicesImpl) are installed
// by the core module at start-up.
class KA_EXPORT KaDbValueServices
{
public:
  // The installed services; fails with 255 ("Not initialized yet") before the core module started.
  static KaDbValueServices& get();
  // Null uninstalls.
  static void install(KaDbValueServices* pServices);

  // The id of the handle in the database, null when it has none.
  virtual KaDbObjectId getObjectId(KaDbDatabase* pDb, const KaDbHandle& handle) = 0;
  virtual KaDbBaseHostAppServices* appServices(KaDbDatabase* pDb) = 0;
  // The object as warnings name it.
  virtual KaString objectName(const KaDbObject* pObject) = 0;

protected:
  ~KaDbValueServices() = default;
};

#endif
