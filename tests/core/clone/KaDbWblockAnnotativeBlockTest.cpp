/*
 * Writes single blocks out as drawings and checks that the annotative setting of the result
 * follows the block. A stand-alone protocol extension, attached to the block record class during
 * each test, answers whether a block is annotative by comparing its name.
 */
#include "KaDbAnnotativeObjectPE.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaRoundTripDbTest.h"

namespace
{
// Calls a block annotative when its name says so.
struct AnnotativeByName : KaDbAnnotativeObjectPE
{
  bool annotative(const KaDbObject* pObject) const override
  {
    const KaDbBlockTableRecord* pBlock = KaDbBlockTableRecord::cast(pObject);
    // The cast gives null for an object that is no block record, and that counts as not
    // annotative.
    return pBlock && pBlock->getName() == KaString(L"ANNO");
  }
  KaResult setAnnotative(KaDbObject*, bool) override { return eOk; }
};

// One block written out as a drawing: an annotative block makes an annotative drawing.
class WblockAnnotativeBlock : public KaRoundTripDbTest
{
protected:
  void SetUp() override
  {
    KaRoundTripDbTest::SetUp();
    KaDbBlockTableRecord::desc()->addX(KaDbAnnotativeObjectPE::desc(), &m_pe);
  }
  void TearDown() override
  {
    // The extension hangs on the class descriptor, not on one drawing, so it has to come off
    // before the fixture and its m_pe member are gone.
    KaDbBlockTableRecord::desc()->delX(KaDbAnnotativeObjectPE::desc());
    KaRoundTripDbTest::TearDown();
  }
  KaDbObjectId addBlock(const wchar_t* name)
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(KaString(name));
    return pTable->add(pBlock.get());
  }
  KaStaticRxObject<AnnotativeByName> m_pe;
};
} // namespace

TEST_F(WblockAnnotativeBlock, OnlyAnAnnotativeBlockMakesAnAnnotativeDrawing)
{
  const struct
  {
    const wchar_t* name;
    int annotativeDwg;
  } cases[] = {{L"ANNO", 1}, {L"PLAIN", 0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(KaString(c.name).toUtf8());
    // The block is added to the shared source just before it is written out, so by the second case
    // the source holds both ANNO and PLAIN.
    KaDbDatabasePtr pOut = m_pDb->wblock(addBlock(c.name));
    ASSERT_FALSE(pOut.isNull());
    EXPECT_EQ(pOut->getANNOTATIVEDWG(), c.annotativeDwg);
  }
  // The drawing itself is not written as annotative.
  EXPECT_EQ(m_pDb->wblock()->getANNOTATIVEDWG(), 0);
}
