#ifndef KA_DB_ASSOC_PERS_SUBENT_MANAGER_H
#define KA_DB_ASSOC_PERS_SUBENT_MANAGER_H

#include "KaDbObject.h"

#include <vector>

// The association framework's manager of persistent ids of pieces of entities
// ("ACAD_ASSOCPERSSUBENTMANAGER" of the named objects' dictionary): a version (2, or 1 with one list less),
// three integers, the last id given, a count of records and their integers, and three lists of ids. DXF
// gives each integer as a 90 and a closing flag as a 290; DWG the same integers as longs and the flag as a
// bit. Every drawing seen holds the same one record, so what a record holds and where one ends are not
// known: the records' integers are kept as read, in a row, and the lists found from the data's end (the
// one place from which they read to it; none or several, and the object stays carried as read).
class KaDbAssocPersSubentManager : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbAssocPersSubentManager);

  KaDbAssocPersSubentManager();

  KaInt32 lastId() const;
  KaInt32 recordCount() const;
  // The integers of all records as read.
  std::vector<KaInt32> recordData() const;
  // The list of ids 0 or 1 (version 1 holds list 0 only).
  std::vector<KaInt32> ids(int list) const;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbAssocPersSubentManagerPtr = KaSmartPtr<KaDbAssocPersSubentManager>;

#endif
