/*
 * Adds and removes field ids in the list object kept in a database's named-objects dictionary. The
 * list class is looked up by name at each use, since an outside module registers it. Adding
 * creates a missing list and throws when it cannot; removing does nothing when there is no list.
 */
#include "KaDbFieldList.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"

namespace
{
KaRxClass* listClass()
{
  KaRxDictionary* pClasses = karxClassDictionary();
  KaRxObjectPtr pClass = pClasses ? pClasses->getAt(KaString(KaDbFieldList::kClassName)) : KaRxObjectPtr();
  // Null when there is no class dictionary, no such name, or the entry is not a class.
  return dynamic_cast<KaRxClass*>(pClass.get());
}

// The entry as a field list, when it is of the registered list class; anything else is left alone.
KaDbFieldList* asFieldList(KaDbObject* pObject)
{
  KaRxClass* pListClass = listClass();
  if (!pObject || !pListClass || !pObject->isA() || !pObject->isA()->isDerivedFrom(pListClass))
    return nullptr;
  return dynamic_cast<KaDbFieldList*>(pObject);
}
} // namespace

void kadbAddToFieldList(KaDbDatabase* pDb, const KaDbObjectId& fieldId)
{
  if (!pDb)
    return;
  KaDbDictionaryPtr pNod = KaDbDictionary::cast(pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForWrite).get());
  if (pNod.isNull())
    throw KaError(eNotThatKindOfClass);
  const KaString key(KaDbFieldList::kKey);
  if (!pNod->has(key))
  {
    // The list class belongs to an outside module; nothing is loaded for it here.
    KaRxClass* pListClass = listClass();
    if (!pListClass)
      throw KaError(eExtendedError, KaString(KaDbFieldList::kClassName) + L" class was not found");
    KaDbObjectPtr pList = KaDbObject::cast(pListClass->create().get());
    if (pList.isNull())
      throw KaError(eExtendedError, KaString(KaDbFieldList::kClassName) + L" class was not found");
    pNod->setAt(key, pList.get());
  }
  // Fetched again by key, so a new list and an existing one take the same path. An entry of
  // another class is left as it is, and the id is not added.
  KaDbObjectPtr pEntry = pNod->getAt(key, KaDb::kForWrite);
  if (KaDbFieldList* pList = asFieldList(pEntry.get()))
    pList->addField(fieldId);
}

void kadbRemoveFromFieldList(KaDbDatabase* pDb, const KaDbObjectId& fieldId)
{
  if (!pDb || pDb->getNamedObjectsDictionaryId().isNull())
    return;
  KaDbDictionaryPtr pNod = KaDbDictionary::cast(pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForWrite).get());
  // Without an entry there is nothing to remove, so no list is created here.
  if (pNod.isNull() || !pNod->has(KaString(KaDbFieldList::kKey)))
    return;
  KaDbObjectPtr pEntry = pNod->getAt(KaString(KaDbFieldList::kKey), KaDb::kForWrite);
  if (KaDbFieldList* pList = asFieldList(pEntry.get()))
    pList->removeField(fieldId);
}
