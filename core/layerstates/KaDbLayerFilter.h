#ifndef KA_DB_LAYER_FILTER_H
#define KA_DB_LAYER_FILTER_H

#include "KaArray.h"
#include "KaDbFilter.h"

class KaDbDatabase;

// The index filter that selects a block's entities by layer: a filed list of layer names, answered by
// the layer index. Not one of the layer-filter tree's filters.
class KA_EXPORT KaDbLayerFilter : public KaDbFilter
{
public:
  KA_DECLARE_MEMBERS(KaDbLayerFilter);

  KaDbLayerFilter();

  KaRxClass* indexClass() const override;
  // Every name is a layer of the database (the filter's own when null); false without a database.
  virtual bool isValid(KaDbDatabase* pDb = nullptr) const;

  void add(const KaString& name);
  // The first name equal to it, letter case included.
  void remove(const KaString& name);
  KaString getAt(int index) const;
  int layerCount() const;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbLayerFilterPtr = KaSmartPtr<KaDbLayerFilter>;

#endif
