#include "KaDbBlockReference.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbViewportTable.h"
#include "KaDbViewportTableRecord.h"
#include "KaRoundTripDbTest.h"

namespace
{
// A drawing written out while its active view works in a user coordinate system: what lands in the new
// model space is carried onto the world.
class WblockFromUcs : public KaRoundTripDbTest
{
protected:
  // An insert of a block of the drawing, at the point.
  KaDbObjectId addInsert(const KaGePoint3d& at)
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbObjectId block = pTable->getAt(KaString(L"B"));
    if (block.isNull())
    {
      KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
      pBlock->setName(KaString(L"B"));
      block = pTable->add(pBlock.get());
    }
    pTable.release();
    KaDbBlockReferencePtr pInsert = KaDbBlockReference::createObject();
    pInsert->setBlockTableRecord(block);
    pInsert->setPosition(at);
    KaDbBlockTableRecordPtr pModel = KaDbBlockTableRecord::cast(m_pDb->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get());
    return pModel->appendKaDbEntity(pInsert.get());
  }
  void setActiveUcs(const KaGePoint3d& origin, const KaGeVector3d& x, const KaGeVector3d& y)
  {
    KaDbViewportTablePtr pTable = KaDbViewportTable::cast(m_pDb->getViewportTableId().safeOpenObject().get());
    KaDbViewportTableRecordPtr pActive =
        KaDbViewportTableRecord::cast(pTable->getActiveViewportId().safeOpenObject(KaDb::kForWrite).get());
    pActive->setUcs(origin, x, y);
  }
  static KaGePoint3d onlyInsertAt(KaDbDatabase* pDb)
  {
    KaDbBlockTableRecordPtr pModel = KaDbBlockTableRecord::cast(pDb->getModelSpaceId().safeOpenObject().get());
    KaDbObjectIteratorPtr it = pModel->newIterator();
    EXPECT_FALSE(it->done());
    KaDbBlockReferencePtr pInsert = KaDbBlockReference::cast(it->objectId().openObject(KaDb::kForRead).get());
    EXPECT_FALSE(pInsert.isNull());
    return pInsert.isNull() ? KaGePoint3d() : pInsert->position();
  }
};
} // namespace

TEST_F(WblockFromUcs, TheWholeDrawingAndASelectionLandInTheWorldTheBlockFormDoesNot)
{
  const KaDbObjectId insert = addInsert(KaGePoint3d(1.0, 0.0, 0.0));
  setActiveUcs(KaGePoint3d(10.0, 0.0, 0.0), KaGeVector3d::kYAxis, -KaGeVector3d::kXAxis);
  // In the system: x along world Y, y along world -X, origin (10,0,0): world (1,0,0) reads (0, 9, 0).
  const KaGePoint3d inUcs(0.0, 9.0, 0.0);
  EXPECT_TRUE(onlyInsertAt(m_pDb->wblock().get()).isEqualTo(inUcs));
  KaDbObjectIdArray ids;
  ids.append(insert);
  EXPECT_TRUE(onlyInsertAt(m_pDb->wblock(ids, KaGePoint3d::kOrigin).get()).isEqualTo(inUcs));
  EXPECT_TRUE(onlyInsertAt(m_pDb->wblock(m_pDb->getModelSpaceId()).get()).isEqualTo(KaGePoint3d(1.0, 0.0, 0.0)));
  // The source is left as it was; with the world system nothing moves.
  EXPECT_TRUE(onlyInsertAt(m_pDb.get()).isEqualTo(KaGePoint3d(1.0, 0.0, 0.0)));
  setActiveUcs(KaGePoint3d::kOrigin, KaGeVector3d::kXAxis, KaGeVector3d::kYAxis);
  EXPECT_TRUE(onlyInsertAt(m_pDb->wblock().get()).isEqualTo(KaGePoint3d(1.0, 0.0, 0.0)));
}
