#ifndef KA_LY_LAYER_GROUP_H
#define KA_LY_LAYER_GROUP_H

#include "KaDbObjectId.h"
#include "KaLyLayerFilter.h"

// A layer filter that passes the layers it lists by id.
class KA_EXPORT KaLyLayerGroup : public KaLyLayerFilter
{
public:
  KA_DECLARE_MEMBERS(KaLyLayerGroup);

  KaLyLayerGroup();

  virtual void addLayerId(const KaDbObjectId& id);
  // The first occurrence only.
  virtual void removeLayerId(const KaDbObjectId& id);
  virtual const KaArray<KaDbObjectId>& layerIds() const;
};

using KaLyLayerGroupPtr = KaSmartPtr<KaLyLayerGroup>;

#endif
