/*
 * Moves dimension variables between a drawing's header and dimension style records, and resolves
 * the child styles that refine a parent for one kind of dimension. Parent and child are tied only
 * by name within one table: the child's name is the parent's plus a suffix chosen from the
 * dimension class. The last function joins both halves, finding the child of the current style and
 * merging header, parent and child values into one record.
 */
#include "KaDimStyleExchange.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDimStyleTableRecord.h"
#include "KaDbDimStyleTableRecordImpl.h"
#include "KaDbDwgClassMap.h"
#include "KaDbSymbolTable.h"
#include "KaError.h"
#include "KaError_WithId.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"

namespace
{
// The child-style suffix of a class of dimension: the class itself, not what derives from it.
const wchar_t* childSuffix(const KaRxClass* pClass)
{
  // A null class must leave here, because a lookup below that finds nothing could otherwise
  // compare equal to it.
  if (!pClass)
    return nullptr;
  struct Row
  {
    const wchar_t* suffix;
    int types[2];
    const wchar_t* named;
  };
  // Fixed DWG types: ordinate 20, rotated 21, aligned 22, 3-point angular 23, 2-line angular 24,
  // radial 25, diametric 26, leader 45, tolerance 46.
  static const Row kRows[] = {
      {L"$0", {22, 21}, L"AcDbArcDimension"},
      {L"$2", {24, 23}, nullptr},
      {L"$3", {26, -1}, nullptr},
      {L"$4", {25, -1}, L"AcDbRadialDimensionLarge"},
      {L"$6", {20, -1}, nullptr},
      {L"$7", {45, 46}, nullptr},
  };
  // Classes are compared by identity. The -1 entries are unused slots and must be skipped before
  // they index the class table. Classes given by name are looked up in the class dictionary on
  // each call.
  for (const Row& row : kRows)
  {
    for (int type : row.types)
      if (type >= 0 && g_kaDbRegistredDwgClasses[type] == pClass)
        return row.suffix;
    if (row.named)
      if (KaRxDictionary* pClasses = karxClassDictionary())
        if (pClasses->getAt(KaString(row.named)).get() == pClass)
          return row.suffix;
  }
  return nullptr;
}

// An id that does not open gives a null pointer, which callers treat as no style; an object of
// another class throws.
KaDbDimStyleTableRecordPtr openStyle(const KaDbObjectId& id)
{
  KaDbObjectPtr pObject = id.openObject(KaDb::kForRead);
  if (pObject.isNull())
    return KaDbDimStyleTableRecordPtr();
  KaDbDimStyleTableRecordPtr pStyle = KaDbDimStyleTableRecord::cast(pObject.get());
  if (pStyle.isNull())
    throw KaError(eNotThatKindOfClass, pObject->isA() ? pObject->isA()->name() : KaString());
  return pStyle;
}

// Searches the table that owns the given style, so a relative is found only beside it.
KaDbObjectId siblingNamed(const KaDbDimStyleTableRecord* pStyle, const KaString& name)
{
  KaSmartPtr<KaDbSymbolTable> pTable = KaDbSymbolTable::cast(pStyle->ownerId().openObject(KaDb::kForRead).get());
  return pTable.isNull() ? KaDbObjectId() : pTable->getAt(name, false);
}
} // namespace

void kadbGetDimstyleData(const KaDbDatabase* pDb, KaDbDimStyleTableRecord* pRecord)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  if (!pRecord)
    throw KaError(eNullObjectPointer);
  pRecord->assertWriteEnabled(true, true);
  KaDbDimStyleTableRecordImpl::getImpl(pRecord)->setDimensionInfo(KaDbDatabaseFiling(const_cast<KaDbDatabase*>(pDb)).dimensionInfo());
}

void kadbSetDimstyleData(KaDbDatabase* pDb, const KaDbDimStyleTableRecord* pRecord)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  if (!pRecord)
    throw KaError(eNullObjectPointer);
  // A copy of the style's values, passed on through the database's setters one variable at a time.
  const KaDimensionInfo info = KaDbDimStyleTableRecordImpl::getImpl(pRecord)->dimensionInfo();
#define KA_DB_FROM_STYLE(Name, name, ...) pDb->set##Name(info.name());
  KA_DIMENSION_VARIABLES(KA_DB_FROM_STYLE)
#undef KA_DB_FROM_STYLE
}

void kadbSetDimstyleData(KaDbDatabase* pDb, KaDbObjectId styleId)
{
  KaDbObjectPtr pObject = styleId.safeOpenObject(KaDb::kForRead);
  KaDbDimStyleTableRecordPtr pStyle = KaDbDimStyleTableRecord::cast(pObject.get());
  // An object of another class throws before any header variable is changed.
  if (pStyle.isNull())
    throw KaError(eNotThatKindOfClass, pObject->isA() ? pObject->isA()->name() : KaString());
  kadbSetDimstyleData(pDb, pStyle.get());
}

KaDbObjectId kadbGetDimstyleChildId(const KaRxClass* pDimClass, const KaDbObjectId& parentStyle)
{
  KaDbDimStyleTableRecordPtr pParent = openStyle(parentStyle);
  if (pParent.isNull())
    return KaDbObjectId();
  const wchar_t* suffix = childSuffix(pDimClass);
  if (!suffix)
    return KaDbObjectId();
  // For a parent "Standard" and a radial dimension this looks up "Standard$4".
  return siblingNamed(pParent.get(), pParent->getName() + suffix);
}

KaDbObjectId kadbGetDimstyleParentId(const KaDbObjectId& childStyle)
{
  KaDbDimStyleTableRecordPtr pChild = openStyle(childStyle);
  if (pChild.isNull())
    return KaDbObjectId();
  const KaString name = pChild->getName();
  const int dollar = name.find(L'$');
  // The text before the first dollar is the parent's name: "Standard$4" gives "Standard". Without
  // a dollar, or with one in front, there is no parent name to look up.
  if (dollar <= 0)
    return KaDbObjectId();
  return siblingNamed(pChild.get(), name.left(dollar));
}

KaResult kadbGetDimstyleChildData(const KaDbDatabase* pDb, const KaRxClass* pDimClass, KaDbDimStyleTableRecord* pRecord,
                                   KaDbObjectId& style)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  const KaDbObjectId parentId = pDb->getDIMSTYLE();
  const KaDbObjectId childId = kadbGetDimstyleChildId(pDimClass, parentId);
  // Without a child the header's values are taken whole, and the current style itself is returned.
  if (childId.isNull())
  {
    style = parentId;
    kadbGetDimstyleData(pDb, pRecord);
    return eOk;
  }
  style = childId;
  KaDbDimStyleTableRecordPtr pParent = openStyle(parentId);
  KaDbDimStyleTableRecordPtr pChild = openStyle(childId);
  // The parent's values serve only to detect overrides in the header. If parent and header both
  // hold 2.5 and the child 3, the result is 3; if the header holds 4, the result is 4.
  const KaDimensionInfo& header = KaDbDatabaseFiling(const_cast<KaDbDatabase*>(pDb)).dimensionInfo();
  const KaDimensionInfo& parent = KaDbDimStyleTableRecordImpl::getImpl(pParent.get())->dimensionInfo();
  const KaDimensionInfo& child = KaDbDimStyleTableRecordImpl::getImpl(pChild.get())->dimensionInfo();
  // A header value set apart from the current style wins; the others are the child's. Reals compare
  // exactly (a NaN differs), text by case.
#define KA_DB_CHILD_VALUE(Name, name, ...) \
  pRecord->set##Name(header.name() == parent.name() ? child.name() : header.name());
  KA_DIMENSION_VARIABLES(KA_DB_CHILD_VALUE)
#undef KA_DB_CHILD_VALUE
  return eOk;
}
