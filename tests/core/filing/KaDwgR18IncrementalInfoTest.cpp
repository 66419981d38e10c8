/*
 * Checks what a drawing notes in the page information kept from its file as objects come and go.
 * The fixture gives the database a fresh information object; the tests then add objects, erase
 * them permanently or undo a hand-over, and read the information or the record size.
 */
#include "KaCoreFixture.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbObjectImpl.h"
#include "KaDbStubExt.h"
#include "KaDwgR18IncrementalInfo.h"

namespace
{
// A drawing whose file pages the file module kept.
class IncrementalInfo : public KaDatabaseTest
{
protected:
  void SetUp() override
  {
    KaDatabaseTest::SetUp();
    m_pInfo = new KaDwgR18IncrementalInfo;
    // The database's shared pointer owns the object from here on, and m_pInfo only looks at it.
    // The base SetUp has to come first because m_pDb is used here.
    KaDbDatabaseImpl::getImpl(m_pDb.get())->m_pIncrementalInfo = KaSharedPtr<KaDwgR18IncrementalInfo>(m_pInfo);
  }
  KaDwgR18IncrementalInfo* m_pInfo = nullptr;
};
} // namespace

TEST_F(IncrementalInfo, ANewClassInTheDrawingIsNoted)
{
  EXPECT_FALSE(m_pInfo->classesChanged);
  KaSmartPtr<KaTestObject> pObject = newObject();
  m_pDb->addKaDbObject(pObject.get());
  EXPECT_TRUE(m_pInfo->classesChanged);
}

TEST_F(IncrementalInfo, PermanentlyErasedRecordsOfTheFileAreCountedAsFree)
{
  const struct
  {
    KaUInt64 streamSize;
    // A running total on the one m_pInfo: 0, then 120, then 120 + 30 = 150.
    KaUInt64 freedAfter;
  } cases[] = {{0, 0}, {120, 120}, {30, 150}};
  for (const auto& c : cases)
  {
    KaSmartPtr<KaTestObject> pObject = newObject();
    const KaDbObjectId id = m_pDb->addKaDbObject(pObject.get());
    KaDbObjectImpl::getImpl(pObject.get())->setStreamSize(static_cast<KaUInt32>(c.streamSize));
    static_cast<KaDbStubExt*>(static_cast<KaDbStub*>(id))->erasePermanently();
    EXPECT_EQ(m_pInfo->freedBytes, c.freedAfter) << c.streamSize;
  }
}

TEST_F(IncrementalInfo, AnObjectGivenBackByUndoKeepsItsRecordSize)
{
  KaSmartPtr<KaTestObject> pObject = newObject();
  const KaDbObjectId id = m_pDb->addKaDbObject(pObject.get());
  KaDbObjectImpl::getImpl(pObject.get())->setStreamSize(120);
  pObject.release();
  m_pDb->disableUndoRecording(false);
  m_pDb->startUndoRecord();
  {
    KaSmartPtr<KaTestObject> pOld(id.safeOpenObject(KaDb::kForWrite));
    KaSmartPtr<KaTestObject> pNew = newObject();
    // The new object takes over the id; undo must bring back the old one with its 120.
    pOld->handOverTo(pNew.get(), true, true);
  }
  m_pDb->undo();
  KaSmartPtr<KaTestObject> pBack(id.safeOpenObject(KaDb::kForRead));
  EXPECT_EQ(KaDbObjectImpl::getImpl(pBack.get())->streamSize(), 120u);
}
