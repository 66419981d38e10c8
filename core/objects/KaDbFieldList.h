#ifndef KA_DB_FIELD_LIST_H
#define KA_DB_FIELD_LIST_H

#include "KaDbObject.h"

// The database's list of the fields set on its objects, kept under "ACAD_FIELDLIST" in the
// named-objects dictionary. An outside module registers the class under the name "AcDbFieldList";
// it removes ids through the object's removeField (id).
class KA_EXPORT KaDbFieldList : public KaDbObject
{
public:
  static constexpr const wchar_t* kClassName = L"AcDbFieldList";
  static constexpr const wchar_t* kKey = L"ACAD_FIELDLIST";

  virtual void addField(const KaDbObjectId& fieldId) = 0;

protected:
  KaDbFieldList() = default;
  // The module's list brings its own record.
  explicit KaDbFieldList(KaDbObjectImpl* pImpl) : KaDbObject(pImpl) {}
};

// Adds the id to the database's field list, creating the list when missing; a list class that is
// not registered is an error whose text names it.
KA_EXPORT void kadbAddToFieldList(KaDbDatabase* pDb, const KaDbObjectId& fieldId);
// Removes the id from the field list when there is a database and a list.
KA_EXPORT void kadbRemoveFromFieldList(KaDbDatabase* pDb, const KaDbObjectId& fieldId);

#endif
