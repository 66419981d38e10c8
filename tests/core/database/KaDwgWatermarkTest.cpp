/*
 * Checks what a drawing tells about the programs that wrote it and the classes it lists, and how
 * the block for dead-end references is found. SetUp gives each test a new database with an empty
 * named-objects dictionary, and the tests then fill in the one record they need. Missing data
 * gives empty strings, while a null database or a dictionary that cannot be opened gives an error.
 */
#include "KaCoreFixture.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDictionary.h"
#include "KaDbXrecord.h"
#include "KaDwgWatermark.h"
#include "KaResBuf.h"
#include "KaResultOf.h"
#include "KaRxDictionaryIterator.h"

#include <string>
#include <vector>

namespace
{
class SavedByTest : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = newDatabase();
    KaDbDictionaryPtr pRoot = KaDbDictionary::createObject();
    KaDbDatabaseImpl::getImpl(m_pDb)->m_namedObjectsDictId = m_pDb->addKaDbObject(pRoot);
  }
  void TearDown() override
  {
    // The database goes before the base fixture takes down what it set up.
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  KaDbDictionaryPtr root(KaDb::OpenMode mode)
  {
    // Opened anew on each call. A caller that uses the result as a temporary closes the dictionary
    // again at the end of that statement.
    return KaDbDictionaryPtr(m_pDb->getNamedObjectsDictionaryId().safeOpenObject(mode));
  }
  // The previous-product entry as an xrecord of (code, text) items.
  void setPrevious(const std::vector<std::pair<int, const wchar_t*>>& items)
  {
    KaResBufPtr pHead;
    KaResBufPtr pLast;
    for (const auto& [code, text] : items)
    {
      // Only code 300 carries the text. Any other code gets the 16-bit number 7 and ignores its
      // text, which is why the cases pair 70 with a null pointer.
      KaResBufPtr p = code == 300 ? KaResBuf::newRb(code, text) : KaResBuf::newRb(code, KaInt16(7));
      if (pLast.isNull())
        pHead = p;
      else
        pLast->setNext(p.get());
      pLast = p;
    }
    KaSmartPtr<KaDbXrecord> pXrec = KaDbXrecord::createObject();
    // A new record goes under the same key on each call, so that nothing of the case before is
    // left to read.
    root(KaDb::kForWrite)->setAt(KaString(L"ACAD_CIP_PREVIOUS_PRODUCT_INFO"), pXrec.get());
    // An empty item list leaves the record in the dictionary without data, which is a different
    // case from having no record.
    if (!pHead.isNull())
      pXrec->setFromRbChain(pHead.get());
  }

  KaDbDatabasePtr m_pDb;
};
} // namespace

TEST_F(SavedByTest, SavedByTextFromTheWatermarkRecord)
{
  EXPECT_EQ(kaFileWasSavedByZevSoftware(m_pDb), L"");
  const struct
  {
    KaUInt8 numbers[4];
    const wchar_t* text;
  } cases[] = {
      {{26, 10, 0, 0}, L"Zev SDK 26.10.0.0"},
      {{1, 2, 3, 255}, L"Zev SDK 1.2.3.255"},
      {{0, 10, 1, 1}, L""},
  };
  for (const auto& c : cases)
  {
    KaDwgWatermark::Product product;
    product.major = c.numbers[0];
    product.minor = c.numbers[1];
    product.build = c.numbers[2];
    product.revision = c.numbers[3];
    product.name = KaAnsiString("name");
    KaDbDatabaseImpl::getImpl(m_pDb)->setDwgFileWasSavedByZevSoftware(product);
    EXPECT_EQ(kaFileWasSavedByZevSoftware(m_pDb), c.text);
    // The name is kept in each case, even where the text is empty, and it is never part of the
    // text.
    EXPECT_EQ(KaDbDatabaseImpl::getImpl(m_pDb)->getDwgFileWasSavedByZevSoftware().name, KaAnsiString("name"));
  }
  EXPECT_EQ(kaResultOf([] { kaFileWasSavedByZevSoftware(nullptr); }), eNullObjectPointer);
}

TEST_F(SavedByTest, PreviousProductStrings)
{
  // Asking for the second string changes how the third is found. With A, a number and C, reading
  // stops at the number when the second is wanted, so the third stays empty. When the second is
  // not wanted, that item is passed over unchecked and the third is C.
  const struct
  {
    std::vector<std::pair<int, const wchar_t*>> items;
    bool askSecond;
    const wchar_t* first;
    const wchar_t* second;
    const wchar_t* third;
  } cases[] = {
      {{{300, L"A"}, {300, L"B"}, {300, L"C"}}, true, L"A", L"B", L"C"},
      {{{300, L"A"}, {300, L"B"}, {300, L"C"}}, false, L"A", L"", L"C"},
      {{{300, L"A"}, {70, nullptr}, {300, L"C"}}, true, L"A", L"", L""},
      {{{300, L"A"}, {70, nullptr}, {300, L"C"}}, false, L"A", L"", L"C"},
      {{{300, L"A"}, {300, L"B"}, {70, nullptr}}, true, L"A", L"B", L""},
      {{{300, L"A"}}, true, L"A", L"", L""},
      {{{70, nullptr}, {300, L"B"}}, true, L"", L"", L""},
      {{}, true, L"", L"", L""},
  };
  int n = 0;
  for (const auto& c : cases)
  {
    setPrevious(c.items);
    // The old text shows that the call clears its outputs even when it finds nothing to put in
    // them.
    KaString second(L"stale");
    KaString third(L"stale");
    EXPECT_EQ(kaPreviousProductInfo(m_pDb, c.askSecond ? &second : nullptr, &third), c.first) << n;
    // When the second string is not asked for, the variable is not passed in and so must still
    // hold its old text.
    EXPECT_EQ(second, c.askSecond ? c.second : L"stale") << n;
    EXPECT_EQ(third, c.third) << n;
    ++n;
  }
  EXPECT_EQ(kaPreviousProductInfo(m_pDb), L"");
}

TEST_F(SavedByTest, MissingOrForeignEntryGivesEmptyStrings)
{
  KaString second(L"stale");
  EXPECT_EQ(kaPreviousProductInfo(m_pDb, &second, nullptr), L"");
  EXPECT_EQ(second, L"");
  KaDbDictionaryPtr pNotXrecord = KaDbDictionary::createObject();
  // A dictionary under the key that should hold an xrecord counts as no entry and raises no error.
  root(KaDb::kForWrite)->setAt(KaString(L"ACAD_CIP_PREVIOUS_PRODUCT_INFO"), pNotXrecord.get());
  pNotXrecord.release();
  EXPECT_EQ(kaPreviousProductInfo(m_pDb, &second, nullptr), L"");
}

TEST_F(SavedByTest, DrawingClassesInTheOrderTheyWereAdded)
{
  // Added in descending order of name, so that a list sorted by name would come out reversed and
  // fail.
  kaDbAppendClass(m_pDb, KaTestObject::desc(), false);
  kaDbAppendClass(m_pDb, KaDbXrecord::desc(), false);
  kaDbAppendClass(m_pDb, KaDbDictionary::desc(), false);
  std::vector<std::wstring> names;
  for (KaRxDictionaryIteratorPtr it = kaDbGetDrawingClasses(m_pDb); !it->done(); it->next())
    names.push_back(it->getKey().str());
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], KaTestObject::desc()->name().str());
  EXPECT_EQ(names[1], KaDbXrecord::desc()->name().str());
  EXPECT_EQ(names[2], KaDbDictionary::desc()->name().str());
}

TEST_F(SavedByTest, DeadEndBlockNeedsTheBlockTable)
{
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(m_pDb);
  // A drawing without block table cannot open one to add the block to.
  EXPECT_EQ(kaResultOf([&] { pImpl->deadendXrefBlock(m_pDb); }), eNullObjectId);
  // A live cached block is handed back as it is; an erased one would have to be made again.
  KaSmartPtr<KaTestObject> pStandIn = newObject();
  const KaDbObjectId id = m_pDb->addKaDbObject(pStandIn);
  pStandIn.release();
  // The id is put straight into the cache. It belongs to a plain test object and is still
  // returned, so a live cached id is not checked for being a block.
  pImpl->m_deadEndXrefBlockId = id;
  EXPECT_EQ(pImpl->deadendXrefBlock(m_pDb), id);
  KaSmartPtr<KaDbObject>(id.safeOpenObject(KaDb::kForWrite))->erase();
  // Once the object is erased the cached id no longer counts. Making a new block needs the block
  // table, so the call ends in the same error as at the start.
  EXPECT_EQ(kaResultOf([&] { pImpl->deadendXrefBlock(m_pDb); }), eNullObjectId);
}

TEST_F(SavedByTest, OpeningErrorsOfTheNamedObjectsDictionaryPropagate)
{
  KaDbDatabaseImpl::getImpl(m_pDb)->m_namedObjectsDictId = KaDbObjectId();
  // Any error will do here, as the point is that a dictionary that cannot be opened is not taken
  // for a missing entry.
  EXPECT_NE(kaResultOf([&] { kaPreviousProductInfo(m_pDb); }), eOk);
  EXPECT_EQ(kaResultOf([] { kaPreviousProductInfo(nullptr); }), eNullObjectPointer);
  EXPECT_EQ(kaResultOf([] { kaDbGetDrawingClasses(nullptr); }), eNullObjectPointer);
}
