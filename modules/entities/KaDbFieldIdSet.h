#ifndef KA_DB_FIELD_ID_SET_H
#define KA_DB_FIELD_ID_SET_H

#include "KaDbFieldList.h"

#include <vector>

// The drawing's list of its fields (class "AcDbFieldList", kept under "ACAD_FIELDLIST" in the
// named-objects dictionary): the ids of the fields set on its objects, each once, in the order they
// came. Drawings before 2004 cannot hold it (a proxy, or left out for R12).
class KaDbFieldIdSet : public KaDbFieldList
{
public:
  KA_DECLARE_MEMBERS(KaDbFieldIdSet);

  KaDbFieldIdSet();

  // An id already listed is not added again; a null id is refused.
  void addField(const KaDbObjectId& fieldId) override;
  // eKeyNotFound when the id is not listed.
  KaResult removeField(const KaDbObjectId& fieldId) override;
  using KaDbObject::removeField;
  int numFields() const;
  std::vector<KaDbObjectId> fieldIds() const;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbFieldIdSetPtr = KaSmartPtr<KaDbFieldIdSet>;

#endif
