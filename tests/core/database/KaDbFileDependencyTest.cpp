#include "KaCoreFixture.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbFileDependency.h"
#include "KaDbHostAppServices.h"
#include "KaDbSymbolTable.h"
#include "KaDbTextStyleTable.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaFileDependencyManager.h"
#include "KaStaticRxObject.h"
#include "KaTestXrefRecord.h"

// A file dependency member leaves only the entry it entered itself: objects naming the same file share one
// counted entry, and a member that never entered must not lower another object's count.
namespace
{
class DependencyHost : public KaDbHostAppServices
{
public:
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return nullptr; }
};

class FileDependencyMember : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = m_host.createDatabase(false);
    kadbCreateStandardTables(m_pDb.get());
  }
  void TearDown() override
  {
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  int count(const wchar_t* feature, const wchar_t* name) const
  {
    KaFileDependencyInfoPtr pEntry;
    return m_pDb->fileDependencyManager()->getEntry(KaString(feature), KaString(name), pEntry, true) == eOk
               ? static_cast<int>(pEntry->m_referenceCount)
               : 0;
  }
  KaDbTextStyleTableRecordPtr addStyle(const wchar_t* name, const wchar_t* font)
  {
    KaDbTextStyleTablePtr pTable =
        KaDbTextStyleTable::cast(m_pDb->getTextStyleTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbTextStyleTableRecordPtr p = KaDbTextStyleTableRecord::createObject();
    p->setName(KaString(name));
    // Named before it is in the drawing: its members enter nothing until it closes.
    p->setFileName(KaString(font));
    pTable->add(p.get());
    return p;
  }
  KaDbBlockTableRecordPtr addXref(const wchar_t* name, const wchar_t* path)
  {
    return kaTestAddXref(m_pDb.get(), name, path);
  }

  KaStaticRxObject<DependencyHost> m_host;
  KaDbDatabasePtr m_pDb;
};

TEST_F(FileDependencyMember, AMemberThatNeverEnteredLeavesNothing)
{
  KaDb::FileDependency entered(KaString(L"Acad:Text")), unentered(KaString(L"Acad:Text"));
  entered.setFileName(KaString(L"a.shx"), m_pDb.get(), true);
  unentered.setFileName(KaString(L"a.shx"), nullptr, true);
  ASSERT_FALSE(unentered.isDependencyCreated());
  unentered.subErase(true, m_pDb.get());
  EXPECT_EQ(count(L"Acad:Text", L"a.shx"), 1);
  unentered.setFileName(KaString(L"b.shx"), m_pDb.get(), true);
  EXPECT_EQ(count(L"Acad:Text", L"a.shx"), 1);
  EXPECT_EQ(count(L"Acad:Text", L"b.shx"), 1);
  // Unerasing a member that is entered counts it no second time.
  unentered.subErase(false, m_pDb.get());
  EXPECT_EQ(count(L"Acad:Text", L"b.shx"), 1);
  entered.subErase(true, m_pDb.get());
  entered.subErase(true, m_pDb.get());
  EXPECT_EQ(count(L"Acad:Text", L"a.shx"), 0);
  EXPECT_EQ(count(L"Acad:Text", L"b.shx"), 1);
}

TEST_F(FileDependencyMember, ObjectsNamingOneFileKeepEachOthersCount)
{
  // Erases that can be undone keep the objects, so that they can be unerased.
  m_pDb->disableUndoRecording(false);
  m_pDb->startUndoRecord();
  KaDbTextStyleTableRecordPtr pFirst = addStyle(L"A", L"simplex");
  const KaDbObjectId firstId = pFirst->objectId();
  pFirst.release();
  KaDbTextStyleTableRecordPtr pSecond = addStyle(L"B", L"simplex.shx");
  // Renamed while still open, before it entered its first name.
  pSecond->setFileName(KaString(L"txt"));
  EXPECT_EQ(count(L"Acad:Text", L"simplex.shx"), 1);
  EXPECT_EQ(count(L"Acad:Text", L"txt.shx"), 1);
  pSecond->setFileName(KaString(L"simplex"));
  pSecond.release();
  EXPECT_EQ(count(L"Acad:Text", L"simplex.shx"), 2);
  EXPECT_EQ(count(L"Acad:Text", L"txt.shx"), 0);
  {
    KaDbObjectPtr p = firstId.safeOpenObject(KaDb::kForWrite);
    EXPECT_EQ(p->erase(true), eOk);
    EXPECT_EQ(count(L"Acad:Text", L"simplex.shx"), 1);
    EXPECT_EQ(p->erase(false), eOk);
    EXPECT_EQ(count(L"Acad:Text", L"simplex.shx"), 2);
  }

  KaDbBlockTableRecordPtr pX = addXref(L"X", L"x.dwg");
  pX.release();
  KaDbBlockTableRecordPtr pY = addXref(L"Y", L"x.dwg");
  pY->setPathName(KaString(L"y.dwg"));
  EXPECT_EQ(count(L"Acad:XRef", L"x.dwg"), 1);
  EXPECT_EQ(count(L"Acad:XRef", L"y.dwg"), 1);
  // Erased before it was ever closed in the drawing.
  KaDbBlockTableRecordPtr pZ = addXref(L"Z", L"x.dwg");
  EXPECT_EQ(pZ->erase(true), eOk);
  EXPECT_EQ(count(L"Acad:XRef", L"x.dwg"), 1);
}
} // namespace
