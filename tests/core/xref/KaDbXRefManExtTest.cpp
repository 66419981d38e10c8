/*
 * Checks the calls that build an external reference's records by hand: the reference block itself,
 * then the layers, linetypes and text styles that depend on it. The fixture makes one database
 * with its standard tables and one reference block; the first test derives records from that block
 * and binds them, the second adds further blocks and nested ids to the same tables. Some failures
 * come back as a code and others as a thrown KaError, so codeOf turns a throw into its code and
 * both can be compared alike. Trace mode 2 is switched on last, because the calls after it are
 * refused.
 */
#include "KaCoreFixture.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbHostAppServices.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbSymbolTable.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbXRefManExt.h"
#include "KaStaticRxObject.h"

#include <string>

// The host-side records that stand for a referenced drawing's symbols.
namespace
{
// The tests here get by without hatch patterns or a key, so null is enough for both.
class ExtHost : public KaDbHostAppServices
{
public:
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return nullptr; }
};

class XrefRecords : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = m_host.createDatabase(false);
    // The database is created bare, so its tables have to be made before a block can be added to
    // them.
    kadbCreateStandardTables(m_pDb.get());
    m_pBlock = KaDbXRefManExt::addNewXRefDefBlock(m_pDb.get(), KaString(L"x.dwg"), KaString(L"X"), false,
                                                  KaString(L"secret"));
  }
  void TearDown() override
  {
    // The open record is let go before its database, and both before the base fixture's own
    // teardown.
    m_pBlock.release();
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  // Only a KaError is turned into a code; another exception passes through and fails the test. eOk
  // means that f returned normally.
  static KaResult codeOf(const std::function<void()>& f)
  {
    try
    {
      f();
    }
    catch (const KaError& e)
    {
      return e.code();
    }
    return eOk;
  }

  KaStaticRxObject<ExtHost> m_host;
  KaDbDatabasePtr m_pDb;
  KaDbBlockTableRecordPtr m_pBlock;
};

TEST_F(XrefRecords, DependentRecordsAreNamedAfterTheBlockAndRefuseTheFixedNames)
{
  KaDbBlockTableRecord* pX = m_pBlock.get();
  ASSERT_NE(pX, nullptr);
  EXPECT_TRUE(pX->isFromExternalReference());
  EXPECT_EQ(pX->pathName(), KaString(L"x.dwg"));
  struct Case
  {
    const char* what;
    std::function<KaSmartPtr<KaDbSymbolTableRecord>()> make;
    KaResult result;
    // Null where the call is refused; the loop moves on before it would read it.
    const wchar_t* name;
  };
  // Each lambda converts its typed pointer to the common base, so one table holds three kinds of
  // record. An accepted name gets the block's name and a bar in front, so WALLS under X becomes
  // X|WALLS. An empty text style name is the exception: it gives the fixed SHAPE|REF.
  const Case cases[] = {
      {"layer", [&] { return KaSmartPtr<KaDbSymbolTableRecord>(KaDbXRefManExt::addNewXRefDependentLayer(pX, KaString(L"WALLS")).get()); }, eOk, L"X|WALLS"},
      {"layer 0", [&] { return KaSmartPtr<KaDbSymbolTableRecord>(KaDbXRefManExt::addNewXRefDependentLayer(pX, KaString(L"0")).get()); }, static_cast<KaResult>(173), nullptr},
      {"Defpoints", [&] { return KaSmartPtr<KaDbSymbolTableRecord>(KaDbXRefManExt::addNewXRefDependentLayer(pX, KaString(L"DEFPOINTS")).get()); }, static_cast<KaResult>(173), nullptr},
      {"linetype", [&] { return KaSmartPtr<KaDbSymbolTableRecord>(KaDbXRefManExt::addNewXRefDependentLinetype(pX, KaString(L"DASHED")).get()); }, eOk, L"X|DASHED"},
      {"ByLayer", [&] { return KaSmartPtr<KaDbSymbolTableRecord>(KaDbXRefManExt::addNewXRefDependentLinetype(pX, KaString(L"ByLayer")).get()); }, static_cast<KaResult>(177), nullptr},
      {"text style", [&] { return KaSmartPtr<KaDbSymbolTableRecord>(KaDbXRefManExt::addNewXRefDependentTextStyle(pX, KaString(L"NOTES")).get()); }, eOk, L"X|NOTES"},
      {"shape file", [&] { return KaSmartPtr<KaDbSymbolTableRecord>(KaDbXRefManExt::addNewXRefDependentTextStyle(pX, KaString()).get()); }, eOk, L"SHAPE|REF"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    KaSmartPtr<KaDbSymbolTableRecord> pRecord;
    // The assignment is inside the lambda, so a throw leaves pRecord null.
    EXPECT_EQ(codeOf([&] { pRecord = c.make(); }), c.result);
    if (c.result != eOk)
      continue;
    ASSERT_FALSE(pRecord.isNull());
    EXPECT_EQ(pRecord->getName(), KaString(c.name));
    EXPECT_TRUE(pRecord->isDependent());
    EXPECT_EQ(KaDbXRefManExt::getSymbolTableRecordXrefBlockId(pRecord.get()), pX->objectId());
    EXPECT_FALSE(pRecord->objectId().isNull());
    KaDbObjectIdArray ids;
    ids.append(pRecord->objectId());
    // bindRecords gets only ids, so the record is let go here and opened again by its id to see
    // the result.
    pRecord.release();
    // Bound, it is an ordinary record whose '|' gave way to the first free counter.
    EXPECT_EQ(KaDbXRefManExt::bindRecords(ids, m_pDb.get()), eOk);
    KaSmartPtr<KaDbSymbolTableRecord> pBound = KaDbSymbolTableRecord::cast(ids[0].safeOpenObject(KaDb::kForRead).get());
    std::wstring expected(c.name);
    // X|WALLS is expected as X$0$WALLS, and SHAPE|REF as SHAPE$0$REF.
    expected.replace(expected.find(L'|'), 1, L"$0$");
    EXPECT_EQ(pBound->getName(), KaString(expected.c_str()));
    EXPECT_FALSE(pBound->isDependent());
    // Asking the owning table shows that the record is found there under its new name, not merely
    // renamed in itself.
    EXPECT_TRUE(KaDbSymbolTable::cast(pBound->ownerId().safeOpenObject(KaDb::kForRead).get())->has(KaString(expected.c_str())));
  }
  KaDbObjectIdArray plain;
  {
    // The inner scope closes the table and the layer before the layer's id goes to bindRecords.
    KaSmartPtr<KaDbSymbolTable> pLayers =
        KaDbSymbolTable::cast(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForWrite).get());
    KaSmartPtr<KaDbLayerTableRecord> pLayer = KaDbLayerTableRecord::createObject();
    pLayer->setName(KaString(L"PLAIN"));
    plain.append(pLayers->add(pLayer.get()));
  }
  EXPECT_EQ(KaDbXRefManExt::bindRecords(plain, m_pDb.get()), static_cast<KaResult>(406));
  // The table's own id is no symbol table record, which is a different refusal from that of a
  // record without a reference.
  plain[0] = m_pDb->getLayerTableId();
  EXPECT_EQ(KaDbXRefManExt::bindRecords(plain, m_pDb.get()), eInvalidInput);

  KaDbBlockTableRecordPtr pPlain = KaDbBlockTableRecord::createObject();
  EXPECT_EQ(codeOf([&] { kaCreateXRefDependentRecord(pPlain.get(), KaString(L"A"), KaDbLayerTableRecord::desc()); }),
            static_cast<KaResult>(105));
  EXPECT_EQ(codeOf([&] { kaCreateXRefDependentRecord(nullptr, KaString(L"A"), KaDbLayerTableRecord::desc()); }),
            eNullObjectPointer);
}

TEST_F(XrefRecords, AddingABlockOfANameTakenAndTheNestedList)
{
  // Not loaded: a new block of that name takes the old one's place (and id).
  const KaDbObjectId id = m_pBlock->objectId();
  // The fixture's pointer is dropped first; from here on pAgain is the block named X.
  m_pBlock.release();
  KaDbBlockTableRecordPtr pAgain =
      KaDbXRefManExt::addNewXRefDefBlock(m_pDb.get(), KaString(L"y.dwg"), KaString(L"X"), true);
  EXPECT_EQ(pAgain->objectId(), id);
  EXPECT_EQ(pAgain->pathName(), KaString(L"y.dwg"));
  EXPECT_TRUE(pAgain->isFromOverlayReference());
  // Resolved: the block there is the answer.
  KaDbBlockTableRecordImpl::getImpl(pAgain.get())->setFlag(KaDbBlockTableRecordImpl::kResolved, true);
  KaDbBlockTableRecordPtr pSame =
      KaDbXRefManExt::addNewXRefDefBlock(m_pDb.get(), KaString(L"z.dwg"), KaString(L"X"), false);
  EXPECT_EQ(pSame.get(), pAgain.get());
  // The path z.dwg was not taken over: the call returned the existing record as it was.
  EXPECT_EQ(pSame->pathName(), KaString(L"y.dwg"));
  // A handle asked for is the block's.
  KaDbBlockTableRecordPtr pHandled = KaDbXRefManExt::addNewXRefDefBlock(m_pDb.get(), KaString(L"h.dwg"),
                                                                        KaString(L"H"), false, KaString(),
                                                                        KaDbHandle(0x4F0));
  EXPECT_EQ(static_cast<KaUInt64>(pHandled->objectId().getHandle()), 0x4F0u);

  KaDbObjectIdArray ids;
  EXPECT_EQ(KaDbXRefManExt::addNestedXRefId(pAgain.get(), pHandled->objectId()), eOk);
  // A null id is accepted without an error but not stored, which is why the list below has length
  // 1.
  EXPECT_EQ(KaDbXRefManExt::addNestedXRefId(pAgain.get(), KaDbObjectId::kNull), eOk);
  KaDbXRefManExt::getNestedXRefIds(pAgain.get(), ids);
  ASSERT_EQ(ids.length(), 1u);
  EXPECT_EQ(ids[0], pHandled->objectId());
  KaDbBlockTableRecordPtr pPlain = KaDbBlockTableRecord::createObject();
  EXPECT_EQ(codeOf([&] { KaDbXRefManExt::getNestedXRefIds(pPlain.get(), ids); }), static_cast<KaResult>(105));
  // The setting stays with the database, so this has to come after the calls that must succeed.
  // Under it addNestedXRefId throws 225, while the two calls that add records return null.
  KaDbDatabaseFiling(m_pDb.get()).header().setTRACEMODE(2);
  EXPECT_EQ(codeOf([&] { KaDbXRefManExt::addNestedXRefId(pAgain.get(), id); }), static_cast<KaResult>(225));
  EXPECT_TRUE(KaDbXRefManExt::addNewXRefDependentLayer(pAgain.get(), KaString(L"L")).isNull());
  EXPECT_TRUE(KaDbXRefManExt::addNewXRefDefBlock(m_pDb.get(), KaString(L"q.dwg"), KaString(L"Q"), false).isNull());
}
} // namespace
