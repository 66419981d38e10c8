#include "KaCoreFixture.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbHostAppServices.h"
#include "KaDbIndexingMode.h"
#include "KaDbSymbolTable.h"
#include "KaDbXRefManExt.h"
#include "KaStaticRxObject.h"

// A change of a drawing's indexing mode reaches the drawings of its attached external references, nested
// ones too; a cycle of references ends the walk. A drawing attached later takes its host's mode.
namespace
{
class ModeHost : public KaDbHostAppServices
{
public:
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return nullptr; }
};

class IndexingMode : public KaCoreTest
{
protected:
  KaDbDatabasePtr newDrawing()
  {
    KaDbDatabasePtr p = m_host.createDatabase(false);
    kadbCreateStandardTables(p.get());
    return p;
  }
  // pXref null: a reference whose drawing is not loaded.
  static KaDbObjectId attach(KaDbDatabase* pHost, KaDbDatabase* pXref, const wchar_t* name)
  {
    KaDbBlockTableRecordPtr pBlock =
        KaDbXRefManExt::addNewXRefDefBlock(pHost, KaString(name) + L".dwg", KaString(name), false);
    KaDbBlockTableRecordImpl::setXRefDatabase(pBlock.get(), pXref);
    return pBlock->objectId();
  }
  KaStaticRxObject<ModeHost> m_host;
};

TEST_F(IndexingMode, AChangeReachesAttachedAndNestedReferencesThroughACycle)
{
  KaDbDatabasePtr pHost = newDrawing(), pA = newDrawing(), pB = newDrawing(), pAlone = newDrawing();
  attach(pHost.get(), pA.get(), L"A");
  attach(pHost.get(), nullptr, L"U");
  attach(pA.get(), pB.get(), L"B");
  const KaDbObjectId back = attach(pB.get(), pHost.get(), L"H");
  for (int mode : {2, 0, 6})
  {
    SCOPED_TRACE(mode);
    pHost->setIndexingMode(mode);
    EXPECT_EQ(pHost->indexingMode(), mode);
    EXPECT_EQ(pA->indexingMode(), mode);
    EXPECT_EQ(pB->indexingMode(), mode);
    EXPECT_EQ(pAlone->indexingMode(), 0);
  }
  // Without the way back, a reference's own change stays below it.
  KaDbBlockTableRecordImpl::setXRefDatabase(
      KaDbBlockTableRecord::cast(back.safeOpenObject(KaDb::kForWrite).get()).get(), nullptr);
  pA->setIndexingMode(2);
  EXPECT_EQ(pB->indexingMode(), 2);
  EXPECT_EQ(pHost->indexingMode(), 6);
}

TEST_F(IndexingMode, ADrawingAttachedLaterTakesTheHostsModeWithItsOwnReferences)
{
  KaDbDatabasePtr pHost = newDrawing(), pA = newDrawing(), pB = newDrawing();
  attach(pA.get(), pB.get(), L"B");
  pA->setIndexingMode(4);
  pHost->setIndexingMode(2);
  attach(pHost.get(), pA.get(), L"A");
  EXPECT_EQ(pA->indexingMode(), 2);
  EXPECT_EQ(pB->indexingMode(), 2);
  // Host mode 0 is taken too.
  KaDbDatabasePtr pPlain = newDrawing(), pC = newDrawing();
  pC->setIndexingMode(2);
  attach(pPlain.get(), pC.get(), L"C");
  EXPECT_EQ(pC->indexingMode(), 0);
}
} // namespace
