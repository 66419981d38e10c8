#ifndef KA_DB_XDATA_REG_APP_H
#define KA_DB_XDATA_REG_APP_H

#include "KaDbObjectId.h"
#include "KaString.h"

class KaDbDatabase;

// Application names and ids for the extended-data container, answered by the registered-application table
// (installed by the symbol tables, which sit above the objects). Without it no database resolves names,
// and containers keep the name form.
class KaDbXDataRegApp
{
public:
  struct Resolver
  {
    // The database when its registered-application table is a table of records it can ask, else null.
    KaDbDatabase* (*regAppDatabase)(KaDbDatabase* pDb);
    KaDbObjectId (*getRegAppId)(const KaString& name, KaDbDatabase* pDb);
    KaString (*getRegAppName)(const KaDbObjectId& id);
    // A record of the table that the table gives back for its name: not an erased record, not an object of
    // another kind.
    bool (*isLiveRegApp)(const KaDbObjectId& id) = nullptr;
    // The live record that stands in for an application found invalid: the record named by id brought
    // back, or the record of its name (of name when id is null), made when the table has none.
    KaDbObjectId (*repairRegApp)(const KaDbObjectId& id, const KaString& name, KaDbDatabase* pDb) = nullptr;
  };
  static void setResolver(const Resolver* pResolver);

  // The database when it has a registered-application table, else null (a database without one counts
  // as none).
  static KaDbDatabase* regAppDatabase(KaDbDatabase* pDb);
  // Null without a database or record of that name; 3 without the table.
  static KaDbObjectId getRegAppId(const KaString& name, KaDbDatabase* pDb);
  // Empty for the null id; 3 without the table.
  static KaString getRegAppName(const KaDbObjectId& id);
  // False for the null id; 3 without the table.
  static bool isLiveRegApp(const KaDbObjectId& id);
  // 3 without the table.
  static KaDbObjectId repairRegApp(const KaDbObjectId& id, const KaString& name, KaDbDatabase* pDb);
};

#endif
