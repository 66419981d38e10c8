/*
 * Checks the bytes that page map entries write through a file controller, and the record that
 * indexes those entries for a drawing. The fixture links the parts by hand: the controller writes
 * to a memory stream and knows the drawing, the drawing owns the record, and the record holds the
 * pages and the tree of gaps. A gap finds its neighbours through its tree node, whose position
 * leads to a page in the record and so to the page id that is written. Tests compare the stream's
 * content with bytes built by int32s(), or expect an error and an empty stream.
 */
#include "GapsMapEntry.h"
#include "KaCoreFixture.h"
#include "KaDbDatabaseImpl.h"
#include "KaDwgR18FileController.h"
#include "KaDwgR18IncrementalInfo.h"
#include "KaMemoryStreamImpl.h"
#include "KaStreamBuf.h"

#include <vector>

using namespace IncSaveNamespace;

namespace
{
using Stream = KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>, KaStreamBuf>;

class DwgController : public KaDwgR18FileController
{
public:
  // Overriding one overload hides the others of that name, which the using declaration below
  // brings back.
  KaSmartPtr<KaDbObject> loadObject(KaUInt64) override { throw KaError(eNotImplementedYet); }
  using KaDbFilerController::loadObject;
};

// A controller writing into memory, on a drawing whose page map holds four gaps of sizes 10, 5, 20
// and 20 (page ids 7 to 10) in a tree of that insertion order.
class PageMapRecords : public KaDatabaseTest
{
protected:
  void SetUp() override
  {
    KaDatabaseTest::SetUp();
    m_pStream = Stream::createObject();
    m_pController = KaRxObjectImpl<DwgController, KaDwgR18FileController>::createObject();
    m_pController->openW(m_pStream.get(), nullptr);
    m_pController->setDatabase(m_pDb.get());
    m_pInfo = new KaDwgR18IncrementalInfo;
    // The drawing takes ownership of the record; m_pInfo stays a borrowed pointer for the tests.
    KaDbDatabaseImpl::getImpl(m_pDb.get())->m_pIncrementalInfo = KaSharedPtr<KaDwgR18IncrementalInfo>(m_pInfo);
    KaInt32 id = 7;
    for (KaUInt32 size : {10u, 5u, 20u, 20u})
    {
      auto* pGap = new GapsMapEntry(id, size, 0x100u * static_cast<KaUInt32>(id));
      ++id;
      // The page has to be appended first, because the position it gets is the key stored in its
      // tree node. Position 0 belongs to id 7, position 3 to id 10.
      const KaUInt32 position = m_pInfo->appendPage(KaSharedPtr<PagesMapEntry>(pGap));
      // Without this link the gap would not know its place in the tree and would write zeros for
      // its neighbours.
      pGap->setNode(m_pInfo->gapsTree.insertNode(size, position));
      m_gaps.push_back(pGap);
    }
  }
  void TearDown() override
  {
    // Controller and stream go before the base class tears down the drawing that the controller
    // was given.
    m_pController = nullptr;
    m_pStream = nullptr;
    KaDatabaseTest::TearDown();
  }

  std::vector<KaUInt8> written()
  {
    std::vector<KaUInt8> bytes(static_cast<std::size_t>(m_pStream->length()));
    // Reading starts at the beginning whatever was written last, so this moves the stream's
    // position.
    m_pStream->seek(0, KaDb::kSeekFromStart);
    if (!bytes.empty())
      m_pStream->getBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
    return bytes;
  }
  static std::vector<KaUInt8> int32s(std::initializer_list<KaInt32> values)
  {
    // Builds the expected bytes low byte first: 10 becomes 0A 00 00 00. The cast to unsigned comes
    // before the shift so that negative values are shifted as plain bits.
    std::vector<KaUInt8> bytes;
    for (KaInt32 v : values)
      for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<KaUInt8>(static_cast<KaUInt32>(v) >> (8 * i)));
    return bytes;
  }

  KaSmartPtr<KaStreamBuf> m_pStream;
  KaSmartPtr<KaDwgR18FileController> m_pController;
  KaDwgR18IncrementalInfo* m_pInfo = nullptr;
  // Borrowed pointers in insertion order; the entries belong to the record.
  std::vector<GapsMapEntry*> m_gaps;
};
} // namespace

TEST_F(PageMapRecords, APageEntryWritesItsIdAndSizeLittleEndian)
{
  // The third argument does not reach the stream: id and size take four bytes each, which makes
  // the eight expected below.
  PagesMapEntry entry(0x01020304, 0x8000, 0x123456789ull);
  entry.writeToStream(m_pController.get());
  EXPECT_EQ(written(), (std::vector<KaUInt8>{4, 3, 2, 1, 0x00, 0x80, 0, 0}));
}

TEST_F(PageMapRecords, AGapEntryWritesItsNeighboursPageIds)
{
  // The words are id, size, parent, left, right and a final zero. Size 5 goes left of the root 10
  // and the first 20 goes right. The second 20 goes to the right of its equal, so page 9 has page
  // 10 as its right neighbour.
  const struct
  {
    int gap;
    std::vector<KaUInt8> bytes;
  } cases[] = {
      {0, int32s({7, 10, 0, 8, 9, 0})}, // the root: no parent
      {1, int32s({8, 5, 7, 0, 0, 0})},
      {2, int32s({9, 20, 7, 0, 10, 0})},
      {3, int32s({10, 20, 9, 0, 0, 0})},
  };
  for (const auto& c : cases)
  {
    // A fresh stream for each case, so that written() returns one entry and not the sum of those
    // before it.
    m_pStream = Stream::createObject();
    m_pController->openW(m_pStream.get(), nullptr);
    m_gaps[c.gap]->writeToStream(m_pController.get());
    const std::vector<KaUInt8> bytes = written();
    EXPECT_EQ(bytes.size(), 24u);
    EXPECT_EQ(bytes, c.bytes) << c.gap;
  }
}

TEST_F(PageMapRecords, AGapEntryWithoutNodeWritesZeroLinks)
{
  // setNode() is not called, so the four words after id and size are zero.
  GapsMapEntry loose(11, 64, 0);
  loose.writeToStream(m_pController.get());
  EXPECT_EQ(written(), int32s({11, 64, 0, 0, 0, 0}));
}

TEST_F(PageMapRecords, ABrokenLinkWritesNothing)
{
  // A neighbour whose page entry is not in the map.
  m_pInfo->gapsTree.insertNode(30, 99);
  // Size 30 was placed to the right of the second 20, so this gap now has a neighbour at position
  // 99, while the map ends at position 3.
  EXPECT_THROW(m_gaps[3]->writeToStream(m_pController.get()), KaError);
  // An empty stream shows that the links are resolved before the first byte goes out.
  EXPECT_EQ(m_pStream->length(), 0u);
  // Without the drawing's record there are no page ids to look up.
  KaDbDatabaseImpl::getImpl(m_pDb.get())->m_pIncrementalInfo = KaSharedPtr<KaDwgR18IncrementalInfo>();
  // The record owned these entries, so the borrowed pointers are dropped together with it.
  m_pInfo = nullptr;
  m_gaps.clear();
  GapsTree tree;
  GapsMapEntry gap(1, 8, 0);
  gap.setNode(tree.insertNode(8, 0));
  // Gives the gap a right neighbour, as 9 is larger than 8; a lone node would have no page id to
  // look up.
  tree.insertNode(9, 1);
  EXPECT_THROW(gap.writeToStream(m_pController.get()), KaError);
  EXPECT_EQ(m_pStream->length(), 0u);
}

TEST_F(PageMapRecords, TheRecordIndexesPageIdsAndRefusesDoubles)
{
  // Ids start at 7, so page 9 is the third gap.
  EXPECT_EQ(m_pInfo->findPage(9), m_gaps[2]);
  EXPECT_EQ(m_pInfo->findPage(99), nullptr);
  // Positions run from 0 to 3, so 4 is just past the end and yields null, not an error.
  EXPECT_EQ(m_pInfo->pageAt(4), nullptr);
  EXPECT_THROW(m_pInfo->appendPage(KaSharedPtr<PagesMapEntry>(new PagesMapEntry(9, 1, 0))), KaError);
  EXPECT_THROW(m_pInfo->appendPage(KaSharedPtr<PagesMapEntry>()), KaError);
  // Neither the repeated id 9 nor the null entry has left a trace.
  EXPECT_EQ(m_pInfo->pagesMap.size(), 4u);
  EXPECT_EQ(m_pInfo->gapsTree.getTotalSizeOfGaps(), 55u);
}

using DwgFileController = KaCoreTest;

TEST_F(DwgFileController, WritingWithoutAStreamFails)
{
  KaSmartPtr<KaDwgR18FileController> pController =
      KaRxObjectImpl<DwgController, KaDwgR18FileController>::createObject();
  // No drawing was set on this controller, so it has no record to return.
  EXPECT_EQ(pController->incrementalInfo(), nullptr);
  // The error is caught by hand because its code is checked as well as its type.
  try
  {
    PagesMapEntry(1, 2, 3).writeToStream(pController.get());
    FAIL() << "wrote without a stream";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eNullObjectPointer);
  }
}
