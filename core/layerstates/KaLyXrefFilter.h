#ifndef KA_LY_XREF_FILTER_H
#define KA_LY_XREF_FILTER_H

#include "KaDbObjectId.h"
#include "KaLyLayerFilter.h"

// A system filter, made afresh with every tree and never stored.
// Passes the layers of one external reference; the manager names it after the reference's block.
class KA_EXPORT KaLyXrefFilter : public KaLyLayerFilter
{
public:
  KA_DECLARE_MEMBERS(KaLyXrefFilter);

  KaLyXrefFilter();
  bool allowRename() const override { return false; }
  bool allowDelete() const override { return false; }
  bool dynamicallyGenerated() const override { return true; }
  // From the layer alone: neither the parent nor an expression is consulted.
  bool filter(const KaDbLayerTableRecord* pLayer) const override;
  void setXrefId(const KaDbObjectId& id) { m_xrefId = id; }
  const KaDbObjectId& xrefId() const { return m_xrefId; }

private:
  KaDbObjectId m_xrefId;
};

#endif
