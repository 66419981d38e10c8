#ifndef KA_DB_BLOCK_TABLE_SERVICES_H
#define KA_DB_BLOCK_TABLE_SERVICES_H

#include "KaDbObjectId.h"
#include "KaRootExport.h"

class KaDbObject;

// What the database and its loaders ask of the block table, whose class lives in a layer above them
// (core/tables): its two layout blocks and the tidying at the end of a load. The table's source
// installs them; until then each question fails with 3.
class KA_EXPORT KaDbBlockTableServices
{
public:
  // The model-space (paper-space) block of the table; 63 when the object is no block table.
  using SlotQuery = KaDbObjectId (*)(const KaDbObject* pTable);
  // The end of a load: with update, holes and erased records out, indexed names, and with
  // eraseUnreferenced the anonymous blocks nothing referenced erased; then the blocks' own steps.
  using LoadEnd = void (*)(KaDbObject* pTable, bool update, bool eraseUnreferenced);

  static void install(SlotQuery modelSpace, SlotQuery paperSpace, LoadEnd loadEnd);
  static KaDbObjectId modelSpaceId(const KaDbObject* pTable);
  static KaDbObjectId paperSpaceId(const KaDbObject* pTable);
  static void endOfLoad(KaDbObject* pTable, bool update, bool eraseUnreferenced);
};

#endif
