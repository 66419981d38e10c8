#ifndef KA_DB_ASSOC_ALIGNED_DIM_ACTION_BODY_H
#define KA_DB_ASSOC_ALIGNED_DIM_ACTION_BODY_H

#include "KaDbObject.h"

// The body of the action keeping an aligned dimension on the points it measures: the dependency on the
// dimension and the parameters of its two points (soft references). DWG 2013 and later and DXF 2013 and
// later hold it; older targets get a proxy.
class KaDbAssocAlignedDimActionBody : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbAssocAlignedDimActionBody);

  KaDbAssocAlignedDimActionBody();

  KaDbObjectId dimensionDependency() const;
  KaDbObjectId firstPointParam() const;
  KaDbObjectId secondPointParam() const;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbAssocAlignedDimActionBodyPtr = KaSmartPtr<KaDbAssocAlignedDimActionBody>;

#endif
