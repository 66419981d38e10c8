/*
 * Moves the items of a drawing's header between the typed storage of a database and the generic
 * Value that a header reader or writer handles. value() fetches an item by name and binding, and
 * setValue() is its mirror. Both try the bound header variable first, then the dimension variable,
 * then a chain of name tests, and throw for a name that none of them knows. Two accessor tables
 * generated from macros serve the bound items, while ids, reserved fields and packed flags go
 * through the shared m_filing. An integer too large for its variable is reported and the old value
 * stays. After the items, addTrailingReferences() names the objects that a purge or wblock has to
 * keep.
 */
#include "ExDbHeaderDatabaseValues.h"
#include "KaDbSymbolTableRecord.h"
#include "KaDbAnnotationScale.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbDwgFiler.h"
#include "KaDbHeaderLoadInfo.h"
#include "KaDbHeaderVariables.h"
#include "KaDbHostAppServices.h"
#include "KaDimensionInfo.h"
#include "KaError.h"
#include "KaGeVector3d.h"
#include "KaDbSymUtil.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbViewportTable.h"

#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
using Value = ExDbHeaderValues::Value;

// Ends the name chains of value() and setValue(), so an item that no branch knows stops the filing
// instead of being skipped. Being noreturn, it lets value() end without a return statement.
[[noreturn]] void notYet(const KaString& name)
{
  throw KaError(eNotImplementedYet, KaString(L"header item ") + name);
}

// A bool counts as 0 or 1, so an item filed as a flag can feed an integer variable. A double,
// text, point or id throws eInvalidInput rather than being converted.
KaInt64 integer(const Value& value)
{
  if (const KaInt64* p = std::get_if<KaInt64>(&value))
    return *p;
  if (const bool* p = std::get_if<bool>(&value))
    return *p ? 1 : 0;
  throw KaError(eInvalidInput, KaString(L"header item is no integer"));
}

// The order of the branches matters: bool is an integral type too and has to be caught first to
// stay a bool. Classes derived from KaDbObjectId are cut down to the plain id. A type without a
// branch still compiles and throws only when its item is read.
template <class T>
Value toValue(const T& v)
{
  if constexpr (std::is_same_v<T, bool>)
    return v;
  else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
    return static_cast<KaInt64>(v);
  else if constexpr (std::is_same_v<T, KaGeVector3d>)
    return KaGePoint3d(v.x, v.y, v.z); // directions are filed as points
  else if constexpr (std::is_base_of_v<KaDbObjectId, T>)
    return KaDbObjectId(v);
  else if constexpr (std::is_constructible_v<Value, T>)
    return v;
  else
    throw KaError(eNotApplicable, KaString(L"header item kind"));
}

// Whether a value fits a variable of the type: an integer's bits read signed or unsigned.
template <class T>
bool fits(const Value& value)
{
  // Bool is left out because fromValue() takes a non-zero integer as true, so no number is out of
  // range for it. For the integer types a value that is no integer throws in integer() instead of
  // giving false.
  if constexpr ((std::is_integral_v<T> || std::is_enum_v<T>) && !std::is_same_v<T, bool>)
  {
    using I = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
    // An enum is measured by its underlying type and not by its enumerators, so a number that
    // names no enumerator still passes.
    return exFitsIntegerBits<I>(integer(value));
  }
  else
    return true;
}

// A value as a message shows it.
KaString textOf(const Value& value)
{
  if (const KaInt64* p = std::get_if<KaInt64>(&value))
    return KaString().format(L"%lld", static_cast<long long>(*p));
  if (const bool* p = std::get_if<bool>(&value))
    return KaString(*p ? L"1" : L"0");
  // Seventeen significant digits are enough to tell any two doubles apart.
  if (const double* p = std::get_if<double>(&value))
    return KaString().format(L"%.17g", *p);
  // Texts, points and ids show as nothing. The range message does not need them, since fits()
  // refuses integers only.
  return KaString();
}

// The way back from toValue(). Call it for integers and enums only after fits<T>() agreed, because
// the cast here does not check the range.
template <class T>
T fromValue(const Value& value)
{
  if constexpr (std::is_same_v<T, bool>)
    return integer(value) != 0;
  else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
    return static_cast<T>(integer(value)); // after fits<T>: the same bits
  else if constexpr (std::is_same_v<T, KaGeVector3d>)
  {
    // toValue() files a direction as a point, so a point is what has to be here; std::get throws
    // std::bad_variant_access for anything else.
    const KaGePoint3d& p = std::get<KaGePoint3d>(value);
    return KaGeVector3d(p.x, p.y, p.z);
  }
  else if constexpr (std::is_base_of_v<KaDbObjectId, T> && !std::is_same_v<T, KaDbObjectId>)
    return T(fromValue<KaDbObjectId>(value));
  else if constexpr (std::is_constructible_v<Value, T>)
  {
    // The stored alternative has to match exactly: an integer given for a double variable throws
    // and is not converted.
    if (const T* p = std::get_if<T>(&value))
      return *p;
    throw KaError(eInvalidInput, KaString(L"header item of another type"));
  }
  else
    throw KaError(eNotApplicable, KaString(L"header item kind"));
}

// A variable's accessors; set() stores nothing and gives false for a value that does not fit it.
struct Variable
{
  // Plain function pointers suffice because the table's lambdas capture nothing; the object to
  // work on is passed in on each call.
  Value (*get)(const KaDbHeaderVariables&);
  bool (*set)(KaDbHeaderVariables&, const Value&);
};

// By KaDbHeaderVariables::Id.
#define EX_HV_ENTRY(Name, ...)                                                                               \
  Variable{[](const KaDbHeaderVariables& h) -> Value {                                                       \
             using V = KaDbHeaderVariables::Variable<KaDbHeaderVariables::Id::k##Name>;                      \
             return toValue<V::Type>(V::get(h));                                                            \
           },                                                                                                \
           [](KaDbHeaderVariables& h, const Value& v) {                                                      \
             using V = KaDbHeaderVariables::Variable<KaDbHeaderVariables::Id::k##Name>;                      \
             if (!fits<V::Type>(v))                                                                          \
               return false;                                                                                 \
             V::set(h, fromValue<V::Type>(v));                                                               \
             return true;                                                                                    \
           }},
// variableOf() uses binding.index as a subscript without a check, so the entries have to stay in
// the order by which the bindings were numbered. Both come right as long as the list macro is the
// one source.
const Variable kVariables[] = {KA_DB_HEADER_VARIABLES(EX_HV_ENTRY)};
#undef EX_HV_ENTRY

// The dimension variables, stored raw in the database's record, by their position in the table.
struct DimensionVariable
{
  Value (*get)(const KaDimensionInfo&);
  bool (*set)(KaDimensionInfo&, const Value&);
};

// Name builds the setter and name is the getter, so an entry for Dimfoo and dimfoo would call
// setDimfoo() and dimfoo(). Type picks the conversions, and a refused value returns before the
// setter is reached.
#define EX_DIM_ENTRY(Name, name, Type, ...)                                                                  \
  DimensionVariable{[](const KaDimensionInfo& d) -> Value { return toValue<Type>(d.name()); },               \
                    [](KaDimensionInfo& d, const Value& v) {                                                 \
                      if (!fits<Type>(v))                                                                    \
                        return false;                                                                        \
                      d.set##Name(fromValue<Type>(v));                                                       \
                      return true;                                                                           \
                    }},
const DimensionVariable kDimensionVariables[] = {KA_DIMENSION_VARIABLES(EX_DIM_ENTRY)};
#undef EX_DIM_ENTRY

// The legacy forms older files carry in place of DIMATFIT/DIMTMOVE and DIMLUNIT/DIMFRAC.
const DimensionVariable kDimfit{[](const KaDimensionInfo& d) -> Value { return KaInt64(d.dimfit()); },
                                [](KaDimensionInfo& d, const Value& v) {
                                  if (!fits<int>(v))
                                    return false;
                                  d.setDimfit(static_cast<int>(integer(v)));
                                  return true;
                                }};
const DimensionVariable kDimunit{[](const KaDimensionInfo& d) -> Value { return KaInt64(d.dimunit()); },
                                 [](KaDimensionInfo& d, const Value& v) {
                                   if (!fits<int>(v))
                                     return false;
                                   d.setDimunit(static_cast<int>(integer(v)));
                                   return true;
                                 }};

// The header variable an item is bound to; null for any other item.
const Variable* variableOf(ExDbHeaderValues::Binding binding)
{
  return binding.table == ExDbHeaderValues::Binding::kHeader ? &kVariables[binding.index] : nullptr;
}

// The dimension variable an item is bound to, or the legacy form it names; null for any other item.
const DimensionVariable* dimensionVariableOf(const KaString& name, ExDbHeaderValues::Binding binding)
{
  if (binding.table == ExDbHeaderValues::Binding::kDimension)
    return &kDimensionVariables[binding.index];
  // The two legacy items have no row in either table and arrive unbound, so only their name
  // identifies them. Other unbound names give null here and go on to the name chains of the
  // callers.
  if (binding.table == ExDbHeaderValues::Binding::kNone)
  {
    if (name == L"DIMFIT")
      return &kDimfit;
    if (name == L"DIMUNIT")
      return &kDimunit;
  }
  return nullptr;
}

using Slots = KaDbDatabaseFiling;

// Ids the database keeps by place, by the names of their header items.
struct Slot
{
  const wchar_t* name;
  // An int because the arrays hold values of different enums. The caller casts it back to the enum
  // that belongs to the array it searched, so an entry placed in the wrong array would address the
  // wrong kind of slot.
  int slot;
};
const Slot kTables[] = {{L"$BLOCKTABLE", Slots::kBlockTable},         {L"$LAYERTABLE", Slots::kLayerTable},
                        {L"$STYLETABLE", Slots::kTextStyleTable},     {L"$LINETYPETABLE", Slots::kLinetypeTable},
                        {L"$VIEWTABLE", Slots::kViewTable},           {L"$UCSTABLE", Slots::kUCSTable},
                        {L"$VPORTTABLE", Slots::kViewportTable},      {L"$APPIDTABLE", Slots::kRegAppTable},
                        {L"$DIMSTYLETABLE", Slots::kDimStyleTable},   {L"$VXTABLE", Slots::kVXTable}};
// The name without its leading $ is also the key that value() looks up in the named-objects
// dictionary: "$ACAD_LAYOUT" finds "ACAD_LAYOUT". Changing a name here therefore changes which
// dictionary is written.
const Slot kDictionaries[] = {{L"$ACAD_GROUP", Slots::kGroupDict},
                              {L"$ACAD_MLINESTYLE", Slots::kMLStyleDict},
                              {L"$ACAD_LAYOUT", Slots::kLayoutDict},
                              {L"$ACAD_PLOTSETTINGS", Slots::kPlotSettingsDict},
                              {L"$ACAD_PLOTSTYLENAME", Slots::kPlotStyleNameDict},
                              {L"$ACAD_MATERIAL", Slots::kMaterialDict},
                              {L"$ACAD_COLOR", Slots::kColorDict},
                              {L"$ACAD_VISUALSTYLE", Slots::kVisualStyleDict}};
// The dictionary only versions 30 and newer file: kept in the slot no other item uses.
constexpr Slots::DictionarySlot kFurtherDictionary = Slots::kUnusedDict;
// The cached dictionaries an undo record carries after the items, in the order it carries them.
const Slots::DictionarySlot kUndoDictionaries[] = {
    Slots::kLayoutDict,          Slots::kPlotSettingsDict,      Slots::kColorDict,         Slots::kMaterialDict,
    Slots::kVisualStyleDict,     Slots::kTableStyleDict,        Slots::kMLeaderStyleDict,  Slots::kPlotStyleNameDict,
    Slots::kScaleListDict,       Slots::kDetailViewStyleDict,   Slots::kSectionViewStyleDict, Slots::kPointCloudDict,
    Slots::kMLStyleDict,         Slots::kGroupDict};
// Standard records kept in the record's cache.
const Slot kCachedRecords[] = {{L"$VXRECORD", Slots::kVXHead},           {L"$UCSORTHOREF", Slots::kUcsOrthoRef},
                               {L"$PUCSORTHOREF", Slots::kPUcsOrthoRef}, {L"$MODELSPACE", Slots::kModelSpace},
                               {L"$BYLAYER", Slots::kLinetypeByLayer},   {L"$BYBLOCK", Slots::kLinetypeByBlock},
                               {L"$CONTINUOUS", Slots::kLinetypeContinuous}};

// Gives -1 for an unknown name, so callers test for >= 0 and not for a non-zero result.
template <std::size_t N>
int slotOf(const Slot (&slots)[N], const KaString& name)
{
  for (const Slot& s : slots)
    if (name == s.name)
      return s.slot;
  return -1;
}

// A cached id can outlast its record: it is then not null, but erased, and must not be written as
// a standard record.
bool isLive(const KaDbObjectId& id)
{
  return !id.isNull() && !id.isErased();
}

// The standard record to write: the cached id while it is live, else the database's own lookup,
// which needs the symbol tables (3 until they exist).
KaDbObjectId standardRecord(KaDbDatabase* pDb, int slot)
{
  const KaDbObjectId cached = KaDbDatabaseFiling(pDb).cachedId(static_cast<Slots::CachedSlot>(slot));
  if (isLive(cached))
    return cached;
  // Reached only when the cached id is null or erased. The database's answer is returned without
  // being put back into the cache.
  switch (slot)
  {
  case Slots::kModelSpace:
    return pDb->getModelSpaceId();
  case Slots::kLinetypeByLayer:
    return pDb->getLinetypeByLayerId();
  case Slots::kLinetypeByBlock:
    return pDb->getLinetypeByBlockId();
  case Slots::kLinetypeContinuous:
    return pDb->getLinetypeContinuousId();
  default:
    return cached; // kept as read: the current VX record and the orthographic reference UCSs
  }
}

// The name of the block a DIMBLK variable refers to, as versions 21 and older file it.
KaString blockName(const KaDbObjectId& id)
{
  if (id.isNull())
    return KaString();
  KaDbObjectPtr pObject = id.openObject(KaDb::kForRead, true);
  // An id that opens nothing is filed as an empty name, just as a null id is. Only an object of
  // another class throws.
  if (pObject.isNull())
    return KaString();
  KaSmartPtr<KaDbSymbolTableRecord> pRecord = KaDbSymbolTableRecord::cast(pObject.get());
  if (pRecord.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"header item DIMBLK names no block"));
  return pRecord->getName();
}

// The position of a weight is the index that gets packed into the flags, so the order is part of
// the file format. Both functions below rely on there being 24 entries; indexes 29 to 31 of the
// five-bit range are taken by the three special weights.
const int kLineWeights[] = {0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
} // namespace

// Turns a line weight into its five-bit index: 25 is at position 7 and 50 at position 11. A weight
// that is not in the list gets 31, the index of the default, so 26 would come back from
// lineWeightByIndex() as kLnWtByLwDefault.
int ExDbHeaderDatabaseValues::lineWeightIndex(int lineWeight)
{
  switch (lineWeight)
  {
  case KaDb::kLnWtByLayer:
    return 29;
  case KaDb::kLnWtByBlock:
    return 30;
  case KaDb::kLnWtByLwDefault:
    return 31;
  }
  for (int i = 0; i < 24; ++i)
    if (kLineWeights[i] == lineWeight)
      return i;
  return 31;
}

// The inverse of lineWeightIndex(). Indexes that stand for no weight, 24 to 28 among them, give
// the default, so any five bits read from a file have a result.
int ExDbHeaderDatabaseValues::lineWeightByIndex(int index)
{
  if (index >= 0 && index < 24)
    return kLineWeights[index];
  if (index == 29)
    return KaDb::kLnWtByLayer;
  if (index == 30)
    return KaDb::kLnWtByBlock;
  return KaDb::kLnWtByLwDefault;
}

ExDbHeaderDatabaseValues::ExDbHeaderDatabaseValues(const KaDbDatabase* pDb, KaDbDwgFiler* pFiler)
    : m_filing(pDb), m_pFiler(pFiler)
{
}

// The form for a load: the load info collects the block names of the DIMBLK items. The filer is
// asked for its type when $PAPERSPACE passes, in either direction, so it may not be null when that
// item occurs.
ExDbHeaderDatabaseValues::ExDbHeaderDatabaseValues(KaDbDatabaseImpl* pDbImpl, KaDbDwgFiler* pFiler,
                                                   KaDbHeaderLoadInfo* pLoadInfo)
    : m_filing(pDbImpl), m_pFiler(pFiler), m_pLoadInfo(pLoadInfo)
{
}

// Bound items are answered from the accessor tables before any name is compared in the chain
// below. The Kind is not used; the type of the result follows from where the item is stored.
Value ExDbHeaderDatabaseValues::value(const KaString& name, Kind, Binding binding)
{
  const KaDbHeaderVariables& header = m_filing.header();
  if (const Variable* pVariable = variableOf(binding))
    return pVariable->get(header);
  if (const DimensionVariable* pVariable = dimensionVariableOf(name, binding))
    return pVariable->get(m_filing.dimensionInfo());
  if (name == L"HANDSEED")
    return m_filing.storedHandseed();
  // The prefix is 13 characters long and the digit behind it counts from 1: "$RESERVEDREAL1" is
  // index 0 and "$RESERVEDREAL2" index 1. Only that one digit is read.
  if (name.left(13) == L"$RESERVEDREAL")
    return m_filing.reservedReal(name[13] - L'1');
  if (name.left(13) == L"$RESERVEDTEXT")
    return m_filing.reservedText(name[13] - L'1');
  if (name.left(12) == L"$RESERVEDINT")
    return static_cast<KaInt64>(m_filing.reservedInt(name[12] - L'1'));
  if (name == L"$RESERVEDSHORT")
    return static_cast<KaInt64>(m_filing.reservedShort());
  if (const int table = slotOf(kTables, name); table >= 0)
    return KaDbObjectId(m_filing.tableId(static_cast<Slots::TableSlot>(table)));
  if (name == L"$NAMEDOBJECTS")
    return KaDbObjectId(m_filing.namedObjectsDictionaryId());
  if (name == L"$DICTIONARY30")
    return KaDbObjectId(m_filing.dictionaryId(kFurtherDictionary));
  if (const int slot = slotOf(kCachedRecords, name); slot >= 0)
    return standardRecord(m_filing.database(), slot);
  if (name == L"$PAPERSPACE")
  {
    // An incremental save repeats the paper space of the last save; any other write takes the one
    // the database has now.
    const KaDbObjectId id = m_filing.isIncrementalSave() ? m_filing.lastSavedPaperSpaceId()
                                                        : m_filing.database()->getPaperSpaceId();
    // Reading this item has a side effect: a write to a file remembers the id it wrote, which a
    // later incremental save then repeats. Other filers, such as the one for undo, must not
    // disturb that memory.
    if (m_pFiler->filerType() == KaDb::kFileFiler)
      m_filing.lastSavedPaperSpaceId() = id;
    return id;
  }
  if (name == L"$DIMBLKNAME")
    return blockName(m_filing.dimensionInfo().dimblk());
  if (name == L"$DIMBLK1NAME")
    return blockName(m_filing.dimensionInfo().dimblk1());
  if (name == L"$DIMBLK2NAME")
    return blockName(m_filing.dimensionInfo().dimblk2());
  if (slotOf(kDictionaries, name) >= 0)
  {
    // Looked up by name at the time of writing; a missing name or dictionary gives the null id.
    const KaDbObjectId dictionaryId = m_filing.namedObjectsDictionaryId();
    if (dictionaryId.isNull())
      return KaDbObjectId();
    KaDbObjectPtr pObject = dictionaryId.openObject(KaDb::kForRead);
    if (pObject.isNull())
      return KaDbObjectId();
    KaDbDictionary* pDictionary = KaDbDictionary::cast(pObject.get());
    // A missing dictionary is normal and gives the null id above, but an object of another class
    // in its place stops the write.
    if (!pDictionary)
      throw KaError_NotThatKindOfClass(pObject->isA(), KaDbDictionary::desc());
    return pDictionary->getAt(name.mid(1));
  }
  // The number after the 17-character prefix is the position in kUndoDictionaries:
  // "$CACHEDDICTIONARY2" is the colour dictionary. Numbers run from 0 to 13. Unlike the items
  // above, these come straight from the cache.
  if (name.left(17) == L"$CACHEDDICTIONARY")
    return KaDbObjectId(m_filing.dictionaryId(kUndoDictionaries[std::stoi(name.mid(17).toUtf8())]));
  if (name == L"$PACKEDFLAGS")
  {
    // Bits 0-4 hold the line weight index, 5-6 ENDCAPS, 7-8 JOINSTYLE; bits 9 and 10 are set when
    // LWDISPLAY and XEDIT are off; 11, 13 and 14 are set when EXTNAMES, PSTYLEMODE and OLESTARTUP
    // are on. Weight 25 (index 7), ENDCAPS 2 and JOINSTYLE 1 with LWDISPLAY, XEDIT and EXTNAMES on
    // and the rest off give 7 + 64 + 128 + 2048 = 2247.
    const KaInt64 flags = (lineWeightIndex(header.getCELWEIGHT()) & 0x1F) | ((header.getENDCAPS() & 3) << 5) |
                          ((header.getJOINSTYLE() & 3) << 7) | (header.getLWDISPLAY() ? 0 : 1 << 9) |
                          (header.getXEDIT() ? 0 : 1 << 10) | (header.getEXTNAMES() ? 1 << 11 : 0) |
                          (header.getPSTYLEMODE() ? 1 << 13 : 0) | (header.getOLESTARTUP() ? 1 << 14 : 0);
    return flags;
  }
  // These settings belong to the host application and not to the drawing. Without host services
  // their names end in notYet() like unknown ones.
  const KaDbHostAppServices* pHost = m_filing.hostAppServices();
  if (pHost)
  {
    if (name == L"BLIPMODE")
      return pHost->getBLIPMODE();
    if (name == L"ATTREQ")
      return pHost->getATTREQ();
    if (name == L"ATTDIA")
      return pHost->getATTDIA();
    if (name == L"DELOBJ")
      return pHost->getDELOBJ();
    if (name == L"DRAGMODE")
      return static_cast<KaInt64>(pHost->getDRAGMODE());
    if (name == L"OSMODE")
      return static_cast<KaInt64>(pHost->getOSMODE());
    if (name == L"COORDS")
      return static_cast<KaInt64>(pHost->getCOORDS());
    if (name == L"PICKSTYLE")
      return static_cast<KaInt64>(pHost->getPICKSTYLE());
  }
  notYet(name);
}

// The text is dropped when there is no database or the database has no host services.
void ExDbHeaderDatabaseValues::report(const KaString& text)
{
  if (KaDbHostAppServices* pHost = m_filing.database() ? m_filing.database()->appServices() : nullptr)
    pHost->warning(text);
}

// Takes the branches in nearly the order of value(). An integer that does not fit is reported and
// the load goes on, while a value of the wrong type throws.
void ExDbHeaderDatabaseValues::setValue(const KaString& name, Kind, Binding binding, const Value& value)
{
  KaDbHeaderVariables& header = m_filing.header();
  // A value the variable cannot hold leaves the variable as it is.
  const auto keep = [&](const Value& kept) {
    // Names come with and without the leading $, and the message shows both alike: 5000000000 for
    // DIMUNIT reads "$DIMUNIT: value 5000000000 out of range, kept 2" if 2 was stored.
    const KaString shown = name.left(1) == L"$" ? name : L"$" + name;
    report(shown + L": value " + textOf(value) + L" out of range, kept " + textOf(kept));
  };
  if (const Variable* pVariable = variableOf(binding))
  {
    // A refused set() has stored nothing, so get() still gives the old value for the message.
    if (!pVariable->set(header, value))
      keep(pVariable->get(header));
    return;
  }
  if (const DimensionVariable* pVariable = dimensionVariableOf(name, binding))
  {
    if (!pVariable->set(m_filing.dimensionInfo(), value))
      keep(pVariable->get(m_filing.dimensionInfo()));
    return;
  }
  if (name == L"HANDSEED")
  {
    // This std::get and those below want exactly the named type and throw std::bad_variant_access
    // for another one.
    m_filing.setStoredHandseed(std::get<KaDbHandle>(value));
    return;
  }
  if (name.left(13) == L"$RESERVEDREAL")
  {
    m_filing.reservedReal(name[13] - L'1') = std::get<double>(value);
    return;
  }
  if (name.left(13) == L"$RESERVEDTEXT")
  {
    m_filing.reservedText(name[13] - L'1') = std::get<KaString>(value);
    return;
  }
  if (name.left(12) == L"$RESERVEDINT")
  {
    // A reference into the stored fields: the assignment below changes the database's value, and
    // on refusal the same reference supplies the kept one.
    KaInt32& kept = m_filing.reservedInt(name[12] - L'1');
    if (fits<KaInt32>(value))
      kept = static_cast<KaInt32>(integer(value));
    else
      keep(static_cast<KaInt64>(kept));
    return;
  }
  if (name == L"$RESERVEDSHORT")
  {
    if (fits<KaInt16>(value))
      m_filing.reservedShort() = static_cast<KaInt16>(integer(value));
    else
      keep(static_cast<KaInt64>(m_filing.reservedShort()));
    return;
  }
  if (const int table = slotOf(kTables, name); table >= 0)
  {
    m_filing.tableId(static_cast<Slots::TableSlot>(table)) = std::get<KaDbObjectId>(value);
    return;
  }
  if (name == L"$NAMEDOBJECTS")
  {
    m_filing.namedObjectsDictionaryId() = std::get<KaDbObjectId>(value);
    return;
  }
  if (name == L"$DICTIONARY30")
  {
    m_filing.dictionaryId(kFurtherDictionary) = std::get<KaDbObjectId>(value);
    return;
  }
  if (const int dictionary = slotOf(kDictionaries, name); dictionary >= 0)
  {
    // Only the cache is filled here. value() ignores it for these names and asks the named-objects
    // dictionary, but the $CACHEDDICTIONARY items read the same slots.
    m_filing.dictionaryId(static_cast<Slots::DictionarySlot>(dictionary)) = std::get<KaDbObjectId>(value);
    return;
  }
  if (name.left(17) == L"$CACHEDDICTIONARY")
  {
    m_filing.dictionaryId(kUndoDictionaries[std::stoi(name.mid(17).toUtf8())]) = std::get<KaDbObjectId>(value);
    return;
  }
  if (const int slot = slotOf(kCachedRecords, name); slot >= 0)
  {
    // Stored without a check for erased records; standardRecord() makes that check when the item
    // is written.
    m_filing.cachedId(static_cast<Slots::CachedSlot>(slot)) = std::get<KaDbObjectId>(value);
    return;
  }
  if (name == L"$PAPERSPACE")
  {
    // Remembered as the paper space of the last save only when it comes from a file or a persistent copy.
    if (m_pFiler->filerType() == KaDb::kFileFiler || m_pFiler->isPersistentMode())
      m_filing.lastSavedPaperSpaceId() = std::get<KaDbObjectId>(value);
    return;
  }
  if (name == L"$PACKEDFLAGS")
  {
    // Undoes the packing in value(), and the two must change together. 2247 gives index 7, ENDCAPS
    // 2, JOINSTYLE 1 and EXTNAMES on. Bits that value() does not set are ignored.
    const KaInt64 flags = integer(value);
    header.setCELWEIGHT(static_cast<KaDb::LineWeight>(lineWeightByIndex(static_cast<int>(flags & 0x1F))));
    header.setENDCAPS(static_cast<KaDb::EndCaps>((flags >> 5) & 3));
    header.setJOINSTYLE(static_cast<KaDb::JoinStyle>((flags >> 7) & 3));
    // Bits 9 and 10 mean "off", so a word of 0 turns LWDISPLAY and XEDIT on and leaves the other
    // switches off.
    header.setLWDISPLAY(!(flags & (1 << 9)));
    header.setXEDIT(!(flags & (1 << 10)));
    header.setEXTNAMES((flags & (1 << 11)) != 0);
    header.setPSTYLEMODE((flags & (1 << 13)) != 0);
    header.setOLESTARTUP((flags & (1 << 14)) != 0);
    return;
  }
  if (name.left(7) == L"$DIMBLK")
  {
    // Names only matter to a load, which turns them into block ids afterwards.
    if (!m_pLoadInfo)
      return;
    const KaString text = std::get<KaString>(value);
    if (name == L"$DIMBLKNAME")
      m_pLoadInfo->m_dimblk = text;
    else if (name == L"$DIMBLK1NAME")
      m_pLoadInfo->m_dimblk1 = text;
    else
      m_pLoadInfo->m_dimblk2 = text;
    return;
  }
  notYet(name);
}

namespace
{
// The entry of that name in a dictionary; null when the dictionary is missing or is none.
KaDbObjectId entryOf(const KaDbObjectId& dictionaryId, const wchar_t* name)
{
  if (dictionaryId.isNull())
    return KaDbObjectId();
  KaDbObjectPtr pObject = dictionaryId.openObject(KaDb::kForRead);
  KaDbDictionary* pDictionary = KaDbDictionary::cast(pObject.get());
  // A name the dictionary lacks gives the null id, which keep() in addTrailingReferences() passes
  // over.
  return pDictionary ? pDictionary->getAt(KaString(name)) : KaDbObjectId();
}

// Keys of the visual style dictionary, so spelling and spaces have to match it. A style that a
// drawing lacks is simply not referenced.
const wchar_t* const kKeptVisualStyles[] = {
    L"Flat",         L"FlatWithEdges", L"Gouraud",      L"GouraudWithEdges", L"2dWireframe", L"Wireframe",
    L"Hidden",       L"Basic",         L"Realistic",    L"Conceptual",       L"Dim",         L"Brighten",
    L"Thicken",      L"Linepattern",   L"Facepattern",  L"ColorChange",      L"JitterOff",   L"OverhangOff",
    L"EdgeColorOff", L"Shades of Gray", L"Sketchy",     L"X-Ray",            L"Shaded with edges", L"Shaded"};

// The viewport-table records named "*Active", live ones, in table order.
std::vector<KaDbObjectId> activeViewports(KaDbDatabase* pDb)
{
  // A list because several records can bear this name, one for each tile of a split model view.
  std::vector<KaDbObjectId> ids;
  KaDbViewportTablePtr pTable = KaDbViewportTable::cast(pDb->getViewportTableId().openObject(KaDb::kForRead).get());
  if (pTable.isNull())
    return ids;
  for (KaSmartPtr<KaDbSymbolTableIterator> pIt = pTable->newIterator(); !pIt->done(); pIt->step())
  {
    const KaDbObjectId id = pIt->getRecordId();
    KaDbSymbolTableRecordPtr pRecord = KaDbSymbolTableRecord::cast(id.openObject(KaDb::kForRead).get());
    if (!pRecord.isNull() && KaDbSymUtil::isViewportActiveName(pRecord->getName()))
      ids.push_back(id);
  }
  return ids;
}
} // namespace

// Hands the filer hard pointer references to objects that have to survive although no item may
// point at them. A wblock clone gets a short fixed set and returns; every other filer gets the
// full list. Call it with the database complete, since it opens dictionaries and the viewport
// table.
void ExDbHeaderDatabaseValues::addTrailingReferences(KaDbDwgFiler* pFiler)
{
  KaDbDatabase* pDb = m_filing.database();
  const KaDbHeaderVariables& header = m_filing.header();
  const auto keep = [&](const KaDbObjectId& id) {
    // Many of the lookups below may find nothing, so null ids are dropped here and no caller has
    // to test.
    if (!id.isNull())
      pFiler->addReference(id, KaDb::kHardPointerRef);
  };
  // A style current in the drawing, and the dictionary's "Standard" when it is another one.
  const auto keepStyles = [&](const KaDbObjectId& dictionaryId, const KaDbObjectId& current) {
    keep(current);
    const KaDbObjectId standard = entryOf(dictionaryId, L"Standard");
    // With "Standard" itself current the style is referenced once, not twice. With no current
    // style "Standard" is still kept.
    if (standard != current)
      keep(standard);
  };
  if (pFiler->filerType() == KaDb::kWblockCloneFiler)
  {
    // What every drawing a wblock makes must have.
    keep(pDb->getRegAppAcadId());
    keep(pDb->getLayerZeroId());
    keep(pDb->getTextStyleStandardId());
    keep(pDb->getDimStyleStandardId());
    return;
  }
  // A purge keeps what the drawing itself needs.
  keep(pDb->globalMaterialId());
  keep(pDb->byBlockMaterialId());
  keep(pDb->byLayerMaterialId());
  keep(pDb->getRegAppAcadId());
  // The standard dictionaries as the named-objects dictionary holds them now.
  const KaDbObjectId namedObjects = m_filing.namedObjectsDictionaryId();
  keepStyles(entryOf(namedObjects, L"ACAD_MLINESTYLE"), header.getCMLSTYLE());
  keep(entryOf(namedObjects, L"ACAD_SCALELIST"));
  // The current annotation scale is held as an object and not as an id, so the cast is needed to
  // reach the id of its record. With no scale set, or one of another class, nothing is added.
  if (const auto* pScale = dynamic_cast<const KaDbAnnotationScale*>(header.getCANNOSCALE().get()))
    keep(pScale->record().m_scaleId);
  keepStyles(entryOf(namedObjects, L"ACAD_TABLESTYLE"), header.getCTABLESTYLE());
  keepStyles(entryOf(namedObjects, L"ACAD_MLEADERSTYLE"), header.getCMLEADERSTYLE());
  // For the two view styles only the current one is kept, without a search for "Standard".
  keep(header.getCVIEWDETAILSTYLE());
  keep(header.getCVIEWSECTIONSTYLE());
  for (const KaDbObjectId& id : activeViewports(pDb))
    keep(id);
  // Without this dictionary the id is null, and entryOf() then gives null for each name in the
  // loop, so nothing is added.
  const KaDbObjectId visualStyles = entryOf(namedObjects, L"ACAD_VISUALSTYLE");
  for (const wchar_t* name : kKeptVisualStyles)
    keep(entryOf(visualStyles, name));
}
