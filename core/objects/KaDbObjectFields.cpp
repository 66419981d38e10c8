/*
 * Attaches fields to an object under names, and finds or removes them again. An object with an id
 * keeps them in the ACAD_FIELD dictionary inside its extension dictionary; one without an id keeps
 * them in a nested in-memory dictionary of FieldContainer holders hung on its implementation
 * record. Lookups and changes by name choose between the two by testing whether the id is null.
 * The holders carry a sequence number, by which the fields are later moved into the drawing in the
 * order they were set.
 */
#include "KaDbObject.h"
#include "KaDbDictionary.h"
#include "KaDbField.h"
#include "FieldContainer.h"
#include "KaRxDictionary.h"
#include "KaError_WithId.h"
#include "KaDbObjectInternal.h"
#include "KaDbFieldList.h"

#include <atomic>

using KaDbObjectInternal::classNameOf;

namespace
{
const KaString kFieldKey(L"ACAD_FIELD");

// The in-memory dictionary of fields of an object that is not yet in a database, or null.
KaRxDictionaryPtr memoryFields(const KaDbObjectImpl* pImpl)
{
  KaRxObject* pDictionary = pImpl->fieldDictionary();
  if (!pDictionary)
    return KaRxDictionaryPtr();
  KaRxDictionaryPtr pRoot(static_cast<KaRxDictionary*>(pDictionary));
  KaRxObjectPtr pEntry = pRoot->getAt(kFieldKey);
  return KaRxDictionaryPtr(dynamic_cast<KaRxDictionary*>(pEntry.get()));
}

KaSmartPtr<FieldContainer> holderAt(const KaRxDictionaryPtr& pFields, const KaString& name)
{
  if (pFields.isNull())
    return KaSmartPtr<FieldContainer>();
  KaRxObjectPtr p = pFields->getAt(name);
  return KaSmartPtr<FieldContainer>(dynamic_cast<FieldContainer*>(p.get()));
}

KaDbDictionaryPtr openDictionary(const KaDbObjectId& id, KaDb::OpenMode mode)
{
  KaDbObjectPtr pObject = id.safeOpenObject(mode);
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pObject.get());
  if (pDict.isNull())
    throw KaError_WithId(eNotThatKindOfClass, id, classNameOf(pObject.get()));
  return pDict;
}

// Numbers start at 1 and are shared by the whole process; the counter is atomic, so two threads
// cannot draw the same one. Gaps do no harm, as makeDBROFieldDictionary() compares numbers only
// among the holders of one object.
KaUInt64 nextFieldSequence()
{
  static std::atomic<KaUInt64> s_next{0};
  return ++s_next;
}
} // namespace

bool KaDbObject::hasFields() const
{
  assertReadEnabled();
  // For an object with an id the mere presence of the dictionary is the answer; its entries are
  // not counted. That holds because removeField() takes the dictionary out together with its last
  // field.
  if (!m_pImpl->m_id.isNull())
    return !getFieldDictionary().isNull();
  KaRxDictionaryPtr pFields = memoryFields(m_pImpl);
  return !pFields.isNull() && pFields->numEntries() > 0;
}

KaDbObjectId KaDbObject::getFieldDictionary() const
{
  assertReadEnabled();
  const KaDbObjectId xDictId = extensionDictionary();
  if (xDictId.isNull())
    return KaDbObjectId();
  KaDbDictionaryPtr pXDict = KaDbDictionary::cast(xDictId.openObject(KaDb::kForRead).get());
  if (pXDict.isNull())
    return KaDbObjectId();
  return pXDict->getAt(kFieldKey);
}

KaSmartPtr<KaDbObject> KaDbObject::getFieldDictionary(KaDb::OpenMode mode) const
{
  const KaDbObjectId id = getFieldDictionary();
  return id.isNull() ? KaDbObjectPtr() : id.safeOpenObject(mode);
}

KaDbObjectId KaDbObject::getField(const KaString& name) const
{
  assertReadEnabled();
  if (!m_pImpl->m_id.isNull())
  {
    KaDbDictionaryPtr pFields = KaDbDictionary::cast(getFieldDictionary(KaDb::kForRead).get());
    return pFields.isNull() ? KaDbObjectId() : pFields->getAt(name);
  }
  KaSmartPtr<FieldContainer> pHolder = holderAt(memoryFields(m_pImpl), name);
  return pHolder.isNull() ? KaDbObjectId() : pHolder->id();
}

KaSmartPtr<KaDbObject> KaDbObject::getField(const KaString& name, KaDb::OpenMode mode) const
{
  assertReadEnabled();
  if (!m_pImpl->m_id.isNull())
  {
    const KaDbObjectId id = getField(name);
    return id.isNull() ? KaDbObjectPtr() : id.safeOpenObject(mode);
  }
  KaSmartPtr<FieldContainer> pHolder = holderAt(memoryFields(m_pImpl), name);
  return pHolder.isNull() ? KaDbObjectPtr() : pHolder->getField(mode);
}

KaDbObjectId KaDbObject::setField(const KaString& name, KaDbField* pField)
{
  assertWriteEnabled();
  if (!pField)
    throw KaError(eInvalidInput);
  KaDbObjectImpl* pImpl = m_pImpl;
  const bool resident = !pImpl->m_id.isNull();
  if (resident && pImpl->database())
  {
    // Posting comes first so that the field has its id before it goes into the dictionary and
    // before that id is read back for the database's field list.
    const KaResult res = pField->postInDatabase(pImpl->database());
    if (res != eOk)
      throw KaError(res);
  }
  if (resident)
  {
    createExtensionDictionary();
    KaDbDictionaryPtr pXDict = openDictionary(KaDbObjectId(pImpl->xDictionaryStub()), KaDb::kForWrite);
    if (!pXDict->has(kFieldKey))
    {
      KaDbDictionaryPtr pNew = KaDbDictionary::createObject();
      pNew->setTreatElementsAsHard(true);
      pXDict->setAt(kFieldKey, pNew.get());
    }
    KaDbDictionaryPtr pFields = openDictionary(pXDict->getAt(kFieldKey), KaDb::kForWrite);
    pFields->setAt(name, pField);
  }
  else
  {
    if (!pImpl->fieldDictionary())
      pImpl->setFieldDictionary(karxCreateDictionary().detach());
    auto* pRoot = static_cast<KaRxDictionary*>(pImpl->fieldDictionary());
    KaRxDictionaryPtr pFields = memoryFields(pImpl);
    if (pFields.isNull())
    {
      pFields = karxCreateDictionary();
      pRoot->putAt(kFieldKey, pFields.get());
    }
    // A replaced holder keeps its place in the order of the fields.
    KaSmartPtr<FieldContainer> pOld = holderAt(pFields, name);
    // If B was set first and A second, they hold, say, 1 and 2; setting B again makes a new holder
    // that still carries 1, so B stays ahead of A.
    KaSmartPtr<FieldContainer> pHolder =
        FieldContainer::createObject(pField, pOld.isNull() ? nextFieldSequence() : pOld->sequence());
    pFields->putAt(name, pHolder.get());
  }
  // Outside a database the field may have no id yet; the caller then gets a null id although the
  // field was stored.
  const KaDbObjectId fieldId(KaDbObjectImpl::getImpl(pField)->m_id);
  if (pImpl->database() && !fieldId.isNull())
    kadbAddToFieldList(pImpl->database(), fieldId);
  return fieldId;
}

KaResult KaDbObject::removeField(const KaDbObjectId& fieldId)
{
  if (fieldId.isNull())
    return eInvalidInput;
  assertWriteEnabled();
  KaDbDictionaryPtr pFields = KaDbDictionary::cast(getFieldDictionary(KaDb::kForWrite).get());
  if (pFields.isNull())
    return eOk;
  pFields->remove(fieldId);
  if (pFields->numEntries() == 0)
  {
    // The entry in the extension dictionary goes with the last field, otherwise hasFields() would
    // go on answering true for an empty dictionary.
    KaDbDictionaryPtr pXDict = openDictionary(KaDbObjectId(m_pImpl->xDictionaryStub()), KaDb::kForWrite);
    pXDict->remove(kFieldKey);
    // Taken out of its owner, the empty dictionary would stay in the drawing as an orphan.
    pFields->erase(true);
  }
  kadbRemoveFromFieldList(m_pImpl->database(), fieldId);
  return eOk;
}

KaDbObjectId KaDbObject::removeField(const KaString& name)
{
  assertWriteEnabled();
  if (m_pImpl->m_id.isNull() && m_pImpl->fieldDictionary())
  {
    KaRxDictionaryPtr pFields = memoryFields(m_pImpl);
    KaSmartPtr<FieldContainer> pHolder = holderAt(pFields, name);
    if (pHolder.isNull())
      return KaDbObjectId();
    pFields->remove(name);
    // The smart pointer keeps the holder alive after its entry is gone, so its id can still be
    // read.
    return pHolder->id();
  }
  const KaDbObjectId id = getField(name);
  if (!id.isNull())
    removeField(id);
  return id;
}
