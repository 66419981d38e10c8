#ifndef KA_LY_GROUP_FILTER_IMPL_H
#define KA_LY_GROUP_FILTER_IMPL_H

#include "KaDbObjectId.h"
#include "KaLyLayerFilterImpl.h"

// The record of a layer group: the layers it names, in insertion order, repeats kept.
class KA_EXPORT KaLyGroupFilterImpl : public KaLyLayerFilterImpl
{
public:
  bool isIdFilter() const override { return true; }
  // The parent's test, then membership; the expression is not used.
  bool filter(const KaDbLayerTableRecord* pLayer) const override;
  KaResult readFrom(KaLyLayerFilter* pThis, KaDbDxfFiler* pFiler) override;
  void writeTo(KaDbDxfFiler* pFiler) const override;

  void addLayerId(const KaDbObjectId& id) { m_layerIds.append(id); }
  void removeLayerId(const KaDbObjectId& id) { m_layerIds.remove(id); }
  const KaArray<KaDbObjectId>& layerIds() const { return m_layerIds; }

private:
  KaArray<KaDbObjectId> m_layerIds;
};

#endif
