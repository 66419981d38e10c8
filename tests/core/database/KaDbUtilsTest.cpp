/*
 * Checks the KaDbUtils helpers for line weights, extended data, plot styles, id arrays, symbol
 * tables and the default multiline style. The tests work on m_pDb from the base fixture. That
 * database has no named-objects dictionary until addNamedObjects gives it one, so a test that
 * looks something up by dictionary calls that first and releases the returned pointer before it
 * calls the helper. Expected failures go through kaResultOf, which turns a call into a result code
 * to compare, with eOk for a call that ends normally.
 */
#include "KaCoreFixture.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDictionaryWithDefault.h"
#include "KaDbPlaceHolder.h"
#include "KaDbStub.h"
#include "KaDbUtils.h"
#include "KaResultOf.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
class DbUtils : public KaDatabaseTest
{
protected:
  // Gives the database a named-objects dictionary, as a new or loaded drawing has.
  KaDbDictionaryPtr addNamedObjects()
  {
    KaDbDictionaryPtr pRoot = KaDbDictionary::createObject();
    KaDbDatabaseImpl::getImpl(m_pDb)->m_namedObjectsDictId = m_pDb->addKaDbObject(pRoot);
    return pRoot;
  }
  // The application names and values of an object's extended data, in order, as text.
  static std::vector<std::wstring> xdata(const KaDbObject* pObject, const wchar_t* app = nullptr)
  {
    // Only code 1070 is read as a number and every other code as a string, so this suits chains
    // made of 1070 and text items alone. A chain of 1001 "ACAD" and 1070 with value 7 gives
    // "1001:ACAD" and "1070:7".
    std::vector<std::wstring> out;
    for (KaResBufPtr p = pObject->xData(app); !p.isNull(); p = p->next())
      out.push_back(std::to_wstring(p->restype()) + L":" +
                    (p->restype() == 1070 ? std::to_wstring(p->getInt16()) : std::wstring(p->getString().c_str())));
    return out;
  }
};
} // namespace

TEST_F(DbUtils, LineWeightByIndexCoversEveryIndexAndRefusesTheRest)
{
  // The position in the table is the index, so index 12 stands for 53 and index 23 for 211.
  // Indexes 24 to 27 are padding that reads as 0, and both 28 and 29 read as -1.
  const int expected[32] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,  53,  60,  70, 80,
                            90, 100, 106, 120, 140, 158, 200, 211, 0, 0, 0, 0, -1, -1, -2, -3};
  for (int i = 0; i < 32; ++i)
    EXPECT_EQ(KaDbUtils::lineWeightByIndex(static_cast<signed char>(i)), expected[i]) << i;
  // -1 and 32 lie just outside the table at either end, and -128 and 127 are the limits of the
  // type. A bad index gives the by-layer weight and no error.
  for (signed char outside : {-1, 32, -128, 127})
    EXPECT_EQ(KaDbUtils::lineWeightByIndex(outside), KaDb::kLnWtByLayer) << int(outside);
}

TEST_F(DbUtils, LineWeightIndexTakesTheFirstMatchOfTheLowSixteenBits)
{
  // 7, 212, -4 and 1000 are not in the table and give -1. The last two cases show the cut to 16
  // bits: 0x10000 + 5 leaves 5, which is index 1, and 0x10000 - 1 leaves 0xFFFF, which is -1 as a
  // signed number and so index 29.
  const struct
  {
    int weight;
    int index;
  } cases[] = {{0, 0},     {5, 1},      {53, 12},  {211, 23}, {-1, 29},       {-2, 30}, {-3, 31},
               {7, -1},    {212, -1},   {-4, -1},  {1000, -1}, {0x10000 + 5, 1}, {0x10000 - 1, 29}};
  for (const auto& c : cases)
    EXPECT_EQ(KaDbUtils::lineWeightIndex(static_cast<KaDb::LineWeight>(c.weight)), c.index) << c.weight;
  // Every stored index reads back to itself, except the padding indexes and 28, which have other owners.
  for (int i = 0; i < 32; ++i)
  {
    const int back = KaDbUtils::lineWeightIndex(KaDbUtils::lineWeightByIndex(static_cast<signed char>(i)));
    // Indexes 24 to 27 all hold weight 0, which is found at index 0 first. Index 28 holds -1,
    // which the reverse lookup answers with 29.
    EXPECT_EQ(back, i >= 24 && i <= 27 ? 0 : i == 28 ? 29 : i) << i;
  }
}

TEST_F(DbUtils, AppendAcadXDataStartsOrExtendsTheAcadBlockOnly)
{
  // The object starts with data of another application, so that the first append has to add an
  // ACAD block beside it and leave that data alone.
  KaSmartPtr<KaTestObject> p = newObject();
  m_pDb->addKaDbObject(p);
  KaResBufPtr pOther = KaResBuf::newRb(1001, L"OTHER");
  pOther->setNext(KaResBuf::newRb(1000, L"keep").get());
  p->setXData(pOther.get());

  KaResBufPtr pFirst = KaResBuf::newRb(1000, L"one");
  KaDbUtils::appendAcadXData(p.get(), pFirst);
  EXPECT_EQ(xdata(p.get(), L"ACAD"), (std::vector<std::wstring>{L"1001:ACAD", L"1000:one"}));

  KaResBufPtr pMore = KaResBuf::newRb(1070, static_cast<KaInt16>(7));
  pMore->setNext(KaResBuf::newRb(1000, L"two").get());
  KaDbUtils::appendAcadXData(p.get(), pMore);
  // The block has its 1001 head already, so the second append adds no new head and puts its items
  // after "one", in chain order.
  EXPECT_EQ(xdata(p.get(), L"ACAD"),
            (std::vector<std::wstring>{L"1001:ACAD", L"1000:one", L"1070:7", L"1000:two"}));
  EXPECT_EQ(xdata(p.get(), L"OTHER"), (std::vector<std::wstring>{L"1001:OTHER", L"1000:keep"}));
  // The caller's chain is linked, not consumed: it still ends where it ended.
  EXPECT_TRUE(pMore->next()->next().isNull());
}

TEST_F(DbUtils, AppendAcadXDataNeedsNoWriteOpenAndDropsAnOversizedBlock)
{
  KaSmartPtr<KaTestObject> p = newObject();
  const KaDbObjectId id = m_pDb->addKaDbObject(p);
  // The creating pointer goes first, so that the object can be opened again by its id, this time
  // for reading only.
  p.release();
  KaSmartPtr<KaTestObject> pRead(id.safeOpenObject(KaDb::kForRead));
  KaDbUtils::appendAcadXData(pRead.get(), KaResBuf::newRb(1000, L"loaded"));
  EXPECT_EQ(xdata(pRead.get(), L"ACAD"), (std::vector<std::wstring>{L"1001:ACAD", L"1000:loaded"}));

  // The chain grows to 401 strings of 200 characters, 80,200 in all, which is more than an
  // object's extended data takes.
  KaResBufPtr pHead = KaResBuf::newRb(1000, KaString(std::wstring(200, L'x').c_str()));
  KaResBufPtr pTail = pHead;
  for (int i = 0; i < 400; ++i)
  {
    pTail->setNext(KaResBuf::newRb(1000, KaString(std::wstring(200, L'x').c_str())).get());
    // Moving the tail on makes the next item link to the end; setting it on the same item again
    // would replace the one just added.
    pTail = pTail->next();
  }
  // Too much to append: the append is dropped without an error, and what was there stays.
  EXPECT_EQ(kaResultOf([&] { KaDbUtils::appendAcadXData(pRead.get(), pHead); }), eOk);
  EXPECT_EQ(xdata(pRead.get(), L"ACAD"), (std::vector<std::wstring>{L"1001:ACAD", L"1000:loaded"}));
  // A null object is reported as an error, unlike an oversized block, which is dropped quietly.
  EXPECT_EQ(kaResultOf([] { KaDbUtils::appendAcadXData(nullptr, KaResBufPtr()); }), eNullObjectPointer);
}

TEST_F(DbUtils, PlotStyleByIndexWalksTheEntriesThenFallsBackToTheDefault)
{
  // A missing dictionary is no error: the answer is a null id, first without a named-objects
  // dictionary and then, below, with one that has no plot style entry.
  EXPECT_TRUE(KaDbUtils::plotstyleIdByIndex(0, m_pDb).isNull());
  KaDbDictionaryPtr pRoot = addNamedObjects();
  pRoot.release();
  EXPECT_TRUE(KaDbUtils::plotstyleIdByIndex(0, m_pDb).isNull());

  // This call makes the dictionary the check above did not find. It comes with a "Normal" entry,
  // which is also its default.
  const KaDbObjectId dictId = m_pDb->getPlotStyleNameDictionaryId(true);
  KaDbDictionaryWithDefaultPtr pDict(dictId.safeOpenObject(KaDb::kForWrite));
  const KaDbObjectId normal = pDict->getAt(KaString(L"Normal"));
  // Inserted after "Normal" though it sorts before it: the walk is in the dictionary's own order.
  KaDbPlaceHolderPtr pSecond = KaDbPlaceHolder::createObject();
  const KaDbObjectId second = pDict->setAt(KaString(L"Aaa"), pSecond.get());
  pSecond.release();
  pDict.release();

  EXPECT_EQ(KaDbUtils::plotstyleIdByIndex(0, m_pDb), normal);
  EXPECT_EQ(KaDbUtils::plotstyleIdByIndex(1, m_pDb), second);
  // Two entries make 2 the first index past the end. It gets the default just as the largest
  // unsigned value does, so an index too high cannot be told from index 0 here.
  EXPECT_EQ(KaDbUtils::plotstyleIdByIndex(2, m_pDb), normal);
  EXPECT_EQ(KaDbUtils::plotstyleIdByIndex(0xFFFFFFFFu, m_pDb), normal);
  EXPECT_EQ(kaResultOf([] { KaDbUtils::plotstyleIdByIndex(0, nullptr); }), eNoDatabase);
}

TEST_F(DbUtils, PlotStyleByIndexRefusesAPlainDictionary)
{
  KaDbDictionaryPtr pRoot = addNamedObjects();
  KaDbDictionaryPtr pPlain = KaDbDictionary::createObject();
  // A plain dictionary has no default to fall back on, so the entry is refused by its type even
  // when index 0 is asked for.
  pRoot->setAt(KaString(L"ACAD_PLOTSTYLENAME"), pPlain.get());
  pPlain.release();
  pRoot.release();
  EXPECT_EQ(kaResultOf([&] { KaDbUtils::plotstyleIdByIndex(0, m_pDb); }), eNotThatKindOfClass);
}

TEST_F(DbUtils, StubAndIdArraysConvertBothWays)
{
  KaDbStubPtrArray stubs;
  EXPECT_TRUE(KaDbUtils::stubPtrArrayToObjectIdsArray(stubs).isEmpty());
  const KaDbObjectId a = m_pDb->addKaDbObject(newObject());
  const KaDbObjectId b = m_pDb->addKaDbObject(newObject());
  stubs.append(static_cast<KaDbStub*>(a));
  // The null in the middle must keep its place as a null id. Dropping it would shift b from
  // position 2 to 1 and break the match between the two arrays.
  stubs.append(nullptr);
  stubs.append(static_cast<KaDbStub*>(b));

  KaDbObjectIdArray ids;
  ids.append(b); // replaced, not appended to
  KaDbUtils::stubPtrArrayToObjectIdsArray(stubs, ids);
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[0], a);
  EXPECT_TRUE(ids[1].isNull());
  EXPECT_EQ(ids[2], b);

  const KaDbStubPtrArray back = KaDbUtils::objectIdsArrayToStubPtrArray(ids);
  ASSERT_EQ(back.size(), 3u);
  for (unsigned i = 0; i < 3; ++i)
    EXPECT_EQ(back[i], stubs[i]) << i;
  KaDbStubPtrArray shorter;
  KaDbUtils::objectIdsArrayToStubPtrArray(KaDbObjectIdArray(), shorter);
  EXPECT_TRUE(shorter.isEmpty());
}

TEST_F(DbUtils, OperationsOnTablesNeedATable)
{
  // A valid id as the default makes a wrong fallback visible: the call would then end with eOk and
  // not with the error in the table.
  const KaDbObjectId def = m_pDb->addKaDbObject(newObject());
  struct Case
  {
    const char* name;
    // The calls are held as functions so that each one runs inside kaResultOf, where its error is
    // caught and compared.
    std::function<void()> call;
    KaResult result;
  } cases[] = {
      {"record by index", [] { KaDbUtils::symbolTableRecordIdByIndex(nullptr, 0); }, eNullObjectPointer},
      // The default stands in for an invalid index only: other errors pass.
      {"record by index with default", [&] { KaDbUtils::symbolTableRecordIdByIndex(nullptr, 0, def); },
       eNullObjectPointer},
      {"index of id", [&] { KaDbUtils::symbolTableRecordIndex(nullptr, def); }, eNullObjectPointer},
      {"index of name", [] { KaDbUtils::symbolTableRecordIndex(nullptr, KaString(L"0")); }, eNullObjectPointer},
      {"name by index", [] { KaDbUtils::symbolTableRecordNameByIndex(nullptr, 0); }, eNullObjectPointer},
      // No table in this database: the throwing open of the null table id fails.
      {"layer by index", [&] { KaDbUtils::layerIdByIndex(0, m_pDb, def); }, eNullObjectId},
      {"linetype by index", [&] { KaDbUtils::linetypeIdByIndex(0, m_pDb, def); }, eNullObjectId},
      {"layer by index, no database", [&] { KaDbUtils::layerIdByIndex(0, nullptr, def); }, eNoDatabase},
      {"attributes", [&] { KaDbUtils::appendAttributeToBlockRef(nullptr, def); }, eNullObjectPointer},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kaResultOf(c.call), c.result) << c.name;
  // Without a table no id is in it; these never throw for that.
  EXPECT_EQ(KaDbUtils::layerIndexById(def, m_pDb), -1);
  EXPECT_EQ(KaDbUtils::linetypeIndexById(def, m_pDb), -1);
}

TEST_F(DbUtils, DefaultMlineStyleNeedsTheEntityModulesClass)
{
  // Caught by hand and not through kaResultOf, because the detail text that names the absent class
  // is checked and not just the code.
  try
  {
    KaDbUtils::createDefaultMlineStyle(KaDbObjectId());
    FAIL() << "made a style without its class";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.detail(), KaString(L"KaDbMlineStyle is not loaded"));
  }
}
