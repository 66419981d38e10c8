// The audit of a record of dimension variables: one line per bad value in table order, repairs to the
// defaults of the drawing's measurement; and the arrow blocks by name.

#include "../sysvars/KaSysVarFixture.h"
#include "KaDbAuditInfo.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDimStyleTable.h"
#include "KaDbDimStyleTableRecord.h"
#include "KaDbSymbolTable.h"
#include "KaDimensionInfo.h"
#include "KaDmUtil.h"
#include "KaResBuf.h"
#include "KaLineAudit.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
using DimLineAudit = KaLineAudit;
} // namespace

class DimensionInfoAudit : public KaSysVarTest
{
protected:
  void SetUp() override
  {
    KaSysVarTest::SetUp();
    kadbCreateStandardTables(m_pDb.get());
    DimLineAudit completion(true);
    m_pDb->KaDbObject::audit(&completion);
  }
  // The lines of one audit of the record, as the header's.
  std::vector<std::string> audit(KaDimensionInfo& info, bool fix)
  {
    DimLineAudit lines(fix);
    info.auditDimInfo(&lines, m_pDb.get(), nullptr);
    // The audit object dies with this call, so its counters are kept in the fixture. They describe
    // the latest audit only.
    m_found = lines.numErrors();
    m_fixed = lines.numFixes();
    return lines.lines;
  }
  KaDbObjectId addBlock(const wchar_t* name)
  {
    KaSmartPtr<KaDbBlockTable> pTable =
        KaDbBlockTable::cast(m_pDb->getBlockTableId().openObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(name);
    return pTable->add(pBlock.get());
  }
  int m_found = 0;
  int m_fixed = 0;
};

TEST_F(DimensionInfoAudit, DefaultsOfEitherMeasurementPass)
{
  for (KaDb::MeasurementValue m : {KaDb::kEnglish, KaDb::kMetric})
  {
    // Both sets are audited against the same drawing, so a metric record must pass without
    // matching that drawing's own measurement.
    KaDimensionInfo info;
    info.setDefaultVar(m);
    EXPECT_TRUE(audit(info, true).empty()) << m;
  }
}

TEST_F(DimensionInfoAudit, BadValuesAreToldInTableOrderAndRepairedWhenFixing)
{
  const std::string header = "Database header | System Variable ";
  // Each case spoils a record of defaults and names the lines expected. For the angle, 5 degrees
  // is about 0.08726646, so 0.0872664 falls just short and goes back to a quarter of pi, while 90
  // degrees is still allowed. In the last case Dimzin is spoiled first, yet Dimadec is reported
  // first: lines follow the table, not the order of the setters. Cases with no lines hold odd
  // values that must survive the audit.
  struct Case
  {
    const char* what;
    std::function<void(KaDimensionInfo&)> spoil;
    std::function<bool(const KaDimensionInfo&)> repaired;
    std::vector<std::string> lines;
  } cases[] = {
      {"range of integers", [](KaDimensionInfo& d) { d.setDimdec(9); },
       [](const KaDimensionInfo& d) { return d.dimdec() == 4; }, {header + "\"Dimdec\" | Not 0..8 | Set to 4"}},
      {"range of reals", [](KaDimensionInfo& d) { d.setDimaltf(0.0); },
       [](const KaDimensionInfo& d) { return d.dimaltf() == 25.4; },
       {header + "\"Dimaltf\" | Not 2.22507e-308..1.79769e+308 | Set to 25.4"}},
      {"positive", [](KaDimensionInfo& d) { d.setDimtxt(0.0); },
       [](const KaDimensionInfo& d) { return d.dimtxt() == 0.18; }, {header + "\"Dimtxt\" | Not >0 | Set to 0.18"}},
      {"not negative", [](KaDimensionInfo& d) { d.setDimdli(-1.0); },
       [](const KaDimensionInfo& d) { return d.dimdli() == 0.38; }, {header + "\"Dimdli\" | Not >=0 | Set to 0.38"}},
      {"anything goes", [](KaDimensionInfo& d) { d.setDimcen(-1.0), d.setDimgap(-1.0), d.setDimdsep(0), d.setDimlfac(0.0); },
       [](const KaDimensionInfo& d) { return d.dimcen() == -1.0; }, {}},
      {"angle just under 5 degrees", [](KaDimensionInfo& d) { d.setDimjogang(0.0872664); },
       [](const KaDimensionInfo& d) { return d.dimjogang() == kDimPiOver4; },
       {header + "\"Dimjogang\" | Not 0.0872665..1.5708 | Set to 0.785398"}},
      {"angle of 90 degrees", [](KaDimensionInfo& d) { d.setDimjogang(1.5707963267948966); },
       [](const KaDimensionInfo& d) { return d.dimjogang() == 1.5707963267948966; }, {}},
      {"lineweight", [](KaDimensionInfo& d) { d.setDimlwd(static_cast<KaDb::LineWeight>(7)); },
       [](const KaDimensionInfo& d) { return d.dimlwd() == KaDb::kLnWtByBlock; }, {header + "\"Dimlwd\" | Invalid | Set to -2"}},
      {"two in order", [](KaDimensionInfo& d) { d.setDimzin(16), d.setDimadec(-1); },
       [](const KaDimensionInfo& d) { return d.dimzin() == 0 && d.dimadec() == 0; },
       {header + "\"Dimadec\" | Not 0..8 | Set to 0", header + "\"Dimzin\" | Not 0..15 | Set to 0"}},
  };
  for (const Case& c : cases)
  {
    KaDimensionInfo info;
    c.spoil(info);
    // The copy is taken after spoiling, so both modes start from the same bad values.
    KaDimensionInfo kept = info;
    // The text is the same whether or not the audit fixes: "Set to 4" is printed even when nothing
    // is written. The fix counter is what tells the two apart.
    EXPECT_EQ(audit(kept, false), c.lines) << c.what;
    EXPECT_EQ(m_fixed, 0) << c.what;
    EXPECT_EQ(audit(info, true), c.lines) << c.what;
    // Both counters now come from the fixing audit just above, and there each error found must
    // also be a fix.
    EXPECT_EQ(m_found, static_cast<int>(c.lines.size())) << c.what;
    EXPECT_EQ(m_fixed, static_cast<int>(c.lines.size())) << c.what;
    EXPECT_TRUE(c.repaired(info)) << c.what;
  }
}

TEST_F(DimensionInfoAudit, RepairsFollowTheDrawingsMeasurement)
{
  m_pDb->setMEASUREMENT(KaDb::kMetric);
  KaDimensionInfo info;
  info.setDefaultVar(KaDb::kMetric);
  // The same bad value is repaired to 4 in the imperial cases above; here the drawing is metric
  // and the default is 2.
  info.setDimdec(9);
  EXPECT_EQ(audit(info, true), std::vector<std::string>{"Database header | System Variable \"Dimdec\" | Not 0..8 | Set to 2"});
  EXPECT_EQ(info.dimdec(), 2);
}

TEST_F(DimensionInfoAudit, ReferencesOfTheWrongKindAreRepaired)
{
  KaDimensionInfo info;
  // The layer's id is valid and points to a real object, but a layer is neither a block nor a
  // linetype. The audit must therefore look at what an id refers to, not only at whether it is
  // null.
  info.setDimblk(KaDbHardPointerId(m_pDb->getLayerZeroId()));
  info.setDimltype(KaDbHardPointerId(m_pDb->getLayerZeroId()));
  const std::vector<std::string> lines = audit(info, true);
  // Stops here on a wrong count, since the lines are indexed next.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Database header | System Variable \"Dimblk\" | Invalid | Set to Null");
  EXPECT_EQ(lines[1], "Database header | System Variable \"Dimltype\" | Invalid | ByLayer");
  EXPECT_TRUE(KaDbObjectId(info.dimblk()).isNull());
  // The two repairs differ: an arrow block is cleared to null, while a linetype is replaced by the
  // drawing's ByLayer linetype.
  EXPECT_EQ(KaDbObjectId(info.dimltype()), m_pDb->getLinetypeByLayerId());
}

TEST_F(DimensionInfoAudit, AColourIndexOutOfRangeIsToldTwiceAndCountedOnce)
{
  KaDimensionInfo info;
  KaCmColor bad;
  bad.setColorIndex(300);
  info.setDimclrd(bad);
  info.setDimtfillclr(bad); // any colour passes here
  const std::vector<std::string> lines = audit(info, true);
  ASSERT_EQ(lines.size(), 2u);
  // The second line names the variable and leaves the validation and fix fields empty. Two lines
  // are printed for one error, so line counts and error counts must not be taken as equal for
  // colours.
  EXPECT_EQ(lines[1], "Database header | System Variable \"Dimclrd\" |  | ");
  EXPECT_EQ(m_found, 1);
  // The repair gives ByLayer, although a fresh record holds ByBlock for this variable.
  EXPECT_EQ(info.dimclrd().colorMethod(), KaCmEntityColor::kByLayer);
}

TEST_F(DimensionInfoAudit, AStyleRecordIsNamedAsTheOwner)
{
  KaSmartPtr<KaDbSymbolTable> pTable = KaDbSymbolTable::cast(m_pDb->getDimStyleTableId().openObject(KaDb::kForWrite).get());
  ASSERT_FALSE(pTable.isNull());
  KaDbDimStyleTableRecordPtr pStyle = KaDbDimStyleTableRecord::createObject();
  pStyle->setName(L"Mine");
  pStyle->setDimdec(9);
  // The style joins the table before the audit, so it belongs to the drawing when it is checked.
  pTable->add(pStyle.get());
  DimLineAudit lines(false);
  pStyle->audit(&lines);
  ASSERT_EQ(lines.lines.size(), 1u);
  // Searches within the line because the text in front names the style as owner. The variable
  // stands there as plain "Dimdec", without the "System Variable" wording used for the header.
  EXPECT_NE(lines.lines[0].find("| Dimdec | Not 0..8 | Set to 4"), std::string::npos) << lines.lines[0];
}

TEST_F(DimensionInfoAudit, ArrowBlocksAreFoundWithOrWithoutTheirUnderscore)
{
  const KaDbObjectId closed = addBlock(L"_Closed");
  const KaDbObjectId mine = addBlock(L"Mine");
  // The block is stored as "_Closed", so the plain name has to be tried with an underscore as
  // well.
  EXPECT_EQ(KaDmUtil::findArrowId(L"Closed", m_pDb.get()), closed);
  EXPECT_EQ(KaDmUtil::findArrowId(L"_Closed", m_pDb.get()), closed);
  EXPECT_EQ(KaDmUtil::findArrowId(L"Mine", m_pDb.get()), mine);
  // A single dot and an empty name both mean no arrow block and give a null id without an error.
  EXPECT_TRUE(KaDmUtil::findArrowId(L".", m_pDb.get()).isNull());
  EXPECT_TRUE(KaDmUtil::findArrowId(L"", m_pDb.get()).isNull());
  EXPECT_EQ(KaDmUtil::getArrowId(L"closed", m_pDb.get()), closed);
  // The name comes back without the underscore of the stored block; a name that has none, like
  // "Mine", is unchanged.
  EXPECT_EQ(KaDmUtil::arrowName(closed), KaString(L"Closed"));
  EXPECT_EQ(KaDmUtil::arrowName(mine), KaString(L"Mine"));
  EXPECT_TRUE(KaDmUtil::arrowName(KaDbObjectId()).isEmpty());
  try
  {
    KaDmUtil::findArrowId(L"Dot", nullptr);
    // Reached only if the call returns without throwing, which must fail the test.
    ADD_FAILURE() << "no database";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eNoDatabase);
  }
  // A missing arrow block is the entity module's to make.
  const KaDbObjectId dot = KaDmUtil::getArrowId(L"Dot", m_pDb.get());
  EXPECT_EQ(KaDmUtil::arrowName(dot), KaString(L"Dot"));
  KaResBufPtr pName = KaResBuf::newRb(1000, KaString(L"Closed"));
  EXPECT_EQ(KaDbObjectId(_getArrowIdFromResBuf(pName.get(), m_pDb.get())), closed);
}

TEST(DmUtil, BuiltInAndZeroLengthArrowNames)
{
  // Case is ignored and the leading underscore is optional.
  for (const wchar_t* name : {L"_Open30", L"open30", L"OPEN30", L"_None", L"Small"})
    EXPECT_TRUE(KaDmUtil::isBuiltInArrow(name)) << KaString(name).toUtf8();
  // A prefix such as "X1|" stops a name from counting as built in, even when the rest of it is a
  // built-in name.
  for (const wchar_t* name : {L"Open45", L"X1|_Open30", L""})
    EXPECT_FALSE(KaDmUtil::isBuiltInArrow(name)) << KaString(name).toUtf8();
  // Here prefixes are skipped, both "X1|" and the bound form "X1$0$", so the two name tests treat
  // the same name differently.
  for (const wchar_t* name : {L"Oblique", L"_oblique", L"X1|_ArchTick", L"X1$0$Small"})
    EXPECT_TRUE(KaDmUtil::isZeroLengthArrow(name)) << KaString(name).toUtf8();
  for (const wchar_t* name : {L"Closed", L"_Dot", L""})
    EXPECT_FALSE(KaDmUtil::isZeroLengthArrow(name)) << KaString(name).toUtf8();
}

TEST_F(DimensionInfoAudit, TheStandardStyleIsMadeOnlyWhenTheDrawingHasNoneToUse)
{
  // The set-up's audit made "Standard"; a metric drawing takes it as its standard style too.
  m_pDb->setMEASUREMENT(KaDb::kMetric);
  DimLineAudit again(true);
  m_pDb->KaDbObject::audit(&again);
  // A second audit must find nothing to say about dimension styles: a line with that word would
  // mean that a style was missing and made again.
  for (const std::string& line : again.lines)
    EXPECT_EQ(line.find("DimensionStyle"), std::string::npos) << line;
  EXPECT_FALSE(m_pDb->getDimStyleStandardId().isNull());
  EXPECT_EQ(KaDbObjectId(m_pDb->getDIMSTYLE()), m_pDb->getDimStyleStandardId());
}
