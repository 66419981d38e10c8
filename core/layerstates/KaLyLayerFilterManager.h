#ifndef KA_LY_LAYER_FILTER_MANAGER_H
#define KA_LY_LAYER_FILTER_MANAGER_H

#include "KaLyLayerFilter.h"

class KaDbDatabase;

// A drawing's tree of layer filters and the current one. The tree holds the system filters, made
// afresh, and the user's filters and groups, kept as xrecords under "ACLYDICTIONARY" in the layer
// table's extension dictionary; older "ACAD_LAYERFILTERS" entries are read as expressions.
class KA_EXPORT KaLyLayerFilterManager : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaLyLayerFilterManager);

  // The root "All" and the current filter; built from the drawing when nothing is cached.
  virtual KaResult getFilters(KaLyLayerFilterPtr& pRoot, KaLyLayerFilterPtr& pCurrent) = 0;
  // Caches the tree and stores its user filters into the drawing, replacing what was stored.
  virtual KaResult setFilters(const KaLyLayerFilterPtr& pRoot, const KaLyLayerFilterPtr& pCurrent) = 0;
};

using KaLyLayerFilterManagerPtr = KaSmartPtr<KaLyLayerFilterManager>;

// The drawing's manager, made on first use and kept until the drawing goes; 122 for no drawing.
KA_EXPORT KaLyLayerFilterManagerPtr kalyGetLayerFilterManager(KaDbDatabase* pDb);

#endif
