#ifndef KA_LY_IN_USE_FILTER_H
#define KA_LY_IN_USE_FILTER_H

#include "KaDbObjectId.h"
#include "KaLyLayerFilter.h"

// A system filter, made afresh with every tree and never stored.
// Passes the layers the layer table's last usage pass found in use; it does not run that pass.
class KA_EXPORT KaLyInUseFilter : public KaLyLayerFilter
{
public:
  KA_DECLARE_MEMBERS(KaLyInUseFilter);

  KaLyInUseFilter();
  bool allowRename() const override { return false; }
  bool allowDelete() const override { return false; }
  bool dynamicallyGenerated() const override { return true; }
  // From the layer alone: neither the parent nor an expression is consulted.
  bool filter(const KaDbLayerTableRecord* pLayer) const override;
};

#endif
