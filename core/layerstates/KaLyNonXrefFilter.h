#ifndef KA_LY_NON_XREF_FILTER_H
#define KA_LY_NON_XREF_FILTER_H

#include "KaDbObjectId.h"
#include "KaLyLayerFilter.h"

// A system filter, made afresh with every tree and never stored.
// Passes the drawing's own layers.
class KA_EXPORT KaLyNonXrefFilter : public KaLyLayerFilter
{
public:
  KA_DECLARE_MEMBERS(KaLyNonXrefFilter);

  KaLyNonXrefFilter();
  bool allowRename() const override { return false; }
  bool allowDelete() const override { return false; }
  bool dynamicallyGenerated() const override { return true; }
  // From the layer alone: neither the parent nor an expression is consulted.
  bool filter(const KaDbLayerTableRecord* pLayer) const override;
};

#endif
