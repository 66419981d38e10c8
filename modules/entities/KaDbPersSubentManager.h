#ifndef KA_DB_PERS_SUBENT_MANAGER_H
#define KA_DB_PERS_SUBENT_MANAGER_H

#include "KaDbObject.h"

#include <vector>

// The drawing's manager of persistent ids of pieces of entities ("ACAD_PERSUBENTMGR" of the named
// objects' dictionary): a version (2), three integers, and a list of integers. What the integers stand
// for no drawing tells; they are kept as read. A second list, empty in every drawing seen, is refused
// when it is not (its entries' form is not known).
class KaDbPersSubentManager : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbPersSubentManager);

  KaDbPersSubentManager();

  KaInt32 headValue(int i) const;
  std::vector<KaInt32> entries() const;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbPersSubentManagerPtr = KaSmartPtr<KaDbPersSubentManager>;

#endif
