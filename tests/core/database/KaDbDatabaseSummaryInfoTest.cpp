/*
 * Checks how a database's summary info is read, edited and written back. kadbGetSummaryInfo gives
 * a copy bound to the database, edits stay in that copy, and kadbPutSummaryInfo stores it as a
 * change that undo, redo and an aborted transaction can reverse. The helpers turn the properties
 * and the custom pairs into plain vectors, so whole states are compared at once. Tests that undo
 * something must first switch recording on, as the fixture's database starts without it.
 */
#include "KaCoreFixture.h"
#include "KaDbDatabaseSummaryInfo.h"
#include "KaResBuf.h"
#include "KaResultOf.h"

#include <utility>
#include <vector>

namespace
{
using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

// Reads the pairs by index into a vector rather than a map, so order, empty keys and repeated keys
// all show up in a comparison.
Pairs pairsOf(const KaDbDatabaseSummaryInfo& info)
{
  Pairs out;
  for (int i = 0; i < info.numCustomInfo(); ++i)
  {
    KaString key;
    KaString value;
    info.getCustomSummaryInfo(i, key, value);
    out.emplace_back(key.str(), value.str());
  }
  return out;
}

// The order is fixed and there are eight entries, so a vector of eight empty strings stands for
// info with nothing set.
std::vector<std::wstring> propertiesOf(const KaDbDatabaseSummaryInfo& info)
{
  return {info.getTitle().str(),       info.getSubject().str(),     info.getAuthor().str(),
          info.getKeywords().str(),    info.getComments().str(),    info.getLastSavedBy().str(),
          info.getRevisionNumber().str(), info.getHyperlinkBase().str()};
}

// Gives each property its own text behind the tag, such as "a-title" and "a-rev", so a mixed-up
// pair of properties or a stale value is noticed.
void fill(KaDbDatabaseSummaryInfo& info, const wchar_t* tag)
{
  const KaString t(tag);
  info.setTitle(t + L"title");
  info.setSubject(t + L"subject");
  info.setAuthor(t + L"author");
  info.setKeywords(t + L"keywords");
  info.setComments(t + L"comments");
  info.setLastSavedBy(t + L"saver");
  info.setRevisionNumber(t + L"rev");
  info.setHyperlinkBase(t + L"base");
}

class SummaryInfoTest : public KaDatabaseTest
{
protected:
  // Puts values tagged with the text and the given pairs.
  void put(const wchar_t* tag, const Pairs& pairs)
  {
    // Starts from a copy of the stored info, which brings the old pairs along; they have to be
    // removed before the new ones are added.
    KaDbDatabaseSummaryInfoPtr pInfo = kadbGetSummaryInfo(m_pDb);
    fill(*pInfo, tag);
    // Later entries move down when one is deleted, so deleting index 0 until none is left empties
    // the list.
    while (pInfo->numCustomInfo() > 0)
      pInfo->deleteCustomSummaryInfo(0);
    for (const auto& [key, value] : pairs)
      pInfo->addCustomSummaryInfo(KaString(key), KaString(value));
    kadbPutSummaryInfo(pInfo.get());
  }
  // Takes a fresh copy on each call, so it shows what the database holds and not what some earlier
  // copy was changed to.
  std::wstring title() const { return kadbGetSummaryInfo(m_pDb)->getTitle().str(); }

};
} // namespace

TEST_F(SummaryInfoTest, NewDatabaseGivesAnEmptyCopyBoundToIt)
{
  KaDbDatabaseSummaryInfoPtr pInfo = kadbGetSummaryInfo(m_pDb);
  EXPECT_EQ(propertiesOf(*pInfo), std::vector<std::wstring>(8));
  EXPECT_EQ(pInfo->numCustomInfo(), 0);
  EXPECT_EQ(pInfo->database(), m_pDb.get());
  EXPECT_TRUE(pInfo->isKindOf(KaDbDatabaseSummaryInfo::desc()));
}

TEST_F(SummaryInfoTest, CopiesChangeNothingUntilPut)
{
  KaDbDatabaseSummaryInfoPtr pInfo = kadbGetSummaryInfo(m_pDb);
  fill(*pInfo, L"a-");
  pInfo->addCustomSummaryInfo(L"k", L"v");
  EXPECT_EQ(title(), L"");
  kadbPutSummaryInfo(pInfo.get());
  // The put has already taken the values over, so this edit must not reach the database.
  pInfo->setTitle(L"changed later");
  KaDbDatabaseSummaryInfoPtr pBack = kadbGetSummaryInfo(m_pDb);
  EXPECT_EQ(propertiesOf(*pBack), propertiesOf(*kadbGetSummaryInfo(m_pDb)));
  EXPECT_EQ(pBack->getTitle(), L"a-title");
  EXPECT_EQ(pBack->getHyperlinkBase(), L"a-base");
  EXPECT_EQ(pairsOf(*pBack), (Pairs{{L"k", L"v"}}));
}

TEST_F(SummaryInfoTest, FailuresOfGetAndPut)
{
  EXPECT_EQ(kaResultOf([] { kadbGetSummaryInfo(nullptr); }), eNullObjectPointer);
  EXPECT_EQ(kaResultOf([] { kadbPutSummaryInfo(nullptr); }), eNullObjectPointer);
  // Made directly instead of through kadbGetSummaryInfo, so it is bound to no database and a put
  // has no target.
  KaDbDatabaseSummaryInfoPtr pLoose = KaDbDatabaseSummaryInfo::createObject();
  pLoose->setTitle(L"loose");
  EXPECT_EQ(kaResultOf([&] { kadbPutSummaryInfo(pLoose.get()); }), eNoDatabase);
  EXPECT_EQ(title(), L"");
}

TEST_F(SummaryInfoTest, UndoAndRedoOfAPut)
{
  m_pDb->disableUndoRecording(false);
  put(L"a-", {{L"one", L"1"}, {L"two", L"2"}, {L"three", L"3"}});
  // The record starts after the first put, so one undo takes back only the second and must bring
  // back the "a-" values with all three pairs in order.
  m_pDb->startUndoRecord();
  put(L"b-", {{L"x", L"y"}});
  EXPECT_EQ(title(), L"b-title");
  m_pDb->undo();
  KaDbDatabaseSummaryInfoPtr pInfo = kadbGetSummaryInfo(m_pDb);
  EXPECT_EQ(pInfo->getTitle(), L"a-title");
  EXPECT_EQ(pInfo->getRevisionNumber(), L"a-rev");
  EXPECT_EQ(pairsOf(*pInfo), (Pairs{{L"one", L"1"}, {L"two", L"2"}, {L"three", L"3"}}));
  ASSERT_TRUE(m_pDb->hasRedo());
  m_pDb->redo();
  pInfo = kadbGetSummaryInfo(m_pDb);
  EXPECT_EQ(pInfo->getTitle(), L"b-title");
  EXPECT_EQ(pairsOf(*pInfo), (Pairs{{L"x", L"y"}}));
}

TEST_F(SummaryInfoTest, UndoOfTheFirstPutGivesEmptyValues)
{
  m_pDb->disableUndoRecording(false);
  // Here the record starts before the first put, so the undo leads back to info that was never
  // set.
  m_pDb->startUndoRecord();
  put(L"a-", {{L"k", L"v"}});
  m_pDb->undo();
  KaDbDatabaseSummaryInfoPtr pInfo = kadbGetSummaryInfo(m_pDb);
  EXPECT_EQ(propertiesOf(*pInfo), std::vector<std::wstring>(8));
  EXPECT_EQ(pInfo->numCustomInfo(), 0);
}

TEST_F(SummaryInfoTest, AbortedTransactionRestoresThePreviousValues)
{
  m_pDb->disableUndoRecording(false);
  put(L"a-", {{L"k", L"v"}});
  // No undo record is started; the transaction itself marks the point to which the abort returns.
  // The "a-" put came before it and stays.
  m_pDb->startTransaction();
  put(L"b-", {});
  EXPECT_EQ(title(), L"b-title");
  m_pDb->abortTransaction();
  EXPECT_EQ(title(), L"a-title");
  EXPECT_EQ(pairsOf(*kadbGetSummaryInfo(m_pDb)), (Pairs{{L"k", L"v"}}));
}

TEST_F(SummaryInfoTest, WithoutUndoFilerAPutStillChangesTheData)
{
  // Confirms the starting condition: nothing records undo, so the put has to work without a filer.
  ASSERT_EQ(m_pDb->undoFiler(), nullptr);
  put(L"a-", {});
  EXPECT_EQ(title(), L"a-title");
}

TEST_F(SummaryInfoTest, CustomEntries)
{
  KaDbDatabaseSummaryInfoPtr p = KaDbDatabaseSummaryInfo::createObject();
  // Setting an index past the end grows the list: index 5 in an empty one puts empty pairs at 0 to
  // 4.
  p->setCustomSummaryInfo(5, L"k5", L"v5");
  EXPECT_EQ(pairsOf(*p), (Pairs{{L"", L""}, {L"", L""}, {L"", L""}, {L"", L""}, {L"", L""}, {L"k5", L"v5"}}));

  p = KaDbDatabaseSummaryInfo::createObject();
  p->addCustomSummaryInfo(L"Author", L"y");
  // Keys are matched without regard to case. "author" finds "Author", replaces its value and keeps
  // the stored spelling, while the unknown key "new" is appended.
  p->setCustomSummaryInfo(KaString(L"author"), KaString(L"x"));
  p->setCustomSummaryInfo(KaString(L"new"), KaString(L"n"));
  EXPECT_EQ(pairsOf(*p), (Pairs{{L"Author", L"x"}, {L"new", L"n"}}));

  // Adding does not look for an existing key, so "NEW" now stands beside "new"; the lookup then
  // returns the first match, "n".
  p->addCustomSummaryInfo(L"NEW", L"second");
  KaString value(L"old");
  EXPECT_TRUE(p->getCustomSummaryInfo(KaString(L"new"), value));
  EXPECT_EQ(value, L"n");
  // A failed lookup also clears the output value, so a caller cannot rely on a default put there
  // beforehand.
  EXPECT_FALSE(p->getCustomSummaryInfo(KaString(L"none"), value));
  EXPECT_EQ(value, L"");
  EXPECT_EQ(p->numCustomInfo(), 3);

  // Only the first match is deleted: "new" goes and "NEW" stays.
  EXPECT_TRUE(p->deleteCustomSummaryInfo(KaString(L"nEw")));
  EXPECT_FALSE(p->deleteCustomSummaryInfo(KaString(L"none")));
  EXPECT_EQ(pairsOf(*p), (Pairs{{L"Author", L"x"}, {L"NEW", L"second"}}));
  p->deleteCustomSummaryInfo(0);
  EXPECT_EQ(pairsOf(*p), (Pairs{{L"NEW", L"second"}}));
}

TEST_F(SummaryInfoTest, InvalidIndexesFailWith28)
{
  KaDbDatabaseSummaryInfoPtr p = KaDbDatabaseSummaryInfo::createObject();
  p->addCustomSummaryInfo(L"a", L"1");
  p->addCustomSummaryInfo(L"b", L"2");
  KaString key;
  KaString value;
  // With two entries the valid indexes are 0 and 1, so these are the nearest ones outside on
  // either side.
  for (int index : {-1, 2})
  {
    EXPECT_EQ(kaResultOf([&] { p->deleteCustomSummaryInfo(index); }), eInvalidIndex) << index;
    EXPECT_EQ(kaResultOf([&] { p->getCustomSummaryInfo(index, key, value); }), eInvalidIndex) << index;
  }
  // Only the negative index is tried for setting, because an index past the end is valid there and
  // grows the list.
  EXPECT_EQ(kaResultOf([&] { p->setCustomSummaryInfo(-1, key, value); }), eInvalidIndex);
  EXPECT_EQ(p->numCustomInfo(), 2);
}

TEST_F(SummaryInfoTest, CopyFromKeepsTheTargetsDatabase)
{
  KaDbDatabaseSummaryInfoPtr pSource = KaDbDatabaseSummaryInfo::createObject();
  fill(*pSource, L"s-");
  pSource->addCustomSummaryInfo(L"k1", L"v1");
  pSource->addCustomSummaryInfo(L"k2", L"v2");
  KaDbDatabaseSummaryInfoPtr pTarget = kadbGetSummaryInfo(m_pDb);
  // This pair must be gone afterwards, which shows that copyFrom replaces the pairs and does not
  // merge them.
  pTarget->addCustomSummaryInfo(L"gone", L"x");
  pTarget->copyFrom(pSource.get());
  EXPECT_EQ(pTarget->database(), m_pDb.get());
  EXPECT_EQ(propertiesOf(*pTarget), propertiesOf(*pSource));
  EXPECT_EQ(pairsOf(*pTarget), (Pairs{{L"k1", L"v1"}, {L"k2", L"v2"}}));

  // A run-time object of an unrelated class. Its refusal, like that of null, must leave the
  // target's pairs as they were.
  KaResBufPtr pOther = KaResBuf::newRb(1, L"text");
  EXPECT_EQ(kaResultOf([&] { pTarget->copyFrom(pOther.get()); }), eNotThatKindOfClass);
  EXPECT_EQ(kaResultOf([&] { pTarget->copyFrom(nullptr); }), eNullObjectPointer);
  EXPECT_EQ(pairsOf(*pTarget), (Pairs{{L"k1", L"v1"}, {L"k2", L"v2"}}));
  // Copying onto itself must not empty the list before it has been read.
  pTarget->copyFrom(pTarget.get());
  EXPECT_EQ(pTarget->numCustomInfo(), 2);
}

TEST_F(SummaryInfoTest, ClassRegistration)
{
  // The class is already registered when the test starts, so a second registration is an error.
  EXPECT_EQ(kaResultOf([] { KaDbDatabaseSummaryInfo::rxInit(); }), eExtendedError);
  KaDbDatabaseSummaryInfo::rxUninit();
  EXPECT_EQ(kaResultOf([] { KaDbDatabaseSummaryInfo::createObject(); }), eNotInitializedYet);
  EXPECT_EQ(kaResultOf([] { KaDbDatabaseSummaryInfo::rxUninit(); }), eNotInitializedYet);
  // Registered again before the test ends, which leaves the class as the test found it.
  KaDbDatabaseSummaryInfo::rxInit();
  EXPECT_FALSE(KaDbDatabaseSummaryInfo::createObject().isNull());
  EXPECT_EQ(KaDbDatabaseSummaryInfo::desc()->name(), L"KaDbDatabaseSummaryInfo");
}
