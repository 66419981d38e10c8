#include "ExDbHeaderFiler.h"
#include "ExDbHeaderDatabaseValues.h"
#include "KaDbDwgFiler.h"
#include "KaError.h"

#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
using Operation = ExDbHeaderValues::Kind;
using enum ExDbHeaderValues::Kind;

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

struct Item
{
  Operation operation;
  const wchar_t* name;
  int fromVersion;
  int toVersion;
  Rule rule;
};

const Item kItems[] = {
#define EX_HEADER_ITEM(Op, Name, From, To, Rule) {Op, Name, From, To, Rule},
#include "ExDbHeaderItems.inc"
    EX_DB_HEADER_ITEMS(EX_HEADER_ITEM)
#undef EX_HEADER_ITEM
};

bool inRange(const Item& item, int version)
{
  return version >= item.fromVersion && version <= item.toVersion;
}

// The item of that name that the version carries (some variables move between versions).
const Item* findItem(const wchar_t* name, int version)
{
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
constexpr const wchar_t* kTailStart = L"CAMERADISPLAY";

// The cached dictionary ids an undo record carries after the items, in their order.
constexpr int kCachedDictionaries = 14;

KaString cachedName(int i)
{
  return KaString().format(L"$CACHEDDICTIONARY%d", i);
}

KaInt64 integer(const ExDbHeaderValues::Value& value)
{
  if (const KaInt64* p = std::get_if<KaInt64>(&value))
    return *p;
  if (const bool* p = std::get_if<bool>(&value))
    return *p ? 1 : 0;
  throw KaError(eInvalidInput, KaString(L"header item is no integer"));
}

template <class T>
const T& as(const ExDbHeaderValues::Value& value)
{
  if (const T* p = std::get_if<T>(&value))
    return *p;
  throw KaError(eInvalidInput, KaString(L"header item of another type"));
}

ExDbHeaderValues::Value constantOf(const Item& item)
{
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
  using S = std::make_signed_t<T>;
  using U = std::make_unsigned_t<T>;
  if (value >= static_cast<KaInt64>(std::numeric_limits<S>::min()) &&
      (value < 0 || static_cast<KaUInt64>(value) <= static_cast<KaUInt64>(std::numeric_limits<U>::max())))
    return static_cast<T>(value);
  const T filed = value < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
  values.report(KaString().format(L"%ls: value %lld does not fit its %d-bit item, filed as %lld", nameOf(item).c_str(),
                                  static_cast<long long>(value), static_cast<int>(sizeof(T) * 8),
                                  static_cast<long long>(filed)));
  return filed;
}

void writeValue(ExDbHeaderValues& values, KaDbDwgFiler* pFiler, const Item& item, const ExDbHeaderValues::Value& value)
{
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
      item.rule == kConstant ? constantOf(item) : values.value(item.name, item.operation);
  if (KaString(item.name) == L"CEPSNTYPE")
    cepsnType = integer(value);
  writeValue(values, pFiler, item, value);
}

void writeReferences(ExDbHeaderValues& values, KaDbDwgFiler* pFiler, int version)
{
  KaInt64 cepsnType = integer(values.value(L"CEPSNTYPE", Int16));
  for (const wchar_t* name : kReferenceOrder)
  {
    // The VX table is a reference at every version, though files carry it only up to 23.
    if (KaString(name) == L"$VXTABLE")
    {
      pFiler->wrHardOwnershipId(as<KaDbObjectId>(values.value(name, HardOwner)));
      continue;
    }
    const Item* pItem = findItem(name, version);
    if (!pItem || (pItem->rule == kCepsnid && cepsnType != 3))
      continue;
    writeValue(values, pFiler, *pItem, values.value(name, pItem->operation));
  }
  bool tail = false;
  for (const Item& item : kItems)
  {
    tail = tail || KaString(item.name) == kTailStart;
    if (tail && inRange(item, version))
      writeOne(values, pFiler, item, cepsnType);
  }
}
} // namespace

ExDbHeaderFiler* ExDbHeaderFiler::instance()
{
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
  if (type == KaDb::kPurgeFiler || type == KaDb::kWblockCloneFiler)
    values.addTrailingReferences(pFiler);
  else if (type == KaDb::kUndoFiler)
    for (int i = 0; i < kCachedDictionaries; ++i)
      pFiler->wrHardPointerId(as<KaDbObjectId>(values.value(cachedName(i), HardPointer)));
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
    const ExDbHeaderValues::Value value = readValue(pFiler, item.operation);
    if (KaString(item.name) == L"CEPSNTYPE")
      cepsnType = integer(value);
    if (item.rule != kConstant && item.rule != kHost)
      values.setValue(item.name, item.operation, value);
  }
  if (type == KaDb::kUndoFiler && version >= 26)
    for (int i = 0; i < kCachedDictionaries; ++i)
      values.setValue(cachedName(i), HardPointer, pFiler->rdHardPointerId());
}

KaResult ExDbHeaderFiler::KaDbDatabaseImpl_dwgInFields(KaDbDatabaseImpl* pDbImpl, KaDbDwgFiler* pFiler,
                                                        KaDbHeaderLoadInfo* pLoadInfo) const
{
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
  ExDbHeaderDatabaseValues values(pDb, pFiler);
  writeItems(values, pFiler);
}
