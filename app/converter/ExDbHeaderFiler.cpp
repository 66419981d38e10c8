/*
 * Files the header items of a drawing database from one table, kItems, which fixes each item's
 * order, kind, version range and rule. The writer and the reader walk that table alike, so both
 * agree on what the stream holds without any markers in it. Values pass through an
 * ExDbHeaderValues object, which finds or stores them by name, kind and binding, while the filer
 * moves the data. CEPSNTYPE is remembered during a walk because it decides whether later items are
 * filed at all. Id and purge filers get a separate list of references instead, and compile-time
 * checks compare the table with the core's variable tables.
 */
#include "ExDbHeaderFiler.h"
#include "ExDbHeaderDatabaseValues.h"
#include "KaDbDwgFiler.h"
#include "KaDbHeaderVariables.h"
#include "KaDimensionInfo.h"
#include "KaError.h"

#include "ExDbHeaderItems.inc"

#include <iterator>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
using Operation = ExDbHeaderValues::Kind;
using enum ExDbHeaderValues::Kind;

// How an item departs from plain filing. A kConstant item is written from its own name and a kHost
// item from the values object, but both are dropped after reading; kFileOnly and kFileVx items go
// to file filers alone, and kCepsnid items need a CEPSNTYPE of 3. The code here files kPaperSpace
// items as it does kPlain ones.
enum Rule
{
  kPlain,
  kConstant,
  kHost,
  kFileOnly,
  kFileVx,
  kCepsnid,
  kPaperSpace
};

constexpr int kAny = 1000;

using Binding = ExDbHeaderValues::Binding;
using Id = KaDbHeaderVariables::Id;

// The dimension variables by their position in the dimension table.
enum class DimensionId : int
{
// Enumerators count from 0 in the order of the core's list, so a DimensionId also indexes
// kDimensionFits and kDimensionNames below, which expand the same list.
#define EX_DIM_ID_ROW(Name, ...) k##Name,
  KA_DIMENSION_VARIABLES(EX_DIM_ID_ROW)
#undef EX_DIM_ID_ROW
};

// Both version bounds are inclusive. For a kConstant item the name is the literal value to write,
// not the name of a variable.
struct Item
{
  Operation operation;
  const wchar_t* name;
  Binding binding;
  int fromVersion;
  int toVersion;
  Rule rule;
};

// Each EX_BIND_ macro yields two of an Item's initialisers, the wide name and the binding.
// EX_HEADER_ITEM pastes the prefix onto its Bind argument, so Header(CLAYER) becomes L"CLAYER"
// with the header table and the index of kCLAYER, and a misspelt variable fails to compile.
#define EX_BIND_Header(Name) L## #Name, Binding{Binding::kHeader, static_cast<int>(Id::k##Name)}
#define EX_BIND_HeaderAs(ItemName, Name) L## #ItemName, Binding{Binding::kHeader, static_cast<int>(Id::k##Name)}
#define EX_BIND_Dimension(ItemName, Stem) L## #ItemName, Binding{Binding::kDimension, static_cast<int>(DimensionId::k##Stem)}
#define EX_BIND_Item(Text) Text, Binding{}
#define EX_BIND_Constant(Text) Text, Binding{}
#define EX_HEADER_ITEM(Op, Bind, From, To, Rule) {Op, EX_BIND_##Bind, From, To, Rule},
constexpr Item kItems[] = {EX_DB_HEADER_ITEMS(EX_HEADER_ITEM)};
#undef EX_HEADER_ITEM
#undef EX_BIND_Constant
#undef EX_BIND_Item
#undef EX_BIND_Dimension
#undef EX_BIND_HeaderAs
#undef EX_BIND_Header

// The checks of the item table against the core's tables, made while compiling.
namespace check
{
// Written by hand so that it can run in constant evaluation. The loop stops at the first
// difference or at the end of a, and the last comparison is true only when both strings end there:
// "DIM" against "DIMSTYLE" compares the terminator with 'S' and fails.
constexpr bool same(const wchar_t* a, const char* b)
{
  for (; *a && *a == static_cast<wchar_t>(*b); ++a, ++b)
  {
  }
  return *a == static_cast<wchar_t>(*b);
}

constexpr bool same(const wchar_t* a, const wchar_t* b)
{
  for (; *a && *a == *b; ++a, ++b)
  {
  }
  return *a == *b;
}

// Folds only the letters a to z, which lets an item name match a dimension name spelt in another
// case.
constexpr bool sameIgnoringCase(const wchar_t* a, const char* b)
{
  const auto upper = [](wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; };
  for (; *a && upper(*a) == upper(static_cast<wchar_t>(*b)); ++a, ++b)
  {
  }
  return upper(*a) == upper(static_cast<wchar_t>(*b));
}

// Whether the operation files a value of the type as the keeper of the database converts it.
template <class T>
constexpr bool fits(Operation operation)
{
  // All integer kinds are accepted for any integral or enum type, whatever its width; a value too
  // wide for its item is dealt with by narrowed() when it is written.
  switch (operation)
  {
  case Bool:
  case Int8:
  case UInt8:
  case Int16:
  case Int32:
  case Int64:
    return std::is_integral_v<T> || std::is_enum_v<T>;
  case Double:
    return std::is_floating_point_v<T>;
  case String:
    return std::is_same_v<T, KaString>;
  case HardPointer:
  // Holds for KaDbObjectId itself as well as for classes derived from it.
  case HardOwner:
    return std::is_base_of_v<KaDbObjectId, T>;
  case Point2d:
    return std::is_same_v<T, KaGePoint2d>;
  case Point3d:
    return std::is_same_v<T, KaGePoint3d> || std::is_same_v<T, KaGeVector3d>;
  case Date:
    return std::is_same_v<T, KaDbDate>;
  case Colour:
    return std::is_same_v<T, KaCmColor>;
  // No typed variable suits a handle, so a DbHandle item passes the checks only without a header
  // or dimension binding.
  case DbHandle:
    return false;
  }
  return false;
}

using Fits = bool (*)(Operation);
// One instantiation of fits per variable, in table order, so that a binding's index picks the
// check for that variable's type.
#define EX_HV_FITS_ROW(Name, Type, ...) &fits<Type>,
constexpr Fits kHeaderFits[] = {KA_DB_HEADER_VARIABLES(EX_HV_FITS_ROW)};
#undef EX_HV_FITS_ROW
#define EX_DIM_FITS_ROW(Name, name, Type, ...) &fits<Type>,
constexpr Fits kDimensionFits[] = {KA_DIMENSION_VARIABLES(EX_DIM_FITS_ROW)};
#undef EX_DIM_FITS_ROW
#define EX_DIM_NAME_ROW(Name, ...) #Name,
constexpr const char* kDimensionNames[] = {KA_DIMENSION_VARIABLES(EX_DIM_NAME_ROW)};
#undef EX_DIM_NAME_ROW

// A number or a truth value, as constant items spell them.
constexpr bool isConstant(const wchar_t* text)
{
  if (same(text, L"true") || same(text, L"false"))
    return true;
  // A minus sign is not accepted, so "-1" does not count as a constant and a kConstant item spelt
  // that way stops the build.
  for (; *text; ++text)
    if (!((*text >= L'0' && *text <= L'9') || *text == L'.'))
      return false;
  return true;
}

// Both ends count: ranges 14 to 18 and 18 to 20 overlap, 14 to 17 and 18 to 20 do not.
constexpr bool overlap(const Item& a, const Item& b)
{
  return a.fromVersion <= b.toVersion && b.fromVersion <= a.toVersion;
}

// The first item that breaks a rule, or -1; a failed check below shows its position (from 0).
constexpr int firstBadItem()
{
  // Each item is compared only with those before it, so a clash is reported at the position of the
  // later one. Constants may repeat, since they stand for no stored value.
  const int n = static_cast<int>(std::size(kItems));
  for (int i = 0; i < n; ++i)
  {
    const Item& item = kItems[i];
    // The rule and the spelling must agree both ways: a constant has to look like one, and nothing
    // else may.
    if (item.fromVersion > item.toVersion || (item.rule == kConstant) != isConstant(item.name))
      return i;
    switch (item.binding.table)
    {
    case Binding::kHeader:
      // An index past the table also stops the build, because constant evaluation rejects reading
      // beyond an array.
      if (!kHeaderFits[item.binding.index](item.operation))
        return i;
      break;
    case Binding::kDimension:
      if (!kDimensionFits[item.binding.index](item.operation) ||
          !sameIgnoringCase(item.name, kDimensionNames[item.binding.index]))
        return i;
      break;
    case Binding::kNone:
      // A variable's name names that variable.
      for (const char* name : kDimensionNames)
        if (sameIgnoringCase(item.name, name))
          return i;
      break;
    }
    // An item bearing a header variable's name must be bound to that very variable, so it cannot
    // be filed by name alone or from another variable.
    for (int h = 0; h < KaDbHeaderVariables::kCount; ++h)
      if (same(item.name, KaDbHeaderVariables::kNames[h]) &&
          !(item.binding.table == Binding::kHeader && item.binding.index == h))
        return i;
    // One item per value and version.
    if (item.rule != kConstant)
      for (int j = 0; j < i; ++j)
        if (overlap(item, kItems[j]) &&
            (same(item.name, kItems[j].name) || (item.binding.table != Binding::kNone &&
                                                 item.binding.table == kItems[j].binding.table &&
                                                 item.binding.index == kItems[j].binding.index)))
          return i;
  }
  return -1;
}
static_assert(firstBadItem() == -1, "ExDbHeaderItems.inc: an item's operation does not suit its variable's type, "
                                    "its names disagree, or it repeats a value within a version");
} // namespace check

// CEPSNTYPE is recognised by its binding rather than by comparing names.
constexpr Binding kCepsnType{Binding::kHeader, static_cast<int>(Id::kCEPSNTYPE)};

bool isCepsnType(const Item& item)
{
  return item.binding.table == kCepsnType.table && item.binding.index == kCepsnType.index;
}

bool inRange(const Item& item, int version)
{
  return version >= item.fromVersion && version <= item.toVersion;
}

// The item of that name that the version carries (some variables move between versions).
const Item* findItem(const wchar_t* name, int version)
{
  // The first match is the only one, as the compile-time check forbids two items of one name
  // within a version.
  for (const Item& item : kItems)
    if (KaString(item.name) == name && inRange(item, version))
      return &item;
  return nullptr;
}

// What id-collection and purge filers see: the references of the header, then the items of the
// version-26 tail as files carry them.
const wchar_t* const kReferenceOrder[] = {
    L"$VXRECORD",   L"CLAYER",      L"TEXTSTYLE",      L"CELTYPE",           L"CMATERIAL",      L"DIMSTYLE",
    L"CMLSTYLE",    L"PUCSNAME",    L"$PUCSORTHOREF",  L"PUCSBASE",          L"UCSNAME",        L"$UCSORTHOREF",
    L"UCSBASE",     L"DIMTXSTY",    L"DIMLDRBLK",      L"DIMBLK",            L"DIMBLK1",        L"DIMBLK2",
    L"DIMLTYPE",    L"DIMLTEX1",    L"DIMLTEX2",       L"$BLOCKTABLE",       L"$LAYERTABLE",    L"$STYLETABLE",
    L"$LINETYPETABLE", L"$VIEWTABLE", L"$UCSTABLE",    L"$VPORTTABLE",       L"$APPIDTABLE",    L"$DIMSTYLETABLE",
    L"$VXTABLE",    L"$ACAD_GROUP", L"$ACAD_MLINESTYLE", L"$NAMEDOBJECTS",   L"$ACAD_LAYOUT",   L"$ACAD_PLOTSETTINGS",
    L"$ACAD_PLOTSTYLENAME", L"$ACAD_MATERIAL", L"$ACAD_COLOR", L"$ACAD_VISUALSTYLE", L"$DICTIONARY30", L"CEPSNID",
    L"$PAPERSPACE", L"$MODELSPACE", L"$BYLAYER",       L"$BYBLOCK",          L"$CONTINUOUS",
};
// Must match an item's name in kItems exactly; without a match writeReferences would never start
// the tail.
constexpr const wchar_t* kTailStart = L"CAMERADISPLAY";

// The cached dictionary ids an undo record carries after the items, in their order.
constexpr int kCachedDictionaries = 14;

// Gives "$CACHEDDICTIONARY0" to "$CACHEDDICTIONARY13", the names the values object has to know.
KaString cachedName(int i)
{
  return KaString().format(L"$CACHEDDICTIONARY%d", i);
}

// Takes a bool too, because a Bool item arrives as one from readValue, and throws for anything
// else.
KaInt64 integer(const ExDbHeaderValues::Value& value)
{
  if (const KaInt64* p = std::get_if<KaInt64>(&value))
    return *p;
  if (const bool* p = std::get_if<bool>(&value))
    return *p ? 1 : 0;
  throw KaError(eInvalidInput, KaString(L"header item is no integer"));
}

// Matches the exact alternative without converting, so an integer is refused where a double is
// due. The reference points into the value and lives no longer than it does.
template <class T>
const T& as(const ExDbHeaderValues::Value& value)
{
  if (const T* p = std::get_if<T>(&value))
    return *p;
  throw KaError(eInvalidInput, KaString(L"header item of another type"));
}

ExDbHeaderValues::Value constantOf(const Item& item)
{
  // A Bool constant is true only for the text "true"; "1" would give false. Kinds other than Bool
  // and Double are parsed as integers.
  const KaString text(item.name);
  switch (item.operation)
  {
  case Bool:
    return text == L"true";
  case Double:
    return std::stod(text.toUtf8());
  default:
    return static_cast<KaInt64>(std::stoll(text.toUtf8()));
  }
}

// The name of an item in a message: variables with their '$', values that are none as they are.
KaString nameOf(const Item& item)
{
  return item.name[0] == L'$' ? KaString(item.name) : KaString(L"$") + item.name;
}

// An integer narrowed to the item's width: its bits read signed or unsigned are the same value to a
// file; beyond them the nearest end is filed and reported.
template <class T>
T narrowed(ExDbHeaderValues& values, const Item& item, KaInt64 value)
{
  // For a 16-bit item, 65535 fits as bits and is filed as -1, while 70000 is filed as 32767 and
  // -40000 as -32768, each with a report.
  if (exFitsIntegerBits<T>(value))
    return static_cast<T>(value);
  const T filed = value < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
  values.report(KaString().format(L"%ls: value %lld does not fit its %d-bit item, filed as %lld", nameOf(item).c_str(),
                                  static_cast<long long>(value), static_cast<int>(sizeof(T) * 8),
                                  static_cast<long long>(filed)));
  return filed;
}

void writeValue(ExDbHeaderValues& values, KaDbDwgFiler* pFiler, const Item& item, const ExDbHeaderValues::Value& value)
{
  // A value of the wrong type throws before its write call is made, so nothing of that item
  // reaches the filer.
  switch (item.operation)
  {
  case Bool:
    pFiler->wrBool(integer(value) != 0);
    break;
  case Int8:
    pFiler->wrInt8(narrowed<KaInt8>(values, item, integer(value)));
    break;
  case UInt8:
    pFiler->wrUInt8(narrowed<KaUInt8>(values, item, integer(value)));
    break;
  case Int16:
    pFiler->wrInt16(narrowed<KaInt16>(values, item, integer(value)));
    break;
  case Int32:
    pFiler->wrInt32(narrowed<KaInt32>(values, item, integer(value)));
    break;
  case Int64:
    pFiler->wrInt64(integer(value));
    break;
  case Double:
    pFiler->wrDouble(as<double>(value));
    break;
  case String:
    pFiler->wrString(as<KaString>(value));
    break;
  case DbHandle:
    pFiler->wrDbHandle(as<KaDbHandle>(value));
    break;
  case HardPointer:
    pFiler->wrHardPointerId(as<KaDbObjectId>(value));
    break;
  case HardOwner:
    pFiler->wrHardOwnershipId(as<KaDbObjectId>(value));
    break;
  case Point2d:
    pFiler->wrPoint2d(as<KaGePoint2d>(value));
    break;
  case Point3d:
    pFiler->wrPoint3d(as<KaGePoint3d>(value));
    break;
  case Date:
    as<KaDbDate>(value).dwgOut(pFiler);
    break;
  case Colour:
    as<KaCmColor>(value).dwgOut(pFiler);
    break;
  }
}

ExDbHeaderValues::Value readValue(KaDbDwgFiler* pFiler, Operation operation)
{
  // Every integer width is widened to KaInt64, the one integer type that integer() and the values
  // object have to handle.
  switch (operation)
  {
  case Bool:
    return pFiler->rdBool();
  case Int8:
    return static_cast<KaInt64>(pFiler->rdInt8());
  case UInt8:
    return static_cast<KaInt64>(pFiler->rdUInt8());
  case Int16:
    return static_cast<KaInt64>(pFiler->rdInt16());
  case Int32:
    return static_cast<KaInt64>(pFiler->rdInt32());
  case Int64:
    return pFiler->rdInt64();
  case Double:
    return pFiler->rdDouble();
  case String:
    return pFiler->rdString();
  case DbHandle:
    return pFiler->rdDbHandle();
  case HardPointer:
    return pFiler->rdHardPointerId();
  case HardOwner:
    return pFiler->rdHardOwnershipId();
  case Point2d:
    return pFiler->rdPoint2d();
  case Point3d:
    return pFiler->rdPoint3d();
  case Date:
  {
    KaDbDate date;
    date.dwgIn(pFiler);
    return date;
  }
  case Colour:
  {
    KaCmColor colour;
    colour.dwgIn(pFiler);
    return colour;
  }
  }
  throw KaError(eInvalidInput);
}

// Whether the item is filed by this filer, leaving the version range aside.
bool filedBy(const Item& item, KaDb::FilerType type, KaInt64 cepsnType)
{
  // For kCepsnid the answer depends on the CEPSNTYPE met so far in the walk. Callers start it at
  // 0, so that item has to stand earlier in the table than the ones it governs.
  switch (item.rule)
  {
  case kFileOnly:
  case kFileVx:
    return type == KaDb::kFileFiler;
  case kCepsnid:
    return cepsnType == 3;
  default:
    return true;
  }
}

void writeOne(ExDbHeaderValues& values, KaDbDwgFiler* pFiler, const Item& item, KaInt64& cepsnType)
{
  const ExDbHeaderValues::Value value =
      item.rule == kConstant ? constantOf(item) : values.value(item.name, item.operation, item.binding);
  // Kept before the next item is looked at, since filedBy may need it there.
  if (isCepsnType(item))
    cepsnType = integer(value);
  writeValue(values, pFiler, item, value);
}

void writeReferences(ExDbHeaderValues& values, KaDbDwgFiler* pFiler, int version)
{
  // Asked for directly, because CEPSNID is reached here through the reference list, without a walk
  // that would have passed CEPSNTYPE first.
  KaInt64 cepsnType = integer(values.value(L"CEPSNTYPE", Int16, kCepsnType));
  for (const wchar_t* name : kReferenceOrder)
  {
    // The VX table is a reference at every version, though files carry it only up to 23.
    if (KaString(name) == L"$VXTABLE")
    {
      pFiler->wrHardOwnershipId(as<KaDbObjectId>(values.value(name, HardOwner, Binding{})));
      continue;
    }
    // Names the version does not carry are skipped. Unlike filedBy, this keeps file-only items, so
    // id and purge filers see those references too.
    const Item* pItem = findItem(name, version);
    if (!pItem || (pItem->rule == kCepsnid && cepsnType != 3))
      continue;
    writeValue(values, pFiler, *pItem, values.value(name, pItem->operation, pItem->binding));
  }
  bool tail = false;
  for (const Item& item : kItems)
  {
    // Once set, the flag stays set, so every item from CAMERADISPLAY to the table's end is written
    // if its version range allows, whatever its rule.
    tail = tail || KaString(item.name) == kTailStart;
    if (tail && inRange(item, version))
      writeOne(values, pFiler, item, cepsnType);
  }
}
} // namespace

ExDbHeaderFiler* ExDbHeaderFiler::instance()
{
  // Created on the first call and shared by all callers, who must not delete it.
  static ExDbHeaderFiler filer;
  return &filer;
}

void ExDbHeaderFiler::writeItems(ExDbHeaderValues& values, KaDbDwgFiler* pFiler)
{
  const int version = pFiler->dwgVersion();
  const KaDb::FilerType type = pFiler->filerType();
  if (type == KaDb::kIdFiler || type == KaDb::kPurgeFiler)
    writeReferences(values, pFiler, version);
  else
  {
    KaInt64 cepsnType = 0;
    for (const Item& item : kItems)
      if (inRange(item, version) && filedBy(item, type, cepsnType))
        writeOne(values, pFiler, item, cepsnType);
  }
  // A purge filer gets these after the reference list, a wblock clone filer after the ordinary
  // items.
  if (type == KaDb::kPurgeFiler || type == KaDb::kWblockCloneFiler)
    values.addTrailingReferences(pFiler);
  else if (type == KaDb::kUndoFiler)
    for (int i = 0; i < kCachedDictionaries; ++i)
      pFiler->wrHardPointerId(as<KaDbObjectId>(values.value(cachedName(i), HardPointer, Binding{})));
}

void ExDbHeaderFiler::readItems(ExDbHeaderValues& values, KaDbDwgFiler* pFiler)
{
  const KaDb::FilerType type = pFiler->filerType();
  const int version = pFiler->dwgVersion();
  KaInt64 cepsnType = 0;
  for (const Item& item : kItems)
  {
    if (!inRange(item, version) || !filedBy(item, type, cepsnType))
      continue;
    // Read before deciding whether to keep it: constants and host values still occupy the stream,
    // and skipping the read would shift every later item.
    const ExDbHeaderValues::Value value = readValue(pFiler, item.operation);
    // Taken from the stream rather than from the database, so the reader follows the choice made
    // when the data was written.
    if (isCepsnType(item))
      cepsnType = integer(value);
    if (item.rule != kConstant && item.rule != kHost)
      values.setValue(item.name, item.operation, item.binding, value);
  }
  if (type == KaDb::kUndoFiler && version >= 26)
    for (int i = 0; i < kCachedDictionaries; ++i)
      values.setValue(cachedName(i), HardPointer, Binding{}, pFiler->rdHardPointerId());
}

KaResult ExDbHeaderFiler::KaDbDatabaseImpl_dwgInFields(KaDbDatabaseImpl* pDbImpl, KaDbDwgFiler* pFiler,
                                                        KaDbHeaderLoadInfo* pLoadInfo) const
{
  // Null arguments are raised as exceptions, not returned as a result; the only result this method
  // returns is eOk.
  if (!pDbImpl || !pFiler)
    throw KaError(eNullObjectPointer);
  ExDbHeaderDatabaseValues values(pDbImpl, pFiler, pLoadInfo);
  readItems(values, pFiler);
  return eOk;
}

void ExDbHeaderFiler::KaDbDatabase_dwgOutFields(const KaDbDatabase* pDb, KaDbDwgFiler* pFiler) const
{
  if (!pDb || !pFiler)
    throw KaError(eNullObjectPointer);
  // Lives for this call only. If an item throws midway, those before it have already gone to the
  // filer.
  ExDbHeaderDatabaseValues values(pDb, pFiler);
  writeItems(values, pFiler);
}
