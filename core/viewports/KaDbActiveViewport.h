#ifndef KA_DB_ACTIVE_VIEWPORT_H
#define KA_DB_ACTIVE_VIEWPORT_H

#include "KaDbObject.h"
#include "KaResBuf.h"

class KaDbDatabase;

// The active viewport of the current space and the system variables read from it: the "*Active"
// viewport record while TILEMODE is on, the active viewport of paper space otherwise.
class KA_EXPORT KaDbActiveViewport
{
public:
  static KaDbObjectPtr openActiveViewport(const KaDbDatabase* pDb, KaDb::OpenMode mode = KaDb::kForRead);
  static KaDbObjectPtr openActiveModelViewport(const KaDbDatabase* pDb, KaDb::OpenMode mode = KaDb::kForRead);
  // The viewport of paper space ranked first in activity (status 1), else its first one; result 3 naming
  // what waits when paper space has none.
  static KaDbObjectPtr openActivePaperViewport(const KaDbDatabase* pDb, KaDb::OpenMode mode = KaDb::kForRead);

  // The value of one variable (BACKZ, VIEWCTR, GRIDMODE, ...) and the change of a writable one.
  static KaResBufPtr getVariable(const KaDbDatabase* pDb, const wchar_t* name);
  static void applyVariable(KaDbDatabase* pDb, const wchar_t* name, const KaResBuf* pValue);
  // Hands the two above to the quasi variables of the database; uninstall takes them back.
  static void install();
  static void uninstall();
};

#endif
