#ifndef KA_LY_ROOT_FILTER_H
#define KA_LY_ROOT_FILTER_H

#include "KaDbObjectId.h"
#include "KaLyLayerFilter.h"

// A system filter, made afresh with every tree and never stored.
// The root of every filter tree: passes every layer.
class KA_EXPORT KaLyRootFilter : public KaLyLayerFilter
{
public:
  KA_DECLARE_MEMBERS(KaLyRootFilter);

  KaLyRootFilter();
  bool allowRename() const override { return false; }
  bool allowDelete() const override { return false; }
  bool dynamicallyGenerated() const override { return true; }
  // From the layer alone: neither the parent nor an expression is consulted.
  bool filter(const KaDbLayerTableRecord* pLayer) const override;
};

#endif
