// Per-object dimension overrides in "ACAD" extended data: the list's layout, the accessors over it and
// their fallbacks, and the audit of the list.

#include "../sysvars/KaSysVarFixture.h"
#include "KaDbAuditInfo.h"
#include "KaDbDimStyleTableRecord.h"
#include "KaDbSymbolTable.h"
#include "KaDimVarOverrides.h"
#include "KaError_InvalidSysvarValue.h"
#include "KaResultOf.h"

#include <string>
#include <vector>

namespace
{
// A chain as "code:value" items.
std::string chainText(const KaResBuf* p)
{
  // Walks raw pointers, so the caller must keep the head of the chain alive during the call. A
  // null head gives an empty text, which is how a removed list shows up in the audit test.
  std::string out;
  for (; p; p = p->next().get())
  {
    out += std::to_string(p->restype()) + ":";
    // Codes 1000, 1001 and 1002 go to the default branch and are read as strings. A code holding
    // another type of value needs a case of its own before it can appear in a chain. Reals print
    // with six decimals, so 0.25 reads "0.250000".
    switch (p->restype())
    {
    case 1040:
      out += std::to_string(p->getDouble());
      break;
    case 1070:
      out += std::to_string(p->getInt16());
      break;
    case 1005:
      out += p->getHandle().ascii().toUtf8();
      break;
    default:
      out += p->getString().toUtf8();
    }
    out += " ";
  }
  return out;
}

class CountingAudit : public KaDbAuditInfo
{
public:
  explicit CountingAudit(bool fix) { setFixErrors(fix); }
  void printError(const KaString& owner, const KaString& value, const KaString& validation,
                  const KaString& fix) override
  {
    // The owner is left out, so a line has three fields: value, validation and fix.
    lines.push_back((value + L" | " + validation + L" | " + fix).toUtf8());
  }
  // Forwards to the string overload with an empty owner, so that errors reported through either
  // overload land in the same list.
  void printError(const KaRxObject*, const KaString& value, const KaString& validation, const KaString& fix) override
  {
    printError(KaString(), value, validation, fix);
  }
  std::vector<std::string> lines;
};
} // namespace

class DimVarOverrides : public KaSysVarTest
{
protected:
  void SetUp() override
  {
    KaSysVarTest::SetUp();
    kadbCreateStandardTables(m_pDb.get());
    CountingAudit completion(true);
    // Must run before the standard style's id is read below, since this audit is what creates that
    // style.
    m_pDb->KaDbObject::audit(&completion);
    // The object that carries overrides: a style record of its own.
    KaSmartPtr<KaDbSymbolTable> pTable =
        KaDbSymbolTable::cast(m_pDb->getDimStyleTableId().openObject(KaDb::kForWrite).get());
    KaDbDimStyleTableRecordPtr pStyle = KaDbDimStyleTableRecord::createObject();
    pStyle->setName(L"Carrier");
    m_carrier = pTable->add(pStyle.get());
    // The standard style the audit made.
    m_standard = m_pDb->getDimStyleStandardId();
    KaDbDimStyleTableRecordPtr pStandard = KaDbDimStyleTableRecord::cast(m_standard.openObject(KaDb::kForWrite).get());
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // standard style.
    ASSERT_FALSE(pStandard.isNull());
    // 0.2 is chosen apart from the built-in default of 0.18, so the getter test can tell a value
    // taken from the style from a default.
    pStandard->setDimasz(0.2);
  }
  KaDbObjectPtr carrier() { return m_carrier.openObject(KaDb::kForWrite); }
  // The chain returned by xData is a temporary that lives to the end of the full expression, long
  // enough for chainText to copy it into a string.
  std::string acad(KaDbObject* p) { return chainText(p->xData(L"ACAD").get()); }
  KaDbObjectId m_carrier;
  KaDbObjectId m_standard;
};

TEST_F(DimVarOverrides, SettingBuildsTheListNewestFirstAndReplacesInPlace)
{
  KaDbObjectPtr p = carrier();
  setDimVar(p.get(), 41, KaResBuf::newRb(1040, 0.25).get());
  // An override is a pair: a 1070 item with the variable's group code, then an item with the
  // value. The pairs sit between the braces that follow the DSTYLE marker.
  EXPECT_EQ(acad(p.get()), "1001:ACAD 1000:DSTYLE 1002:{ 1070:41 1040:0.250000 1002:} ");
  // A new pair goes in right after the opening brace, so 140 comes out ahead of the older 41.
  setDimVar(p.get(), 140, KaResBuf::newRb(1040, 0.3).get());
  EXPECT_EQ(acad(p.get()), "1001:ACAD 1000:DSTYLE 1002:{ 1070:140 1040:0.300000 1070:41 1040:0.250000 1002:} ");
  // Code 41 is already in the list, so only its value changes and it keeps its second place.
  setDimVar(p.get(), 41, KaResBuf::newRb(1040, 0.5).get());
  EXPECT_EQ(acad(p.get()), "1001:ACAD 1000:DSTYLE 1002:{ 1070:140 1040:0.300000 1070:41 1040:0.500000 1002:} ");
  removeDimVar(p.get(), 140);
  removeDimVar(p.get(), 41);
  removeDimVar(p.get(), 77); // not there: nothing
  // Removing the last pair leaves the empty braces and the DSTYLE marker behind.
  EXPECT_EQ(acad(p.get()), "1001:ACAD 1000:DSTYLE 1002:{ 1002:} ");
}

TEST_F(DimVarOverrides, AMalformedListReadsAsNoneAndRefusesRemoval)
{
  KaDbObjectPtr p = carrier();
  KaResBufPtr pChain = KaResBuf::newRb(1001, KaString(L"ACAD"));
  KaResBufPtr pOpen = KaResBuf::newRb(1002, KaString(L"{"));
  pChain->setNext(pOpen.get());
  // A string stands where a 1070 group code is expected, and the chain has no DSTYLE marker and no
  // closing brace.
  KaResBufPtr pBad = KaResBuf::newRb(1000, KaString(L"x"));
  pOpen->setNext(pBad.get());
  pBad->setNext(KaResBuf::newRb(1040, 1.0).get());
  p->setXData(pChain.get());
  EXPECT_TRUE(getDimVar(p.get(), 41).isNull());
  // Reading such a list quietly gives null, but removal raises an error, so callers that remove
  // must be ready for a throw.
  EXPECT_EQ(kaResultOf([&] { removeDimVar(p.get(), 41); }), static_cast<KaResult>(69));
  // A trailing code without its value is no pair.
  KaResBufPtr pTail = KaResBuf::newRb(1070, KaInt16(41));
  // Relinks the opening brace to a new tail: the chain is now the application name, the brace and
  // a lone 41.
  pOpen->setNext(pTail.get());
  p->setXData(pChain.get());
  EXPECT_TRUE(getDimVar(p.get(), 41).isNull());
}

TEST_F(DimVarOverrides, GettersTakeTheOverrideElseTheStyleElseTheDefaultWithAWarning)
{
  KaDbObjectPtr p = carrier();
  EXPECT_EQ(kadbGetDimasz(m_standard, p.get()), 0.2);
  EXPECT_EQ(kadbGetDimasz(KaDbObjectId(), p.get()), 0.2); // the standard style answers
  EXPECT_FALSE(kadbOverrideFlag_Dimasz(p.get()));
  // The last argument turns the range check on. With true, -1.0 is refused below; with false it is
  // stored as given and the getter hands it back.
  kadbSetDimasz(p.get(), 0.3, true);
  EXPECT_TRUE(kadbOverrideFlag_Dimasz(p.get()));
  EXPECT_EQ(kadbGetDimasz(m_standard, p.get()), 0.3);
  EXPECT_THROW(kadbSetDimasz(p.get(), -1.0, true), KaError_InvalidSysvarValue);
  kadbSetDimasz(p.get(), -1.0, false);
  EXPECT_EQ(kadbGetDimasz(m_standard, p.get()), -1.0);
  // An override of the wrong kind: the default, and the host is told.
  setDimVar(p.get(), 41, KaResBuf::newRb(1000, KaString(L"0.25")).get());
  // The answer is the default of 0.18 and not the style's 0.2: an unreadable override does not
  // fall through to the style.
  EXPECT_EQ(kadbGetDimasz(m_standard, p.get()), 0.18);
  setDimVar(p.get(), 78, KaResBuf::newRb(1070, KaInt16(300)).get());
  // 300 is cut to 8 bits, 300 - 256 = 44, and no range check follows.
  EXPECT_EQ(kadbGetDimzin(m_standard, p.get()), 44);
  setDimVar(p.get(), 176, KaResBuf::newRb(1000, KaString(L"red")).get());
  // A colour override of the wrong kind throws, unlike the real above, which falls back to its
  // default.
  EXPECT_EQ(kaResultOf([&] { kadbGetDimclrd(m_standard, p.get()); }), eInvalidResBuf);
}

TEST_F(DimVarOverrides, AuditSetsRefusedValuesToDefaultsAndRemovesUnreadableLists)
{
  // One override per case. Code 40 with -1.0 is of the right kind but refused, so it is reported
  // and becomes 1.0 only when fixing. Code 40 with an integer cannot be read at all, and the whole
  // list goes, leaving an empty text. An unknown code such as 287 is left alone.
  struct Case
  {
    const char* what;
    int code;
    KaResBufPtr value;
    bool fix;
    std::vector<std::string> lines;
    std::string after;
  } cases[] = {
      {"refused, fixing", 40, KaResBuf::newRb(1040, -1.0), true,
       {"Dimension overrides data with group code 40 | Requires a positive real. | Set to Default"},
       "1001:ACAD 1000:DSTYLE 1002:{ 1070:40 1040:1.000000 1002:} "},
      {"refused, not fixing", 40, KaResBuf::newRb(1040, -1.0), false,
       {"Dimension overrides data with group code 40 | Requires a positive real. | Set to Default"},
       "1001:ACAD 1000:DSTYLE 1002:{ 1070:40 1040:-1.000000 1002:} "},
      {"wrong kind", 40, KaResBuf::newRb(1070, KaInt16(1)), true, {"Dimension overrides | Invalid | Removed"}, ""},
      {"colour from any integer", 176, KaResBuf::newRb(1070, KaInt16(300)), true, {},
       "1001:ACAD 1000:DSTYLE 1002:{ 1070:176 1070:300 1002:} "},
      {"unknown code", 287, KaResBuf::newRb(1070, KaInt16(9)), true, {},
       "1001:ACAD 1000:DSTYLE 1002:{ 1070:287 1070:9 1002:} "},
  };
  for (const Case& c : cases)
  {
    {
      KaDbObjectPtr p = carrier();
      // Starting from a bare application name drops the pair left by the case before; setDimVar
      // then builds the list anew.
      p->setXData(KaResBuf::newRb(1001, KaString(L"ACAD")).get());
      setDimVar(p.get(), c.code, c.value.get());
    }
    CountingAudit audit(c.fix);
    {
      KaDbObjectPtr p = carrier();
      auditDimOverrides(&audit, m_carrier);
    }
    // A wrong count does not stop the test, so the loop below is bounded by both sizes.
    EXPECT_EQ(audit.lines.size(), c.lines.size()) << c.what;
    // Compares the text up to the first separator, such as "Dimension overrides data with group
    // code 40".
    for (std::size_t i = 0; i < c.lines.size() && i < audit.lines.size(); ++i)
      EXPECT_EQ(audit.lines[i].substr(0, audit.lines[i].find(" | ")), c.lines[i].substr(0, c.lines[i].find(" | ")))
          << c.what << ": " << audit.lines[i];
    EXPECT_EQ(audit.numErrors(), static_cast<int>(c.lines.size())) << c.what;
    // Errors are counted in both modes, fixes only when the audit was asked to repair.
    EXPECT_EQ(audit.numFixes(), c.fix ? static_cast<int>(c.lines.size()) : 0) << c.what;
    KaDbObjectPtr p = m_carrier.openObject(KaDb::kForRead);
    EXPECT_EQ(acad(p.get()), c.after) << c.what;
  }
}
