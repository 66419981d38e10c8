#ifndef KA_DB_XDATA_REG_APP_H
#define KA_DB_XDATA_REG_APP_H

#include "KaDbObjectId.h"
#include "KaString.h"

class KaDbDatabase;

// Application names and ids for the extended-data container. The registered-application table is not
// built yet: no database can resolve names, so containers keep the name form.
class KaDbXDataRegApp
{
public:
  // The database when it has a registered-application table, else null (a database without one counts
  // as none).
  static KaDbDatabase* regAppDatabase(KaDbDatabase* pDb);
  // Null without a database; 3 with one, since the table is not built.
  static KaDbObjectId getRegAppId(const KaString& name, KaDbDatabase* pDb);
  // Empty for the null id; 3 otherwise, since the table is not built.
  static KaString getRegAppName(const KaDbObjectId& id);
};

#endif
