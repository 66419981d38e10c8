#ifndef KA_DB_LAYER_INDEX_H
#define KA_DB_LAYER_INDEX_H

#include "KaDbIndex.h"

// The index of a block's entities by layer: one id buffer per layer, hard owned. It answers a layer
// filter with a walk over the buffers of the filter's layers, once stamped up to date.
class KA_EXPORT KaDbLayerIndex : public KaDbIndex
{
public:
  KA_DECLARE_MEMBERS(KaDbLayerIndex);

  KaDbLayerIndex();

  // KaError 63 for a filter other than a layer filter; null when the index is stale or the filter names
  // a layer the drawing lacks.
  KaSmartPtr<KaDbFilteredBlockIterator> newIterator(const KaDbFilter* pFilter) const override;
  // The buffers are kept as filed: rebuilding changes nothing.
  void rebuildFull(KaDbIndexUpdateData* pData) override;
  void rebuildModified(KaDbBlockChangeIterator* pChanges) override;

  int numEntries() const;
  // The buffer of the first entry whose name equals the name ignoring case; null when none.
  KaDbObjectId entitiesOnLayer(const KaString& name) const;
  void addEntry(const KaString& name, const KaDbObjectId& buffer, int count);

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbLayerIndexPtr = KaSmartPtr<KaDbLayerIndex>;

#endif
