/*
 * Checks a DXF filer that reads and writes the items of an xrecord. Written groups gather in the
 * filer and reach the record on push or when the filer is destroyed. Reading walks the items the
 * record had when the filer was made, so the tests write in one scope and read with a new filer.
 * One group can be pushed back after it has been read.
 */
#include "KaCoreFixture.h"
#include "KaDbXrecDxfFiler.h"
#include "KaDbXrecord.h"
#include "KaResultOf.h"

namespace
{
class XrecDxfFiler : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    // The filer class is registered for this fixture only, and TearDown takes it out again after
    // the record and database are gone.
    KaDbDxfFiler::rxInit();
    m_pDb = newDatabase();
    m_pRec = KaDbXrecord::createObject();
    m_pDb->addKaDbObject(m_pRec);
  }
  void TearDown() override
  {
    m_pRec = nullptr;
    m_pDb = nullptr;
    KaDbDxfFiler::rxUninit();
    KaCoreTest::TearDown();
  }
  KaSmartPtr<KaDbXrecDxfFiler> newFiler(KaDbDatabase* pDb = nullptr)
  {
    // Attaching leaves the count at one, so the filer is destroyed, and its groups pushed, as soon
    // as the caller's pointer goes.
    return KaSmartPtr<KaDbXrecDxfFiler>(new KaDbXrecDxfFiler(m_pRec, pDb ? pDb : m_pDb.get()), kKaRxObjAttach);
  }
  int itemCount() const
  {
    int n = 0;
    for (KaResBufPtr p = m_pRec->rbChain(); !p.isNull(); p = p->next())
      ++n;
    return n;
  }

  KaDbDatabasePtr m_pDb;
  KaDbXrecordPtr m_pRec;
};
} // namespace

TEST_F(XrecDxfFiler, GroupsReachTheRecordWhenTheFilerGoes)
{
  {
    KaSmartPtr<KaDbXrecDxfFiler> pFiler = newFiler();
    EXPECT_EQ(pFiler->numRefs(), 1);
    EXPECT_EQ(pFiler->filerType(), KaDb::kCopyFiler);
    EXPECT_EQ(pFiler->database(), m_pDb.get());
    EXPECT_EQ(pFiler->dwgVersion(), KaDb::kDHL_2018);
    // The record is still empty, so there is nothing to read.
    EXPECT_TRUE(pFiler->atEOF());
    pFiler->wrString(1, L"abc");
    pFiler->wrInt32(90, 7);
    EXPECT_EQ(itemCount(), 0); // nothing before the push
  }
  EXPECT_EQ(itemCount(), 2);
  KaSmartPtr<KaDbXrecDxfFiler> pFiler = newFiler();
  EXPECT_FALSE(pFiler->atEOF());
  EXPECT_EQ(pFiler->nextItem(), 1);
  EXPECT_EQ(pFiler->rdString(), KaString(L"abc"));
  EXPECT_EQ(pFiler->nextItem(), 90);
  EXPECT_EQ(pFiler->rdInt32(), 7);
  // The current group holds a 32-bit integer, and asking for a double is an error rather than a
  // conversion.
  EXPECT_EQ(kaResultOf([&] { pFiler->rdDouble(); }), eInvalidResBuf);
  EXPECT_TRUE(pFiler->atEOF());
  EXPECT_EQ(kaResultOf([&] { pFiler->nextItem(); }), eEndOfFile);
}

TEST_F(XrecDxfFiler, PushBackDeliversTheGroupAgain)
{
  {
    KaSmartPtr<KaDbXrecDxfFiler> pFiler = newFiler();
    pFiler->wrInt16(70, 3);
  }
  KaSmartPtr<KaDbXrecDxfFiler> pFiler = newFiler();
  // Needs a group that has been read and not yet pushed back, so this call and the one right after
  // the successful push back both fail.
  EXPECT_EQ(kaResultOf([&] { pFiler->pushBackItem(); }), eNotApplicable); // nothing read yet
  EXPECT_EQ(pFiler->nextItem(), 70);
  EXPECT_TRUE(pFiler->atEOF());
  pFiler->pushBackItem();
  EXPECT_FALSE(pFiler->atEOF()); // the last group, pushed back
  EXPECT_EQ(kaResultOf([&] { pFiler->pushBackItem(); }), eNotApplicable);
  EXPECT_EQ(pFiler->nextItem(), 70);
  EXPECT_EQ(pFiler->rdInt16(), 3);
  EXPECT_TRUE(pFiler->atEOF());
}

TEST_F(XrecDxfFiler, WritingNothingChangesNothing)
{
  // The temporary filer is destroyed at the end of this statement with no groups to push.
  newFiler() = nullptr;
  EXPECT_EQ(itemCount(), 0);
}

TEST_F(XrecDxfFiler, PlanarValuesAndReferences)
{
  KaDbXrecordPtr pOther = KaDbXrecord::createObject();
  const KaDbObjectId otherId = m_pDb->addKaDbObject(pOther);
  {
    KaSmartPtr<KaDbXrecDxfFiler> pFiler = newFiler();
    // Stored as a 3D point with z as 0. Reading it back as a 2D vector takes x and y.
    pFiler->wrPoint2d(10, KaGePoint2d(3, 4));
    pFiler->wrObjectId(330, otherId);
    // As a signed 16-bit number this is -1, so the read back must restore 65535.
    pFiler->wrUInt16(70, 0xffff);
  }
  KaResBufPtr pChain = m_pRec->rbChain();
  EXPECT_EQ(pChain->getPoint3d(), KaGePoint3d(3, 4, 0));

  KaSmartPtr<KaDbXrecDxfFiler> pFiler = newFiler();
  pFiler->nextItem();
  KaGeVector2d v;
  pFiler->rdVector2d(v);
  EXPECT_EQ(v.x, 3.0);
  EXPECT_EQ(v.y, 4.0);
  pFiler->nextItem();
  EXPECT_EQ(pFiler->rdObjectId(), otherId);
  pFiler->nextItem();
  EXPECT_EQ(pFiler->rdUInt16(), 0xffff);

  // A filer without a database can still step through the groups, but it can't turn a stored
  // handle into an id. The second nextItem arrives at the 330 group.
  KaSmartPtr<KaDbXrecDxfFiler> pNoDb(new KaDbXrecDxfFiler(m_pRec, nullptr), kKaRxObjAttach);
  pNoDb->nextItem();
  pNoDb->nextItem();
  EXPECT_EQ(kaResultOf([&] { pNoDb->rdObjectId(); }), eNoDatabase);
}

TEST_F(XrecDxfFiler, ReadingAfterAPushStaysOnTheOldItems)
{
  {
    KaSmartPtr<KaDbXrecDxfFiler> pFiler = newFiler();
    pFiler->wrInt16(70, 1);
    pFiler->wrInt16(71, 2);
  }
  KaSmartPtr<KaDbXrecDxfFiler> pFiler = newFiler();
  // The record grows under the filer; reading still walks the items that were there when it was made.
  for (int i = 0; i < 50; ++i)
    pFiler->wrString(1, L"a longer text that makes the block move");
  // Two old items and fifty new ones make 52. The reader still delivers 70 and 71 and then reports
  // the end.
  pFiler->push();
  EXPECT_EQ(itemCount(), 52);
  EXPECT_EQ(pFiler->nextItem(), 70);
  EXPECT_EQ(pFiler->nextItem(), 71);
  EXPECT_EQ(pFiler->rdInt16(), 2);
  EXPECT_TRUE(pFiler->atEOF());
  // Written after a read, groups hang off the group read and never reach the record.
  pFiler->wrInt16(72, 3);
  pFiler->push();
  // A successful push is therefore no proof that the record grew: write before reading, or use a
  // new filer.
  EXPECT_EQ(itemCount(), 52);
}
