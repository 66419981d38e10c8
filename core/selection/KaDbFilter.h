#ifndef KA_DB_FILTER_H
#define KA_DB_FILTER_H

#include "KaDbObject.h"
#include "KaRxMembers.h"

class KaDbFilterImpl;

// A filter stored with a block reference ("ACAD_FILTER" of its extension dictionary) that selects part
// of the referenced block's entities with the help of one kind of index.
class KA_EXPORT KaDbFilter : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbFilter);

  KaDbFilter();

  // The class of the index that answers this filter.
  virtual KaRxClass* indexClass() const = 0;

  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;

protected:
  explicit KaDbFilter(KaDbFilterImpl* pImpl);
};

using KaDbFilterPtr = KaSmartPtr<KaDbFilter>;

#endif
