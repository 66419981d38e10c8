#include "KaTablesFixture.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbObjectNames.h"
#include "KaDbSymUtil.h"
#include "KaDbXrecord.h"

#include <string>

// The standard records a drawing is asked for, as a new drawing holds them and as a damaged one may not.
namespace
{
class StandardRecords : public KaTablesTest
{
};

// The standard dimension style is the table's first record: "ISO-25" in a new metric drawing.
TEST_F(StandardRecords, TheStandardDimensionStyleIsTheTablesFirstRecord)
{
  for (const auto& [measurement, name] : {std::pair{KaDb::kEnglish, L"Standard"}, std::pair{KaDb::kMetric, L"ISO-25"}})
  {
    KaDbDatabasePtr pDb = m_host.createDatabase(true, measurement);
    const KaDbObjectId id = pDb->getDimStyleStandardId();
    ASSERT_FALSE(id.isNull()) << KaString(name).toUtf8();
    EXPECT_EQ(KaDbSymUtil::getSymbolName(id), KaString(name));
  }
}

// An object of another class where a table belongs (a damaged file) is named with 63, not taken for a table
// whose class is still to come.
TEST_F(StandardRecords, AnObjectOfAnotherClassInATablesPlaceIsNamed)
{
  using Filing = KaDbDatabaseFiling;
  const struct
  {
    const char* what;
    Filing::TableSlot slot;
    KaDbObjectId (*ask)(KaDbDatabase* pDb);
  } cases[] = {
      {"model space", Filing::kBlockTable, [](KaDbDatabase* pDb) { return pDb->getModelSpaceId(); }},
      {"paper space", Filing::kBlockTable, [](KaDbDatabase* pDb) { return pDb->getPaperSpaceId(); }},
      {"layer 0", Filing::kLayerTable, [](KaDbDatabase* pDb) { return pDb->getLayerZeroId(); }},
      {"ZUZO layer", Filing::kLayerTable, [](KaDbDatabase* pDb) { return pDb->getLayerZuzoId(0, false); }},
      {"text style", Filing::kTextStyleTable, [](KaDbDatabase* pDb) { return pDb->getTextStyleStandardId(); }},
      {"dimension style", Filing::kDimStyleTable, [](KaDbDatabase* pDb) { return pDb->getDimStyleStandardId(); }},
  };
  for (const auto& c : cases)
  {
    KaDbDatabasePtr pDb = m_host.createDatabase(false);
    const KaDbObjectId other = pDb->addKaDbObject(KaDbXrecord::createObject().get());
    Filing(pDb.get()).tableId(c.slot) = other;
    KaResult code = eOk;
    std::string text;
    try
    {
      c.ask(pDb.get());
    }
    catch (const KaError& e)
    {
      code = e.code();
      text = e.description().toUtf8();
    }
    EXPECT_EQ(code, eNotThatKindOfClass) << c.what;
    EXPECT_NE(text.find(KaString(L"(" + other.getHandle().ascii() + L")").toUtf8()), std::string::npos) << c.what << ": " << text;
  }
}
} // namespace
