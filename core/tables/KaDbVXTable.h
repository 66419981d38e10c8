#ifndef KA_DB_VX_TABLE_H
#define KA_DB_VX_TABLE_H

#include "KaDbFixedClassMembers.h"
#include "KaDbSymbolTable.h"

class KaDbVXTableImpl;

// The viewport-entity table of 2000 and older drawings: a leading record without a viewport, then one
// record per paper-space viewport of the current layout, chained in the order the viewports were
// active. Its names are not unique; only the record that comes second is named ("1").
class KA_EXPORT KaDbVXTable : public KaDbSymbolTable
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbVXTable);

  KaDbVXTable();

  // Into a table of one item: named "1" and added as every table adds. Otherwise appended as a file
  // read appends, without a check.
  KaDbObjectId add(KaDbSymbolTableRecord* pRecord) override;

  // Rebuilds the table and the activity chain from the current paper-space layout's viewports.
  static void updateVxTable(KaDbDatabase* pDb);

protected:
  explicit KaDbVXTable(KaDbVXTableImpl* pImpl);
};

using KaDbVXTablePtr = KaSmartPtr<KaDbVXTable>;

#endif
