#ifndef KA_DB_ASSOC_OSNAP_POINT_REF_ACTION_PARAM_H
#define KA_DB_ASSOC_OSNAP_POINT_REF_ACTION_PARAM_H

#include "KaDbObject.h"

#include <vector>

// A parameter of an association action naming a point by an object snap: the parameters it is made of
// (owned), the snap mode and the curve parameter of a "near" snap. DWG 2013 and later and DXF 2013 and
// later hold it; older targets get a proxy.
class KaDbAssocOsnapPointRefActionParam : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbAssocOsnapPointRefActionParam);

  KaDbAssocOsnapPointRefActionParam();

  KaString name() const;
  std::vector<KaDbObjectId> params() const;
  KaUInt8 osnapMode() const;
  double nearParam() const;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  // Takes the head form of the version saved.
  KaSmartPtr<KaDbObject> decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                          bool& exchangeXData) override;
  using KaDbObject::decomposeForSave;
};

using KaDbAssocOsnapPointRefActionParamPtr = KaSmartPtr<KaDbAssocOsnapPointRefActionParam>;

#endif
