/*
 * Writes an id paired with a handle out as a chain of result buffers and reads it back. The first
 * test checks each buffer of the chain and the round trip, for an id with and without a foreign
 * handle. The second feeds the reader altered chains to separate those it refuses by throwing from
 * the unclosed one, which it leaves without a result.
 */
#include "KaCoreFixture.h"
#include "KaDbSymbolTable.h"
#include "KaDbXrefObjectId.h"

// The result-buffer form of an id that may point into an external reference.
namespace
{
class XrefObjectId : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = newDatabase();
    kadbCreateStandardTables(m_pDb.get());
  }
  void TearDown() override
  {
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  KaDbDatabasePtr m_pDb;
};

TEST_F(XrefObjectId, WrittenAndReadBackWithTheHandleByteSwapped)
{
  const KaDbObjectId local = m_pDb->getLayerTableId();
  struct Case
  {
    KaDbHandle handle;
    KaInt32 low;
    KaInt32 high;
  };
  // Each half of the handle is stored with its bytes reversed, the upper half under group 90 and
  // the lower under 91. For 0x0102030405060708 the bytes 01 02 03 04 become 0x04030201 and 05 06
  // 07 08 become 0x08070605; for 0x1A only the last byte is set, giving 0x1A000000 in group 91.
  for (const Case& c : {Case{KaDbHandle(), 0, 0}, Case{KaDbHandle(0x1A), 0, 0x1A000000},
                        Case{KaDbHandle(0x0102030405060708ull), 0x04030201, 0x08070605}})
  {
    const KaDbXrefObjectId id(local, c.handle);
    KaResBufPtr pFirst, pLast;
    id.serializeToResbuf(pFirst, pLast);
    KaResBufPtr p = pFirst;
    EXPECT_EQ(p->restype(), 102);
    EXPECT_EQ(p->getString(), KaString(L"{AcDbXrefObjectId"));
    p = p->next();
    EXPECT_EQ(p->restype(), 330);
    p = p->next();
    EXPECT_EQ(p->restype(), 90);
    EXPECT_EQ(p->getInt32(), c.low);
    p = p->next();
    EXPECT_EQ(p->restype(), 91);
    EXPECT_EQ(p->getInt32(), c.high);
    EXPECT_EQ(p->next(), pLast);
    // A buffer past the closing one shows that the reader stops there and hands back the first
    // buffer it did not use.
    pLast->setNext(KaResBuf::newRb(1, KaString(L"after")).get());

    KaDbXrefObjectId back;
    KaResBufPtr pNext;
    back.serializeFromResbuf(pFirst.get(), pNext, m_pDb.get());
    EXPECT_EQ(back, id);
    ASSERT_FALSE(pNext.isNull());
    EXPECT_EQ(pNext->getString(), KaString(L"after"));
    EXPECT_EQ(back.isXref(), !c.handle.isNull());
    if (!back.isXref())
      EXPECT_EQ(back.resolveObjectId(), local);
  }
}

TEST_F(XrefObjectId, AStrangeGroupOrBraceIsRefusedAndAnOpenChainChangesNothing)
{
  const KaDbXrefObjectId id(m_pDb->getLayerTableId(), KaDbHandle(7));
  KaResBufPtr pFirst, pLast;
  id.serializeToResbuf(pFirst, pLast);
  KaResBufPtr pBad = KaResBuf::newRb(70, static_cast<KaInt16>(1));
  // The new buffer takes over the rest of the chain before pFirst is pointed at it; in the other
  // order pFirst->next() would already be the new buffer.
  pBad->setNext(pFirst->next().get());
  pFirst->setNext(pBad.get());
  KaDbXrefObjectId back;
  KaResBufPtr pNext;
  try
  {
    back.serializeFromResbuf(pFirst.get(), pNext, m_pDb.get());
    ADD_FAILURE() << "group 70 accepted";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eInvalidResBuf);
  }
  KaResBufPtr pOther = KaResBuf::newRb(102, KaString(L"{Other"));
  EXPECT_THROW(back.serializeFromResbuf(pOther.get(), pNext, m_pDb.get()), KaError);

  // This chain opens the group and holds one half of a handle, but never closes. The reader
  // returns quietly, with no next buffer and the id still null.
  KaResBufPtr pOpen = KaResBuf::newRb(102, KaString(L"{AcDbXrefObjectId"));
  pOpen->setNext(KaResBuf::newRb(90, static_cast<KaInt32>(5)).get());
  back.serializeFromResbuf(pOpen.get(), pNext, m_pDb.get());
  EXPECT_TRUE(pNext.isNull());
  EXPECT_TRUE(back.isNull());

  KaResBufPtr pStart = KaResBuf::newRb(1, KaString(L"before"));
  pStart->setNext(pOpen.get());
  KaResBufPtr pEnd;
  // Moves pStart on past the leading buffer to the opening brace; the end stays null because no
  // closing buffer follows.
  KaDbXrefObjectId::seekToResbuf(pStart, pEnd);
  EXPECT_EQ(pStart, pOpen);
  EXPECT_TRUE(pEnd.isNull());
}
} // namespace
