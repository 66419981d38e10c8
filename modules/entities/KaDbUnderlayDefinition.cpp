/*
 * Keeps the path and item name of an underlay's source and files them in DXF and DWG. The four
 * field methods check that the object is open and then run the step list of KaDbClassDescription,
 * which gives each string its group code and DWG operation, so one list serves both formats. The
 * strings sit in the implementation record that the constructor creates and getImpl finds again. A
 * separate lookup maps a definition class to its dictionary in the drawing.
 */
#include "KaDbUnderlayDefinition.h"
#include "KaDbUnderlayDefinitionImpl.h"

#include "KaDbDgnDefinition.h"
#include "KaDbDictionary.h"
#include "KaDbDwfDefinition.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbPdfDefinition.h"
#include "KaDbEntityMembers.h"

// DXF and DWG alike: the file's path, then the item's name.
template <>
struct KaDbClassDescription<KaDbUnderlayDefinition>
{
  using Base = KaDbObject;
  using Impl = KaDbUnderlayDefinitionImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  static constexpr auto kSteps = std::tuple(kaMarker(L"AcDbUnderlayDefinition"),
                                            kaField<&Impl::m_fileName, 1, KaDbDwgOp::kString>("file name"),
                                            kaField<&Impl::m_itemName, 2, KaDbDwgOp::kString>("item name"));
  // Checked while compiling, so an unsound step list stops the build instead of a read.
  static_assert(kadbDescriptionIsSound(kSteps));
};

// No file names the base: only its kinds are made.
KA_CLASS_LIST_DEFINE_MEMBERS_WITH(KaDbUnderlayDefinition, KaDbObject, L"AcDbUnderlayDefinition", L"", 0, 0, 0, L"", 0, KA_RX_NO_CONSTRUCTOR)

KaDbUnderlayDefinitionImpl* KaDbUnderlayDefinitionImpl::getImpl(const KaDbUnderlayDefinition* pObject)
{
  // The cast holds because the constructor below hands KaDbObject a record of this type.
  return static_cast<KaDbUnderlayDefinitionImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbUnderlayDefinitionImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kadbDescribedDxfReadData<KaDbUnderlayDefinition>(this, pFiler, groupCode, pData);
}

KaDbUnderlayDefinition::KaDbUnderlayDefinition() : KaDbObject(new KaDbUnderlayDefinitionImpl) {}

KaString KaDbUnderlayDefinition::sourceFileName() const
{
  assertReadEnabled();
  return KaDbUnderlayDefinitionImpl::getImpl(this)->m_fileName;
}

void KaDbUnderlayDefinition::setSourceFileName(const KaString& path)
{
  assertWriteEnabled();
  KaDbUnderlayDefinitionImpl::getImpl(this)->m_fileName = path;
}

KaString KaDbUnderlayDefinition::itemName() const
{
  assertReadEnabled();
  return KaDbUnderlayDefinitionImpl::getImpl(this)->m_itemName;
}

void KaDbUnderlayDefinition::setItemName(const KaString& name)
{
  assertWriteEnabled();
  KaDbUnderlayDefinitionImpl::getImpl(this)->m_itemName = name;
}

KaDbObjectId KaDbUnderlayDefinition::dictionaryOf(KaDbDatabase* pDb, const KaRxClass* pKind, bool create)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  // Derived classes count as their kind, tested as PDF, then DWF, then DGN. A null class, or one
  // outside the three, leaves the key null and is refused below.
  const wchar_t* key = !pKind                                  ? nullptr
                       : pKind->isDerivedFrom(KaDbPdfDefinition::desc()) ? KaDbPdfDefinition::kDictionaryKey
                       : pKind->isDerivedFrom(KaDbDwfDefinition::desc()) ? KaDbDwfDefinition::kDictionaryKey
                       : pKind->isDerivedFrom(KaDbDgnDefinition::desc()) ? KaDbDgnDefinition::kDictionaryKey
                                                                         : nullptr;
  if (!key)
    throw KaError(eInvalidInput, KaString(L"no kind of underlay definition"));
  KaDbDictionaryPtr pNamed = KaDbDictionary::cast(pDb->getNamedObjectsDictionaryId().openObject(KaDb::kForRead).get());
  if (pNamed.isNull())
    throw KaError(eNullObjectId, KaString(L"the drawing has no named-objects dictionary"));
  const KaDbObjectId id = pNamed->getAt(KaString(key));
  // The id is null when the dictionary is missing and create is false, so such a caller must test
  // the result.
  if (!id.isNull() || !create)
    return id;
  // The named-objects dictionary was opened for reading; it is raised to write access just when an
  // entry has to be added, so a plain lookup needs none.
  pNamed->upgradeOpen();
  return pNamed->setAt(KaString(key), KaDbDictionary::createObject().get());
}

KaResult KaDbUnderlayDefinition::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbUnderlayDefinition::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbUnderlayDefinition::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbUnderlayDefinition::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}
