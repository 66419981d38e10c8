// The variables of the current space: CTAB, CVPORT, the space-dependent pairs in a layout, ANNOALLVISIBLE of
// a layout, the VS* variables of the active viewport's visual style, CANNOSCALEVALUE and DIMANNO.

#include "../tables/KaTablesFixture.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbCurrentSpaceVariables.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbLayoutOperations.h"
#include "KaDbViewport.h"
#include "KaDbViewportTable.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbVisualStyle.h"
#include "KaResBuf.h"

namespace
{
// Makes a 16-bit integer value, type code 5003. The int argument is narrowed, so it must fit in 16
// bits.
KaResBufPtr shortRb(int value)
{
  return KaResBuf::newRb(5003, static_cast<KaInt16>(value));
}

// A drawing with its standard tables, model and paper space with their layouts ("Model", "Layout1"), and
// two viewports in paper space (the sheet first).
class CurrentSpaceTest : public KaTablesTest
{
protected:
  // Builds on the database of the base fixture. The dictionary, the standard tables and the space
  // blocks come first, because the two layouts are made for the ids of those blocks. The reference
  // to the block table is dropped before the layouts are created.
  void SetUp() override
  {
    KaTablesTest::SetUp();
    KaDbDatabaseFiling(m_pDb.get()).namedObjectsDictionaryId() = m_pDb->addKaDbObject(KaDbDictionary::createObject());
    kadbCreateStandardTables(m_pDb.get());
    KaDbBlockTablePtr pTable = addSpaceBlocks();
    pTable.release();
    createModelLayout(m_pDb.get(), m_pDb->getModelSpaceId());
    createPaperLayout(m_pDb.get(), m_pDb->getPaperSpaceId(), 1);
    KaDbBlockTableRecordPtr pPaper =
        KaDbBlockTableRecord::cast(m_pDb->getPaperSpaceId().safeOpenObject(KaDb::kForWrite).get());
    // The order of appending gives the viewport numbers in paper space: the tests reach m_sheet as
    // CVPORT 1 and m_floating as CVPORT 2.
    for (KaDbObjectId* pId : {&m_sheet, &m_floating})
    {
      KaDbViewportPtr p = KaDbViewport::createObject();
      *pId = pPaper->appendKaDbEntity(p.get());
    }
  }
  void TearDown() override
  {
    // The database reference is dropped here, before the base fixture tears down what it set up
    // itself.
    m_pDb.release();
    KaTablesTest::TearDown();
  }
  KaResBufPtr get(const wchar_t* name) { return m_pDb->getSysVar(KaString(name)); }
  // Gives the outcome of setSysVar as a result code, so that a refusal can be compared like a
  // success.
  KaResult set(const wchar_t* name, const KaResBufPtr& pValue)
  {
    return codeOf([&] { m_pDb->setSysVar(KaString(name), pValue.get()); });
  }
  KaDbObjectId layout(const wchar_t* name) { return kadbFindLayoutNamed(m_pDb.get(), KaString(name)); }
  // Adds another record under the name "*Active". The table may hold several records of that name,
  // one for each model-space viewport, and adding one does not make it the active one.
  KaDbObjectId addActiveRecord()
  {
    KaDbViewportTablePtr pTable =
        KaDbViewportTable::cast(m_pDb->getViewportTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbViewportTableRecordPtr pRecord = KaDbViewportTableRecord::createObject();
    pRecord->setName(L"*Active");
    return pTable->add(pRecord.get());
  }
  // Opens the table anew on every call, so the answer reflects the latest switch.
  KaDbObjectId activeRecordId()
  {
    return KaDbViewportTable::cast(m_pDb->getViewportTableId().safeOpenObject(KaDb::kForRead).get())
        ->getActiveViewportId();
  }
  // Counts the visual styles whose name starts with "*". The length test keeps the index 0 from
  // being used on an empty name.
  int anonymousStyles()
  {
    int n = 0;
    KaDbDictionaryPtr pDict =
        KaDbDictionary::cast(m_pDb->getVisualStyleDictionaryId(false).safeOpenObject(KaDb::kForRead).get());
    for (KaDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
      n += it->name().getLength() > 0 && it->name()[0] == L'*';
    return n;
  }

  KaDbObjectId m_sheet, m_floating;
};
} // namespace

TEST_F(CurrentSpaceTest, CvportCountsTheActiveRecordsByHandleInModelSpace)
{
  const KaDbObjectId first = activeRecordId();
  const KaDbObjectId second = addActiveRecord();
  // Numbers start at 2 in model space, so the record from the standard tables is 2 and the added
  // one is 3.
  EXPECT_EQ(get(L"CVPORT")->getInt16(), 2);
  KaDbViewportTable::cast(m_pDb->getViewportTableId().safeOpenObject(KaDb::kForWrite).get())->SetActiveViewport(second);
  EXPECT_EQ(get(L"CVPORT")->getInt16(), 3);
  EXPECT_EQ(set(L"CVPORT", shortRb(2)), eOk);
  EXPECT_EQ(activeRecordId(), first);
  // Two refusals with different codes: 5 is beyond the two records, while 1 is not a model-space
  // number at all. Neither may move the active record.
  EXPECT_EQ(set(L"CVPORT", shortRb(5)), eInvalidIndex);
  EXPECT_EQ(set(L"CVPORT", shortRb(1)), eInvalidInput);
  EXPECT_EQ(activeRecordId(), first);
}

TEST_F(CurrentSpaceTest, CtabSwitchesLayoutsByNameAndById)
{
  // The variable is read as an object id, but it can be set by name with type code 5005 or by id
  // with 330.
  EXPECT_EQ(get(L"CTAB")->getObjectId(m_pDb.get()), layout(L"Model"));
  EXPECT_EQ(set(L"CTAB", KaResBuf::newRb(5005, L"Layout1")), eOk);
  EXPECT_FALSE(m_pDb->getTILEMODE());
  EXPECT_EQ(get(L"CTAB")->getObjectId(m_pDb.get()), layout(L"Layout1"));
  EXPECT_EQ(set(L"CTAB", KaResBuf::newRb(330, layout(L"Model"))), eOk);
  EXPECT_TRUE(m_pDb->getTILEMODE());
  // What no layout is: refused before anything changes.
  EXPECT_EQ(set(L"CTAB", KaResBuf::newRb(5005, L"NoSuchLayout")), eInvalidInput);
  // The id of an existing object that is a viewport and not a layout, so being a valid id is not
  // enough.
  EXPECT_EQ(set(L"CTAB", KaResBuf::newRb(330, m_sheet)), eInvalidInput);
  EXPECT_TRUE(m_pDb->getTILEMODE());
}

TEST_F(CurrentSpaceTest, SpaceDependentVariablesFollowTheLayoutsActiveViewport)
{
  // Set while model space is current, so this value goes to INSBASE itself. It differs from the
  // paper-space value set below, so that each read shows which of the two answered.
  EXPECT_EQ(set(L"INSBASE", KaResBuf::newRb(5009, KaGePoint3d(1, 2, 3))), eOk);
  EXPECT_EQ(set(L"CTAB", KaResBuf::newRb(5005, L"Layout1")), eOk);
  // The sheet is active: the paper-space twins.
  EXPECT_EQ(get(L"CVPORT")->getInt16(), 1);
  EXPECT_EQ(get(L"INSBASE")->getPoint3d(), KaGePoint3d(0, 0, 0));
  // The same name now writes PINSBASE, and the (1, 2, 3) of model space stays.
  EXPECT_EQ(set(L"INSBASE", KaResBuf::newRb(5009, KaGePoint3d(4, 5, 6))), eOk);
  EXPECT_EQ(m_pDb->getPINSBASE(), KaGePoint3d(4, 5, 6));
  EXPECT_EQ(m_pDb->getINSBASE(), KaGePoint3d(1, 2, 3));
  EXPECT_EQ(set(L"LIMCHECK", shortRb(1)), eOk);
  EXPECT_TRUE(m_pDb->getPLIMCHECK());
  EXPECT_FALSE(m_pDb->getLIMCHECK());
  EXPECT_EQ(get(L"WORLDUCS")->getInt16(), 1);
  // A floating viewport active: the model-space variables.
  EXPECT_EQ(set(L"CVPORT", shortRb(2)), eOk);
  // The layout is still current here. The active viewport alone decides, so LIMCHECK reads 0 again
  // although PLIMCHECK was set to 1 above.
  EXPECT_EQ(get(L"CVPORT")->getInt16(), 2);
  EXPECT_EQ(get(L"INSBASE")->getPoint3d(), KaGePoint3d(1, 2, 3));
  EXPECT_EQ(get(L"LIMCHECK")->getInt16(), 0);
  // A refused number leaves the floating viewport active; the next line goes back to the sheet,
  // where (4, 5, 6) is still stored.
  EXPECT_EQ(set(L"CVPORT", shortRb(7)), eInvalidIndex);
  EXPECT_EQ(set(L"CVPORT", shortRb(1)), eOk);
  EXPECT_EQ(get(L"INSBASE")->getPoint3d(), KaGePoint3d(4, 5, 6));
}

TEST_F(CurrentSpaceTest, AnnoAllVisibleHasOneValuePerSpace)
{
  EXPECT_EQ(set(L"CTAB", KaResBuf::newRb(5005, L"Layout1")), eOk);
  // Set on the layout directly, past the system variable.
  KaDbLayout::cast(layout(L"Layout1").safeOpenObject(KaDb::kForWrite).get())->setAnnoAllVisible(true);
  EXPECT_EQ(get(L"ANNOALLVISIBLE")->getInt16(), 1);
  EXPECT_EQ(set(L"ANNOALLVISIBLE", shortRb(0)), eOk);
  EXPECT_EQ(get(L"ANNOALLVISIBLE")->getInt16(), 0);
  // The 0 went to the layout, while the drawing's own flag, which answers in model space, is still
  // true.
  EXPECT_FALSE(KaDbLayout::cast(layout(L"Layout1").safeOpenObject(KaDb::kForRead).get())->annoAllVisible());
  EXPECT_TRUE(m_pDb->getANNOALLVISIBLE());
  EXPECT_EQ(set(L"CTAB", KaResBuf::newRb(5005, L"Model")), eOk);
  EXPECT_EQ(get(L"ANNOALLVISIBLE")->getInt16(), 1);
  // A value other than 0 or 1 is accepted here, and the flag then reads true.
  EXPECT_EQ(set(L"ANNOALLVISIBLE", shortRb(5)), eOk);
  EXPECT_TRUE(m_pDb->getANNOALLVISIBLE());
}

TEST_F(CurrentSpaceTest, ScaleValueAndDimAnnoWithoutScaleOrAnnotativeStyles)
{
  // With no annotation scale chosen the value is 1.0. DIMANNO can be read in this state, but
  // setting it to 1 is refused.
  EXPECT_EQ(get(L"CANNOSCALEVALUE")->getDouble(), 1.0);
  EXPECT_EQ(get(L"DIMANNO")->getInt16(), 0);
  EXPECT_EQ(set(L"DIMANNO", shortRb(1)), eNotApplicable);
}

TEST_F(CurrentSpaceTest, VisualStyleVariablesEditAnAnonymousCopy)
{
  // No style on the active record: the "2dWireframe" style answers.
  const KaDbObjectId record = activeRecordId();
  // Reading must not make a copy, hence the count of 0 after these calls.
  EXPECT_EQ(get(L"VSFACESTYLE")->getInt16(), 0);
  EXPECT_EQ(get(L"VSEDGES")->restype(), 5003);
  EXPECT_EQ(anonymousStyles(), 0);
  // Equal values change nothing; faces and edges cannot both be off.
  EXPECT_EQ(set(L"VSFACESTYLE", get(L"VSFACESTYLE")), eOk);
  EXPECT_EQ(anonymousStyles(), 0);
  // The value is picked to differ from the current one, since an equal value is accepted as no
  // change, as shown above for VSFACESTYLE.
  EXPECT_EQ(set(L"VSEDGES", shortRb(get(L"VSEDGES")->getInt16() == 1 ? 2 : 1)), eInvalidInput);
  EXPECT_EQ(anonymousStyles(), 0);

  // The rows run in order on the same drawing. The first successful write makes the anonymous copy
  // and later rows edit it, so the order of rows for one variable matters: VSSILHWIDTH takes 3
  // before 26 is refused.
  const struct
  {
    const wchar_t* name;
    int value;
    KaResult result;
    // Compared only when result is eOk; in refused rows the loop does not look at it.
    int readBack;
  } cases[] = {
      {L"VSFACEOPACITY", -40, eOk, -40}, {L"VSFACEOPACITY", 60, eOk, 60},  {L"VSEDGEJITTER", 4, eInvalidInput, 0},
      {L"VSISOONTOP", 2, eInvalidInput, 0}, {L"VSEDGELEX", -7, eOk, -7},  {L"VSEDGEOVERHANG", 9, eOk, 9},
      {L"VSMATERIALMODE", 2, eOk, 2},    {L"VSSILHWIDTH", 3, eOk, 3},     {L"VSSILHWIDTH", 26, eInvalidInput, 3},
      {L"VSFACECOLORMODE", 3, eOk, 3},   {L"VSHALOGAP", 0, eOk, 0},       {L"VSLIGHTINGQUALITY", 2, eOk, 2},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(set(c.name, shortRb(c.value)), c.result) << KaString(c.name).toUtf8();
    if (c.result == eOk)
      EXPECT_EQ(get(c.name)->getInt16(), c.readBack) << KaString(c.name).toUtf8();
  }
  // One copy made by the first write, the record points at it; a copy of "2dWireframe" is adjusted.
  EXPECT_EQ(anonymousStyles(), 1);
  // The id was taken before the first write, so this shows that the same record was pointed at the
  // copy and not replaced.
  KaDbViewportTableRecordPtr pRecord = KaDbViewportTableRecord::cast(record.safeOpenObject(KaDb::kForRead).get());
  KaSmartPtr<KaDbVisualStyle> pCopy = KaDbVisualStyle::cast(pRecord->visualStyle().safeOpenObject(KaDb::kForRead).get());
  ASSERT_FALSE(pCopy.isNull());
  EXPECT_TRUE(KaDbCurrentSpaceVariables::isAnonimousVisualStyle(pCopy.get()));
  EXPECT_EQ(pCopy->type(), 10);
  EXPECT_EQ(pCopy->description(), KaString(L"*"));
  EXPECT_EQ(pCopy->trait(21).asInt(), 3);
  EXPECT_TRUE(KaDbCurrentSpaceVariables::doesVisualStyleHaveReferences(m_pDb.get(), pCopy->objectId()));
  // The set calls below edit this same style, so the references opened for reading are dropped
  // first.
  pCopy.release();
  pRecord.release();

  // Colours by text: "BYENTITY" in any case or quotes, "257", by layer; an unreadable text is refused.
  EXPECT_EQ(set(L"VSEDGECOLOR", KaResBuf::newRb(5005, L"\"byentity\"")), eOk);
  EXPECT_EQ(get(L"VSEDGECOLOR")->getString(), KaString(L"BYENTITY"));
  EXPECT_EQ(set(L"VSEDGECOLOR", KaResBuf::newRb(5005, L"RGB:10,20,30")), eOk);
  EXPECT_EQ(get(L"VSEDGECOLOR")->getString(), KaString(L"RGB:10,20,30"));
  // Numbers given as text are read back as names: "256" becomes BYLAYER, and "257" below becomes
  // BYENTITY.
  EXPECT_EQ(set(L"VSMONOCOLOR", KaResBuf::newRb(5005, L"256")), eOk);
  EXPECT_EQ(get(L"VSMONOCOLOR")->getString(), KaString(L"BYLAYER"));
  EXPECT_EQ(set(L"VSOCCLUDEDCOLOR", KaResBuf::newRb(5005, L"257")), eOk);
  // Written as VSOCCLUDEDCOLOR and read as VSOBSCUREDCOLOR, so both names have to reach the same
  // colour.
  EXPECT_EQ(get(L"VSOBSCUREDCOLOR")->getString(), KaString(L"BYENTITY"));
  EXPECT_EQ(set(L"VSINTERSECTIONCOLOR", KaResBuf::newRb(5005, L"no colour")), eInvalidInput);
  // Still one: once the record points at an anonymous style, writes change it in place and make no
  // further copies.
  EXPECT_EQ(anonymousStyles(), 1);
}

TEST_F(CurrentSpaceTest, ASwitchOfTheCurrentLayoutIsUndoneWithTileMode)
{
  // Set inside the block below, whose end drops the references to the table and the new block
  // before createPaperLayout works on that block.
  KaDbObjectId paper2;
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(L"*Paper_Space0");
    paper2 = pTable->add(pBlock.get());
  }
  createPaperLayout(m_pDb.get(), paper2, 2);
  // Taken before any switch, to compare with after the last undo.
  const KaDbObjectId paper1 = m_pDb->getPaperSpaceId();

  // Each undo() below goes back to the nearest startUndoRecord, so every switch gets its own
  // record.
  m_pDb->startUndoRecord();
  m_pDb->setTILEMODE(false);
  EXPECT_EQ(get(L"CTAB")->getObjectId(m_pDb.get()), layout(L"Layout1"));
  m_pDb->undo();
  EXPECT_TRUE(m_pDb->getTILEMODE());
  EXPECT_EQ(get(L"CTAB")->getObjectId(m_pDb.get()), layout(L"Model"));

  // To the other paper layout: its block becomes paper space, and the undo gives the first one back.
  m_pDb->startUndoRecord();
  // This one call changes both TILEMODE and the block that counts as paper space, and a single
  // undo has to restore the two together.
  EXPECT_EQ(set(L"CTAB", KaResBuf::newRb(5005, L"Layout2")), eOk);
  EXPECT_FALSE(m_pDb->getTILEMODE());
  EXPECT_EQ(m_pDb->getPaperSpaceId(), paper2);
  m_pDb->undo();
  EXPECT_TRUE(m_pDb->getTILEMODE());
  EXPECT_EQ(m_pDb->getPaperSpaceId(), paper1);
}
