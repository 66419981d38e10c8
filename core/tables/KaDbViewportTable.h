#ifndef KA_DB_VIEWPORT_TABLE_H
#define KA_DB_VIEWPORT_TABLE_H

#include "KaDbAbstractViewTable.h"
#include "KaDbFixedClassMembers.h"

class KaDbViewportTableImpl;

// The tiled viewports of model space. Names are not unique: the records of one configuration share its
// name, and those named "*Active" are the current one; the first of them in table order is the active
// viewport.
class KA_EXPORT KaDbViewportTable : public KaDbAbstractViewTable
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbViewportTable);

  KaDbViewportTable();

  // The first live record in table order named "*Active" in any case; null when there is none.
  KaDbObjectId getActiveViewportId() const;
  // Moves the record to the first place of the table order (26 when it is not in the table); it is the
  // active viewport only when it is named "*Active".
  void SetActiveViewport(const KaDbObjectId& id);
  // Erases every record of the configuration; 26 when none has the name.
  void DeleteConfiguration(const KaString& name);

protected:
  explicit KaDbViewportTable(KaDbViewportTableImpl* pImpl);
};

using KaDbViewportTablePtr = KaSmartPtr<KaDbViewportTable>;

#endif
