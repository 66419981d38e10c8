#ifndef KA_DB_SPATIAL_INDEX_H
#define KA_DB_SPATIAL_INDEX_H

#include "KaDbIndex.h"

// The index that belongs to the spatial filter. The drawing's stored index data is carried through
// the filers unchanged; it is not built nor queried here.
class KA_EXPORT KaDbSpatialIndex : public KaDbIndex
{
public:
  KA_DECLARE_MEMBERS(KaDbSpatialIndex);

  KaDbSpatialIndex();

  // No walk: null.
  KaSmartPtr<KaDbFilteredBlockIterator> newIterator(const KaDbFilter* pFilter) const override;
  // Both record only the block named as indexed.
  void rebuildFull(KaDbIndexUpdateData* pData) override;
  void rebuildModified(KaDbBlockChangeIterator* pChanges) override;
  KaDbObjectId indexedObjectId() const;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbSpatialIndexPtr = KaSmartPtr<KaDbSpatialIndex>;

#endif
