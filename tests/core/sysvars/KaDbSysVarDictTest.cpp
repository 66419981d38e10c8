// The system-variable dictionary: every key read and written back by name, the conversions of the values,
// the two setters the dictionary replaces, and the refusals of the access by name.

#include "KaDmUtil.h"
#include "KaSysVarFixture.h"
#include "KaDbDictionary.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbSymUtil.h"
#include "KaDbSymbolTable.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbUCSTableRecord.h"
#include "KaDbHostAppServices.h"
#include "KaRxEventImpl.h"
#include "DaRodudoReactor.h"
#include "KaStaticRxObject.h"
#include "KaDbUndoFiler.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbSysVarDict.h"
#include "KaError_InvalidSysvarValue.h"
#include "KaError_ModelSpaceSysvar.h"
#include "KaError_UnknownSysvar.h"
#include "KaDbQuasiVariables.h"
#include "KaDbQuasiVariables.inc"
#include "KaResBuf.h"
#include "KaResultOf.h"
#include "KaRxDictionaryIterator.h"

#include <map>
#include <string>
#include <vector>

namespace
{
int restypeOf(KaSysVarForm form)
{
  switch (form)
  {
  case KaSysVarForm::kReal:
  case KaSysVarForm::kDate:
    return 5001;
  case KaSysVarForm::kAngle:
    return 5008;
  case KaSysVarForm::kBoolean:
    return 290;
  case KaSysVarForm::kInt8:
    return 280;
  case KaSysVarForm::kInt64:
    return 160;
  case KaSysVarForm::kInt32:
    return 5010;
  case KaSysVarForm::kText:
  case KaSysVarForm::kTransparency:
  case KaSysVarForm::kScale:
    return 5005;
  case KaSysVarForm::kColor:
    return 5011;
  case KaSysVarForm::kPoint2d:
    return 5002;
  case KaSysVarForm::kRecord:
    return 330;
  default:
    return 5003;
  }
}

// What a key is expected to do when its own value is written back; a quasi variable that waits for its
// subsystem (restype 0) fails reading with result 3, one of the active viewport (restype -1) with the
// open error of the viewport a drawing without tables lacks.
struct Expected
{
  int restype;
  KaResult writeBack;
};

// The value of each quasi variable of its own, in a new drawing without tables: read only, or the form of
// its value kind; written back unchanged it changes nothing.
int quasiRestype(const char* kind, const std::string& name)
{
  static const std::map<std::string, int> kReadOnly = {
      {"DWGNAME", 5005}, {"DWGPREFIX", 5005}, {"DWGTITLED", 5003}, {"EXTMAX", 5009}, {"EXTMIN", 5009},
      {"SYSCODEPAGE", 5003}, {"UCSNAME", 330}, {"UCSORG", 5009}, {"UCSXDIR", 5009}, {"UCSYDIR", 5009},
      {"WORLDUCS", 5003}, {"LOGINNAME", 5005}, {"DATE", 5001}, {"CDATE", 5001}, {"CGEOCS", 5005},
      {"CANNOSCALEVALUE", 5001}, {"DIMANNO", 5003},
      {"STUDENTDRAWING", 5003},
      // Of the active viewport.
      {"BACKZ", 5001}, {"FRONTZ", 5001}, {"TARGET", 5009}, {"VIEWCTR", 5009}, {"VIEWDIR", 5009},
      {"VIEWMODE", 5010}, {"VIEWSIZE", 5001}, {"VIEWTWIST", 5008}, {"SNAPANG", 5004}};
  static const std::map<std::string, int> kKinds = {{"Short", 5003}, {"Int8", 280},    {"Bool", 5003},
                                                    {"Real", 5001},  {"Text", 5005},   {"Point2d", 5002},
                                                    {"Point3d", 5009}, {"Id", 330}};
  const auto it = kReadOnly.find(name);
  return it != kReadOnly.end() ? it->second : kKinds.at(kind);
}

// The record rules that refuse the null id a new drawing holds.
bool refusesNull(const char* rule)
{
  const std::string r(rule);
  return r.rfind("Layer(false", 0) == 0 || r.rfind("Linetype(false", 0) == 0 || r == "TextStyle(false)" ||
         r == "DimStyle()" ||
         r == "MLStyle()" || r == "TableStyle()" || r == "MLeaderStyle()" || r == "ViewDetailStyle()" ||
         r == "ViewSectionStyle()";
}

#define KA_TEST_STRINGIFY(...) #__VA_ARGS__
#define KA_TEST_RULE_TEXT(Setter) KA_TEST_RULE_TEXT_##Setter
#define KA_TEST_RULE_TEXT_Set(Rule) KA_TEST_STRINGIFY(Rule)
#define KA_TEST_RULE_TEXT_Waits(Run, What, Rule) ""
#define KA_TEST_RULE_TEXT_None(Rule) ""
#define KA_TEST_RULE_TEXT_Own(Rule) KA_TEST_STRINGIFY(Rule)
#define KA_TEST_RULE_TEXT_OwnInRun(Rule) KA_TEST_STRINGIFY(Rule)

std::map<std::string, Expected> expectations()
{
  std::map<std::string, Expected> keys;
#define KA_TEST_DIMENSION_ROW(Name, name, Type, Code, Imperial, Metric, Rule, Entry, ...) \
  keys[KaString(L## #name).makeUpper().toUtf8()] = {restypeOf(KA_HV_ENTRY_FORM(Entry)), eOk};
  KA_DIMENSION_VARIABLES(KA_TEST_DIMENSION_ROW)
#undef KA_TEST_DIMENSION_ROW
#define KA_TEST_HEADER_ROW(Name, Type, Imperial, Metric, Setter, Entry, ...)                                  \
  KA_HV_IF_ENTRY(Entry)(keys[#Name] = {restypeOf(KA_HV_ENTRY_FORM(Entry)),                                      \
                                       KA_HV_SETTER_KIND(Setter) == KaHvSetterKind::kNone        ? eNotApplicable \
                                       : KA_HV_SETTER_KIND(Setter) == KaHvSetterKind::kWaitsInRun ||          \
                                               KA_HV_SETTER_KIND(Setter) == KaHvSetterKind::kWaitsOwn     \
                                           ? eNotImplementedYet                                         \
                                       : refusesNull(KA_TEST_RULE_TEXT(Setter))                  ? eInvalidInput  \
                                                                                                 : eOk};)
  KA_DB_HEADER_VARIABLES(KA_TEST_HEADER_ROW)
#undef KA_TEST_HEADER_ROW
#define KA_TEST_HOST_ROW(Name, Type, Default, Kind, Rule, Entry) \
  keys[KaString(L## #Name).makeUpper().toUtf8()] = {restypeOf(KA_HV_ENTRY_FORM(Entry)), eOk};
  KA_HOST_APP_VARIABLES(KA_TEST_HOST_ROW)
#undef KA_TEST_HOST_ROW
  keys["TDCREATE"] = keys["TDUPDATE"] = {5001, eNotApplicable};
  keys["UNDOMARKS"] = {5010, eNotApplicable};
  keys["USERS1"] = keys["USERS2"] = keys["USERS3"] = keys["USERS4"] = keys["USERS5"] = {5005, eOk};
  keys["BINDTYPE"] = {5003, eOk};
  // The current annotation scale is looked up in the scale list: a drawing without named objects has none.
#define KA_TEST_QUASI_ROW(Name, Kind, Rule, ...) KA_TEST_QUASI_ROW_I(Name, Kind, __VA_ARGS__)
#define KA_TEST_QUASI_ROW_I(Name, Kind, Source, What)                                                         \
  keys[#Name] = std::string(#Source) == "Viewport" || std::string(#Source) == "Space" || std::string(#Name) == "CTAB" \
                    ? Expected{-1, eNullObjectId}                                                              \
                : std::string(#Source) == "Waits" ? Expected{0, eNotImplementedYet}                            \
                : std::string(#Name) == "IMAGEFRAME" ? Expected{0, eExtendedError} /* no raster class */         \
                    : Expected{quasiRestype(#Kind, #Name), std::string(#Kind) == "ReadOnly" ? eNotApplicable : eOk};
  KA_DB_QUASI_VARIABLES(KA_TEST_QUASI_ROW)
#undef KA_TEST_QUASI_ROW_I
#undef KA_TEST_QUASI_ROW
  // The current annotation scale is looked up in the scale list: a drawing without named objects has none.
  keys["CANNOSCALE"] = keys["CANNOSCALEVALUE"] = {-1, eNullObjectId};
  return keys;
}

class SysVarDictTest : public KaSysVarTest
{
protected:
  KaResult set(const wchar_t* name, const KaResBufPtr& pValue)
  {
    return kaResultOf([&] { m_pDb->setSysVar(KaString(name), pValue.get()); });
  }
  // The text of the invalid-value error a write fails with, empty when it fails otherwise or not at all.
  std::string refusal(const wchar_t* name, const KaResBufPtr& pValue)
  {
    try
    {
      m_pDb->setSysVar(KaString(name), pValue.get());
    }
    catch (const KaError_InvalidSysvarValue& e)
    {
      return e.description().toUtf8();
    }
    catch (const KaError&)
    {
    }
    return std::string();
  }
};
} // namespace

TEST_F(SysVarDictTest, EveryKeyReadsAndWritesItsOwnValueBack)
{
  const std::map<std::string, Expected> keys = expectations();
  // 78 dimension, 201 header, 121 host and 9 transient entries, and the 92 quasi variables, five of which
  // took the places of header entries.
  EXPECT_EQ(KaDbQuasiVariables::count(), 92);
  EXPECT_EQ(keys.size(), 496u);
  EXPECT_EQ(g_SysVarDict->numEntries(), 496u);
  for (KaRxDictionaryIteratorPtr it = g_SysVarDict->newIterator(); !it->done(); it->next())
  {
    const KaString key = it->getKey();
    const auto found = keys.find(key.toUtf8());
    ASSERT_NE(found, keys.end()) << key.toUtf8();
    // The key is upper case; any case reaches it.
    EXPECT_EQ(KaString(key).makeUpper(), key);
    KaString lower(key);
    lower.makeLower();
    // A drawing without tables has no active viewport to read.
    if (found->second.restype == -1)
    {
      EXPECT_EQ(kaResultOf([&] { m_pDb->getSysVar(lower); }), eNullObjectId) << key.toUtf8();
      continue;
    }
    if (found->second.restype == 0)
    {
      EXPECT_EQ(kaResultOf([&] { m_pDb->getSysVar(lower); }), found->second.writeBack) << key.toUtf8();
      continue;
    }
    const KaResBufPtr pValue = m_pDb->getSysVar(lower);
    ASSERT_FALSE(pValue.isNull()) << key.toUtf8();
    EXPECT_EQ(pValue->restype(), found->second.restype) << key.toUtf8();
    EXPECT_EQ(kaResultOf([&] { m_pDb->setSysVar(key, pValue.get()); }), found->second.writeBack) << key.toUtf8();
  }
}

TEST_F(SysVarDictTest, NamesAndValuesTheDictionaryRefuses)
{
  const KaResBufPtr one = KaResBuf::newRb(5003, KaInt16(1));
  EXPECT_EQ(kaResultOf([&] { m_pDb->getSysVar(KaString(L"DIMADEC ")); }), eInvalidInput);
  EXPECT_EQ(kaResultOf([&] { m_pDb->getSysVar(KaString(L"NOSUCHVARIABLE")); }), eInvalidInput);
  EXPECT_EQ(set(L"NOSUCHVARIABLE", one), eInvalidInput);
  // Variables without an entry of their own here: reached only through the typed accessors.
  EXPECT_EQ(kaResultOf([&] { m_pDb->getSysVar(KaString(L"PINSBASE")); }), eInvalidInput);
  EXPECT_EQ(set(L"TDUCREATE", KaResBuf::newRb(5001, 2451545.5)), eNotApplicable);
  EXPECT_EQ(set(L"REQUIREDVERSIONS", KaResBuf::newRb(160, KaInt64(1))), eNotApplicable);
  EXPECT_EQ(kaResultOf([&] { m_pDb->setSysVar(KaString(L"LUNITS"), nullptr); }), eInvalidInput);
  EXPECT_EQ(m_pDb->getLUNITS(), 2);

  // Without the dictionary (before the core starts, after it stopped) the access is refused, not crashed.
  kadbUninitSysVarDict();
  EXPECT_EQ(kaResultOf([&] { m_pDb->getSysVar(KaString(L"LUNITS")); }), eNotInitializedYet);
  EXPECT_EQ(set(L"LUNITS", one), eNotInitializedYet);
  kadbInitSysVarDict();
  EXPECT_EQ(set(L"LUNITS", one), eOk);
}

TEST_F(SysVarDictTest, ValuesAreReadInTheVariablesTypeAndNeverCut)
{
  struct Case
  {
    const wchar_t* name;
    KaResBufPtr value;
    KaResult result;
    const char* refusal; // the invalid-value error's text, when there is one
  };
  const Case cases[] = {
      // Flags and booleans take a boolean or a 16- or 32-bit number; not an 8-bit one.
      {L"DIMSAH", KaResBuf::newRb(5003, KaInt16(1)), eOk, ""},
      {L"DIMSAH", KaResBuf::newRb(5010, KaInt32(7)), eOk, ""},
      {L"ORTHOMODE", KaResBuf::newRb(280, KaInt8(1)), eInvalidResBuf, ""},
      {L"LUNITS", KaResBuf::newRb(290, true), eOk, ""},
      {L"LTSCALE", KaResBuf::newRb(5003, KaInt16(2)), eInvalidResBuf, ""},
      // An integer that does not fit the variable is refused, not cut to its low bits.
      {L"DIMZIN", KaResBuf::newRb(5003, KaInt16(300)), eInvalidInput, "Requires an integer between 0 and 255."},
      {L"DIMZIN", KaResBuf::newRb(290, true), eInvalidResBuf, ""},
      {L"DRAWORDERCTL", KaResBuf::newRb(5003, KaInt16(300)), eInvalidInput,
       "Requires an integer between -128 and 127."},
      {L"LUNITS", KaResBuf::newRb(5010, KaInt32(70002)), eInvalidInput,
       "Requires an integer between -32768 and 32767."},
      {L"LOFTPARAM", KaResBuf::newRb(5003, KaInt16(261)), eInvalidInput, "Requires an integer between 0 and 15."},
      {L"LOFTPARAM", KaResBuf::newRb(290, true), eInvalidResBuf, ""},
      {L"CECOLOR", KaResBuf::newRb(5003, KaInt16(300)), eInvalidInput, "Requires an integer between 0 and 257."},
      {L"CECOLOR", KaResBuf::newRb(5003, KaInt16(-1)), eInvalidInput, "Requires an integer between 0 and 257."},
      {L"CECOLOR", KaResBuf::newRb(290, true), eInvalidResBuf, ""},
      {L"CECOLOR", KaResBuf::newRb(5005, KaString(L"1")), eInvalidResBuf, ""},
      // The range of the database's setter.
      {L"LUNITS", KaResBuf::newRb(5003, KaInt16(0)), eInvalidInput, "Requires an integer between 1 and 5."},
      {L"ATTMODE", KaResBuf::newRb(5003, KaInt16(3)), eInvalidInput, "Requires an integer between 0 and 2."},
      {L"LATITUDE", KaResBuf::newRb(5001, 91.0), eInvalidInput, "Requires a real between -90 and 90."},
      {L"LTSCALE", KaResBuf::newRb(5001, 0.0), eInvalidInput, "Cannot set LTSCALE to that value."},
      {L"dimasz", KaResBuf::newRb(5001, -1.0), eInvalidInput, ""},
      // Transparency texts.
      {L"CETRANSPARENCY", KaResBuf::newRb(5005, KaString(L"  bylayer ")), eOk, ""},
      {L"CETRANSPARENCY", KaResBuf::newRb(5005, KaString(L"91")), eOutOfRange, ""},
      {L"CETRANSPARENCY", KaResBuf::newRb(5005, KaString(L"5A")), eOutOfRange, ""},
      {L"CETRANSPARENCY", KaResBuf::newRb(5005, KaString(L"  ")), eInvalidInput, ""},
      {L"CETRANSPARENCY", KaResBuf::newRb(5003, KaInt16(50)), eInvalidResBuf, ""},
      {L"CETRANSPARENCY", KaResBuf::newRb(5005, KaString(L".")), eInvalidInput, "Cannot set CETRANSPARENCY to that value."},
      // A point keeps its x and y.
      {L"HPORIGIN", KaResBuf::newRb(5009, KaGePoint3d(1.0, 2.0, 7.0)), eOk, ""},
      {L"HPORIGIN", KaResBuf::newRb(5001, 1.0), eInvalidGroupCode, ""},
  };
  for (const Case& c : cases)
  {
    const std::string what = KaString(c.name).toUtf8() + " " + std::to_string(c.value->restype());
    EXPECT_EQ(set(c.name, c.value), c.result) << what;
    if (c.refusal[0])
      EXPECT_EQ(refusal(c.name, c.value), c.refusal) << what;
  }
  EXPECT_TRUE(m_pDb->dimsah());
  EXPECT_EQ(m_pDb->getLUNITS(), 1);
  EXPECT_EQ(m_pDb->dimzin(), 0);
  EXPECT_TRUE(m_pDb->getCETRANSPARENCY().isByLayer());
  EXPECT_TRUE(m_pDb->getHPORIGIN().isEqualTo(KaGePoint2d(1.0, 2.0)));

  // Values the getters give: a flag as 0 or 1, a transparency as its percentage.
  m_pDb->setSysVar(KaString(L"CETRANSPARENCY"), KaResBuf::newRb(5005, KaString(L"50")).get());
  EXPECT_EQ(m_pDb->getSysVar(KaString(L"CETRANSPARENCY"))->getString(), KaString(L"50"));
  EXPECT_EQ(m_pDb->getSysVar(KaString(L"ORTHOMODE"))->getInt16(), 0);
  EXPECT_EQ(m_pDb->getSysVar(KaString(L"HPORIGIN"))->getPoint3d().z, 0.0);
}

TEST_F(SysVarDictTest, DimadecTakesMinusOneForTheCurrentDimdec)
{
  m_pDb->setDimdec(6);
  EXPECT_EQ(set(L"dimadec", KaResBuf::newRb(5003, KaInt16(-1))), eOk);
  EXPECT_EQ(m_pDb->dimadec(), 6);
  EXPECT_EQ(refusal(L"DIMADEC", KaResBuf::newRb(5003, KaInt16(9))), "Requires an integer between -1 and 8.");
  EXPECT_EQ(refusal(L"DIMADEC", KaResBuf::newRb(5003, KaInt16(-2))), "Requires an integer between -1 and 8.");
  try
  {
    m_pDb->setDimadec(-1);
    FAIL();
  }
  catch (const KaError_InvalidSysvarValue& e)
  {
    EXPECT_EQ(e.name(), KaString(L"dimadec"));
    EXPECT_EQ(e.description(), KaString(L"Requires an integer between 0 and 8."));
  }
  EXPECT_EQ(m_pDb->dimadec(), 6);
}

TEST_F(SysVarDictTest, AnnotativeDwgIsCheckedAgainstModelSpace)
{
  // A drawing without a block table has no model space to hold annotative entities.
  EXPECT_EQ(set(L"ANNOTATIVEDWG", KaResBuf::newRb(280, KaInt8(1))), eOk);
  EXPECT_EQ(m_pDb->getANNOTATIVEDWG(), 1);
  EXPECT_EQ(refusal(L"ANNOTATIVEDWG", KaResBuf::newRb(280, KaInt8(2))), "Requires 0 or 1 only.");
  // With an object of another class in the block table's place there is no model space to ask: refused
  // with result 63, nothing stored (the walk of a real model space is with the annotation scales' tests).
  KaDbDatabaseImpl::getImpl(m_pDb.get())->m_tableIds[KaDbDatabaseImpl::kBlockTable] = m_pDb->addKaDbObject(KaSmartPtr<KaDbDictionary>(KaDbDictionary::desc()->create()).get());
  EXPECT_EQ(set(L"ANNOTATIVEDWG", KaResBuf::newRb(280, KaInt8(0))), eNotThatKindOfClass);
  EXPECT_EQ(m_pDb->getANNOTATIVEDWG(), 1);
}

TEST_F(SysVarDictTest, ErrorsNameTheVariable)
{
  const KaError_InvalidSysvarValue named(KaString(L"M\u00c4SSTAB"));
  EXPECT_EQ(named.code(), eInvalidInput);
  EXPECT_EQ(named.description(), KaString(L"Cannot set M\u00c4SSTAB to that value."));
  EXPECT_TRUE(named.limmin().isNull());
  EXPECT_EQ(KaError_InvalidSysvarValue(KaString(), 0, 1).description(), KaString(L"Requires 0 or 1 only."));
  EXPECT_EQ(KaError_InvalidSysvarValue(KaString(), -1, 8).description(),
            KaString(L"Requires an integer between -1 and 8."));
  EXPECT_EQ(KaError_InvalidSysvarValue(KaString(), 0.0, 1.0).description(), KaString(L"Requires a real between 0 and 1."));
  const KaError_UnknownSysvar unknown(KaString(L"PICKBOX"));
  EXPECT_EQ(unknown.code(), eInvalidInput);
  EXPECT_EQ(unknown.name(), KaString(L"PICKBOX"));
  EXPECT_EQ(unknown.description(), KaString(L"Unknown System Variable PICKBOX"));
  const KaError_ModelSpaceSysvar modelSpace(KaString(L"TILEMODE"));
  EXPECT_EQ(modelSpace.code(), eInvalidInput);
  EXPECT_EQ(modelSpace.description(), KaString(L"TILEMODE only valid in Model Space."));
  // A name is an argument, never a format.
  EXPECT_EQ(KaError_InvalidSysvarValue(KaString(L"%s%n")).description(), KaString(L"Cannot set %s%n to that value."));
}

TEST_F(SysVarDictTest, ConvertersTurnBetweenTheStoredAndTheWrittenForm)
{
  KaSmartPtr<KaSysVarInfo> pDimsho = kadbSysVarInfo(KaString(L"dimsho"));
  KaResBufPtr pValue = KaResBuf::newRb(5003, KaInt16(1));
  pDimsho->mapType(m_pDb.get(), pValue.get(), 1);
  EXPECT_EQ(pValue->restype(), 290);
  EXPECT_TRUE(pValue->getBool());
  pDimsho->mapType(m_pDb.get(), pValue.get(), 0);
  EXPECT_EQ(pValue->restype(), 5003);
  KaResBufPtr pTwo = KaResBuf::newRb(5003, KaInt16(2));
  EXPECT_EQ(kaResultOf([&] { pDimsho->mapType(m_pDb.get(), pTwo.get(), 1); }), eInvalidInput);
  EXPECT_EQ(pTwo->restype(), 5003);

  KaSmartPtr<KaSysVarInfo> pDimzin = kadbSysVarInfo(KaString(L"DIMZIN"));
  KaResBufPtr pByte = KaResBuf::newRb(5003, KaInt16(200));
  pDimzin->mapType(m_pDb.get(), pByte.get(), 1);
  EXPECT_EQ(pByte->restype(), 280);
  pDimzin->mapType(m_pDb.get(), pByte.get(), 0);
  EXPECT_EQ(pByte->getInt16(), 200);
  KaResBufPtr pTooBig = KaResBuf::newRb(5003, KaInt16(300));
  EXPECT_EQ(kaResultOf([&] { pDimzin->mapType(m_pDb.get(), pTooBig.get(), 1); }), eInvalidInput);

  EXPECT_EQ(kadbSysVarInfo(KaString(L"LUNITS"))->mapType, nullptr);
}

namespace
{
template <class Record>
KaDbObjectId addRecord(const KaDbObjectId& tableId, const wchar_t* name)
{
  KaSmartPtr<Record> p = Record::createObject();
  p->setName(name);
  return KaDbSymbolTable::cast(tableId.safeOpenObject(KaDb::kForWrite).get())->add(p.get());
}
} // namespace

TEST_F(SysVarDictTest, CodePagesTurnBetweenTheirNumberAndName)
{
  const KaSysVarInfo::MapType map = kadbSysVarInfo(KaString(L"DWGCODEPAGE"))->mapType;
  const struct
  {
    const wchar_t* written;
    int number; // -1: refused
    const wchar_t* read;
  } kCases[] = {
      {L"ANSI_1252", 30, L"ANSI_1252"},
      {L" ansi_1251 ", 29, L"ANSI_1251"},
      {L"dos850", 12, L"DOS850"},
      {L"undefined", 0, L"UNDEFINED"},
      {L"KLINGON", -1, nullptr},
      {L"", -1, nullptr},
  };
  for (const auto& c : kCases)
  {
    SCOPED_TRACE(KaString(c.written).toUtf8());
    KaResBufPtr pValue = KaResBuf::newRb(5005, KaString(c.written));
    if (c.number < 0)
    {
      EXPECT_EQ(kaResultOf([&] { map(m_pDb.get(), pValue.get(), 1); }), eInvalidInput);
      EXPECT_EQ(pValue->restype(), 5005);
      continue;
    }
    map(m_pDb.get(), pValue.get(), 1);
    ASSERT_EQ(pValue->restype(), 5003);
    EXPECT_EQ(pValue->getInt16(), c.number);
    map(m_pDb.get(), pValue.get(), 0);
    EXPECT_EQ(pValue->restype(), 5005);
    EXPECT_EQ(pValue->getString(), KaString(c.read));
  }
  // The drawing's own value reads back by name; a number no code page has is refused, never named.
  kaDbSetDWGCODEPAGE(m_pDb.get(), KaCodePageId(30));
  KaResBufPtr pStored = m_pDb->getSysVar(KaString(L"DWGCODEPAGE"));
  map(m_pDb.get(), pStored.get(), 0);
  EXPECT_EQ(pStored->getString(), KaString(L"ANSI_1252"));
  KaResBufPtr pUnknown = KaResBuf::newRb(5003, KaInt16(999));
  EXPECT_EQ(kaResultOf([&] { map(m_pDb.get(), pUnknown.get(), 0); }), eInvalidInput);
  EXPECT_EQ(pUnknown->restype(), 5003);
}

TEST_F(SysVarDictTest, RecordVariablesTurnBetweenTheirIdAndTheRecordName)
{
  kadbCreateStandardTables(m_pDb.get());
  addRecord<KaDbLayerTableRecord>(m_pDb->getLayerTableId(), L"0");
  const KaDbObjectId walls = addRecord<KaDbLayerTableRecord>(m_pDb->getLayerTableId(), L"Walls");
  const KaDbObjectId dashed =
      addRecord<KaDbLinetypeTableRecord>(m_pDb->getLinetypeTableId(), L"Dashed");
  const KaDbObjectId notes =
      addRecord<KaDbTextStyleTableRecord>(m_pDb->getTextStyleTableId(), L"Notes");
  const KaDbObjectId front = addRecord<KaDbUCSTableRecord>(m_pDb->getUCSTableId(), L"Front");
  const struct
  {
    const wchar_t* variable;
    KaDbObjectId record;
    const wchar_t* written;
  } kCases[] = {
      {L"CLAYER", walls, L"WALLS"},
      {L"CELTYPE", dashed, L"dASHED"},
      {L"TEXTSTYLE", notes, L"notes"},
      {L"UCSBASE", front, L"FRONT"},
      {L"PUCSBASE", front, L"front"},
  };
  for (const auto& c : kCases)
  {
    SCOPED_TRACE(KaString(c.variable).toUtf8());
    const KaSysVarInfo::MapType map = kadbSysVarInfo(KaString(c.variable))->mapType;
    KaResBufPtr pValue = KaResBuf::newRb(5005, KaString(c.written));
    map(m_pDb.get(), pValue.get(), 1);
    ASSERT_EQ(pValue->restype(), 330);
    EXPECT_EQ(pValue->getObjectId(m_pDb.get()), c.record);
    ASSERT_EQ(set(c.variable, pValue), eOk);
    pValue = m_pDb->getSysVar(KaString(c.variable));
    map(m_pDb.get(), pValue.get(), 0);
    EXPECT_EQ(pValue->restype(), 5005);
    EXPECT_EQ(pValue->getString(), KaDbSymUtil::getSymbolName(c.record));

    KaResBufPtr pUnknown = KaResBuf::newRb(5005, KaString(L"Nowhere"));
    EXPECT_EQ(kaResultOf([&] { map(m_pDb.get(), pUnknown.get(), 1); }), eInvalidInput);
    EXPECT_EQ(pUnknown->restype(), 5005);
    KaResBufPtr pNull = KaResBuf::newRb(330);
    pNull->setObjectId(KaDbObjectId());
    map(m_pDb.get(), pNull.get(), 0);
    EXPECT_EQ(pNull->getString(), KaString());
  }
  // An erased record is no longer found by its name.
  const KaDbObjectId doors = addRecord<KaDbLayerTableRecord>(m_pDb->getLayerTableId(), L"Doors");
  ASSERT_EQ(doors.safeOpenObject(KaDb::kForWrite)->erase(), eOk);
  KaResBufPtr pErased = KaResBuf::newRb(5005, KaString(L"Doors"));
  EXPECT_EQ(kaResultOf([&] { kadbSysVarInfo(KaString(L"CLAYER"))->mapType(m_pDb.get(), pErased.get(), 1); }),
            eInvalidInput);

  // The empty name of a UCS is the world UCS.
  KaResBufPtr pWorld = KaResBuf::newRb(5005, KaString());
  kadbSysVarInfo(KaString(L"UCSBASE"))->mapType(m_pDb.get(), pWorld.get(), 1);
  EXPECT_EQ(pWorld->restype(), 330);
  EXPECT_TRUE(pWorld->getObjectId(m_pDb.get()).isNull());

  // Dimension styles by name as the other records; arrow blocks: "." and the empty name are none, a
  // missing built-in arrow block is made by the entity module.
  KaResBufPtr pStyle = KaResBuf::newRb(5005, KaString(L"No such style"));
  EXPECT_EQ(kaResultOf([&] { kadbSysVarInfo(KaString(L"DIMSTYLE"))->mapType(m_pDb.get(), pStyle.get(), 1); }),
            eInvalidInput);
  for (const wchar_t* name : {L".", L""})
  {
    KaResBufPtr pName = KaResBuf::newRb(5005, KaString(name));
    kadbSysVarInfo(KaString(L"DIMBLK"))->mapType(m_pDb.get(), pName.get(), 1);
    EXPECT_EQ(pName->restype(), 330);
    EXPECT_TRUE(pName->getObjectId(m_pDb.get()).isNull());
  }
  KaResBufPtr pDot = KaResBuf::newRb(5005, KaString(L"Dot"));
  kadbSysVarInfo(KaString(L"DIMBLK"))->mapType(m_pDb.get(), pDot.get(), 1);
  ASSERT_EQ(pDot->restype(), 330);
  EXPECT_EQ(KaDmUtil::arrowName(pDot->getObjectId(m_pDb.get())), KaString(L"Dot"));
}

namespace
{
class EventJournal : public KaStaticRxObject<DaRodudoReactor>
{
public:
  void sysVarWillChange(KaDbDatabase*, const KaString& name) override { journal.push_back("will " + name.toUtf8()); }
  void sysVarChanged(KaDbDatabase*, const KaString& name) override { journal.push_back("changed " + name.toUtf8()); }
  std::vector<std::string> journal;
};
} // namespace

TEST_F(SysVarDictTest, HostVariablesAreCheckedAnnouncedAndSharedByTheHostsDatabases)
{
  EventJournal events;
  KaSmartPtr<KaRxEventImpl> pEvents = kaEventSource();
  pEvents->addReactor(&events);
  const short osmode = m_pHost->getOSMODE();
  EXPECT_EQ(set(L"osmode", KaResBuf::newRb(5003, osmode)), eOk);
  EXPECT_EQ(set(L"MtMode", KaResBuf::newRb(5003, KaInt16(2))), eOk);
  EXPECT_EQ(events.journal, (std::vector<std::string>{"will OSMODE", "changed OSMODE", "will MTMODE", "changed MTMODE"}));
  events.journal.clear();
  EXPECT_EQ(refusal(L"PICKBOX", KaResBuf::newRb(5003, KaInt16(51))), "Requires an integer between 0 and 50.");
  EXPECT_EQ(refusal(L"LWDEFAULT", KaResBuf::newRb(5003, KaInt16(-1))), "Cannot set LWDEFAULT to that value.");
  try
  {
    m_pDb->setSysVar(KaString(L"ACISSAVEASMODE"), KaResBuf::newRb(5003, KaInt16(2)).get());
    ADD_FAILURE();
  }
  catch (const KaError_InvalidSysvarValue& e)
  {
    EXPECT_EQ(e.name(), KaString(L"AcisSaveAsMode")); // as registered, in mixed case
  }
  EXPECT_EQ(refusal(L"PLOTTRANSPARENCYOVERRIDE", KaResBuf::newRb(5003, KaInt16(-1))),
            "Requires an integer between 0 and 2.");
  // An unsigned 8-bit variable does not take 300 as its low 8 bits (44).
  EXPECT_EQ(refusal(L"TRACEFADECTL", KaResBuf::newRb(5003, KaInt16(300))), "Requires an integer between 0 and 255.");
  EXPECT_TRUE(events.journal.empty());
  EXPECT_EQ(m_pHost->getPICKBOX(), 3);
  EXPECT_EQ(m_pHost->getTRACEFADECTL(), 40);
  // One value per host services: another database of the host reads it.
  EXPECT_EQ(set(L"GRIPSIZE", KaResBuf::newRb(5003, KaInt16(9))), eOk);
  KaDbDatabasePtr pOther = m_pHost->createDatabase(false);
  EXPECT_EQ(pOther->getSysVar(KaString(L"GRIPSIZE"))->getInt16(), 9);
  EXPECT_EQ(m_pDb->getSysVar(KaString(L"TableIndicator"))->restype(), 290);
  pEvents->removeReactor(&events);

  // A database without host services is refused, not followed.
  KaDbDatabasePtr pBare(KaDbDatabase::desc()->create());
  EXPECT_EQ(kaResultOf([&] { pBare->getSysVar(KaString(L"OSMODE")); }), eNullObjectPointer);
  EXPECT_EQ(kaResultOf([&] { pBare->setSysVar(KaString(L"OSMODE"), KaResBuf::newRb(5003, KaInt16(1)).get()); }),
            eNullObjectPointer);
}

TEST_F(SysVarDictTest, UserStringsAndBindTypeAreHeldByTheDatabase)
{
  EventJournal events;
  KaSmartPtr<KaRxEventImpl> pEvents = kaEventSource();
  pEvents->addReactor(&events);
  EXPECT_EQ(m_pDb->getSysVar(KaString(L"USERS3"))->getString(), KaString());
  m_pDb->disableUndoRecording(false);
  m_pDb->startUndoRecord();
  EXPECT_EQ(set(L"USERS2", KaResBuf::newRb(5005, KaString(L"abc"))), eOk);
  EXPECT_EQ(set(L"BINDTYPE", KaResBuf::newRb(290, true)), eOk);
  // A value of the wrong kind is refused before anything is recorded or announced.
  EXPECT_EQ(set(L"USERS2", KaResBuf::newRb(5003, KaInt16(1))), eInvalidResBuf);
  EXPECT_EQ(refusal(L"BINDTYPE", KaResBuf::newRb(5003, KaInt16(2))), "Requires 0 or 1 only.");
  EXPECT_EQ(events.journal,
            (std::vector<std::string>{"will *USERS2", "changed *USERS2", "will BINDTYPE", "changed BINDTYPE"}));
  EXPECT_EQ(m_pDb->getSysVar(KaString(L"users2"))->getString(), KaString(L"abc"));
  EXPECT_EQ(m_pDb->getSysVar(KaString(L"BINDTYPE"))->getInt16(), 1);
  events.journal.clear();
  m_pDb->undo();
  EXPECT_EQ(m_pDb->getSysVar(KaString(L"USERS2"))->getString(), KaString());
  EXPECT_EQ(m_pDb->getSysVar(KaString(L"BINDTYPE"))->getInt16(), 0);
  EXPECT_TRUE(events.journal.empty());
  pEvents->removeReactor(&events);
  EXPECT_EQ(m_pDb->getSysVar(KaString(L"UNDOMARKS"))->restype(), 5010);
}

TEST_F(SysVarDictTest, StylesTurnBetweenTheirIdAndTheirKey)
{
  KaSmartPtr<KaSysVarInfo> pDetail = kadbSysVarInfo(KaString(L"CVIEWDETAILSTYLE"));
  KaResBufPtr pValue = m_pDb->getSysVar(KaString(L"CVIEWDETAILSTYLE"));
  // The drawing's root dictionary, which the style dictionaries hang from.
  KaDbDatabaseImpl::getImpl(m_pDb.get())->m_namedObjectsDictId = m_pDb->addKaDbObject(KaDbDictionary::createObject().get());
  pDetail->mapType(m_pDb.get(), pValue.get(), 0);
  EXPECT_EQ(pValue->getString(), KaString(L"Imperial24"));
  pDetail->mapType(m_pDb.get(), pValue.get(), 1);
  EXPECT_EQ(pValue->restype(), 330);
  EXPECT_TRUE(pValue->getObjectId(m_pDb.get()).isNull());
  KaResBufPtr pUnknown = KaResBuf::newRb(5005, KaString(L"NoSuchStyle"));
  EXPECT_EQ(kaResultOf([&] { pDetail->mapType(m_pDb.get(), pUnknown.get(), 1); }), eInvalidInput);
  // The standard name stands for the null id while the dictionary holds no style of that name.
  KaResBufPtr pStandard = KaResBuf::newRb(5005, KaString(L"Standard"));
  kadbSysVarInfo(KaString(L"CMLEADERSTYLE"))->mapType(m_pDb.get(), pStandard.get(), 1);
  EXPECT_TRUE(pStandard->getObjectId(m_pDb.get()).isNull());
}
