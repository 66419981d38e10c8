#ifndef KA_DB_XREF_WARNINGS_H
#define KA_DB_XREF_WARNINGS_H

#include "KaResult.h"
#include "KaString.h"

class KaDbBlockTableRecord;
class KaDbDatabase;

// The warnings external-reference operations write through the host services.
class KA_EXPORT KaDbXrefWarnings
{
public:
  // 694: Breaking circular reference from "from" to "to".
  static void outBreakXrefCycleWarning(KaDbDatabase* pDb, const KaString& from, const KaString& to);
  // For 57, 696 (unloaded) or 695 (not found) with the block's name; otherwise the result's own text.
  static void outXrefBindWarning(KaResult result, const KaDbBlockTableRecord* pBlock);
};

#endif
