/*
 * Builds application-information blocks in memory, reads them into the two data structures and
 * compares what comes back. The block() helper writes a well-formed block, which a structure reads
 * from a stream; the checks then look at the header value, name, GUID list and record map, or take
 * the record set and walk it with an iterator. The history variant expects two more GUIDs ahead of
 * the same layout. Further tests feed in truncated blocks and expect an error code with the old
 * contents still in place.
 */
#include "KaDbAppInfoDataStructure.h"
#include "KaDbAppInfoHistoryDataStructure.h"
#include "KaDbAppInfoRecord.h"
#include "KaDbAppInfoRecordIterator.h"
#include "KaDbAppInfoRecordSet.h"
#include "KaDbAppInfoTestBytes.h"
#include "KaResultOf.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
// A block with the given records after header value 7 and name "AppInfo".
KaAppInfoBytes block(const std::vector<std::pair<KaGUID, std::wstring>>& records)
{
  // The layout is a 32-bit header value, the name, a 32-bit record count, then a GUID and a text
  // per record. An empty list gives a count of 0 and nothing after it.
  KaAppInfoBytes b;
  b.u32(7).str(L"AppInfo").u32(static_cast<std::uint32_t>(records.size()));
  for (const auto& [guid, text] : records)
    b.guid(guid).str(text);
  return b;
}

// Collects the record GUIDs in iteration order. An empty set hands out a null iterator, so
// isNull() has to be tested before done().
std::vector<KaGUID> iterate(const KaDbAppInfoRecordSet& set)
{
  std::vector<KaGUID> out;
  KaSharedPtr<KaDbAppInfoRecordIterator> it = set.getRecordIterator();
  for (; !it.isNull() && !it->done(); it->step())
    out.push_back(it->getRecord()->getRecordGUID());
  return out;
}
} // namespace

TEST(KaDbAppInfoDataStructure, ReadsHeaderNameAndRecordsInFileOrder)
{
  KaDbAppInfoDataStructure data;
  // GUID 2 is written before GUID 1, so a list sorted by GUID would fail the order check below.
  data.read(block({{kaTestGuid(2), L"two"}, {kaTestGuid(1), L"one"}}).stream().get());
  EXPECT_EQ(data.headerValue(), 7u);
  EXPECT_EQ(data.name(), L"AppInfo");
  EXPECT_EQ(data.recordGuids(), (std::vector<KaGUID>{kaTestGuid(2), kaTestGuid(1)}));
  ASSERT_EQ(data.records().size(), 2u);
  EXPECT_EQ(data.records().at(kaTestGuid(1)), L"one");
}

TEST(KaDbAppInfoDataStructure, StringCountsZeroAndOneBothReadEmpty)
{
  // A string count includes the terminator: 1 means a lone terminator, 0 means that no units
  // follow. Writing the zero unit for count 0 as well would shift the fields after it by two
  // bytes.
  for (unsigned count : {0u, 1u})
  {
    KaAppInfoBytes b;
    b.u32(1).u16(count);
    if (count == 1)
      b.u16(0);
    b.u32(1).guid(kaTestGuid(3)).u16(count);
    if (count == 1)
      b.u16(0);
    KaDbAppInfoDataStructure data;
    data.read(b.stream().get());
    EXPECT_TRUE(data.name().isEmpty()) << count;
    EXPECT_TRUE(data.records().at(kaTestGuid(3)).isEmpty()) << count;
  }
}

TEST(KaDbAppInfoDataStructure, CodeUnitsAreKeptOneForOne)
{
  KaDbAppInfoDataStructure data;
  data.read(block({{kaTestGuid(1), std::wstring{L'a', wchar_t(0xD83D), wchar_t(0xDE00)}}}).stream().get());
  const KaString& text = data.records().at(kaTestGuid(1));
  // The surrogate pair stays as two units here, so the length is 3 and not 2.
  ASSERT_EQ(text.getLength(), 3);
  EXPECT_EQ(text[1], wchar_t(0xD83D));
  EXPECT_EQ(text[2], wchar_t(0xDE00));
}

TEST(KaDbAppInfoDataStructure, RepeatedGuidKeepsTheLaterTextAndIsListedTwice)
{
  KaDbAppInfoDataStructure data;
  data.read(block({{kaTestGuid(1), L"first"}, {kaTestGuid(1), L"second"}}).stream().get());
  // The GUID list gets an entry per record read while the map has one per distinct GUID, so the
  // list can be longer than the set: 2 against 1 here.
  EXPECT_EQ(data.recordGuids().size(), 2u);
  KaSharedPtr<KaDbAppInfoRecordSet> set = data.getRecordSet();
  ASSERT_EQ(set->getNumberOfRecords(), 1u);
  EXPECT_EQ(set->getRecordIterator()->getRecord()->getRawRecordData(), L"second");
}

TEST(KaDbAppInfoDataStructure, RecordsComeInGuidOrderAndStartGoesBack)
{
  KaDbAppInfoDataStructure data;
  // The file order is 9, 1, 5 and the set must give 1, 5, 9.
  data.read(block({{kaTestGuid(9), L"c"}, {kaTestGuid(1), L"a"}, {kaTestGuid(5), L"b"}}).stream().get());
  KaSharedPtr<KaDbAppInfoRecordSet> set = data.getRecordSet();
  EXPECT_EQ(iterate(*set), (std::vector<KaGUID>{kaTestGuid(1), kaTestGuid(5), kaTestGuid(9)}));
  KaSharedPtr<KaDbAppInfoRecordIterator> it = set->getRecordIterator();
  it->step();
  it->step();
  // The third step moves past the last of three records. From there getRecord() gives null until
  // start() goes back to GUID 1.
  it->step();
  EXPECT_TRUE(it->done());
  EXPECT_TRUE(it->getRecord().isNull());
  it->start();
  EXPECT_EQ(it->getRecord()->getRawRecordData(), L"a");
}

TEST(KaDbAppInfoDataStructure, RecordSetOutlivesItsStructure)
{
  // Declared outside the inner block so that it is still there after the structure is destroyed;
  // the record text must not depend on the structure's lifetime.
  KaSharedPtr<KaDbAppInfoRecordSet> set;
  {
    auto pData = std::make_unique<KaDbAppInfoDataStructure>();
    pData->read(block({{kaTestGuid(1), L"kept"}}).stream().get());
    set = pData->getRecordSet();
  }
  EXPECT_EQ(set->getRecordIterator()->getRecord()->getRawRecordData(), L"kept");
}

TEST(KaDbAppInfoDataStructure, EmptySetGivesNullIterator)
{
  KaDbAppInfoDataStructure data;
  data.read(block({}).stream().get());
  KaSharedPtr<KaDbAppInfoRecordSet> set = data.getRecordSet();
  EXPECT_EQ(set->getNumberOfRecords(), 0u);
  // Callers must check for null before they use the iterator of an empty set.
  EXPECT_TRUE(set->getRecordIterator().isNull());
}

TEST(KaDbAppInfoHistoryDataStructure, ReadsTheTwoLeadingGuidsFirst)
{
  KaAppInfoBytes b;
  b.guid(kaTestGuid(0x11)).guid(kaTestGuid(0x22));
  const KaAppInfoBytes body = block({{kaTestGuid(1), L"x"}});
  b.bytes.insert(b.bytes.end(), body.bytes.begin(), body.bytes.end());
  KaDbAppInfoHistoryDataStructure data;
  data.read(b.stream().get());
  EXPECT_EQ(data.firstGuid(), kaTestGuid(0x11));
  EXPECT_EQ(data.secondGuid(), kaTestGuid(0x22));
  EXPECT_EQ(data.headerValue(), 7u);
  EXPECT_EQ(data.records().at(kaTestGuid(1)), L"x");
}

// Damaged blocks end with a clear error before anything is reserved for their counts, and the
// structure keeps what it held.
TEST(KaDbAppInfoDataStructure, DamagedBlocksFailWithoutChangingTheStructure)
{
  // Sizes behind some cases: "count one past the bytes" announces 2 records but holds a single one
  // of 20 bytes (GUID 16, count 2, terminator 2), and the cut GUID has 14 of its 16 bytes.
  const struct
  {
    const char* what;
    std::function<void(KaAppInfoBytes&)> build;
  } cases[] = {
      {"huge record count", [](KaAppInfoBytes& b) { b.u32(1).str(L"n").u32(0xFFFFFFFFu).guid(kaTestGuid(1)); }},
      {"count one past the bytes", [](KaAppInfoBytes& b) { b.u32(1).str(L"n").u32(2).guid(kaTestGuid(1)).str(L""); }},
      {"string count past the end", [](KaAppInfoBytes& b) { b.u32(1).u16(0xFFFF).u16('a'); }},
      {"record text past the end", [](KaAppInfoBytes& b) { b.u32(1).str(L"n").u32(1).guid(kaTestGuid(1)).u16(40); }},
      {"cut inside a record guid", [](KaAppInfoBytes& b) { b.u32(1).str(L"n").u32(1).u32(0).u32(0).u32(0).u16(0); }},
      {"cut inside the header", [](KaAppInfoBytes& b) { b.u16(1); }},
  };
  for (const auto& c : cases)
  {
    KaDbAppInfoDataStructure data;
    // A good block is read first, so that a failed read has contents it could spoil.
    data.read(block({{kaTestGuid(4), L"before"}}).stream().get());
    KaAppInfoBytes b;
    c.build(b);
    EXPECT_EQ(kaResultOf([&] { data.read(b.stream().get()); }), eEndOfFile) << c.what;
    EXPECT_EQ(data.name(), L"AppInfo") << c.what;
    EXPECT_EQ(data.records().size(), 1u) << c.what;
  }
  KaDbAppInfoDataStructure data;
  EXPECT_EQ(kaResultOf([&] { data.read(nullptr); }), eNullObjectPointer);
}

TEST(KaDbAppInfoHistoryDataStructure, CutInsideTheLeadingGuidsFails)
{
  KaAppInfoBytes b;
  // The first GUID is whole and the second has 4 of 16 bytes. The first must still be null
  // afterwards, though its bytes were there.
  b.guid(kaTestGuid(1)).u32(5);
  KaDbAppInfoHistoryDataStructure history;
  EXPECT_EQ(kaResultOf([&] { history.read(b.stream().get()); }), eEndOfFile);
  EXPECT_TRUE(history.firstGuid().isNull());
}
