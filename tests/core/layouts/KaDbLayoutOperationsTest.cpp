/*
 * Tests the operations on a drawing's layouts: finding, counting, activating, renaming and
 * deleting them, and what each does to the blocks and to TILEMODE. The fixture builds a minimal
 * drawing by hand, with one model-space and two paper-space blocks and a layout for each.
 * Activating a paper layout makes its block the drawing's paper space and turns TILEMODE off,
 * while activating the model layout turns it on and leaves the paper space as it was. Later tests
 * follow the same switches through a reactor, the database's own members, and undo and redo.
 */
#include "KaCoreFixture.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableImpl.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDatabaseReactor.h"
#include "KaDbDictionary.h"
#include "KaDbLayoutImpl.h"
#include "KaDbLayoutOperations.h"
#include "KaResultOf.h"
#include "KaStaticRxObject.h"
#include "../tables/KaTablesTestHost.h"

#include <string>
#include <vector>

namespace
{
// A drawing with a block table, its model-space and paper-space blocks and a second paper block, and the
// layouts of a new drawing made for them: "Layout1", "Model", "Layout2".
class LayoutOperations : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = m_host.createDatabase(false, KaDb::kEnglish);
    // The named objects dictionary and the block table are set up by hand, before the layouts that
    // are to be linked with them.
    KaDbDatabaseFiling(m_pDb.get()).namedObjectsDictionaryId() = m_pDb->addKaDbObject(KaDbDictionary::createObject());
    KaDbBlockTablePtr pTable = KaDbBlockTable::createObject();
    KaDbDatabaseImpl::getImpl(m_pDb.get())->m_tableIds[KaDbDatabaseImpl::kBlockTable] = m_pDb->addKaDbObject(pTable);
    KaDbBlockTableImpl* pImpl = KaDbBlockTableImpl::getImpl(pTable.get());
    // Adds the record to the database with the table as its owner, but does not enter it in the
    // table; that is done separately below.
    const auto block = [&](const wchar_t* name) {
      KaSmartPtr<KaDbBlockTableRecord> pBlock = KaDbBlockTableRecord::createObject();
      pBlock->setName(KaString(name));
      return m_pDb->addKaDbObject(pBlock, pTable->objectId());
    };
    m_model = block(L"*Model_Space");
    m_paper1 = block(L"*Paper_Space");
    m_paper2 = block(L"*Paper_Space0");
    // The model space and the current paper space have fields of their own in the table, while the
    // further paper block goes into its list of records.
    pImpl->m_modelSpaceId = m_model;
    pImpl->m_paperSpaceId = m_paper1;
    pImpl->pushBack(m_paper2);
    // Lets go of the table before the layouts are created.
    pTable.release();
    // The number gives the layout its name and its tab: 1 makes "Layout1" on tab 1. The layouts
    // are deliberately not created in tab order.
    createPaperLayout(m_pDb.get(), m_paper1, 1);
    createModelLayout(m_pDb.get(), m_model);
    createPaperLayout(m_pDb.get(), m_paper2, 2);
  }
  void TearDown() override
  {
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  // For layouts that exist: the object found is used without a check.
  int tabOf(const wchar_t* name)
  {
    return KaDbLayout::cast(kadbFindLayoutNamed(m_pDb.get(), KaString(name)).safeOpenObject(KaDb::kForRead).get())
        ->getTabOrder();
  }

  // Declared before the database because members are destroyed in reverse order, so the host
  // outlives it.
  KaStaticRxObject<KaTablesTestHost> m_host;
  KaDbDatabasePtr m_pDb;
  KaDbObjectId m_model, m_paper1, m_paper2;
};
} // namespace

TEST_F(LayoutOperations, ANewDrawingHasThreeLayoutsLinkedWithTheirBlocks)
{
  EXPECT_EQ(kadbCountLayouts(m_pDb.get()), 3u);
  const struct
  {
    const wchar_t* name;
    int tab;
    // Points to the fixture's member, which SetUp has filled by the time the table is built.
    KaDbObjectId* pBlock;
    bool model;
  } cases[] = {{L"Model", 0, &m_model, true}, {L"Layout1", 1, &m_paper1, false}, {L"Layout2", 2, &m_paper2, false}};
  for (const auto& c : cases)
  {
    const KaDbObjectId id = kadbFindLayoutNamed(m_pDb.get(), KaString(c.name));
    ASSERT_FALSE(id.isNull()) << KaString(c.name).c_str();
    KaDbLayoutPtr pLayout = KaDbLayout::cast(id.safeOpenObject(KaDb::kForRead).get());
    EXPECT_EQ(pLayout->getTabOrder(), c.tab);
    EXPECT_EQ(pLayout->getBlockTableRecordId(), *c.pBlock);
    EXPECT_EQ(pLayout->modelType(), c.model);
    // The link has to hold both ways: the layout names its block, and the block names its layout.
    EXPECT_EQ(KaDbBlockTableRecord::cast(c.pBlock->safeOpenObject(KaDb::kForRead).get())->getLayoutId(), id);
  }
  EXPECT_EQ(kaResultOf([&] { createLayout(m_pDb.get(), KaString(L"a<b"), m_paper2); }), static_cast<KaResult>(236));
  // A creation refused for its name leaves no layout behind.
  EXPECT_EQ(kadbCountLayouts(m_pDb.get()), 3u);
}

TEST_F(LayoutOperations, ActivationSwitchesTheBlocksAndTileMode)
{
  EXPECT_TRUE(m_pDb->getTILEMODE());
  EXPECT_EQ(kadbFindActiveLayout(m_pDb.get(), true), KaString(L"Model"));
  // With true the model layout may be the answer; with false the paper layout is wanted even while
  // the model layout is active.
  EXPECT_EQ(kadbFindActiveLayout(m_pDb.get(), false), KaString(L"Layout1"));
  EXPECT_EQ(kaResultOf([&] { kadbSetCurrentLayout(m_pDb.get(), KaString(L"Nope")); }), static_cast<KaResult>(228));

  kadbSetCurrentLayout(m_pDb.get(), KaString(L"Layout2"));
  EXPECT_FALSE(m_pDb->getTILEMODE());
  // The block of the activated layout takes over as paper space from m_paper1.
  EXPECT_EQ(m_pDb->getPaperSpaceId(), m_paper2);
  EXPECT_EQ(kadbActiveLayoutBlockId(m_pDb.get()), m_paper2);
  EXPECT_EQ(kadbFindActiveLayout(m_pDb.get(), true), KaString(L"Layout2"));

  // Between paper layouts only the paper-space block changes hands.
  kadbSetCurrentLayout(m_pDb.get(), KaString(L"Layout1"));
  EXPECT_FALSE(m_pDb->getTILEMODE());
  EXPECT_EQ(m_pDb->getPaperSpaceId(), m_paper1);

  kadbSetCurrentLayout(m_pDb.get(), KaString(L"Model"));
  EXPECT_TRUE(m_pDb->getTILEMODE());
  // Going to the model layout leaves the paper space with the paper layout used last.
  EXPECT_EQ(m_pDb->getPaperSpaceId(), m_paper1);
  EXPECT_EQ(kadbCurrentLayoutId(m_pDb.get()), kadbFindLayoutNamed(m_pDb.get(), KaString(L"Model")));
}

TEST_F(LayoutOperations, DeletionRefusalsAndTabs)
{
  const struct
  {
    const wchar_t* name;
    KaResult result;
  } refusals[] = {{L"Model", static_cast<KaResult>(230)}, {L"Nope", eInvalidKey}};
  for (const auto& c : refusals)
    EXPECT_EQ(kaResultOf([&] { kadbDeleteLayout(m_pDb.get(), KaString(c.name)); }), c.result) << KaString(c.name).c_str();
  // Neither refusal removed anything.
  EXPECT_EQ(kadbCountLayouts(m_pDb.get()), 3u);

  // The current paper layout goes: the other one takes the paper-space block and the tabs close up.
  kadbSetCurrentLayout(m_pDb.get(), KaString(L"Layout1"));
  kadbDeleteLayout(m_pDb.get(), KaString(L"Layout1"));
  EXPECT_EQ(kadbCountLayouts(m_pDb.get()), 2u);
  EXPECT_EQ(m_pDb->getPaperSpaceId(), m_paper2);
  EXPECT_FALSE(m_pDb->getTILEMODE());
  EXPECT_EQ(kadbFindActiveLayout(m_pDb.get(), true), KaString(L"Layout2"));
  // Was tab 2 until the layout on tab 1 was deleted.
  EXPECT_EQ(tabOf(L"Layout2"), 1);
  // The layout's block is erased together with it.
  EXPECT_TRUE(m_paper1.isErased());
  // The last paper layout stays.
  EXPECT_EQ(kaResultOf([&] { kadbDeleteLayout(m_pDb.get(), KaString(L"Layout2")); }), static_cast<KaResult>(231));
  EXPECT_EQ(kadbCountLayouts(m_pDb.get()), 2u);
}

TEST_F(LayoutOperations, Renaming)
{
  // Moves the layout to a new name: the new one finds it and the old one no longer does.
  kadbRenameLayout(m_pDb.get(), KaString(L"Layout2"), KaString(L"Sheet"));
  EXPECT_FALSE(kadbFindLayoutNamed(m_pDb.get(), KaString(L"Sheet")).isNull());
  EXPECT_TRUE(kadbFindLayoutNamed(m_pDb.get(), KaString(L"Layout2")).isNull());
  const struct
  {
    const wchar_t* from;
    const wchar_t* to;
    KaResult result;
  } cases[] = {{L"Model", L"Other", static_cast<KaResult>(235)},
               {L"Sheet", L"Layout1", static_cast<KaResult>(237)},
               {L"Sheet", L"Bad|Name", static_cast<KaResult>(236)},
               {L"Nope", L"Any", eNullObjectId}};
  for (const auto& c : cases)
    EXPECT_EQ(kaResultOf([&] { kadbRenameLayout(m_pDb.get(), KaString(c.from), KaString(c.to)); }), c.result)
        << KaString(c.to).c_str();
  EXPECT_EQ(kadbCountLayouts(m_pDb.get()), 3u);
}

TEST_F(LayoutOperations, TileModeSwitchesBetweenTheModelAndThePaperSpaceLayout)
{
  // The layout activated is the one belonging to the block that is paper space now, here m_paper1
  // and so "Layout1".
  m_pDb->setTILEMODE(false);
  EXPECT_FALSE(m_pDb->getTILEMODE());
  EXPECT_EQ(kadbFindActiveLayout(m_pDb.get(), true), KaString(L"Layout1"));
  m_pDb->setTILEMODE(true);
  EXPECT_TRUE(m_pDb->getTILEMODE());
  EXPECT_EQ(kadbFindActiveLayout(m_pDb.get(), true), KaString(L"Model"));
  // A paper space without a layout is refused, TILEMODE unchanged.
  KaDbBlockTableRecord::cast(m_paper1.safeOpenObject(KaDb::kForWrite).get())->setLayoutId(KaDbObjectId());
  // "Layout1" still exists, but its block no longer names it. The refusal shows that the setter
  // finds the layout through the block.
  EXPECT_EQ(kaResultOf([&] { m_pDb->setTILEMODE(false); }), static_cast<KaResult>(228));
  EXPECT_TRUE(m_pDb->getTILEMODE());
}

namespace
{
// Writes down the TILEMODE notifications in the order they arrive. The general ones also record
// the value read at that moment, which shows whether the change has been made yet.
class TileModeJournal : public KaStaticRxObject<KaDbDatabaseReactor>
{
public:
  // Other variables a switch sets (the paper space's limits and extents) are not looked at.
  void headerSysVarWillChange(const KaDbDatabase* pDb, const KaString& name) override
  {
    if (name == KaString(L"TILEMODE"))
      journal.push_back("will " + name.toUtf8() + (pDb->getTILEMODE() ? " 1" : " 0"));
  }
  void headerSysVar_TILEMODE_WillChange(const KaDbDatabase*) override { journal.push_back("will tilemode"); }
  void headerSysVarChanged(const KaDbDatabase* pDb, const KaString& name) override
  {
    if (name == KaString(L"TILEMODE"))
      journal.push_back("changed " + name.toUtf8() + (pDb->getTILEMODE() ? " 1" : " 0"));
  }
  void headerSysVar_TILEMODE_Changed(const KaDbDatabase*) override { journal.push_back("changed tilemode"); }
  std::vector<std::string> journal;
};
} // namespace

TEST_F(LayoutOperations, ALayoutSwitchThatChangesTileModeIsAnnouncedOnceAsItsSetterDoes)
{
  TileModeJournal reactor;
  m_pDb->addReactor(&reactor);
  // The value is still the old one in the "will" entry and the new one in the "changed" entry, and
  // the general notification comes before the one for TILEMODE itself.
  const std::vector<std::string> toPaper{"will TILEMODE 1", "will tilemode", "changed TILEMODE 0", "changed tilemode"};
  const std::vector<std::string> toModel{"will TILEMODE 0", "will tilemode", "changed TILEMODE 1", "changed tilemode"};
  const struct
  {
    const wchar_t* layout; // null: by the setter, to the other space
    std::vector<std::string> heard;
  } cases[] = {
      {L"Layout2", toPaper}, {L"Layout1", {}}, {L"Model", toModel}, {nullptr, toPaper}, {nullptr, toModel},
  };
  for (const auto& c : cases)
  {
    reactor.journal.clear();
    if (c.layout)
      kadbSetCurrentLayout(m_pDb.get(), KaString(c.layout));
    else
      m_pDb->setTILEMODE(!m_pDb->getTILEMODE());
    EXPECT_EQ(reactor.journal, c.heard) << (c.layout ? KaString(c.layout).toUtf8() : std::string("setTILEMODE"));
    // Told once: no layout keeps the mark of a change for a later close to tell again.
    for (const wchar_t* name : {L"Model", L"Layout1", L"Layout2"})
    {
      KaDbLayoutPtr pLayout =
          KaDbLayout::cast(kadbFindLayoutNamed(m_pDb.get(), KaString(name)).safeOpenObject(KaDb::kForRead).get());
      EXPECT_EQ(KaDbLayoutImpl::getImpl(pLayout.get())->m_stateFlags & 4, 0) << KaString(name).toUtf8();
    }
  }
  // The reactor is a local object while the database lives until TearDown, so it has to be taken
  // off before it is destroyed.
  m_pDb->removeReactor(&reactor);
}

// The database's own layout operations reach the same work through its host's layout manager.
TEST_F(LayoutOperations, TheDatabasesLayoutMembersForwardToTheManager)
{
  KaDbDatabase* pDb = m_pDb.get();
  EXPECT_EQ(pDb->countLayouts(), 3);
  const KaDbObjectId model = pDb->findLayoutNamed(KaString(L"Model"));
  EXPECT_FALSE(pDb->findLayoutNamed(KaString(L"Layout2")).isNull());
  EXPECT_EQ(model, kadbFindLayoutNamed(pDb, KaString(L"Model")));
  EXPECT_EQ(pDb->findActiveLayout(true), KaString(L"Model"));
  EXPECT_EQ(pDb->findActiveLayout(false), KaString(L"Layout1"));
  EXPECT_EQ(pDb->getActiveLayoutBTRId(), m_model);
  EXPECT_EQ(pDb->currentSpaceId(), m_model);
  EXPECT_EQ(kaResultOf([&] { pDb->setCurrentLayout(KaString(L"Nope")); }), static_cast<KaResult>(228));

  pDb->setCurrentLayout(KaString(L"Layout2"));
  EXPECT_FALSE(pDb->getTILEMODE());
  EXPECT_EQ(pDb->findActiveLayout(true), KaString(L"Layout2"));
  EXPECT_EQ(pDb->getActiveLayoutBTRId(), m_paper2);
  EXPECT_EQ(pDb->currentSpaceId(), m_paper2);
  // This overload takes the layout's id instead of its name.
  pDb->setCurrentLayout(model);
  EXPECT_TRUE(pDb->getTILEMODE());

  KaDbObjectId block;
  // The second argument receives the id of the block made for the new layout.
  const KaDbObjectId sheet = pDb->createLayout(KaString(L"Sheet"), &block);
  EXPECT_FALSE(block.isNull());
  EXPECT_EQ(pDb->countLayouts(), 4);
  pDb->renameLayout(KaString(L"Sheet"), KaString(L"Plan"));
  // A rename keeps the object: the new name leads to the id that createLayout returned.
  EXPECT_EQ(pDb->findLayoutNamed(KaString(L"Plan")), sheet);
  pDb->deleteLayout(KaString(L"Plan"));
  EXPECT_EQ(pDb->countLayouts(), 3);
  EXPECT_EQ(kaResultOf([&] { pDb->deleteLayout(KaString(L"Model")); }), static_cast<KaResult>(230));
}

TEST_F(LayoutOperations, AnUndoneSwitchGivesBackTheLayoutAndThePaperSpaceBlock)
{
  // Passing false turns recording on, which the undo calls below need.
  m_pDb->disableUndoRecording(false);
  const struct
  {
    const wchar_t* from;
    const wchar_t* to;
    KaDbObjectId paperAfter;
  } cases[] = {
      // To a paper layout whose block is not the paper space: the undo makes the block before it paper space again.
      {L"Model", L"Layout2", m_paper2},
      // Between paper layouts the switch back itself gives the paper space back.
      {L"Layout1", L"Layout2", m_paper2},
      // The new layout's block is the paper space already: the undo leaves the paper space alone.
      {L"Model", L"Layout1", m_paper1},
  };
  for (const auto& c : cases)
  {
    // Every round starts by making m_paper1 the paper space, because the round before it ends on
    // its target layout after the redo. With "Model" as the start, the paper space then stays with
    // m_paper1.
    kadbSetCurrentLayout(m_pDb.get(), KaString(L"Layout1"));
    kadbSetCurrentLayout(m_pDb.get(), KaString(c.from));
    ASSERT_EQ(m_pDb->getPaperSpaceId(), m_paper1);
    const bool fromModel = KaString(c.from) == KaString(L"Model");
    // Opened after the preparation, so that the undo takes back the one switch under test and not
    // the switches leading up to it.
    m_pDb->startUndoRecord();
    kadbSetCurrentLayout(m_pDb.get(), KaString(c.to));
    EXPECT_EQ(kadbCurrentLayoutId(m_pDb.get()), kadbFindLayoutNamed(m_pDb.get(), KaString(c.to)));
    EXPECT_EQ(m_pDb->getPaperSpaceId(), c.paperAfter);

    m_pDb->undo();
    EXPECT_EQ(kadbCurrentLayoutId(m_pDb.get()), kadbFindLayoutNamed(m_pDb.get(), KaString(c.from))) << KaString(c.from).c_str();
    EXPECT_EQ(m_pDb->getPaperSpaceId(), m_paper1) << KaString(c.from).c_str();
    // The start is either the model layout or a paper layout, and TILEMODE has to come back to
    // match it.
    EXPECT_EQ(m_pDb->getTILEMODE(), fromModel);

    m_pDb->redo();
    EXPECT_EQ(kadbCurrentLayoutId(m_pDb.get()), kadbFindLayoutNamed(m_pDb.get(), KaString(c.to)));
    EXPECT_EQ(m_pDb->getPaperSpaceId(), c.paperAfter);
    // The target is a paper layout in all three cases.
    EXPECT_FALSE(m_pDb->getTILEMODE());
  }
}

TEST_F(LayoutOperations, TheLayoutLeftKeepsTheHeadersPsltscaleExceptWhenAnUndoSwitchesBack)
{
  m_pDb->disableUndoRecording(false);
  const auto layout = [&](const wchar_t* name) {
    return KaDbLayout::cast(kadbFindLayoutNamed(m_pDb.get(), KaString(name)).safeOpenObject(KaDb::kForRead).get());
  };
  // A flag out of step with the header, as a drawing may hold it: the switch away stores the header's.
  const auto setFlag = [&](const wchar_t* name, bool on) {
    KaDbLayoutImpl* pImpl = KaDbLayoutImpl::getImpl(layout(name).get());
    // Bit 1 of the flags is what getPSLTSCALE reports. It is written straight into the
    // implementation object, so the header is not touched; the cast brings the int result back to
    // 16 bits.
    pImpl->m_layoutFlags = on ? KaUInt16(pImpl->m_layoutFlags | 1) : KaUInt16(pImpl->m_layoutFlags & ~1);
  };
  kadbSetCurrentLayout(m_pDb.get(), KaString(L"Layout2"));
  const bool header = m_pDb->getPSLTSCALE();
  // Set to the opposite of the header's value, so the switch away has something to correct.
  setFlag(L"Layout2", !header);
  kadbSetCurrentLayout(m_pDb.get(), KaString(L"Layout1"));
  EXPECT_EQ(layout(L"Layout2")->getPSLTSCALE(), header);

  // Undone, the switch from the model layout to the paper layout of the paper space leaves that layout as
  // the undo finds it.
  kadbSetCurrentLayout(m_pDb.get(), KaString(L"Model"));
  m_pDb->startUndoRecord();
  kadbSetCurrentLayout(m_pDb.get(), KaString(L"Layout1"));
  // Changed after the switch, so the layout now disagrees with the header when the undo leaves it.
  setFlag(L"Layout1", !m_pDb->getPSLTSCALE());
  const bool held = layout(L"Layout1")->getPSLTSCALE();
  m_pDb->undo();
  EXPECT_EQ(kadbCurrentLayoutId(m_pDb.get()), kadbFindLayoutNamed(m_pDb.get(), KaString(L"Model")));
  // An ordinary switch away would have stored the header's value, which is the opposite of held,
  // so this check tells the two kinds of switch apart.
  EXPECT_EQ(layout(L"Layout1")->getPSLTSCALE(), held);
}
