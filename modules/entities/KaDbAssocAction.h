#ifndef KA_DB_ASSOC_ACTION_H
#define KA_DB_ASSOC_ACTION_H

#include "KaDbObject.h"

#include <vector>

// An action of the association framework: what keeps its dependencies up to date (its body), the network
// that owns it, its dependencies and parameters. DWG 2013 and later and DXF 2013 and later hold it; older
// targets get a proxy.
class KaDbAssocAction : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbAssocAction);

  KaDbAssocAction();

  KaInt32 status() const;
  KaDbObjectId owningNetwork() const;
  KaDbObjectId actionBody() const;
  KaInt32 actionIndex() const;
  std::vector<KaDbObjectId> dependencies() const;
  std::vector<KaDbObjectId> params() const;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  // Takes the form of the version saved (parameters moved between the action and its body).
  KaSmartPtr<KaDbObject> decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                          bool& exchangeXData) override;
  using KaDbObject::decomposeForSave;

protected:
  explicit KaDbAssocAction(KaDbObjectImpl* pImpl);
};

using KaDbAssocActionPtr = KaSmartPtr<KaDbAssocAction>;

#endif
