/*
 * Reads, writes and removes the dimension variables that an object overrides in its "ACAD"
 * extended data, and works out the value in force from the override, the given style and the
 * standard style. Lookups find the braced list in the chain and then step through it two items at
 * a time. Changes edit the chain that xData gave and take effect when setXData hands it back. The
 * macro near the end turns the table of dimension variables into a getter, a setter and an
 * override test for each entry, built on these functions.
 */
#include "KaDimVarOverrides.h"
#include "KaDimInfoResBufValidator.h"
#include "KaDmUtil.h"
#include "KaDbDatabase.h"
#include "KaDbDimStyleTableRecord.h"
#include "KaDbDimStyleTableRecordImpl.h"
#include "KaDbHostAppServices.h"
#include "KaDbObject.h"
#include "KaDxfCode.h"
#include "KaError.h"
#include "KaError_InvalidResBuf.h"
#include "KaSysVarValidator.h"

#include <type_traits>

namespace
{
const wchar_t* const kAcad = L"ACAD";

bool isText(const KaResBuf* p, int code, const wchar_t* text)
{
  if (!p || p->restype() != code)
    return false;
  // An item whose string cannot be read counts as no match, so the search for a brace goes on past
  // it.
  try
  {
    return p->getString() == text;
  }
  catch (const KaError&)
  {
    return false;
  }
}

bool isOpening(const KaResBuf* p)
{
  return isText(p, 1002, L"{");
}

bool isClosing(const KaResBuf* p)
{
  return isText(p, 1002, L"}");
}

// The lookups take const items but hand out the chain's own item, not a copy: setDimVar and
// removeDimVar change the chain through it.
KaResBufPtr mutableOf(const KaResBuf* p)
{
  return KaResBufPtr(const_cast<KaResBuf*>(p));
}

// The dimension style record of an id, else the standard one of the database (whose opening errors
// pass); null without a database.
KaDbDimStyleTableRecordPtr styleOf(const KaDbObjectId& styleId, const KaDbDatabase* pDb)
{
  KaDbDimStyleTableRecordPtr pStyle;
  if (!styleId.isNull())
    pStyle = KaDbDimStyleTableRecord::cast(styleId.openObject(KaDb::kForRead).get());
  // Reached for a null id, and also for one that does not open or is not a dimension style.
  if (pStyle.isNull() && pDb)
    pStyle = KaDbDimStyleTableRecord::cast(pDb->getDimStyleStandardId().safeOpenObject(KaDb::kForRead).get());
  return pStyle;
}

// The style's database goes before the object's. The result is null when neither gives one, so
// callers test it.
KaDbDatabase* databaseOf(const KaDbObjectId& styleId, const KaDbObject* pObject)
{
  if (!styleId.isNull() && styleId.database())
    return styleId.database();
  return pObject ? pObject->database() : nullptr;
}

// Codes whose override may also be stored as a block name, under the code less 337: 342 gives 5,
// 343 gives 6, 344 gives 7.
constexpr bool isArrowCode(int code)
{
  return code == 342 || code == 343 || code == 344;
}
} // namespace

KaResBufPtr findDimOverrides(const KaResBuf* pChain)
{
  for (const KaResBuf* p = pChain; p; p = p->next().get())
    if (isOpening(p))
      return mutableOf(p);
  return KaResBufPtr();
}

KaResBufPtr findDimOverride(const KaResBuf* pOpening, int code)
{
  if (!isOpening(pOpening))
    return KaResBufPtr();
  // Each step skips a code and its value, so an integer value equal to the code is not taken for
  // one. For code 41 in "{", 1070 40, 1040 2.5, 1070 41, 1040 0.18, "}" the second pair matches
  // and the item with 0.18 is returned. A code with nothing behind it ends the search.
  for (const KaResBuf* p = pOpening->next().get(); p && !p->next().isNull() && !isClosing(p);
       p = p->next()->next().get())
  {
    if (p->restype() != 1070)
      return KaResBufPtr();
    if (p->getInt16() == code)
      return p->next();
  }
  return KaResBufPtr();
}

KaResBufPtr getDimVar(const KaDbObject* pObject, int code)
{
  if (!pObject)
    return KaResBufPtr();
  KaResBufPtr pChain = pObject->xData(kAcad);
  if (pChain.isNull())
    return KaResBufPtr();
  // A chain without a list gives a null opening here, which findDimOverride takes as no override.
  return findDimOverride(findDimOverrides(pChain.get()).get(), code);
}

KaResBufPtr getVarFromDbDimension(int code, const KaDbObject* pObject)
{
  return getDimVar(pObject, code);
}

KaResBufPtr getDimVarFromStyle(const KaDbObjectId& styleId, int code, const KaDbDatabase* pDb)
{
  KaDbDimStyleTableRecordPtr pStyle = styleOf(styleId, pDb);
  if (pStyle.isNull())
    return KaResBufPtr();
  return KaDbDimStyleTableRecordImpl::getImpl(pStyle.get())->dimensionInfo().getByDxfCode(code);
}

KaResBufPtr getDimVar(const KaDbObjectId& styleId, int code, const KaDbObject* pObject)
{
  KaResBufPtr pOverride = getVarFromDbDimension(code, pObject);
  if (!pOverride.isNull())
    return pOverride;
  // The object also supplies the database of the standard style, so without an object only the
  // given style can answer.
  return getDimVarFromStyle(styleId, code, pObject ? pObject->database() : nullptr);
}

void setDimVar(KaDbObject* pObject, int code, const KaResBuf* pValue)
{
  if (!pObject || !pValue)
    throw KaError(eNullObjectPointer);
  KaResBufPtr pChain = pObject->xData(kAcad);
  if (pChain.isNull())
    pChain = KaResBuf::newRb(1001, KaString(kAcad));
  KaResBufPtr pOpening = findDimOverrides(pChain.get());
  if (pOpening.isNull())
  {
    // A new list starts empty, as "DSTYLE", "{", "}", and goes in behind the 1001 item; the pair
    // is then added below as in an existing list.
    KaResBufPtr pList = KaResBuf::newRb(1000, KaString(L"DSTYLE"));
    pOpening = KaResBuf::newRb(1002, KaString(L"{"));
    pList->setNext(pOpening.get());
    pOpening->setNext(KaResBuf::newRb(1002, KaString(L"}")).get());
    pChain->insert(pList.get());
  }
  else if (KaResBufPtr pOld = findDimOverride(pOpening.get(), code); !pOld.isNull())
  {
    // The pair keeps its place and its code; only its value item is overwritten, inside the chain.
    pOld->copyFrom(pValue);
    pObject->setXData(pChain.get());
    return;
  }
  // Only the first item of what is given: the pair holds one value.
  KaResBufPtr pItem = KaResBuf::newRb();
  pItem->copyFrom(pValue);
  KaResBufPtr pCode = KaResBuf::newRb(1070, static_cast<KaInt16>(code));
  pCode->setNext(pItem.get());
  // Code and value are linked beforehand so that they go in together, right behind the brace,
  // where findDimOverride meets them first.
  pOpening->insert(pCode.get());
  pObject->setXData(pChain.get());
}

void removeDimVar(KaDbObject* pObject, int code)
{
  if (!pObject)
    throw KaError(eNullObjectPointer);
  KaResBufPtr pChain = pObject->xData(kAcad);
  if (pChain.isNull())
    return;
  KaResBufPtr pBefore = findDimOverrides(pChain.get());
  if (pBefore.isNull())
    return;
  // pBefore trails on the item ahead of the pair, which is the brace or the previous pair's value,
  // so that the pair can be unlinked from it.
  for (KaResBufPtr p = pBefore->next(); !p.isNull() && !p->next().isNull(); p = p->next()->next())
  {
    if (p->restype() != 1070)
    {
      // This ends the search when more items follow the list; a brace at the chain's end has
      // already ended the loop.
      if (isClosing(p.get()))
        return;
      throw KaError(static_cast<KaResult>(69)); // Bad Dxf sequence
    }
    if (p->getInt16() == code)
    {
      // The item ahead is joined to what follows the value, so code and value leave together. The
      // braces stay even when the last pair goes.
      pBefore->setNext(p->next()->next().get());
      pObject->setXData(pChain.get());
      return;
    }
    pBefore = p->next();
  }
}

// The body is seen only in this file, so a T used elsewhere needs its explicit instantiation at
// the end.
template <class T>
bool safeGetDimVarValue(T& value, KaResBufPtr pItem, KaDbDatabase* pDb)
{
  if (pItem.isNull())
    return false;
  try
  {
    // A byte keeps the low eight bits, so 300 is read as 44; for a boolean, any integer but zero
    // is true.
    if constexpr (std::is_same_v<T, double>)
      value = pItem->getDouble();
    else if constexpr (std::is_same_v<T, KaString>)
      value = pItem->getString();
    else if constexpr (std::is_same_v<T, bool>)
      value = pItem->getInt16() != 0;
    else if constexpr (std::is_same_v<T, KaUInt8>)
      value = static_cast<KaUInt8>(pItem->getInt32() & 0xFF);
    else if constexpr (std::is_same_v<T, KaCmColor>)
    {
      if (pItem->restype() == 5011)
        value = pItem->getColor();
      else
      {
        const int type = KaDxfCode::_getType(pItem->restype());
        if (type != KaDxfCode::kInt16 && type != KaDxfCode::kInt32)
          throw KaError(eInvalidResBuf); // not a fallback: the caller hears of it
        const int index = pItem->getInt32();
        KaCmColor colour;
        // The range is tested before the cast, which would otherwise wrap: -1 would become 65535
        // instead of 0.
        colour.setColorIndex(static_cast<KaUInt16>(index < 0 || index > KaCmColor::MaxColorIndex ? 0 : index));
        value = colour;
      }
    }
    else if constexpr (std::is_same_v<T, KaDbHardPointerId>)
      value = pItem->getObjectId(pDb);
    else
      value = static_cast<T>(pItem->getInt16());
  }
  catch (const KaError_InvalidResBuf&)
  {
    return false;
  }
  return true;
}

// For code 343 the sources are, in order, the object's override 343, its block name under 6, and
// the style's 343. The id is null when the style has nothing readable either.
KaDbHardPointerId _kadbGetDimArrowBlock(const KaDbObjectId& styleId, const KaDbObject* pObject, int code)
{
  KaDbDatabase* pDb = databaseOf(styleId, pObject);
  if (KaResBufPtr pId = getVarFromDbDimension(code, pObject); !pId.isNull())
  {
    // An override by id cannot be resolved without a database, so this throws, while a style value
    // without one just ends in the null id.
    if (!pDb)
      throw KaError(eNoDatabase);
    return pId->getObjectId(pDb);
  }
  if (KaResBufPtr pName = getVarFromDbDimension(code - 337, pObject); !pName.isNull())
    return KaDmUtil::getArrowId(pName->getString(), pDb);
  KaResBufPtr pStyle = getDimVarFromStyle(styleId, code, pDb);
  KaDbHardPointerId id;
  if (!pStyle.isNull() && pDb && safeGetDimVarValue(id, pStyle, pDb))
    return id;
  return KaDbHardPointerId();
}

namespace
{
// The accessors below are not templates, so both sides of their "if constexpr" must compile for
// every Type. This wrapper gives the arrow lookup a matching return type; T{} only serves the
// types that do not take that path.
template <class T>
T arrowBlockAs(const KaDbObjectId& styleId, const KaDbObject* pObject, int code)
{
  if constexpr (std::is_same_v<T, KaDbHardPointerId>)
    return _kadbGetDimArrowBlock(styleId, pObject, code);
  else
    return T{};
}
} // namespace

// In the getter, a missing or unreadable value ends in the default, the English one without a
// database. In the setter the check comes before any change, so a refused value leaves the object
// as it was. For an arrow code the setter also removes the override by name, so that no older name
// stays beside the new id.
#define KA_DIM_VAR_ACCESSOR_DEF(Name, name, Type, Code, Imperial, Metric, Rule, ...)                       \
  Type kadbGet##Name(const KaDbObjectId& styleId, const KaDbObject* pObject)                              \
  {                                                                                                       \
    if constexpr (isArrowCode(Code))                                                                      \
      return arrowBlockAs<Type>(styleId, pObject, Code);                                                  \
    KaDbDatabase* pDb = databaseOf(styleId, pObject);                                                     \
    Type value{};                                                                                         \
    if (safeGetDimVarValue(value, getDimVar(styleId, Code, pObject), pDb))                               \
      return value;                                                                                       \
    if (!pDb)                                                                                             \
      return KaDimensionInfo::defVal##Name(KaDb::kEnglish);                                              \
    if (KaDbHostAppServices* pHost = pDb->appServices())                                                  \
      pHost->warning(static_cast<KaResult>(313), pObject ? pObject->objectId() : KaDbObjectId());         \
    return KaDimensionInfo::defVal##Name(pDb->getMEASUREMENT() == KaDb::kEnglish ? KaDb::kEnglish          \
                                                                                  : KaDb::kMetric);        \
  }                                                                                                       \
  void kadbSet##Name(KaDbObject* pObject, Type value, bool validate)                                      \
  {                                                                                                       \
    if (!pObject)                                                                                         \
      throw KaError(eNullObjectPointer);                                                                  \
    if (validate && !pObject->isUndoing())                                                                \
      KaSysVarValidator<Type>(pObject->database(), L## #Name, value).Validate##Rule;                     \
    KaResBufPtr pItem = KaDimInfoResBufValidator::newItem(value);                                         \
    if constexpr (isArrowCode(Code))                                                                      \
      removeDimVar(pObject, Code - 337);                                                                  \
    setDimVar(pObject, Code, pItem.get());                                                                \
  }                                                                                                       \
  bool kadbOverrideFlag_##Name(const KaDbObject* pObject)                                                 \
  {                                                                                                       \
    return !getVarFromDbDimension(Code, pObject).isNull();                                                \
  }
KA_DIMENSION_VARIABLES(KA_DIM_VAR_ACCESSOR_DEF)
#undef KA_DIM_VAR_ACCESSOR_DEF

template KA_EXPORT bool safeGetDimVarValue<double>(double&, KaResBufPtr, KaDbDatabase*);
template KA_EXPORT bool safeGetDimVarValue<KaInt16>(KaInt16&, KaResBufPtr, KaDbDatabase*);
// Unsigned 16-bit values are read as signed ones and cast, so a stored -1 comes out as 65535.
template KA_EXPORT bool safeGetDimVarValue<KaUInt16>(KaUInt16&, KaResBufPtr, KaDbDatabase*);
template KA_EXPORT bool safeGetDimVarValue<KaUInt8>(KaUInt8&, KaResBufPtr, KaDbDatabase*);
template KA_EXPORT bool safeGetDimVarValue<bool>(bool&, KaResBufPtr, KaDbDatabase*);
template KA_EXPORT bool safeGetDimVarValue<KaString>(KaString&, KaResBufPtr, KaDbDatabase*);
template KA_EXPORT bool safeGetDimVarValue<KaCmColor>(KaCmColor&, KaResBufPtr, KaDbDatabase*);
template KA_EXPORT bool safeGetDimVarValue<KaDbHardPointerId>(KaDbHardPointerId&, KaResBufPtr, KaDbDatabase*);
template KA_EXPORT bool safeGetDimVarValue<KaDb::LineWeight>(KaDb::LineWeight&, KaResBufPtr, KaDbDatabase*);
