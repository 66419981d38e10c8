#ifndef KA_DB_ASSOC_NETWORK_H
#define KA_DB_ASSOC_NETWORK_H

#include "KaDbAssocAction.h"

// An action made of actions: the drawing's network ("ACAD_ASSOCNETWORK" of the named objects' extension
// dictionary) and the networks it holds. Its actions are owned or only named.
class KaDbAssocNetwork : public KaDbAssocAction
{
public:
  KA_DECLARE_MEMBERS(KaDbAssocNetwork);

  KaDbAssocNetwork();

  std::vector<KaDbObjectId> actions() const;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  KaSmartPtr<KaDbObject> decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                          bool& exchangeXData) override;
  using KaDbAssocAction::decomposeForSave;
};

using KaDbAssocNetworkPtr = KaSmartPtr<KaDbAssocNetwork>;

#endif
