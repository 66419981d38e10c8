#ifndef KA_DB_SELECTION_FILTER_H
#define KA_DB_SELECTION_FILTER_H

#include "KaDbObjectId.h"
#include "KaRxMembers.h"

// Decides, id by id, whether an entity may enter a selection set.
class KA_EXPORT KaDbSelectionFilter : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbSelectionFilter);

  virtual bool accept(const KaDbObjectId& id) const = 0;
};

using KaDbSelectionFilterPtr = KaSmartPtr<KaDbSelectionFilter>;

#endif
