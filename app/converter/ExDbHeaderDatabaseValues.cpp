#include "ExDbHeaderDatabaseValues.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDictionary.h"
#include "KaDbDwgFiler.h"
#include "KaDbHeaderLoadInfo.h"
#include "KaDbHeaderVariables.h"
#include "KaDbHostAppServices.h"
#include "KaError.h"
#include "KaGeVector3d.h"

#include <map>
#include <string>
#include <type_traits>

namespace
{
using Value = ExDbHeaderValues::Value;

[[noreturn]] void notYet(const KaString& name)
{
  throw KaError(eNotImplementedYet, KaString(L"header item ") + name);
}

KaInt64 integer(const Value& value)
{
  if (const KaInt64* p = std::get_if<KaInt64>(&value))
    return *p;
  if (const bool* p = std::get_if<bool>(&value))
    return *p ? 1 : 0;
  throw KaError(eInvalidInput, KaString(L"header item is no integer"));
}

template <class T>
Value toValue(const T& v)
{
  if constexpr (std::is_same_v<T, bool>)
    return v;
  else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
    return static_cast<KaInt64>(v);
  else if constexpr (std::is_same_v<T, KaGeVector3d>)
    return KaGePoint3d(v.x, v.y, v.z); // directions are filed as points
  else if constexpr (std::is_constructible_v<Value, T>)
    return v;
  else
    throw KaError(eNotApplicable, KaString(L"header item kind"));
}

template <class T>
T fromValue(const Value& value)
{
  if constexpr (std::is_same_v<T, bool>)
    return integer(value) != 0;
  else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
    return static_cast<T>(integer(value));
  else if constexpr (std::is_same_v<T, KaGeVector3d>)
  {
    const KaGePoint3d& p = std::get<KaGePoint3d>(value);
    return KaGeVector3d(p.x, p.y, p.z);
  }
  else if constexpr (std::is_constructible_v<Value, T>)
  {
    if (const T* p = std::get_if<T>(&value))
      return *p;
    throw KaError(eInvalidInput, KaString(L"header item of another type"));
  }
  else
    throw KaError(eNotApplicable, KaString(L"header item kind"));
}

struct Variable
{
  Value (*get)(const KaDbHeaderVariables&);
  void (*set)(KaDbHeaderVariables&, const Value&);
};

const std::map<std::wstring, Variable>& variables()
{
  static const std::map<std::wstring, Variable> map = [] {
    std::map<std::wstring, Variable> m;
#define EX_HV_ENTRY(Name, Type, ...)                                                                         \
  m[KaString(#Name).str()] = Variable{                                                                       \
      [](const KaDbHeaderVariables& h) -> Value { return toValue<Type>(h.get##Name()); },                    \
      [](KaDbHeaderVariables& h, const Value& v) { h.KaDbHeaderVariables::set##Name(fromValue<Type>(v)); }};
    KA_DB_HEADER_VARIABLES(EX_HV_ENTRY)
#undef EX_HV_ENTRY
    // The creation and update times of the file are the drawing's universal times.
    m[L"TDCREATE"] = m[L"TDUCREATE"];
    m[L"TDUPDATE"] = m[L"TDUUPDATE"];
    return m;
  }();
  return map;
}

// Ids the database keeps by position.
const wchar_t* const kTables[] = {L"$BLOCKTABLE",   L"$LAYERTABLE", L"$STYLETABLE",   L"$LINETYPETABLE",
                                  L"$VIEWTABLE",    L"$UCSTABLE",   L"$VPORTTABLE",   L"$APPIDTABLE",
                                  L"$DIMSTYLETABLE", L"$VXTABLE"};
const wchar_t* const kDictionaries[] = {L"ACAD_GROUP",         L"ACAD_MLINESTYLE", L"ACAD_LAYOUT",
                                        L"ACAD_PLOTSETTINGS", L"ACAD_PLOTSTYLENAME", L"ACAD_MATERIAL",
                                        L"ACAD_COLOR",        L"ACAD_VISUALSTYLE"};
constexpr int kFurtherDictionary = 14;

int indexOf(const wchar_t* const* names, int count, const KaString& name)
{
  for (int i = 0; i < count; ++i)
    if (name == names[i])
      return i;
  return -1;
}

const int kLineWeights[] = {0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
} // namespace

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
    : m_pImpl(KaDbDatabaseImpl::getImpl(pDb)), m_pFiler(pFiler)
{
}

ExDbHeaderDatabaseValues::ExDbHeaderDatabaseValues(KaDbDatabaseImpl* pDbImpl, KaDbDwgFiler* pFiler,
                                                   KaDbHeaderLoadInfo* pLoadInfo)
    : m_pImpl(pDbImpl), m_pFiler(pFiler), m_pLoadInfo(pLoadInfo)
{
}

Value ExDbHeaderDatabaseValues::value(const KaString& name, Kind)
{
  const KaDbHeaderVariables& header = *m_pImpl;
  if (auto it = variables().find(name.str()); it != variables().end())
    return it->second.get(header);
  if (name == L"HANDSEED")
    return m_pImpl->m_handseed;
  if (name.left(13) == L"$RESERVEDREAL")
    return m_pImpl->m_unnamedDoubles[name[13] - L'1'];
  if (name.left(13) == L"$RESERVEDTEXT")
    return m_pImpl->m_unnamedStrings[name[13] - L'1'];
  if (name.left(12) == L"$RESERVEDINT")
    return static_cast<KaInt64>(m_pImpl->m_unnamedInts[name[12] - L'1']);
  if (name == L"$RESERVEDSHORT")
    return static_cast<KaInt64>(m_pImpl->m_unnamedShort);
  if (const int table = indexOf(kTables, 10, name); table >= 0)
    return KaDbObjectId(m_pImpl->m_tableIds[table]);
  if (name == L"$NAMEDOBJECTS")
    return KaDbObjectId(m_pImpl->m_namedObjectsDictId);
  if (name == L"$DICTIONARY30")
    return KaDbObjectId(m_pImpl->m_dictionaryIds[kFurtherDictionary]);
  if (name.left(1) == L"$" && indexOf(kDictionaries, 8, name.mid(1)) >= 0)
  {
    // Looked up by name at the time of writing; a missing name or dictionary gives the null id.
    const KaDbObjectId dictionaryId = m_pImpl->m_namedObjectsDictId;
    if (dictionaryId.isNull())
      return KaDbObjectId();
    KaDbObjectPtr pObject = dictionaryId.openObject(KaDb::kForRead);
    if (pObject.isNull())
      return KaDbObjectId();
    KaDbDictionary* pDictionary = KaDbDictionary::cast(pObject.get());
    if (!pDictionary)
      throw KaError_NotThatKindOfClass(pObject->isA(), KaDbDictionary::desc());
    return pDictionary->getAt(name.mid(1));
  }
  if (name.left(17) == L"$CACHEDDICTIONARY")
    return KaDbObjectId(m_pImpl->m_cachedIds[std::stoi(name.mid(17).toUtf8())]);
  if (name == L"$PACKEDFLAGS")
  {
    const KaInt64 flags = (lineWeightIndex(header.getCELWEIGHT()) & 0x1F) | ((header.getENDCAPS() & 3) << 5) |
                          ((header.getJOINSTYLE() & 3) << 7) | (header.getLWDISPLAY() ? 0 : 1 << 9) |
                          (header.getXEDIT() ? 0 : 1 << 10) | (header.getEXTNAMES() ? 1 << 11 : 0) |
                          (header.getPSTYLEMODE() ? 1 << 13 : 0) | (header.getOLESTARTUP() ? 1 << 14 : 0);
    return flags;
  }
  const KaDbHostAppServices* pHost = m_pImpl->m_pHostApp;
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
  // Dimension variables, the DIM block names, the standard block and linetype records, the
  // paper-space rule and the current VX record need subsystems the core does not have yet.
  notYet(name);
}

void ExDbHeaderDatabaseValues::setValue(const KaString& name, Kind, const Value& value)
{
  KaDbHeaderVariables& header = *m_pImpl;
  if (auto it = variables().find(name.str()); it != variables().end())
    return it->second.set(header, value);
  if (name == L"HANDSEED")
  {
    m_pImpl->m_handseed = std::get<KaDbHandle>(value);
    return;
  }
  if (name.left(13) == L"$RESERVEDREAL")
  {
    m_pImpl->m_unnamedDoubles[name[13] - L'1'] = std::get<double>(value);
    return;
  }
  if (name.left(13) == L"$RESERVEDTEXT")
  {
    m_pImpl->m_unnamedStrings[name[13] - L'1'] = std::get<KaString>(value);
    return;
  }
  if (name.left(12) == L"$RESERVEDINT")
  {
    m_pImpl->m_unnamedInts[name[12] - L'1'] = static_cast<KaInt32>(integer(value));
    return;
  }
  if (name == L"$RESERVEDSHORT")
  {
    m_pImpl->m_unnamedShort = static_cast<KaInt16>(integer(value));
    return;
  }
  if (const int table = indexOf(kTables, 10, name); table >= 0)
  {
    m_pImpl->m_tableIds[table] = std::get<KaDbObjectId>(value);
    return;
  }
  if (name == L"$NAMEDOBJECTS")
  {
    m_pImpl->m_namedObjectsDictId = std::get<KaDbObjectId>(value);
    return;
  }
  if (name == L"$DICTIONARY30")
  {
    m_pImpl->m_dictionaryIds[kFurtherDictionary] = std::get<KaDbObjectId>(value);
    return;
  }
  if (name.left(1) == L"$")
  {
    if (const int dictionary = indexOf(kDictionaries, 8, name.mid(1)); dictionary >= 0)
    {
      m_pImpl->m_dictionaryIds[dictionary] = std::get<KaDbObjectId>(value);
      return;
    }
  }
  if (name.left(17) == L"$CACHEDDICTIONARY")
  {
    m_pImpl->m_cachedIds[std::stoi(name.mid(17).toUtf8())] = std::get<KaDbObjectId>(value);
    return;
  }
  if (name == L"$PACKEDFLAGS")
  {
    const KaInt64 flags = integer(value);
    header.setCELWEIGHT(static_cast<KaDb::LineWeight>(lineWeightByIndex(static_cast<int>(flags & 0x1F))));
    header.setENDCAPS(static_cast<KaDb::EndCaps>((flags >> 5) & 3));
    header.setJOINSTYLE(static_cast<KaDb::JoinStyle>((flags >> 7) & 3));
    header.setLWDISPLAY(!(flags & (1 << 9)));
    header.setXEDIT(!(flags & (1 << 10)));
    header.setEXTNAMES((flags & (1 << 11)) != 0);
    header.setPSTYLEMODE((flags & (1 << 13)) != 0);
    header.setOLESTARTUP((flags & (1 << 14)) != 0);
    return;
  }
  if (m_pLoadInfo && name.left(7) == L"$DIMBLK")
  {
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

void ExDbHeaderDatabaseValues::addTrailingReferences(KaDbDwgFiler*)
{
  // The references of a purge or wblock clone name standard records and dictionaries that the
  // core's symbol tables and styles do not provide yet.
  notYet(KaString(L"references"));
}
