/*
 * Checks that layouts stay in step with their blocks, viewport lists, header variables, reactors
 * and audits. The fixture builds a small drawing in memory; each test changes it, often by writing
 * implementation fields directly to stage a damaged or an old file, runs the function under test
 * and reads the outcome through objects opened afresh by id. Objects are held by smart pointers
 * that close them on release, so the scope of a pointer matters: some objects must be closed
 * before the next call can open them, and the synchronisation with the header happens only when a
 * viewport closes.
 */
#include "../tables/KaTablesFixture.h"
#include "KaDbAbstractPlotData.h"
#include "KaDbAbstractPlotDataForDbViewport.h"
#include "KaDbAbstractViewportData.h"
#include "KaDbActiveViewport.h"
#include "KaDbAnnotationScale.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableImpl.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDatabaseReactor.h"
#include "KaDbDatabaseUcs.h"
#include "KaDbDictionary.h"
#include "KaDbIdMapping.h"
#include "KaDbIdPair.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLayoutImpl.h"
#include "KaDbLayoutLinksAudit.h"
#include "KaDbLayoutManager.h"
#include "KaDbLayoutManagerImpl.h"
#include "KaDbLayoutOperations.h"
#include "KaDbLayoutPaperPE.h"
#include "KaDbPlotSettingsImpl.h"
#include "KaDbPlotSettingsValidatorImpl.h"
#include "KaDbSetPlotSettingsPE.h"
#include "KaDbViewport.h"
#include "KaDbViewportImpl.h"
#include "KaDbViewportLayoutLists.h"
#include "KaDbViewportSceneObjects.h"
#include "KaDbViewportTable.h"
#include "KaDbVXTable.h"
#include "KaDbVXTableRecord.h"
#include "KaDbSymbolTableIterator.h"
#include "KaGeExtents3d.h"
#include "KaUpgradeOpenNotClose.h"
#include "LayoutVpIter.h"
#include "KaRxClass.h"
#include "KaRxObjectImpl.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbXrecord.h"
#include "KaGiRecordingDraw.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
// A drawing with model space, two paper blocks and their layouts ("Layout1" current, "Model", "Layout2").
class LayoutLists : public KaTablesTest
{
protected:
  void SetUp() override
  {
    KaTablesTest::SetUp();
    // The drawing is built before the space ids are read, because the blocks they name do not
    // exist until setUpDrawing has run.
    m_paper2 = setUpDrawing(m_pDb.get());
    m_model = m_pDb->getModelSpaceId();
    m_paper1 = m_pDb->getPaperSpaceId();
  }
  // Gives the drawing its tables, dictionaries, blocks and layouts; the block of "Layout2" is answered.
  static KaDbObjectId setUpDrawing(KaDbDatabase* pDb)
  {
    // Takes the database as an argument, not m_pDb, so that a test can build a second drawing of
    // the same shape. The tables and the named objects dictionary have to come before the layouts,
    // which are entered in a dictionary kept under it.
    kadbCreateStandardTables(pDb);
    KaDbDatabaseFiling(pDb).namedObjectsDictionaryId() = pDb->addKaDbObject(KaDbDictionary::createObject());
    KaDbBlockTablePtr pTable = KaDbBlockTable::createObject();
    KaDbDatabaseFiling(pDb).tableId(KaDbDatabaseFiling::kBlockTable) = pDb->addKaDbObject(pTable.get());
    KaDbObjectId paper2;
    for (const wchar_t* name : {L"*Model_Space", L"*Paper_Space", L"*Paper_Space0"})
    {
      KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
      pBlock->setName(name);
      const KaDbObjectId id = pTable->add(pBlock.get());
      // The id is caught here because getPaperSpaceId names only the block "*Paper_Space".
      if (std::wstring(name) == L"*Paper_Space0")
        paper2 = id;
    }
    // The block table was open for write until now; it is closed before the layouts are made,
    // which look up its blocks.
    pTable.release();
    createPaperLayout(pDb, pDb->getPaperSpaceId(), 1);
    createModelLayout(pDb, pDb->getModelSpaceId());
    createPaperLayout(pDb, paper2, 2);
    // Leaving model space makes "Layout1" current, and that switch is what gives it its sheet and
    // its overall viewport. "Layout2" is never shown here and so stays without viewports.
    pDb->setTILEMODE(false);
    return paper2;
  }

  // Appends at the end of the block, so the order of the calls is the block order that the lists
  // are later checked against. Both objects are closed on return, and the id can be opened at once
  // in any mode.
  KaDbObjectId addViewport(const KaDbObjectId& block)
  {
    KaDbViewportPtr p = KaDbViewport::createObject();
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(block.safeOpenObject(KaDb::kForWrite).get());
    return pBlock->appendKaDbEntity(p.get());
  }
  // The overall viewport the activation of "Layout1" made.
  KaDbObjectId overall() { return layoutOf(m_paper1)->overallVportId(); }
  // Goes through the block's own link to its layout. Once a test has cleared that link the open
  // throws, so such tests take the layout's id beforehand or look the layout up by name.
  KaDbLayoutPtr layoutOf(const KaDbObjectId& block, KaDb::OpenMode mode = KaDb::kForRead)
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(block.safeOpenObject(KaDb::kForRead).get());
    return KaDbLayout::cast(pBlock->getLayoutId().safeOpenObject(mode).get());
  }
  static KaDbViewportPtr open(const KaDbObjectId& id, KaDb::OpenMode mode = KaDb::kForRead)
  {
    return KaDbViewport::cast(id.safeOpenObject(mode).get());
  }
  static std::vector<KaDbObjectId> walk(KaDbObjectIteratorPtr it)
  {
    std::vector<KaDbObjectId> ids;
    for (; !it->done(); it->step())
      ids.push_back(it->objectId());
    return ids;
  }
  std::vector<KaDbObjectId> activity(const KaDbObjectId& block)
  {
    // The layout pointer is a temporary that lives to the end of this expression, so the layout
    // stays open for the whole walk.
    return walk(kadbNewViewportsActivityIterator(layoutOf(block).get()));
  }

  KaDbObjectId m_model, m_paper1, m_paper2;
};

TEST_F(LayoutLists, ANewPaperLayoutHasNoViewports)
{
  KaDbLayoutPtr pLayout = layoutOf(m_paper2);
  EXPECT_TRUE(pLayout->overallVportId().isNull());
  EXPECT_TRUE(pLayout->activeViewportId().isNull());
  EXPECT_TRUE(pLayout->getViewportArray().empty());
  EXPECT_TRUE(kadbNewViewportsIterator(pLayout.get())->done());
}

TEST_F(LayoutLists, ActivationGivesAPaperLayoutItsSheetAndOverallViewport)
{
  // "Layout1" was made current by the fixture: Letter paper, rotated, and a viewport a little larger.
  KaDbViewportPtr p = open(overall());
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(p->number(), 1);
  // Letter turned is 11 x 8.5 and the origin lies at the margins' corner, 0.25 in from each edge:
  // -0.25 to 10.75 across and -0.25 to 8.25 up. The middle of that is (5.25, 4), the viewport's
  // centre below.
  EXPECT_EQ(m_pDb->getPLIMMIN(), KaGePoint2d(-0.25, -0.25));
  EXPECT_EQ(m_pDb->getPLIMMAX(), KaGePoint2d(10.75, 8.25));
  EXPECT_TRUE(p->centerPoint().isEqualTo(KaGePoint3d(5.25, 4.0, 0)));
  EXPECT_NEAR(p->width(), 11.0 * 1.058, 1e-9);
  EXPECT_NEAR(p->height(), 8.5 * 1.058, 1e-9);
  KaDbLayoutPtr pLayout = layoutOf(m_paper1);
  EXPECT_EQ(pLayout->getCanonicalMediaName(), KaString(L"Letter_(8.50_x_11.00_Inches)"));
  EXPECT_EQ(pLayout->plotRotation(), KaDbPlotSettings::k90degrees);
  KaGeExtents3d extents;
  EXPECT_EQ(pLayout->getGeomExtents(extents), eOk);
  EXPECT_EQ(extents.maxPoint(), KaGePoint3d(10.75, 8.25, 0));

  // An erased overall viewport comes back when its layout is made current again.
  kadbSetCurrentLayout(m_pDb.get(), KaString(L"Layout2"));
  // "Layout2" had to be made current first: the overall viewport of the current layout refuses to
  // be erased.
  ASSERT_EQ(open(overall(), KaDb::kForWrite)->erase(), eOk);
  kadbSetCurrentLayout(m_pDb.get(), KaString(L"Layout1"));
  EXPECT_FALSE(overall().isErased());

  // The model layout gets the "*Active" record it lacks.
  KaDbViewportTablePtr pTable = KaDbViewportTable::cast(m_pDb->getViewportTableId().safeOpenObject(KaDb::kForWrite).get());
  pTable->getActiveViewportId().safeOpenObject(KaDb::kForWrite)->erase();
  // Closed before the switch to model space, which has to add a record to this table.
  pTable.release();
  m_pDb->setTILEMODE(true);
  pTable = KaDbViewportTable::cast(m_pDb->getViewportTableId().safeOpenObject(KaDb::kForRead).get());
  EXPECT_FALSE(pTable->getActiveViewportId().isNull());
}

TEST_F(LayoutLists, PaperAndMarginRectangles)
{
  struct Row
  {
    int rotation;
    KaGePoint3d paperLow, paperHigh, marginLow;
  };
  // The origin is the corner of the margins, so the paper starts at minus the margins: (-7.5,
  // -20), and ends at (210 - 7.5, 297 - 20) = (202.5, 277). A quarter turn swaps the two axes and
  // with them the margins; a half turn looks like none, as opposite margins are equal.
  const Row rows[] = {{0, {-7.5, -20, 0}, {202.5, 277, 0}, {0, 0, 0}},
                      {1, {-20, -7.5, 0}, {277, 202.5, 0}, {0, 0, 0}},
                      {2, {-7.5, -20, 0}, {202.5, 277, 0}, {0, 0, 0}},
                      {3, {-20, -7.5, 0}, {277, 202.5, 0}, {0, 0, 0}}};
  KaDbLayoutPtr pLayout = layoutOf(m_paper2, KaDb::kForWrite);
  KaDbLayoutImpl* p = KaDbLayoutImpl::getImpl(pLayout.get());
  // The fields are written directly, so that no validator puts a known paper size or device limit
  // in their place.
  p->m_paperWidth = 210;
  p->m_paperHeight = 297;
  p->m_leftMargin = p->m_rightMargin = 7.5;
  p->m_topMargin = p->m_bottomMargin = 20;
  p->m_paperUnits = 1;
  // Bit 16 says that the standard scale is used. With it cleared the custom scale counts, here 1
  // to 1.
  p->m_flags = static_cast<KaInt16>(p->m_flags & ~16);
  p->m_customNumerator = p->m_customDenominator = 1;
  for (const Row& row : rows)
  {
    p->m_rotation = static_cast<KaInt16>(row.rotation);
    KaGePoint3d paper[4], margin[4];
    // Corners 0 and 2 are opposite ones, the lowest and the highest, so the two together fix the
    // whole rectangle.
    p->getBorderMarginRotatedRects(paper, margin);
    EXPECT_TRUE(paper[0].isEqualTo(row.paperLow)) << row.rotation;
    EXPECT_TRUE(paper[2].isEqualTo(row.paperHigh)) << row.rotation;
    EXPECT_TRUE(margin[0].isEqualTo(row.marginLow)) << row.rotation;
    // The paper's extents are its rectangle's.
    KaGeExtents3d extents;
    KaDbLayoutImpl::getLayoutPaperExtents(pLayout.get(), extents);
    EXPECT_TRUE(extents.minPoint().isEqualTo(row.paperLow)) << row.rotation;
    EXPECT_TRUE(extents.maxPoint().isEqualTo(row.paperHigh)) << row.rotation;
    // Millimetres per unit: the paper's height (its width when turned) over the limits' height, else the
    // scale.
    p->m_limMin = KaGePoint2d(0, 0);
    p->m_limMax = KaGePoint2d(0, 0);
    // Limits of no height cannot be divided by, so the scale answers instead: 1 / 1 in
    // millimetres.
    EXPECT_DOUBLE_EQ(p->psUnitToMM(), 1.0) << row.rotation;
    p->m_limMax = KaGePoint2d(100, 148.5);
    // Upright this is 297 / 148.5 = 2 millimetres a unit. Turned, the paper's width stands upright
    // and 210 / 148.5 is due.
    EXPECT_DOUBLE_EQ(p->psUnitToMM(), (row.rotation % 2 ? 210.0 : 297.0) / 148.5) << row.rotation;
  }
  // In inches the scale counts 25.4 millimetres a unit.
  p->m_paperUnits = 0;
  p->m_limMax = KaGePoint2d(0, 0);
  p->m_customDenominator = 2;
  // The limits are empty again, so the scale is used: 1 / 2 of an inch is 12.7 millimetres.
  EXPECT_DOUBLE_EQ(p->psUnitToMM(), 0.5 * 25.4);
}

TEST_F(LayoutLists, ASheetIsInitializedByAnyEntityAndEmptyWithNoneBesideItsOverallViewport)
{
  // The model layout counts as initialized with nothing in its block, while a paper layout needs
  // at least one entity.
  EXPECT_TRUE(layoutOf(m_model)->isInitialized());
  EXPECT_TRUE(layoutOf(m_model)->isEmpty());
  EXPECT_FALSE(layoutOf(m_paper2)->isInitialized());
  EXPECT_TRUE(layoutOf(m_paper2)->isEmpty());
  // The first viewport of a sheet is taken as its overall one. It initializes the sheet but does
  // not count as content; only the second makes the sheet non-empty.
  const KaDbObjectId first = addViewport(m_paper2);
  EXPECT_TRUE(layoutOf(m_paper2)->isInitialized());
  EXPECT_TRUE(layoutOf(m_paper2)->isEmpty());
  const KaDbObjectId second = addViewport(m_paper2);
  EXPECT_FALSE(layoutOf(m_paper2)->isEmpty());
  open(second, KaDb::kForWrite)->erase();
  EXPECT_TRUE(layoutOf(m_paper2)->isEmpty());
  // Erasing the first viewport is allowed because "Layout2" is not current. Erased entities no
  // longer count, so the sheet is back where it began.
  open(first, KaDb::kForWrite)->erase();
  EXPECT_FALSE(layoutOf(m_paper2)->isInitialized());
  // Any entity of the model space makes it non-empty.
  addViewport(m_model);
  EXPECT_FALSE(layoutOf(m_model)->isEmpty());
}

TEST_F(LayoutLists, TheSheetIsDrawnForTheDisplayOnly)
{
  KaDbLayoutPtr pLayout = layoutOf(m_paper2, KaDb::kForWrite);
  KaDbLayoutImpl* p = KaDbLayoutImpl::getImpl(pLayout.get());
  p->m_paperWidth = 210;
  p->m_paperHeight = 297;
  p->m_leftMargin = p->m_rightMargin = 7.5;
  p->m_topMargin = p->m_bottomMargin = 20;
  p->m_paperUnits = 1;
  p->m_rotation = 0;
  p->m_flags = static_cast<KaInt16>(p->m_flags & ~16);
  p->m_customNumerator = p->m_customDenominator = 1;
  p->m_plotType = KaDbPlotSettings::kLayout;
  const struct
  {
    const char* what;
    int regen;
    bool plotting, inDrawing;
    size_t drawn;
  } cases[] = {{"display", KaGiWorldDraw::kStandardDisplay, false, true, 3},
               {"extents", KaGiWorldDraw::kForExtents, false, true, 0},
               {"plot", KaGiWorldDraw::kStandardDisplay, true, true, 0},
               {"no drawing", KaGiWorldDraw::kStandardDisplay, false, false, 0}};
  // One condition differs from the first row each time: what the drawing is made for, whether it
  // is plotted, and whether it has a database as its context. Each of them alone is enough to draw
  // nothing.
  for (const auto& c : cases)
  {
    KaGiRecordingDraw draw;
    draw.regen = c.regen;
    draw.plotting = c.plotting;
    draw.pContext = c.inDrawing ? m_pDb.get() : nullptr;
    draw.background = 0x00302010; // blue 0x30, green 0x20, red 0x10
    // A value of its own, so that the test can see it both combined with the sheet's flags during
    // the fill and restored at the end.
    draw.flags = 4;
    EXPECT_TRUE(pLayout->worldDraw(&draw)) << c.what;
    ASSERT_EQ(draw.primitives.size(), c.drawn) << c.what;
    if (!c.drawn)
      continue;
    // The paper filled in the background colour, then its outline and the margins' in colour 7.
    EXPECT_EQ(draw.primitives[0].fillType, KaGiSubEntityTraits::kGiFillAlways);
    EXPECT_EQ(draw.primitives[0].color->red(), 0x10);
    EXPECT_EQ(draw.primitives[0].color->blue(), 0x30);
    EXPECT_EQ(draw.primitives[0].drawFlags, 4u | KaGiSubEntityTraits::kSheetDrawFlags);
    // The paper's lowest corner, outside the margins by 7.5 and 20.
    EXPECT_TRUE(draw.primitives[0].points[0].isEqualTo(KaGePoint3d(-7.5, -20, 0)));
    for (size_t i : {1, 2})
    {
      EXPECT_EQ(draw.primitives[i].fillType, KaGiSubEntityTraits::kGiFillNever);
      EXPECT_EQ(draw.primitives[i].color->colorIndex(), 7);
    }
    // The far corner of the margins: 210 - 2 * 7.5 = 195 and 297 - 2 * 20 = 257.
    EXPECT_TRUE(draw.primitives[2].points[2].isEqualTo(KaGePoint3d(195, 257, 0)));
    EXPECT_EQ(draw.flags, 4u) << "the draw flags given back";
    EXPECT_EQ(draw.selections, (std::vector<unsigned>{1, 0}));
  }
  EXPECT_EQ(pLayout->setAttributes(nullptr) & KaGiDrawable::kDrawableIsAnEntity, 1u);
  EXPECT_EQ(pLayout->drawable(), pLayout.get());
}

// A module's sheet drawing: it takes the paper's background and leaves the outlines to the layout.
class BackgroundOnly : public KaDbLayoutPaperPE
{
public:
  // The object lives on the test's stack, so counting references must never delete it.
  void addRef() override {}
  void release() override {}
  // True says that the part has been drawn and the layout leaves it out; the false of the two
  // methods below has the layout draw the part itself.
  bool drawPaperBackground(const KaDbLayout*, KaGiWorldDraw*, const KaGePoint3d paper[4]) override
  {
    calls.push_back("background");
    first = paper[0];
    return true;
  }
  bool drawPaperOutline(const KaDbLayout*, KaGiWorldDraw*, const KaGePoint3d[4]) override
  {
    calls.push_back("outline");
    return false;
  }
  bool drawMarginOutline(const KaDbLayout*, KaGiWorldDraw*, const KaGePoint3d margin[4]) override
  {
    calls.push_back("margin");
    // Overwrites the corner kept from the background call, so after a drawing first holds the
    // margin's corner.
    first = margin[0];
    return false;
  }
  std::vector<std::string> calls;
  KaGePoint3d first;
};

TEST_F(LayoutLists, AModuleMayDrawPartsOfTheSheet)
{
  KaDbLayoutPtr pLayout = layoutOf(m_paper2, KaDb::kForWrite);
  KaDbLayoutImpl* p = KaDbLayoutImpl::getImpl(pLayout.get());
  p->m_paperWidth = 210;
  p->m_paperHeight = 297;
  p->m_leftMargin = p->m_rightMargin = 7.5;
  p->m_topMargin = p->m_bottomMargin = 20;
  p->m_paperUnits = 1;
  p->m_rotation = 0;
  p->m_flags = static_cast<KaInt16>(p->m_flags & ~16);
  p->m_customNumerator = p->m_customDenominator = 1;
  p->m_plotType = KaDbPlotSettings::kLayout;
  EXPECT_TRUE(KaDbLayoutPaperPE::createObject().isNull()) << "abstract";
  BackgroundOnly module;
  // The extension is attached to the class, not to one layout, and would outlive this test. It is
  // taken off again right after the drawing and before the checks, so that a failed assertion
  // cannot leave the class pointing to a local object.
  KaDbLayout::desc()->addX(KaDbLayoutPaperPE::desc(), &module);
  KaGiRecordingDraw draw;
  draw.regen = KaGiWorldDraw::kStandardDisplay;
  draw.pContext = m_pDb.get();
  const bool drew = pLayout->worldDraw(&draw);
  KaDbLayout::desc()->delX(KaDbLayoutPaperPE::desc());
  EXPECT_TRUE(drew);
  EXPECT_EQ(module.calls, (std::vector<std::string>{"background", "outline", "margin"}));
  // The paper's first corner is (-7.5, -20), so the origin here shows that the margin call got
  // corners of its own.
  EXPECT_TRUE(module.first.isEqualTo(KaGePoint3d(0, 0, 0))) << "the margin's corners";
  // An ordinary display draws three: the fill and two outlines. The module answered for the fill,
  // so two are left.
  ASSERT_EQ(draw.primitives.size(), 2u) << "the outlines only";
  EXPECT_EQ(draw.primitives[0].fillType, KaGiSubEntityTraits::kGiFillNever);
  try
  {
    // The class is registered already, and a second registration has to be refused with an error.
    KaDbLayoutPaperPE::rxInit();
    ADD_FAILURE() << "registered twice";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(static_cast<int>(e.code()), 314);
  }
}

TEST_F(LayoutLists, AdjustAfterLoadRepairsAndRenumbers)
{
  KaDbDictionaryPtr pDict =
      KaDbDictionary::cast(m_pDb->getLayoutDictionaryId(true).safeOpenObject(KaDb::kForWrite).get());
  // A stray entry, a layout without a block, a block pointing elsewhere and tabs 0, 1, 5.
  KaDbObjectPtr pStray = KaDbDictionary::createObject();
  pDict->setAt(KaString(L"Stray"), pStray.get());
  const KaDbObjectId strayId = pStray->objectId();
  pStray.release();
  KaDbLayoutPtr pOrphan = KaDbLayout::createObject();
  pDict->setAt(KaString(L"Orphan"), pOrphan.get());
  const KaDbObjectId orphanId = pOrphan->objectId();
  // The layout and then the dictionary are closed, since the repair has to change them itself.
  pOrphan.release();
  pDict.release();
  layoutOf(m_paper2, KaDb::kForWrite)->setTabOrder(5);
  // The id is taken before the next line cuts the block's link, because layoutOf finds the layout
  // only through that link.
  const KaDbObjectId layout2 = layoutOf(m_paper2)->objectId();
  KaDbBlockTableRecord::cast(m_paper2.safeOpenObject(KaDb::kForWrite).get())->setLayoutId(KaDbObjectId());

  m_host.texts.clear();
  kaAdjustLayouts(m_pDb.get());
  EXPECT_TRUE(kadbFindLayoutNamed(m_pDb.get(), KaString(L"Stray")).isNull());
  // The two bad entries end differently: an object that is no layout only loses its entry, while a
  // layout without a block is erased itself.
  EXPECT_FALSE(strayId.isErased()) << "only its entry goes";
  EXPECT_TRUE(orphanId.isErased());
  EXPECT_EQ(KaDbBlockTableRecord::cast(m_paper2.safeOpenObject(KaDb::kForRead).get())->getLayoutId(), layout2);
  EXPECT_EQ(layoutOf(m_model)->getTabOrder(), 0);
  EXPECT_EQ(layoutOf(m_paper1)->getTabOrder(), 1);
  // The tabs 0, 1, 5 close up to 0, 1, 2: the order is kept and only the gap goes.
  EXPECT_EQ(layoutOf(m_paper2)->getTabOrder(), 2);
  // As many lines as there was damage staged above: the stray entry, the orphan, the block's
  // missing link and the gap in the tabs.
  EXPECT_EQ(m_host.texts.size(), 4u);
  EXPECT_EQ(kadbCountLayouts(m_pDb.get()), 3u);

  // A drawing whose layouts are in order is left alone.
  m_host.texts.clear();
  // A second run finds nothing to do, so the repair leaves a state that it accepts itself.
  kaAdjustLayouts(m_pDb.get());
  EXPECT_TRUE(m_host.texts.empty());
}

TEST_F(LayoutLists, BlocksOfAnOlderVersionAreLinkedToTheirLayoutsWithoutALine)
{
  // Block records before 2000 have no layout field: the link is made, not repaired.
  const KaDbObjectId layout2 = layoutOf(m_paper2)->objectId();
  KaDbBlockTableRecord::cast(m_paper2.safeOpenObject(KaDb::kForWrite).get())->setLayoutId(KaDbObjectId());
  m_host.texts.clear();
  // The second argument says that the version had no link field. The missing link is then
  // expected, and it is filled in without a line to the host.
  kaAdjustLayouts(m_pDb.get(), true);
  EXPECT_EQ(KaDbBlockTableRecord::cast(m_paper2.safeOpenObject(KaDb::kForRead).get())->getLayoutId(), layout2);
  EXPECT_TRUE(m_host.texts.empty());
}

TEST_F(LayoutLists, ALayoutThatLostItsBlockGetsBackTheOneNamingIt)
{
  const KaDbObjectId layout2 = layoutOf(m_paper2)->objectId();
  // Only the layout's side of the pair is cut. The block still names the layout, which is why
  // layoutOf can open it here and why the repair can find the block.
  KaDbLayoutImpl::getImpl(layoutOf(m_paper2, KaDb::kForWrite).get())->m_blockId = KaDbObjectId();
  m_host.texts.clear();
  kaAdjustLayouts(m_pDb.get());
  EXPECT_FALSE(layout2.isErased());
  // Opened by its id and not through layoutOf, because it is the link from the layout to its block
  // that is checked.
  EXPECT_EQ(KaDbLayout::cast(layout2.safeOpenObject(KaDb::kForRead).get())->getBlockTableRecordId(), m_paper2);
  ASSERT_EQ(m_host.texts.size(), 1u);
  EXPECT_EQ(m_host.texts[0], KaString(L"LAYOUT handle ") + layout2.getHandle().ascii() +
                                 L": \"Layout2\" named no block that opens, given BLOCK_RECORD handle " +
                                 m_paper2.getHandle().ascii() + L" that names it");

  // No block names it: it goes, with its entry, and the name is free for the layout made in its place.
  KaDbBlockTableRecord::cast(m_paper1.safeOpenObject(KaDb::kForWrite).get())->setLayoutId(KaDbObjectId());
  // Found by name, since the block's link was cleared just above and layoutOf would fail. With
  // both sides cut nothing joins the two any more.
  const KaDbObjectId layout1 = kadbFindLayoutNamed(m_pDb.get(), KaString(L"Layout1"));
  KaDbLayoutImpl::getImpl(KaDbLayout::cast(layout1.safeOpenObject(KaDb::kForWrite).get()).get())->m_blockId =
      KaDbObjectId();
  kaAdjustLayouts(m_pDb.get());
  EXPECT_TRUE(layout1.isErased());
  // The block without a layout gets a new one. It can take the name "Layout1" only because the
  // entry of the old layout went first.
  const KaDbObjectId made = kadbFindLayoutNamed(m_pDb.get(), KaString(L"Layout1"));
  ASSERT_FALSE(made.isNull());
  EXPECT_NE(made, layout1);
  EXPECT_EQ(layoutOf(m_paper1)->objectId(), made);
}

TEST_F(LayoutLists, CreationOrderActivityOrderAndStatus)
{
  const KaDbObjectId v1 = overall(), v2 = addViewport(m_paper1), v3 = addViewport(m_paper1);
  EXPECT_EQ(open(v1)->number(), 1);
  EXPECT_EQ(open(v2)->number(), 2);
  EXPECT_EQ(open(v3)->number(), 3);
  EXPECT_EQ(layoutOf(m_paper1)->overallVportId(), v1);
  // Without a viewport made active, the activity order is the order of creation.
  EXPECT_EQ(activity(m_paper1), (std::vector<KaDbObjectId>{v1, v2, v3}));

  layoutOf(m_paper1, KaDb::kForWrite)->setActiveViewportId(v3);
  // The viewport made active moves to the front and the others keep their order behind it. One
  // added later joins at the end and does not become active.
  EXPECT_EQ(activity(m_paper1), (std::vector<KaDbObjectId>{v3, v1, v2}));
  const KaDbObjectId v4 = addViewport(m_paper1);
  EXPECT_EQ(activity(m_paper1), (std::vector<KaDbObjectId>{v3, v1, v2, v4}));

  m_pDb->setMAXACTVP(2);
  // The status is the place in the activity order v3, v1, v2, v4 as far as MAXACTVP allows: 1 and
  // 2. Beyond that it is -1, and 0 for a viewport that is switched off.
  EXPECT_EQ(KaDbViewportImpl::statusField(open(v3).get()), 1);
  EXPECT_EQ(KaDbViewportImpl::statusField(open(v1).get()), 2);
  EXPECT_EQ(KaDbViewportImpl::statusField(open(v2).get()), -1);
  open(v2, KaDb::kForWrite)->setOff();
  EXPECT_EQ(KaDbViewportImpl::statusField(open(v2).get()), 0);

  // A viewport the layout does not list cannot become its active one.
  const KaDbObjectId other = addViewport(m_paper2);
  EXPECT_EQ(codeOf([&] { layoutOf(m_paper1, KaDb::kForWrite)->setActiveViewportId(other); }), eInvalidInput);
}

TEST_F(LayoutLists, TheActivePaperViewportIsTheFirstOfTheActivityOrder)
{
  const KaDbObjectId v1 = overall(), v2 = addViewport(m_paper1), v3 = addViewport(m_paper1);
  // Opened anew at each call, so that a change of the active viewport is seen.
  const auto active = [&] { return KaDbActiveViewport::openActivePaperViewport(m_pDb.get())->objectId(); };
  EXPECT_EQ(active(), v1);
  layoutOf(m_paper1, KaDb::kForWrite)->setActiveViewportId(v3);
  EXPECT_EQ(active(), v3);
  // A sheet without viewports has none to open: the open's own error, as for any null id.
  m_pDb->setTILEMODE(true);
  // The drawing has left the sheet by now, since the overall viewport v1 could not be erased while
  // its layout is current.
  for (const KaDbObjectId& id : {v1, v2, v3})
    ASSERT_EQ(id.safeOpenObject(KaDb::kForWrite)->erase(), eOk);
  // Written into the header directly: the ordinary setter would activate the sheet and make it a
  // new overall viewport, and there would be no empty sheet to test.
  KaDbDatabaseFiling(m_pDb.get()).header().setTILEMODE(false);
  // The code is taken from a real open of a null id rather than written down, so the test follows
  // that error if it changes.
  const KaResult open = codeOf([&] { KaDbObjectId().safeOpenObject(KaDb::kForRead); });
  EXPECT_NE(open, eOk);
  EXPECT_EQ(codeOf([&] { active(); }), open);
}

TEST_F(LayoutLists, TheViewDataProtocolNamesPlotDataFrozenLayersOrthographicUcsAndTheEye)
{
  const KaDbObjectId sheet = overall(), floating = addViewport(m_paper1);
  const KaDbObjectId active =
      KaDbViewportTable::cast(m_pDb->getViewportTableId().safeOpenObject(KaDb::kForRead).get())->getActiveViewportId();
  // queryX gives a reference of its own, which the smart pointer takes over.
  const auto data = [](const KaDbObject* p) {
    return KaSmartPtr<KaDbAbstractViewportData>(p->queryX(KaDbAbstractViewportData::desc()), kKaRxObjAttach);
  };
  // What plots what each object shows.
  const struct
  {
    KaDbObjectId object;
    KaDbObjectId plotData;
  } plots[] = {{sheet, layoutOf(m_paper1)->objectId()}, {floating, floating}, {active, layoutOf(m_model)->objectId()}};
  for (const auto& c : plots)
  {
    KaDbObjectPtr p = c.object.safeOpenObject(KaDb::kForRead);
    // The overall viewport stands for the whole sheet and plots with its layout, a floating
    // viewport with its own data, and the active record of model space with the model layout.
    EXPECT_EQ(data(p.get())->plotDataObject(p.get(), false)->objectId(), c.plotData);
  }

  KaDbViewportPtr p = open(floating, KaDb::kForWrite);
  KaSmartPtr<KaDbAbstractViewportData> pData = data(p.get());
  // Its own orthographic UCS, whatever the drawing's base UCS; none when the UCS is not its own.
  p->setUcs(KaDb::kFrontView, m_pDb.get());
  // Any id that is not null will do as the drawing's base UCS, and it must not change the answer
  // below.
  KaDbViewportImpl::getImpl(p.get())->m_baseUcsId = addViewport(m_paper2);
  EXPECT_EQ(pData->orthoUcs(p.get(), m_pDb.get()), KaDb::kFrontView);
  p->setUcsPerViewport(false);
  EXPECT_EQ(pData->orthoUcs(p.get(), m_pDb.get()), KaDb::kNonOrthoView);

  KaDbObjectIdArray layers, got;
  KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::createObject();
  pLayer->setName(L"Walls");
  const KaDbObjectId walls =
      KaDbLayerTable::cast(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForWrite).get())->add(pLayer.get());
  pLayer.release();
  layers.append(walls);
  // The array starts with one null id: a call that appended would leave two entries.
  got.append(KaDbObjectId());
  pData->setFrozenLayers(p.get(), layers);
  pData->frozenLayers(p.get(), got);
  EXPECT_EQ(got, layers) << "replaced, not appended";
  pData->setFrozenLayers(p.get(), KaDbObjectIdArray());
  EXPECT_FALSE(p->isLayerFrozenInViewport(walls));

  // The eye looks down its Z axis at the target.
  p->setViewTarget(KaGePoint3d(1, 2, 3));
  p->setViewDirection(KaGeVector3d(0, 0, 5));
  p->setViewCenter(KaGePoint2d(0, 0));
  p->setTwistAngle(0.0);
  const KaGeMatrix3d toEye = pData->worldToEye(p.get());
  EXPECT_TRUE((toEye * KaGePoint3d(1, 2, 3)).isEqualTo(KaGePoint3d::kOrigin));
  // The point lies 5 from the target along the view direction, which is the eye's Z axis. With the
  // view along the world's Z and no twist, the other axes stay parallel to the world's, as the
  // next line checks.
  EXPECT_TRUE((toEye * KaGePoint3d(1, 2, 8)).isEqualTo(KaGePoint3d(0, 0, 5)));
  EXPECT_TRUE((toEye * KaGePoint3d(1, 3, 3)).isEqualTo(KaGePoint3d(0, 1, 0)));
  EXPECT_TRUE((pData->eyeToWorld(p.get()) * toEye).isEqualTo(KaGeMatrix3d::kIdentity));
}

TEST_F(LayoutLists, TheSheetsPlotExtentsTakeInItsVisibleOrSwitchedOnViewports)
{
  const KaDbObjectId sheet = overall();
  const auto data = [](const KaDbObject* p) {
    return KaSmartPtr<KaDbAbstractViewportData>(p->queryX(KaDbAbstractViewportData::desc()), kKaRxObjAttach);
  };
  const struct
  {
    const char* what;
    KaDb::Visibility visibility;
    bool on;
    bool counts;
  } cases[] = {
      {"visible and off", KaDb::kVisible, false, true},
      {"invisible and off", KaDb::kInvisible, false, false},
      {"invisible and on", KaDb::kInvisible, true, true},
  };
  for (const auto& c : cases)
  {
    // Each row gets a viewport of its own, erased at its end, so that no earlier rectangle is
    // mixed into the box.
    const KaDbObjectId id = addViewport(m_paper1);
    {
      // Closed before the sheet's extents are asked for, which read this viewport.
      KaDbViewportPtr p = open(id, KaDb::kForWrite);
      p->setCenterPoint(KaGePoint3d(10, 20, 0));
      p->setWidth(4);
      p->setHeight(2);
      c.on ? p->setOn() : p->setOff();
      p->setVisibility(c.visibility);
    }
    KaDbViewportPtr pSheet = open(sheet);
    KaGeExtents3d box;
    bool valid = false;
    EXPECT_EQ(data(pSheet.get())->plotExtents(pSheet.get(), box, true, valid, &KaGeMatrix3d::kIdentity), c.counts)
        << c.what;
    if (c.counts)
    {
      // Half of 4 x 2 to each side of (10, 20): 8 to 12 and 19 to 21.
      EXPECT_TRUE(box.minPoint().isEqualTo(KaGePoint3d(8, 19, 0))) << c.what;
      EXPECT_TRUE(box.maxPoint().isEqualTo(KaGePoint3d(12, 21, 0))) << c.what;
    }
    ASSERT_EQ(id.safeOpenObject(KaDb::kForWrite)->erase(), eOk);
  }

  // Any other viewport adds nothing: the flag comes back as it went in.
  const KaDbObjectId floating = addViewport(m_paper1);
  KaDbViewportPtr pFloating = open(floating);
  // Both values of the flag are tried, since a call that always answered false, or always true,
  // would pass with one of them. The box has to stay as it was as well.
  for (bool in : {false, true})
  {
    KaGeExtents3d box(KaGePoint3d(0, 0, 0), KaGePoint3d(1, 1, 0));
    bool valid = in;
    EXPECT_EQ(data(pFloating.get())->plotExtents(pFloating.get(), box, true, valid), in);
    EXPECT_TRUE(box.maxPoint().isEqualTo(KaGePoint3d(1, 1, 0)));
  }
}

TEST_F(LayoutLists, TheSheetsViewportAddsNothingToItsBlocksExtents)
{
  const KaDbObjectId sheet = overall(), floating = addViewport(m_paper1);
  const struct
  {
    KaDbObjectId id;
    KaGePoint3d centre;
    double width, height;
  } viewports[] = {{sheet, {0, 0, 0}, 100, 80}, {floating, {10, 20, 0}, 4, 2}};
  // The sheet's viewport would reach from (-50, -40) to (50, 40). A block box of only 8 to 12 and
  // 19 to 21 therefore shows that it was left out and the floating one was not.
  for (const auto& v : viewports)
  {
    KaDbViewportPtr p = open(v.id, KaDb::kForWrite);
    p->setCenterPoint(v.centre);
    p->setWidth(v.width);
    p->setHeight(v.height);
  }
  KaGeExtents3d box;
  ASSERT_EQ(KaDbBlockTableRecord::cast(m_paper1.safeOpenObject(KaDb::kForRead).get())->getGeomExtents(box), eOk);
  EXPECT_TRUE(box.minPoint().isEqualTo(KaGePoint3d(8, 19, 0)));
  EXPECT_TRUE(box.maxPoint().isEqualTo(KaGePoint3d(12, 21, 0)));
  // Asked by itself, its paper rectangle.
  ASSERT_EQ(open(sheet)->getGeomExtents(box), eOk);
  // The same viewport asked directly gives half of 100 x 80 around the origin: 50 and 40.
  EXPECT_TRUE(box.maxPoint().isEqualTo(KaGePoint3d(50, 40, 0)));
}

TEST_F(LayoutLists, AViewportsViewAndPlotExtentsComeFromWhatItShowsElseItsLayout)
{
  const KaDbObjectId floating = addViewport(m_paper1);
  {
    KaDbViewportPtr p = open(floating, KaDb::kForWrite);
    // The target lies away from the origin so that a box in world coordinates and one seen from
    // the eye cannot be the same numbers.
    p->setViewTarget(KaGePoint3d(100, 100, 0));
    p->setViewCenter(KaGePoint2d(0, 0));
  }
  const auto data = [](const KaDbObject* p) {
    return KaSmartPtr<KaDbAbstractViewportData>(p->queryX(KaDbAbstractViewportData::desc()), kKaRxObjAttach);
  };
  // Asks for one of the two kinds of extents, each time with a fresh box and an invalid flag, so
  // that nothing is carried over between calls.
  const auto extents = [&](bool plot) {
    KaDbViewportPtr p = open(floating);
    KaGeExtents3d box;
    bool valid = false;
    if (plot)
      EXPECT_TRUE(data(p.get())->plotExtents(p.get(), box, false, valid));
    else
      EXPECT_TRUE(data(p.get())->viewExtents(p.get(), box));
    return box;
  };
  // An empty model: its layout's extents, the drawing's limits.
  const KaGePoint3d limMin(m_pDb->getLIMMIN().x, m_pDb->getLIMMIN().y, 0);
  const KaGePoint3d limMax(m_pDb->getLIMMAX().x, m_pDb->getLIMMAX().y, 0);
  EXPECT_TRUE(extents(false).minPoint().isEqualTo(limMin));
  EXPECT_TRUE(extents(false).maxPoint().isEqualTo(limMax));

  // Something in the model: its world box for the view, the same seen from the eye for the plot.
  {
    // A viewport is used here only as an entity with a known box: 10 x 10 around (100, 100), which
    // is 95 to 105 both ways.
    KaDbViewportPtr pShown = KaDbViewport::createObject();
    pShown->setCenterPoint(KaGePoint3d(100, 100, 0));
    pShown->setWidth(10);
    pShown->setHeight(10);
    KaDbBlockTableRecord::cast(m_model.safeOpenObject(KaDb::kForWrite).get())->appendKaDbEntity(pShown.get());
  }
  const struct
  {
    bool plot;
    KaGePoint3d min, max;
  } cases[] = {{false, {95, 95, 0}, {105, 105, 0}}, {true, {-5, -5, 0}, {5, 5, 0}}};
  for (const auto& c : cases)
  {
    // The view box stays in world coordinates. For the plot the target (100, 100) becomes the
    // origin, which turns 95 to 105 into -5 to 5.
    const KaGeExtents3d box = extents(c.plot);
    EXPECT_TRUE(box.minPoint().isEqualTo(c.min)) << c.plot;
    EXPECT_TRUE(box.maxPoint().isEqualTo(c.max)) << c.plot;
  }

  // A viewport of no drawing has nothing to show; no viewport has no annotation scale.
  KaDbViewportPtr pLoose = KaDbViewport::createObject();
  KaSmartPtr<KaDbAbstractViewportData> pData = data(pLoose.get());
  KaGeExtents3d box;
  bool valid = false;
  // Without a database there is no model to measure, and both calls have to throw instead of
  // giving an empty box.
  EXPECT_EQ(codeOf([&] { pData->viewExtents(pLoose.get(), box); }), eNoDatabase);
  EXPECT_EQ(codeOf([&] { pData->plotExtents(pLoose.get(), box, false, valid); }), eNoDatabase);
  EXPECT_EQ(pData->annotationScale(nullptr), 0);
  KaSmartPtr<KaDbAnnotationScale> pScale = open(floating)->annotationScale();
  EXPECT_EQ(pData->annotationScale(open(floating).get()), pScale.isNull() ? 0 : pScale->uniqueIdentifier());
  // A null object is answered with 0, but an object that is no viewport, here the layer table, is
  // an error.
  EXPECT_EQ(codeOf([&] { pData->annotationScale(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForRead).get()); }),
            eNotThatKindOfClass);
}

TEST_F(LayoutLists, TheAuditPointsABlockBackAtItsLayoutOrDropsAStrayEntry)
{
  // Checks the wiring first: the rest of the test calls the function directly and would pass even
  // if the header audit never ran it.
  ASSERT_EQ(kadbLayoutLinksAudit(), &kadbAuditLayoutLinks) << "installed as the header audit's step";
  const KaDbObjectId layout1 = layoutOf(m_paper1)->objectId(), layout2 = layoutOf(m_paper2)->objectId();
  const auto setBlockLayout = [&](const KaDbObjectId& block, const KaDbObjectId& layout) {
    KaDbBlockTableRecord::cast(block.safeOpenObject(KaDb::kForWrite).get())->setLayoutId(layout);
  };
  const auto blockLayout = [&](const KaDbObjectId& block) {
    return KaDbBlockTableRecord::cast(block.safeOpenObject(KaDb::kForRead).get())->getLayoutId();
  };
  // Opens the dictionary anew for each use. The pointer is a temporary, so the dictionary is
  // closed again at the end of the statement that asked for it.
  const auto layouts = [&] {
    KaDbDictionaryPtr pNamed =
        KaDbDictionary::cast(m_pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForRead).get());
    return KaDbDictionary::cast(pNamed->getAt(KaString(L"ACAD_LAYOUT"), KaDb::kForWrite).get());
  };
  // Whether the block names nobody or somebody else decides the repair: a free block is pointed
  // back at the layout, while one that belongs to another layout is left alone and the entry goes.
  // The second row comes last because it takes "Layout2" out of the dictionary for good.
  const struct
  {
    const char* what;
    KaDbObjectId blockLayout; // what the block of "Layout2" is made to name
    const wchar_t* fix;
    bool entryStays;
  } cases[] = {
      {"a block that names no layout", KaDbObjectId(), L"Repaired", true},
      {"a block that names another layout of the dictionary", layout1, L"Removed", false},
  };
  for (const auto& c : cases)
  {
    // First only reported, then fixed. The count of errors and the wording of the line have to be
    // the same both times.
    for (bool fix : {false, true})
    {
      setBlockLayout(m_paper2, c.blockLayout);
      KaRecordingAudit audit;
      audit.setFixErrors(fix);
      EXPECT_EQ(kadbAuditLayoutLinks(layouts().get(), &audit), 1) << c.what;
      ASSERT_EQ(audit.lines.size(), 1u) << c.what;
      EXPECT_NE(audit.lines[0].value.find(L"doesn't point back"), -1) << c.what;
      EXPECT_EQ(audit.lines[0].fix, KaString(c.fix)) << c.what;
      // In the first row the fix turns null into layout2. In the second the block goes on naming
      // layout1, with or without the fix.
      EXPECT_EQ(blockLayout(m_paper2), fix && c.entryStays ? layout2 : c.blockLayout) << c.what;
      // The entry is missing only after a fix of the second row.
      EXPECT_EQ(layouts()->has(layout2), !fix || c.entryStays) << c.what;
    }
  }
  KaRecordingAudit clean;
  // Nothing is left to find: the entry whose block names another layout is gone, and "Layout1" and
  // its block name each other.
  EXPECT_EQ(kadbAuditLayoutLinks(layouts().get(), &clean), 0);
}

// A sheet plots what its overall viewport shows: a layout plot leaves every value as it was, limits are
// nothing on a sheet, a window is centred as in the model.
TEST_F(LayoutLists, ThePlotAreaOfASheetComesFromItsOverallViewport)
{
  ASSERT_FALSE(overall().isNull());
  KaSmartPtr<KaDbPlotSettingsValidatorImpl> pValidator = KaRxObjectImpl<KaDbPlotSettingsValidatorImpl>::createObject();
  pValidator->refreshLists(nullptr);
  const struct
  {
    const char* what;
    KaDbPlotSettings::PlotType type;
    double originX, originY;
  } cases[] = {
      {"the layout: nothing changes", KaDbPlotSettings::kLayout, 7, 7},
      {"limits: an empty area centred", KaDbPlotSettings::kLimits, 148.5, 105},
      {"a window", KaDbPlotSettings::kWindow, 98.5, 80},
  };
  // On paper of 297 x 210 the empty area is centred at 297 / 2 = 148.5 and 210 / 2 = 105. The
  // window of 100 x 50 at scale 1 starts at (297 - 100) / 2 = 98.5 and (210 - 50) / 2 = 80.
  for (const auto& c : cases)
  {
    KaDbPlotSettingsPtr p(KaDbPlotSettings::desc()->create());
    p->setModelType(false);
    m_pDb->addKaDbObject(p.get());
    KaDbPlotSettingsImpl* pImpl = KaDbPlotSettingsImpl::getImpl(p.get());
    pImpl->m_paperWidth = 297;
    pImpl->m_paperHeight = 210;
    pImpl->m_paperUnits = 1;
    pImpl->m_plotType = c.type;
    pImpl->m_stdScaleType = 16;
    pImpl->m_stdScale = 1.0;
    pImpl->m_flags |= 4 | 16; // centred, standard scale
    pImpl->m_windowMaxX = 100;
    pImpl->m_windowMaxY = 50;
    // No centring here gives 7, so finding it again proves that the origin was not touched.
    pImpl->m_originX = pImpl->m_originY = 7;
    pImpl->m_imageOriginX = 3;
    ASSERT_EQ(pValidator->recalculatePlotData(p.get()), eOk) << c.what;
    EXPECT_NEAR(pImpl->m_originX, c.originX, 1e-9) << c.what;
    EXPECT_NEAR(pImpl->m_originY, c.originY, 1e-9) << c.what;
    if (c.type == KaDbPlotSettings::kLayout)
      EXPECT_EQ(pImpl->m_imageOriginX, 3.0) << c.what;
  }
}

TEST_F(LayoutLists, TheAuditRemovesAnEntryThatIsNoLayoutOrWhoseBlockIsGone)
{
  const auto layouts = [&](KaDb::OpenMode mode) {
    KaDbDictionaryPtr pNamed =
        KaDbDictionary::cast(m_pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForRead).get());
    return KaDbDictionary::cast(pNamed->getAt(KaString(L"ACAD_LAYOUT"), mode).get());
  };
  const KaDbObjectId layout2 = layoutOf(m_paper2)->objectId();
  // An object that is there and opens but is no block: it spoils the layout's block id without
  // making it null or erased.
  const KaDbObjectId layer = KaDbLayerTable::cast(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForRead).get())
                                 ->getAt(KaString(L"0"));
  const struct
  {
    const char* what;
    // The damage is done once for a row, and the pass that only reports has to leave it in place
    // for the pass that fixes.
    std::function<KaDbObjectId()> damage; // gives the entry it spoils
  } cases[] = {
      {"an entry that is no layout",
       [&] {
         KaDbXrecordPtr pStray = KaDbXrecord::createObject();
         return layouts(KaDb::kForWrite)->setAt(KaString(L"Stray"), pStray.get());
       }},
      {"a layout whose block is no block",
       [&] {
         // The layout is opened by the id taken earlier. Its block still names it, but the layout
         // no longer names the block.
         KaDbLayout::cast(layout2.safeOpenObject(KaDb::kForWrite).get())->setBlockTableRecordId(layer);
         return layout2;
       }},
  };
  for (const auto& c : cases)
  {
    const KaDbObjectId entry = c.damage();
    for (bool fix : {false, true})
    {
      KaRecordingAudit audit;
      audit.setFixErrors(fix);
      // The dictionary is open for read even when an entry is to be removed, so the audit has to
      // get write access itself.
      EXPECT_EQ(kadbAuditLayoutLinks(layouts(KaDb::kForRead).get(), &audit), 1) << c.what;
      ASSERT_EQ(audit.lines.size(), 1u) << c.what;
      EXPECT_EQ(audit.lines[0].fix, KaString(L"Removed")) << c.what;
      EXPECT_EQ(layouts(KaDb::kForRead)->has(entry), !fix) << c.what;
    }
  }
  KaRecordingAudit clean;
  EXPECT_EQ(kadbAuditLayoutLinks(layouts(KaDb::kForRead).get(), &clean), 0);
}

TEST_F(LayoutLists, ErasedViewportsAndStaleLists)
{
  const KaDbObjectId v1 = overall(), v2 = addViewport(m_paper1), v3 = addViewport(m_paper1);
  layoutOf(m_paper1, KaDb::kForWrite)->setActiveViewportId(v3);
  ASSERT_EQ(open(v2, KaDb::kForWrite)->erase(), eOk);
  // The second argument decides whether erased viewports count: v3 is the third with v2 and the
  // second without it.
  EXPECT_EQ(KaDbViewportImpl::number(open(v3).get(), true), 3);
  EXPECT_EQ(KaDbViewportImpl::number(open(v3).get(), false), 2);
  {
    // The second argument of openObject lets an erased object be opened; safeOpenObject would
    // refuse it.
    KaDbViewportPtr p2 = KaDbViewport::cast(v2.openObject(KaDb::kForRead, true).get());
    EXPECT_EQ(KaDbViewportImpl::number(p2.get(), true), -1);
    EXPECT_EQ(KaDbViewportImpl::number(p2.get(), false), -1);
  }
  EXPECT_EQ(layoutOf(m_paper1)->getViewportArray(), (std::vector<KaDbObjectId>{v1, v3}));

  // Stale lists come back in block order; the mark keeps no active viewport.
  kadbInvalidateLayoutViewports(layoutOf(m_paper1).get());
  // The layout is opened anew, and asking for its overall viewport is what rebuilds the lists.
  EXPECT_EQ(layoutOf(m_paper1)->overallVportId(), v1);
  // v3 had been made active and stood first; after the rebuild from the block v1 stands first
  // again.
  EXPECT_EQ(activity(m_paper1), (std::vector<KaDbObjectId>{v1, v3}));

  // The overall viewport of the current layout cannot be erased.
  ASSERT_FALSE(m_pDb->getTILEMODE());
  // The refusal comes back as a result and is not thrown.
  EXPECT_EQ(open(v1, KaDb::kForWrite)->erase(), static_cast<KaResult>(116));
}

TEST_F(LayoutLists, ListsFromTheNumbersAndStatusesOfAFile)
{
  struct Row
  {
    KaInt16 number, status;
    bool locked;
  };
  const Row rows[] = {{2, 1, false}, {1, 0, false}, {0, -1, false}, {3, 2, true}};
  std::vector<KaDbObjectId> ids;
  for (const Row& row : rows)
  {
    ids.push_back(addViewport(m_paper2));
    KaDbViewportPtr p = open(ids.back(), KaDb::kForWrite);
    // Set after the viewport was appended, as if a file had given them. The numbers disagree with
    // the block order on purpose, and the third viewport has none.
    KaDbViewportImpl::getImpl(p.get())->m_numberAsRead = row.number;
    KaDbViewportImpl::getImpl(p.get())->m_statusAsRead = row.status;
    if (row.locked)
      p->setLocked();
  }
  KaDbLayoutPtr pLayout = layoutOf(m_paper2);
  KaDbLayoutImpl* pImpl = KaDbLayoutImpl::getImpl(pLayout.get());
  pImpl->m_activity.assign(1, ids[2]); // as a file's group 331 gives it
  pImpl->m_viewports.clear();
  ASSERT_TRUE(KaDbViewportLayoutLists::buildListsFromDXF(pLayout.get()));
  // Sorted by number: 1, 2, 3 are the second, the first and the fourth viewport. The one with
  // number 0 comes last.
  EXPECT_EQ(pImpl->m_viewports, (std::vector<KaDbObjectId>{ids[1], ids[0], ids[3], ids[2]}));
  // The viewport the file named as active leads although its status is -1. The others follow as
  // second, first, fourth.
  EXPECT_EQ(pImpl->m_activity, (std::vector<KaDbObjectId>{ids[2], ids[1], ids[0], ids[3]}));
  // A sheet that is not current keeps the statuses its file gave.
  EXPECT_EQ(KaDbViewportImpl::statusField(open(ids[1]).get()), 0);
  EXPECT_EQ(KaDbViewportImpl::statusField(open(ids[3]).get()), 2);
}

TEST_F(LayoutLists, ListsFromTheVxTableOfOldDrawings)
{
  const KaDbObjectId v1 = overall(), v2 = addViewport(m_paper1), v3 = addViewport(m_paper1);
  KaDbVXTablePtr pTable = KaDbVXTable::createObject();
  KaDbDatabaseFiling filing(m_pDb.get());
  filing.tableId(KaDbDatabaseFiling::kVXTable) = m_pDb->addKaDbObject(pTable.get());
  std::vector<KaDbObjectId> records;
  // The record without a viewport comes first, so viewport n has the record at index n.
  for (const KaDbObjectId& vp : {KaDbObjectId(), v1, v2, v3})
  {
    KaDbVXTableRecordPtr pRecord = KaDbVXTableRecord::createObject();
    pRecord->setViewportEntityId(vp);
    records.push_back(pTable->add(pRecord.get()));
  }
  pTable.release();
  // Makes one record name another as the one active before it; the chain is read from the head
  // backwards in time.
  const auto link = [&](int from, int to) {
    KaDbVXTableRecord::cast(records[from].safeOpenObject(KaDb::kForWrite).get())->setPrevActiveRecordId(records[to]);
  };
  // Activity: v3, then v1, v1 the end of the chain.
  link(3, 1);
  // A record that names itself ends the chain.
  link(1, 1);
  filing.cachedId(KaDbDatabaseFiling::kVXHead) = records[3];
  KaDbLayoutPtr pLayout = layoutOf(m_paper1);
  KaDbViewportLayoutLists::buildListsFromVXTAB(pLayout.get(), m_pDb.get());
  KaDbLayoutImpl* pImpl = KaDbLayoutImpl::getImpl(pLayout.get());
  EXPECT_EQ(pImpl->m_viewports, (std::vector<KaDbObjectId>{v1, v2, v3}));
  // v2 is on no link of the chain, but it is not lost: it follows after those that are.
  EXPECT_EQ(pImpl->m_activity, (std::vector<KaDbObjectId>{v3, v1, v2}));

  // A chain that comes round again is damage: the lists go stale instead of looping.
  link(1, 2);
  // The chain now runs 3, 1, 2 and back to 3, with no end to reach.
  link(2, 3);
  KaDbViewportLayoutLists::buildListsFromVXTAB(pLayout.get(), m_pDb.get());
  EXPECT_FALSE(pImpl->listsValid());
  EXPECT_EQ(pLayout->overallVportId(), v1) << "rebuilt from the block at the next use";
}

TEST_F(LayoutLists, TheVxTableIsRebuiltFromTheCurrentSheet)
{
  const KaDbObjectId v1 = overall(), v2 = addViewport(m_paper1), v3 = addViewport(m_paper1);
  layoutOf(m_paper1, KaDb::kForWrite)->setActiveViewportId(v3);
  open(v2, KaDb::kForWrite)->setOff();
  addViewport(m_paper2); // not on the current sheet
  const KaDbDatabaseFiling filing(m_pDb.get());
  const auto records = [&] {
    // The ids in table order, so that the same list also shows later whether records were kept or
    // made anew.
    std::vector<KaDbObjectId> ids;
    KaDbVXTablePtr pTable = KaDbVXTable::cast(filing.tableId(KaDbDatabaseFiling::kVXTable).safeOpenObject(KaDb::kForRead).get());
    for (KaDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
      ids.push_back(it->getRecordId());
    return ids;
  };
  const auto record = [](const KaDbObjectId& id) { return KaDbVXTableRecord::cast(id.safeOpenObject(KaDb::kForRead).get()); };

  KaDbVXTable::updateVxTable(m_pDb.get());
  const std::vector<KaDbObjectId> first = records();
  // Three viewports of the current sheet and the leading record without one. The viewport of the
  // other sheet must not add a fifth.
  ASSERT_EQ(first.size(), 4u);
  EXPECT_TRUE(record(first[0])->viewportEntityId().isNull());
  EXPECT_TRUE(record(first[0])->getName().isEmpty());
  const KaDbObjectId viewports[] = {v1, v2, v3};
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(record(first[i + 1])->viewportEntityId(), viewports[i]);
    // Only the record of the overall viewport has a name.
    EXPECT_EQ(record(first[i + 1])->getName(), KaString(i == 0 ? L"1" : L""));
    EXPECT_EQ(record(first[i + 1])->isViewportOn(), i != 1);
  }
  // Activity v3, v1, v2: the head names v3's record, each record the one active before it.
  EXPECT_EQ(KaDbObjectId(filing.cachedId(KaDbDatabaseFiling::kVXHead)), first[3]);
  EXPECT_EQ(record(first[3])->prevActiveRecordId(), first[1]);
  EXPECT_EQ(record(first[1])->prevActiveRecordId(), first[2]);
  // The chain written here ends with a null id, where the old table above ended with a record
  // naming itself; the reader has to take both as the end.
  EXPECT_TRUE(record(first[2])->prevActiveRecordId().isNull());

  // What an old file's reader makes of it is the sheet's lists again.
  KaDbLayoutPtr pLayout = layoutOf(m_paper1);
  KaDbLayoutImpl* pImpl = KaDbLayoutImpl::getImpl(pLayout.get());
  // Copies, since the rebuild below writes into the same two fields.
  const std::vector<KaDbObjectId> lists[] = {pImpl->m_viewports, pImpl->m_activity};
  KaDbViewportLayoutLists::buildListsFromVXTAB(pLayout.get(), m_pDb.get());
  EXPECT_EQ(pImpl->m_viewports, lists[0]);
  EXPECT_EQ(pImpl->m_activity, lists[1]);

  // The final audit's walk: every viewport of the sheet is pointed back to, until one's record is gone.
  EXPECT_TRUE(KaDbViewportLayoutLists::firstUnlinkedViewport(m_pDb.get()).isNull());
  // Cuts the viewport's link to its record while the record itself stays in the table. The walk
  // checks from the viewport's side, so it reports v2.
  KaDbViewportImpl::getImpl(open(v2, KaDb::kForWrite).get())->m_vxId = KaDbObjectId();
  EXPECT_EQ(KaDbViewportLayoutLists::firstUnlinkedViewport(m_pDb.get()), v2);
  KaDbVXTable::updateVxTable(m_pDb.get());
  EXPECT_TRUE(KaDbViewportLayoutLists::firstUnlinkedViewport(m_pDb.get()).isNull());

  // Again, with one viewport fewer: the records keep their ids and the surplus goes.
  ASSERT_EQ(open(v3, KaDb::kForWrite)->erase(), eOk);
  KaDbVXTable::updateVxTable(m_pDb.get());
  EXPECT_EQ(records(), (std::vector<KaDbObjectId>{first[0], first[1], first[2]}));
  EXPECT_TRUE(first[3].isErased());
}

TEST_F(LayoutLists, TheVxTableOfASheetWithoutLayoutListsItsBlocksViewports)
{
  // Drawings of R14 and before have no layouts: the block's viewports in block order.
  KaDbDatabasePtr pDb = m_host.createDatabase(false, KaDb::kEnglish);
  // Tables and blocks are made by hand here, without the dictionaries and layouts of setUpDrawing,
  // because the missing layout is the case under test.
  kadbCreateStandardTables(pDb.get());
  KaDbBlockTablePtr pTable = KaDbBlockTable::createObject();
  KaDbDatabaseFiling(pDb.get()).tableId(KaDbDatabaseFiling::kBlockTable) = pDb->addKaDbObject(pTable.get());
  for (const wchar_t* name : {L"*Model_Space", L"*Paper_Space"})
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(name);
    pTable->add(pBlock.get());
  }
  pTable.release();
  std::vector<KaDbObjectId> viewports;
  for (int i = 0; i < 2; ++i)
    viewports.push_back(addViewport(pDb->getPaperSpaceId()));
  KaDbVXTable::updateVxTable(pDb.get());
  const KaDbDatabaseFiling filing(pDb.get());
  KaDbVXTablePtr pVx = KaDbVXTable::cast(filing.tableId(KaDbDatabaseFiling::kVXTable).safeOpenObject(KaDb::kForRead).get());
  ASSERT_FALSE(pVx.isNull());
  std::vector<KaDbObjectId> listed;
  for (KaDbSymbolTableIteratorPtr it = pVx->newIterator(); !it->done(); it->step())
    listed.push_back(KaDbVXTableRecord::cast(it->getRecordId().safeOpenObject(KaDb::kForRead).get())->viewportEntityId());
  // The leading record without a viewport is there as well, just as for a sheet with a layout.
  EXPECT_EQ(listed, (std::vector<KaDbObjectId>{KaDbObjectId(), viewports[0], viewports[1]}));
}

TEST_F(LayoutLists, IteratorWalksBothWaysAndSeeks)
{
  const KaDbObjectId v1 = overall(), v2 = addViewport(m_paper1), v3 = addViewport(m_paper1);
  KaDbLayoutPtr pLayout = layoutOf(m_paper1);
  // A reference into the layout's own list, and the iterator is handed its address: the layout has
  // to stay open and its list unchanged while the iterator is in use.
  const std::vector<KaDbObjectId>& list = KaDbLayoutImpl::validateLists(pLayout.get())->m_viewports;
  // With false as the third argument the iterator starts at the last viewport; step(false) then
  // walks towards the first.
  KaDbObjectIteratorPtr it = LayoutVpIter::newIterator(pLayout.get(), &list, false, true);
  std::vector<KaDbObjectId> back;
  for (; !it->done(); it->step(false))
    back.push_back(it->objectId());
  EXPECT_EQ(back, (std::vector<KaDbObjectId>{v3, v2, v1}));
  // Once done the iterator stands on nothing, and asking for an id is an error and not a null id.
  EXPECT_EQ(codeOf([&] { it->objectId(); }), eInvalidIndex);
  it->start();
  // A seek that fails must not move the iterator: it still stands where start() put it, on v1.
  EXPECT_FALSE(it->seek(m_paper2));
  EXPECT_EQ(it->objectId(), v1);
  EXPECT_TRUE(it->seek(v3));
  EXPECT_EQ(it->entity()->objectId(), v3);
  const std::vector<KaDbObjectId> none;
  // An empty list is done from the start.
  EXPECT_TRUE(LayoutVpIter::newIterator(pLayout.get(), &none, true, true)->done());
}

TEST_F(LayoutLists, TheUpdaterKeepsTheLayoutsInStepWithTheHeader)
{
  // A paper limit belongs to the current layout only, so "Layout1" takes it and "Layout2" does
  // not.
  m_pDb->setPLIMMAX(KaGePoint2d(40, 30));
  EXPECT_EQ(layoutOf(m_paper1)->getLIMMAX(), KaGePoint2d(40, 30));
  EXPECT_NE(layoutOf(m_paper2)->getLIMMAX(), KaGePoint2d(40, 30));
  m_pDb->setLIMMIN(KaGePoint2d(-5, -5));
  // The model limits go to the model layout although a sheet is current.
  EXPECT_EQ(layoutOf(m_model)->getLIMMIN(), KaGePoint2d(-5, -5));
  kadbSetCurrentLayout(m_pDb.get(), KaString(L"Layout2"));
  m_pDb->setPLIMMAX(KaGePoint2d(50, 60));
  EXPECT_EQ(layoutOf(m_paper2)->getLIMMAX(), KaGePoint2d(50, 60));
  // After the switch changes go to "Layout2", and "Layout1" keeps the value it had while it was
  // current.
  EXPECT_EQ(layoutOf(m_paper1)->getLIMMAX(), KaGePoint2d(40, 30));
}

TEST_F(LayoutLists, GuardUpgradesOnlyWhatWasOpenForRead)
{
  KaDbLayoutPtr pLayout = layoutOf(m_paper1);
  {
    // The layout was open for read, so the guard upgrades it and has to give it back for read at
    // the end of the block.
    KaUpgradeOpenNotClose guard(pLayout.get());
    EXPECT_TRUE(pLayout->isWriteEnabled());
  }
  EXPECT_FALSE(pLayout->isWriteEnabled());
  pLayout->upgradeOpen();
  {
    // This time the layout was open for write before the guard came, and it has to stay so
    // afterwards.
    KaUpgradeOpenNotClose guard(pLayout.get());
  }
  EXPECT_TRUE(pLayout->isWriteEnabled());
}

// Records every event it is told, as one line.
class Recorder : public KaDbLayoutManagerReactor
{
public:
  // Recorders live on the test's stack, so the manager's counting must not delete them. Each has
  // to be taken off the manager before it goes out of scope.
  void addRef() override {}
  void release() override {}
  void layoutCreated(const KaString& name, const KaDbObjectId&) override { log("created " + name.toUtf8()); }
  void layoutToBeRemoved(const KaString& name, const KaDbObjectId&) override { log("toBeRemoved " + name.toUtf8()); }
  void layoutRemoved(const KaString& name, const KaDbObjectId&) override { log("removed " + name.toUtf8()); }
  void abortLayoutRemoved(const KaString& name, const KaDbObjectId&) override { log("abortRemoved " + name.toUtf8()); }
  void layoutToBeRenamed(const KaString& a, const KaString& b, const KaDbObjectId&) override
  {
    log("toBeRenamed " + a.toUtf8() + ">" + b.toUtf8());
  }
  void layoutRenamed(const KaString& a, const KaString& b, const KaDbObjectId&) override
  {
    log("renamed " + a.toUtf8() + ">" + b.toUtf8());
  }
  void abortLayoutRename(const KaString& a, const KaString&, const KaDbObjectId&) override
  {
    log("abortRename " + a.toUtf8());
  }
  void layoutSwitched(const KaString& name, const KaDbObjectId&) override { log("switched " + name.toUtf8()); }
  void layoutToBeCopied(const KaString& name, const KaDbObjectId&) override { log("toBeCopied " + name.toUtf8()); }
  void layoutCopied(const KaString& name, const KaDbObjectId&, const KaString& newName, const KaDbObjectId&) override
  {
    log("copied " + name.toUtf8() + ">" + newName.toUtf8());
  }
  void abortLayoutCopied(const KaString& name, const KaDbObjectId&) override { log("abortCopied " + name.toUtf8()); }
  void layoutToBeDeactivated(const KaString& name, const KaDbObjectId&) override
  {
    log("deactivated " + name.toUtf8());
  }
  // With both pointers set it removes another reactor in the middle of the pass that is calling
  // it. Both are borrowed and stay null unless a test needs this.
  void layoutsReordered() override
  {
    log("reordered");
    if (m_pManager && m_pVictim)
      m_pManager->removeReactor(m_pVictim);
  }
  void log(const std::string& line) { m_lines.push_back(line); }

  std::vector<std::string> m_lines;
  KaDbLayoutManager* m_pManager = nullptr;
  KaDbLayoutManagerReactor* m_pVictim = nullptr;
};

TEST_F(LayoutLists, TheManagerTellsItsReactorsEachLayoutEvent)
{
  KaDbLayoutManagerPtr pManager = KaDbLayoutManager::cast(m_host.layoutManager().get());
  ASSERT_FALSE(pManager.isNull());
  Recorder first, second;
  pManager->addReactor(&first);
  // Added twice on purpose: every event must still be heard once, which the full list of lines
  // below shows.
  pManager->addReactor(&first);
  pManager->addReactor(&second);

  KaDbObjectId block;
  const KaDbObjectId made = pManager->createLayout(m_pDb.get(), KaString(L"Sheet"), &block);
  EXPECT_FALSE(made.isNull());
  EXPECT_EQ(layoutOf(block)->objectId(), made);
  pManager->renameLayout(m_pDb.get(), KaString(L"Sheet"), KaString(L"Plan"));
  // A name with a forbidden character is refused after the reactors were told of the attempt, so
  // they hear the abort as the other half of the pair.
  EXPECT_EQ(codeOf([&] { pManager->renameLayout(m_pDb.get(), KaString(L"Plan"), KaString(L"a|b")); }),
            static_cast<KaResult>(236));
  pManager->setCurrentLayout(m_pDb.get(), made);
  // The model layout cannot be deleted. Here too the announcement comes first and the abort
  // follows.
  EXPECT_EQ(codeOf([&] { pManager->deleteLayout(m_pDb.get(), KaString(L"Model")); }), static_cast<KaResult>(230));
  // The deleted layout is the current one, so another has to become current on the way: the switch
  // to "Layout2" falls between the announcement and the removal.
  pManager->deleteLayout(m_pDb.get(), KaString(L"Plan"));
  EXPECT_EQ(first.m_lines,
            (std::vector<std::string>{"created Sheet", "toBeRenamed Sheet>Plan", "renamed Sheet>Plan",
                                      "toBeRenamed Plan>a|b", "abortRename Plan", "deactivated Layout1",
                                      "switched Plan", "toBeRemoved Model", "abortRemoved Model",
                                      "toBeRemoved Plan", "deactivated Plan", "switched Layout2", "removed Plan"}));
  // Both reactors get the same events in the same order.
  EXPECT_EQ(second.m_lines, first.m_lines);

  // A reactor removed by an earlier one in the same pass is not called.
  first.m_pManager = pManager.get();
  first.m_pVictim = &second;
  second.m_lines.clear();
  // first is called before second and removes it during this pass.
  pManager->fireLayoutsReordered();
  EXPECT_TRUE(second.m_lines.empty());
  pManager->removeReactor(&first);
  // Removing a reactor that is no longer there does nothing. second was taken off by first above.
  pManager->removeReactor(&first);

  // Without a layout to copy the answer is a null id, not an error.
  EXPECT_TRUE(pManager->cloneLayout(m_pDb.get(), nullptr, KaString(L"x")).isNull());
  EXPECT_EQ(codeOf([&] { pManager->isVpnumClipped(m_pDb.get(), 2); }), eNotImplementedYet);
  EXPECT_EQ(pManager->countLayouts(m_pDb.get()), 3);
}

TEST_F(LayoutLists, AnUndoneSwitchOrRenamingTellsTheReactorsOnceAfterIt)
{
  KaDbLayoutManagerPtr pManager = KaDbLayoutManager::cast(m_host.layoutManager().get());
  Recorder recorder;
  pManager->addReactor(&recorder);
  // What the reactors hear that says which layout is current or what it is called.
  const auto heard = [&] {
    std::vector<std::string> lines;
    // Keeps the lines that begin with "switched" or "renamed" and then empties the record, so each
    // call answers only for what happened since the last one. Announcements such as "toBeRenamed"
    // begin differently and drop out.
    for (const std::string& line : recorder.m_lines)
      if (line.rfind("switched", 0) == 0 || line.rfind("renamed", 0) == 0)
        lines.push_back(line);
    recorder.m_lines.clear();
    return lines;
  };
  using Lines = std::vector<std::string>;
  const struct
  {
    const char* what;
    std::function<void()> act;
    Lines done, undone;
  } cases[] = {
      {"to Layout2", [&] { kadbSetCurrentLayout(m_pDb.get(), KaString(L"Layout2")); }, {"switched Layout2"},
       {"switched Layout1"}},
      {"TILEMODE on", [&] { m_pDb->setTILEMODE(true); }, {"switched Model"}, {"switched Layout1"}},
      {"renamed", [&] { kadbRenameLayout(m_pDb.get(), KaString(L"Layout2"), KaString(L"Plan")); },
       {"renamed Layout2>Plan"}, {"renamed Plan>Layout2"}},
  };
  for (const auto& c : cases)
  {
    // Starts a record of its own for each row, so that one undo takes back exactly this action.
    m_pDb->startUndoRecord();
    recorder.m_lines.clear();
    c.act();
    // The comparison is with the whole list, so an event told twice fails as surely as one not
    // told.
    EXPECT_EQ(heard(), c.done) << c.what;
    m_pDb->undo();
    EXPECT_EQ(heard(), c.undone) << c.what;
    EXPECT_FALSE(m_pDb->getTILEMODE()) << c.what;
    // Whatever the action was, after the undo the drawing stands where it stood: on "Layout1",
    // outside model space, with "Layout2" under its own name.
    EXPECT_EQ(kadbFindActiveLayout(m_pDb.get(), true), KaString(L"Layout1")) << c.what;
    EXPECT_FALSE(kadbFindLayoutNamed(m_pDb.get(), KaString(L"Layout2")).isNull()) << c.what;
    // The redo tells them once more, the other way.
    m_pDb->redo();
    EXPECT_EQ(heard(), c.done) << c.what;
    // Back to where the next case starts.
    if (kadbFindLayoutNamed(m_pDb.get(), KaString(L"Layout2")).isNull())
      kadbRenameLayout(m_pDb.get(), KaString(L"Plan"), KaString(L"Layout2"));
    // The redo left the action done, so the name and the current layout are put back, and the
    // lines this makes are thrown away.
    kadbSetCurrentLayout(m_pDb.get(), KaString(L"Layout1"));
    recorder.m_lines.clear();
  }
  // TRACEMODE 2 keeps the current layout, TILEMODE too.
  KaDbDatabaseFiling(m_pDb.get()).header().setTRACEMODE(2);
  m_pDb->setTILEMODE(true);
  EXPECT_FALSE(m_pDb->getTILEMODE());
  pManager->removeReactor(&recorder);
}

TEST_F(LayoutLists, ACopiedLayoutHasItsOwnBlockWithClonesOfTheEntities)
{
  KaDbLayoutManagerPtr pManager = KaDbLayoutManager::cast(m_host.layoutManager().get());
  Recorder recorder;
  pManager->addReactor(&recorder);
  const KaDbObjectId sheet = overall(), floating = addViewport(m_paper1);
  open(floating, KaDb::kForWrite)->setCenterPoint(KaGePoint3d(3, 4, 0));
  layoutOf(m_paper1, KaDb::kForWrite)->setLIMMAX(KaGePoint2d(30, 20));

  const struct
  {
    const char* what;
    const wchar_t* name;
    int tab;
    bool made;
    int tabAfter;
    std::vector<std::string> heard;
  } cases[] = {
      {"tab kept", L"Copy", 0, true, 1, {"toBeCopied Layout1", "copied Layout1>Copy"}},
      {"tab given", L"Copy2", 7, true, 7, {"toBeCopied Layout1", "copied Layout1>Copy2"}},
      {"name taken", L"Layout2", 0, false, 0, {"toBeCopied Layout1", "abortCopied Layout1"}},
      {"bad name", L"a|b", 0, false, 0, {"toBeCopied Layout1", "abortCopied Layout1"}},
  };
  // Tab 0 means that the copy keeps the source's tab, which is 1; any other value is taken as
  // given. The two refused names have to end in an abort and a null id.
  for (const auto& c : cases)
  {
    const unsigned before = kadbCountLayouts(m_pDb.get());
    recorder.m_lines.clear();
    const KaDbObjectId made = pManager->cloneLayout(m_pDb.get(), layoutOf(m_paper1).get(), KaString(c.name), c.tab);
    EXPECT_EQ(recorder.m_lines, c.heard) << c.what;
    EXPECT_EQ(!made.isNull(), c.made) << c.what;
    // A refused copy must leave no half-made layout in the dictionary.
    EXPECT_EQ(kadbCountLayouts(m_pDb.get()), before + (c.made ? 1u : 0u)) << c.what;
    if (!c.made)
      continue;
    KaDbLayoutPtr pCopy = KaDbLayout::cast(made.safeOpenObject(KaDb::kForRead).get());
    EXPECT_EQ(pCopy->getLayoutName(), KaString(c.name));
    EXPECT_EQ(pCopy->getTabOrder(), c.tabAfter) << c.what;
    EXPECT_EQ(pCopy->getLIMMAX(), KaGePoint2d(30, 20));
    const KaDbObjectId block = pCopy->getBlockTableRecordId();
    EXPECT_NE(block, m_paper1);
    // The link has to hold both ways: the copy names a new block, and that block names the copy,
    // not the source.
    EXPECT_EQ(layoutOf(block)->objectId(), made);
    // Its viewports are clones, listed in its own lists: the sheet first.
    const std::vector<KaDbObjectId> viewports = pCopy->getViewportArray();
    // The overall viewport and the floating one. The second is known by its centre (3, 4), set on
    // the source before the copy.
    ASSERT_EQ(viewports.size(), 2u) << c.what;
    EXPECT_NE(viewports[0], sheet);
    EXPECT_EQ(open(viewports[1])->centerPoint(), KaGePoint3d(3, 4, 0));
    EXPECT_EQ(open(viewports[1])->ownerId(), block);
  }
  EXPECT_EQ(layoutOf(m_paper1)->getViewportArray().size(), 2u) << "the source keeps its own";
  // The model layout is not copied; the refusal is the reactors' to hear, not an error.
  recorder.m_lines.clear();
  EXPECT_TRUE(pManager->cloneLayout(m_pDb.get(), layoutOf(m_model).get(), KaString(L"M2")).isNull());
  EXPECT_EQ(recorder.m_lines, (std::vector<std::string>{"toBeCopied Model", "abortCopied Model"}));
  pManager->removeReactor(&recorder);
}

TEST_F(LayoutLists, ALayoutCopiedFromAnotherDrawingBringsItsEntities)
{
  // A second drawing of the same host, built by the same function, so its names "Layout1" and
  // "Layout2" are also taken in the target.
  KaDbDatabasePtr pOther = m_host.createDatabase(false, KaDb::kEnglish);
  const KaDbObjectId otherPaper2 = setUpDrawing(pOther.get());
  const KaDbObjectId otherPaper1 = pOther->getPaperSpaceId();
  const KaDbObjectId floating = addViewport(otherPaper1);
  open(floating, KaDb::kForWrite)->setCenterPoint(KaGePoint3d(3, 4, 0));
  (void)otherPaper2;
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(otherPaper1.safeOpenObject(KaDb::kForRead).get());
  KaDbLayoutPtr pSource = KaDbLayout::cast(pBlock->getLayoutId().safeOpenObject(KaDb::kForWrite).get());
  // The block is closed here because the insert is appended to it further down, which needs it
  // open for write.
  pBlock.release();
  pSource->setLIMMAX(KaGePoint2d(30, 20));
  // The source is left open for read only, so the copy has to manage without changing it.
  pSource->downgradeOpen();
  // An insert of a block the drawing copied into lacks: the block comes along.
  KaDbObjectId sourceDefinition;
  {
    KaDbBlockTablePtr pBlocks = KaDbBlockTable::cast(pOther->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pDefinition = KaDbBlockTableRecord::createObject();
    pDefinition->setName(L"Door");
    sourceDefinition = pBlocks->add(pDefinition.get());
    // The insert refers to a definition that only the source drawing has. The copied insert must
    // not go on pointing into the other drawing.
    KaDbBlockReferencePtr pInsert = KaDbBlockReference::createObject();
    pInsert->setBlockTableRecord(sourceDefinition);
    KaDbBlockTableRecord::cast(otherPaper1.safeOpenObject(KaDb::kForWrite).get())->appendKaDbEntity(pInsert.get());
  }

  KaDbLayoutManagerPtr pManager = KaDbLayoutManager::cast(m_host.layoutManager().get());
  Recorder recorder;
  pManager->addReactor(&recorder);
  const KaDbObjectId made = pManager->cloneLayout(m_pDb.get(), pSource.get(), KaString(L"Imported"), 5);
  pManager->removeReactor(&recorder);
  // Two events, as for a copy within one drawing; what is brought along is not announced.
  EXPECT_EQ(recorder.m_lines, (std::vector<std::string>{"toBeCopied Layout1", "copied Layout1>Imported"}));
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(made.database(), m_pDb.get());
  KaDbLayoutPtr pCopy = KaDbLayout::cast(made.safeOpenObject(KaDb::kForRead).get());
  EXPECT_EQ(pCopy->getLayoutName(), KaString(L"Imported"));
  EXPECT_EQ(pCopy->getTabOrder(), 5);
  EXPECT_EQ(pCopy->getLIMMAX(), KaGePoint2d(30, 20));
  const KaDbObjectId block = pCopy->getBlockTableRecordId();
  EXPECT_EQ(block.database(), m_pDb.get());
  EXPECT_EQ(layoutOf(block)->objectId(), made) << "the new block names the new layout";
  EXPECT_EQ(kadbFindLayoutNamed(m_pDb.get(), KaString(L"Imported")), made);
  const std::vector<KaDbObjectId> viewports = pCopy->getViewportArray();
  ASSERT_EQ(viewports.size(), 2u);
  // Each id is checked for its database, since an id left over from the source would still open
  // and show the right values.
  EXPECT_EQ(viewports[1].database(), m_pDb.get());
  EXPECT_EQ(open(viewports[1])->centerPoint(), KaGePoint3d(3, 4, 0));
  EXPECT_EQ(open(viewports[1])->ownerId(), block);
  EXPECT_EQ(open(viewports[1])->layerId(), m_pDb->getLayerZeroId()) << "records map onto this drawing's";
  KaDbObjectId insertedBlock;
  {
    KaDbBlockTableRecordPtr pNew = KaDbBlockTableRecord::cast(block.safeOpenObject(KaDb::kForRead).get());
    // Looks through the new block for the insert. The other entities fail the cast and are passed
    // over.
    for (KaDbObjectIteratorPtr it = pNew->newIterator(); !it->done(); it->step())
      if (KaDbBlockReferencePtr pInsert = KaDbBlockReference::cast(it->objectId().safeOpenObject(KaDb::kForRead).get());
          !pInsert.isNull())
        insertedBlock = pInsert->blockTableRecord();
  }
  ASSERT_FALSE(insertedBlock.isNull());
  EXPECT_EQ(insertedBlock.database(), m_pDb.get());
  EXPECT_NE(insertedBlock, sourceDefinition);
  // The definition came along under its name, as an object of this drawing.
  EXPECT_EQ(KaDbBlockTableRecord::cast(insertedBlock.safeOpenObject(KaDb::kForRead).get())->getName(), KaString(L"Door"));
  // The source keeps its own.
  EXPECT_EQ(pSource->getViewportArray().size(), 2u);
  pSource.release();
  pCopy.release();
}

// A stand-in for the entity module's sun: an xrecord made under the sun's class name.
KaRxObjectPtr makeStandInSun()
{
  return KaRxObjectPtr(KaDbXrecord::createObject().get());
}

TEST_F(LayoutLists, TheFirstShowingGivesTheActiveViewportASun)
{
  const KaDbObjectId sheet = overall(), floating = addViewport(m_paper1);
  // Runs the step for a first showing directly and gives its result as a code, so that it can be
  // repeated without switching layouts.
  const auto showing = [&](const KaDbObjectId& block) {
    return codeOf([&] { KaDbLayoutImpl::onInitialActivation(layoutOf(block).get()); });
  };
  // Without the sun's class the scene objects cannot be made.
  EXPECT_EQ(showing(m_paper1), eExtendedError);
  try
  {
    kadbSunSafeCreateByClassName();
    ADD_FAILURE() << "a sun without its class";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eExtendedError);
    EXPECT_EQ(e.detail(), KaString(L"AcDbSun class was not found"));
  }
  // The failed attempts must leave nothing behind on the viewport.
  EXPECT_TRUE(open(sheet)->sunId().isNull());

  // Registers a class under the sun's name at run time, based on the xrecord, so that an object
  // can be created by that name.
  KaRxClass* pSun = newKaRxClass(L"AcDbSun", KaDbXrecord::desc(), &makeStandInSun);
  EXPECT_EQ(showing(m_paper1), eOk);
  const KaDbObjectId sun = open(sheet)->sunId();
  EXPECT_FALSE(sun.isNull());
  EXPECT_EQ(showing(m_paper1), eOk);
  EXPECT_EQ(open(sheet)->sunId(), sun) << "a viewport keeps the sun it has";
  // The floating viewport is on the same sheet but not active, so it has to go without.
  EXPECT_TRUE(open(floating)->sunId().isNull()) << "only the active viewport";

  layoutOf(m_paper1, KaDb::kForWrite)->setActiveViewportId(floating);
  EXPECT_EQ(showing(m_paper1), eOk);
  EXPECT_FALSE(open(floating)->sunId().isNull());
  // Each viewport gets a sun of its own and does not share the one of the sheet.
  EXPECT_NE(open(floating)->sunId(), sun);

  // The model layout: the "*Active" record.
  const KaDbObjectId record =
      KaDbViewportTable::cast(m_pDb->getViewportTableId().safeOpenObject(KaDb::kForRead).get())->getActiveViewportId();
  ASSERT_FALSE(record.isNull());
  EXPECT_EQ(showing(m_model), eOk);
  EXPECT_FALSE(KaDbViewportTableRecord::cast(record.safeOpenObject(KaDb::kForRead).get())->sunId().isNull());
  // The class list is shared by the whole program. Left there, the class would be found by the
  // next test, which begins by expecting none.
  deleteKaRxClass(pSun);
}

TEST_F(LayoutLists, SynchronisedViewsGetASunNamedUnlessTheLoadHoldsThem)
{
  m_pDb->setTILEMODE(true);
  const KaDbObjectId record =
      KaDbViewportTable::cast(m_pDb->getViewportTableId().safeOpenObject(KaDb::kForRead).get())->getActiveViewportId();
  ASSERT_FALSE(record.isNull());
  // The object closes at the end of the lambda, and that close is what starts the synchronisation.
  // The elevation grows each time, so there is a real change on every call.
  const auto closeModified = [&] {
    KaDbViewportTableRecordPtr p = KaDbViewportTableRecord::cast(record.safeOpenObject(KaDb::kForWrite).get());
    p->setElevation(p->elevation() + 1);
  };
  const auto sunOf = [&] { return KaDbViewportTableRecord::cast(record.safeOpenObject(KaDb::kForRead).get())->sunId(); };
  // Without the sun's class a close is no error and makes nothing.
  EXPECT_EQ(codeOf(closeModified), eOk);
  EXPECT_TRUE(sunOf().isNull());

  KaRxClass* pSun = newKaRxClass(L"AcDbSun", KaDbXrecord::desc(), &makeStandInSun);
  m_host.texts.clear();
  // While the hold is on, the close still happens but makes no sun and writes no line. The next
  // close after the hold makes up for it.
  kadbHoldViewportSceneObjects(m_pDb.get(), true);
  closeModified();
  kadbHoldViewportSceneObjects(m_pDb.get(), false);
  EXPECT_TRUE(sunOf().isNull()) << "held";
  EXPECT_TRUE(m_host.texts.empty());

  closeModified();
  const KaDbObjectId sun = sunOf();
  ASSERT_FALSE(sun.isNull());
  // One line for one sun. The last close below adds neither a second sun nor a second line.
  ASSERT_EQ(m_host.texts.size(), 1u);
  EXPECT_EQ(m_host.texts[0], KaString(L"VPORT handle ") + record.getHandle().ascii() +
                                                   L": given a sun (SUN handle " + sun.getHandle().ascii() +
                                                   L"), its view had none");
  closeModified();
  EXPECT_EQ(sunOf(), sun) << "made once";
  EXPECT_EQ(m_host.texts.size(), 1u);

  // The active paper viewport's synchronisation gives it one too.
  m_pDb->setTILEMODE(false);
  const KaDbObjectId sheet = overall();
  // The temporary pointer closes the viewport at the end of the statement, which is the moment the
  // sun is made.
  open(sheet, KaDb::kForWrite)->setElevation(2.0);
  EXPECT_FALSE(open(sheet)->sunId().isNull());
  deleteKaRxClass(pSun);
}

TEST_F(LayoutLists, TheViewportAClipEntityClips)
{
  const KaDbObjectId v1 = overall(), v2 = addViewport(m_paper1), clip = addViewport(m_paper1);
  (void)v1;
  // Any entity of the block can be the clip; a viewport is used because the fixture can make one
  // in a single call.
  open(v2, KaDb::kForWrite)->setNonRectClipEntityId(clip);
  KaDbLayoutManagerPtr pManager = KaDbLayoutManager::cast(m_host.layoutManager().get());
  EXPECT_EQ(pManager->getNonRectVPIdFromClipId(clip), v2);
  // v1 is an entity of the same block that clips nothing, and a null id names no entity: both are
  // answered with a null id.
  EXPECT_TRUE(pManager->getNonRectVPIdFromClipId(v1).isNull());
  EXPECT_TRUE(pManager->getNonRectVPIdFromClipId(KaDbObjectId()).isNull());
}

TEST_F(LayoutLists, RawSettersStoreWhatTheyAreGiven)
{
  KaDbLayoutPtr pLayout = layoutOf(m_paper1, KaDb::kForWrite);
  // The raw setters are reached through a protocol object found on the layout. They write the
  // fields and check nothing about the values, as the odd ones below show.
  KaSmartPtr<KaDbSetPlotSettingsPE> pSet(pLayout->queryX(KaDbSetPlotSettingsPE::desc()), kKaRxObjAttach);
  ASSERT_FALSE(pSet.isNull());
  EXPECT_EQ(pSet->setPlotCfgName(pLayout.get(), KaString(L"None")), eOk);
  EXPECT_EQ(KaDbPlotSettingsImpl::getImpl(pLayout.get())->m_deviceName, KaString(L"None"));
  // The first corner lies above the second and is kept so; the corners are not sorted.
  EXPECT_EQ(pSet->setPlotWindowArea(pLayout.get(), 10, 10, 0, 0), eOk);
  double x0, y0, x1, y1;
  pLayout->getPlotWindowArea(x0, y0, x1, y1);
  EXPECT_EQ(std::vector<double>({x0, y0, x1, y1}), std::vector<double>({10, 10, 0, 0}));
  double factor = 0;
  pLayout->getStdScale(factor);
  // Sets the type alone. The factor that belongs to a standard scale is not brought up to date,
  // which the comparison below fixes as the rule.
  EXPECT_EQ(pSet->setScaleType(pLayout.get(), 20), eOk);
  EXPECT_EQ(pLayout->stdScaleType(), 20);
  double after = 0;
  pLayout->getStdScale(after);
  EXPECT_EQ(after, factor);
  // 7 is no quarter turn, yet it is stored and read back as it is.
  EXPECT_EQ(pSet->setPlotRotation(pLayout.get(), 7), eOk);
  EXPECT_EQ(static_cast<int>(pLayout->plotRotation()), 7);
  // A null object comes back as a result code, while a layout not open for write throws.
  EXPECT_EQ(pSet->setMargins(nullptr, 1, 2, 3, 4), static_cast<KaResult>(420));
  pLayout->downgradeOpen();
  EXPECT_EQ(codeOf([&] { pSet->setMediaName(pLayout.get(), KaString(L"A4")); }), eNotOpenForWrite);
}

TEST_F(LayoutLists, PlotDataOfLayoutsAndViewports)
{
  const KaDbObjectId v1 = overall(), v2 = addViewport(m_paper1);
  (void)v1;
  KaDbLayoutPtr pLayout = layoutOf(m_paper1, KaDb::kForWrite);
  KaSmartPtr<KaDbAbstractPlotData> pOfLayout(pLayout->queryX(KaDbAbstractPlotData::desc()), kKaRxObjAttach);
  ASSERT_FALSE(pOfLayout.isNull());
  pLayout->setPlotHidden(true);
  EXPECT_TRUE(pOfLayout->plotHiddenLines(pLayout.get()));
  EXPECT_EQ(pOfLayout->shadePlot(pLayout.get()), 0);
  EXPECT_EQ(codeOf([&] { pOfLayout->setShadePlot(pLayout.get(), 4); }), eInvalidInput);
  pOfLayout->setCustomScale(pLayout.get(), 7.0);
  // On a layout a custom scale set through this protocol is not taken over: the value stays 1.
  EXPECT_EQ(pOfLayout->customScale(pLayout.get()), 1.0);
  // The protocol object of a layout handles layouts only; given a viewport it throws.
  EXPECT_EQ(codeOf([&] { pOfLayout->styleSheet(open(v2).get()); }), eNotThatKindOfClass);
  pOfLayout->setPlotTransparency(pLayout.get(), true);
  // Closed before the viewport of the same layout is worked on, with its transparency already set
  // for the check further down.
  pLayout.release();

  KaDbViewportPtr p = open(v2, KaDb::kForWrite);
  // With a height of 2 the scale is 2 / view height: 60 is 1:30, 4 is 1:2, 24 is 1:12, 20 is 1:10
  // and 32 is 1:16. 7 is no standard ratio and gives 16, the number kCustomScale also turns into
  // at the end.
  p->setHeight(2);
  KaSmartPtr<KaDbAbstractPlotData> pOfViewport(p->queryX(KaDbAbstractPlotData::desc()), kKaRxObjAttach);
  struct Row
  {
    double viewHeight;
    int plotSettingsType;
  };
  for (const Row& row : std::vector<Row>{{60, 24}, {7, 16}, {4, 17}, {24, 12}, {20, 21}, {32, 22}})
  {
    p->setViewHeight(row.viewHeight);
    EXPECT_EQ(pOfViewport->standardScale(p.get()), row.plotSettingsType) << row.viewHeight;
  }
  pOfViewport->setStandardScale(p.get(), 34);
  EXPECT_EQ(p->standardScale(), KaDbViewport::k1_8);
  pOfViewport->setStandardScale(p.get(), 40);
  // 40 here and 33 below both come out as 1:1.
  EXPECT_EQ(p->standardScale(), KaDbViewport::k1_1);
  EXPECT_TRUE(pOfViewport->useStandardScale(p.get()));
  pOfViewport->setPlotHiddenLines(p.get(), true);
  EXPECT_TRUE(pOfViewport->plotHiddenLines(p.get()));
  EXPECT_TRUE(pOfViewport->modelType(p.get()));
  // Transparency belongs to the layout, seen through every viewport of it.
  EXPECT_TRUE(pOfViewport->plotTransparency(p.get()));
  EXPECT_EQ(KaDbAbstractPlotDataForDbViewport::viewportScaleOf(33), KaDbViewport::k1_1);
  EXPECT_EQ(KaDbAbstractPlotDataForDbViewport::plotSettingsScaleOf(KaDbViewport::kCustomScale), 16);
}

// Counts the header announcements under one name.
class HeaderWatch : public KaDbDatabaseReactor
{
public:
  void addRef() override {}
  void release() override {}
  void headerSysVarChanged(const KaDbDatabase*, const KaString& name) override { m_names.push_back(name.toUtf8()); }
  std::vector<std::string> m_names;
};

TEST_F(LayoutLists, UcsOfTheHeaderChangesAsOne)
{
  HeaderWatch watch;
  m_pDb->addReactor(&watch);
  // These are the values the header has already, so nothing changes, the answer is false and no
  // reactor is told.
  EXPECT_FALSE(kadbSetUCS(m_pDb.get(), KaGePoint3d::kOrigin, KaGeVector3d::kXAxis, KaGeVector3d::kYAxis,
                          KaDbObjectId(), KaDb::kNonOrthoView));
  EXPECT_TRUE(kadbSetUCS(m_pDb.get(), KaGePoint3d(1, 2, 3), KaGeVector3d::kYAxis, -KaGeVector3d::kXAxis,
                         KaDbObjectId(), KaDb::kNonOrthoView));
  EXPECT_TRUE(kadbSetPUCS(m_pDb.get(), KaGePoint3d(4, 0, 0), KaGeVector3d::kXAxis, KaGeVector3d::kYAxis,
                          KaDbObjectId(), KaDb::kTopView));
  // One name for each call that changed something, although origin and both axes were given
  // together.
  EXPECT_EQ(watch.m_names, (std::vector<std::string>{"UCS", "PUCS"}));
  EXPECT_EQ(m_pDb->getUCSORG(), KaGePoint3d(1, 2, 3));
  EXPECT_EQ(m_pDb->getPUCSORTHOVIEW(), 1);
  // The watch is a local object, so it leaves the database before it goes out of scope.
  m_pDb->removeReactor(&watch);
}

TEST_F(LayoutLists, TheActiveViewportDrivesTheHeaderWhenClosed)
{
  const KaDbObjectId v1 = overall(), v2 = addViewport(m_paper1), v3 = addViewport(m_paper1);
  open(v3, KaDb::kForWrite)->setUcsFollowModeOn();
  {
    KaDbViewportPtr p3 = open(v3, KaDb::kForWrite);
    p3->setLocked();
  }
  open(v2, KaDb::kForWrite)->setUcsFollowModeOn();
  layoutOf(m_paper1, KaDb::kForWrite)->setActiveViewportId(v2);
  {
    // Two changes in one open: the header takes them both when p closes at the end of the block.
    KaDbViewportPtr p = open(v2, KaDb::kForWrite);
    // The UCS has X along the world's X and Y along its Z, so its own Z is X x Z = -Y. That is the
    // direction a plan view of it looks from, as expected below.
    p->setUcs(KaGePoint3d(1, 0, 0), KaGeVector3d::kXAxis, KaGeVector3d::kZAxis);
    p->setElevation(2.0);
  }
  EXPECT_EQ(m_pDb->getUCSORG(), KaGePoint3d(1, 0, 0));
  EXPECT_EQ(m_pDb->getUCSYDIR(), KaGeVector3d::kZAxis);
  EXPECT_EQ(m_pDb->getELEVATION(), 2.0);
  // The unlocked follower turns to the plan view of the new UCS; the locked one keeps its view.
  EXPECT_TRUE(open(v2)->viewDirection().isEqualTo(-KaGeVector3d::kYAxis));
  // v3 follows the UCS as v2 does, but it is locked, so it still looks down the world's Z axis.
  EXPECT_TRUE(open(v3)->viewDirection().isEqualTo(KaGeVector3d::kZAxis));

  // The overall viewport drives paper space and is made plan again.
  layoutOf(m_paper1, KaDb::kForWrite)->setActiveViewportId(v1);
  {
    KaDbViewportPtr p = open(v1, KaDb::kForWrite);
    p->setUcs(KaGePoint3d(0, 5, 0), KaGeVector3d::kXAxis, KaGeVector3d::kYAxis);
    // A render mode and a UCS are set together: the UCS goes on to the header's paper variables,
    // while the mode is put back to 0 at the close, as a sheet is shown plain.
    p->setRenderMode(3);
  }
  EXPECT_EQ(m_pDb->getPUCSORG(), KaGePoint3d(0, 5, 0));
  EXPECT_EQ(open(v1)->renderMode(), 0);
  // The layout keeps a copy of the paper UCS origin, which has to follow the header.
  EXPECT_EQ(KaDbLayoutImpl::getImpl(layoutOf(m_paper1).get())->m_origin, KaGePoint3d(0, 5, 0));
}

TEST_F(LayoutLists, ZoomToTheExtentsOfWhatTheViewportShows)
{
  const KaDbObjectId v1 = overall(), v2 = addViewport(m_paper1);
  (void)v1;
  // A viewport entity in model space gives it something with extents: 10 x 4 around (5, 2).
  {
    KaDbViewportPtr shape = KaDbViewport::createObject();
    shape->setCenterPoint(KaGePoint3d(5, 2, 0));
    shape->setWidth(10);
    shape->setHeight(4);
    KaDbBlockTableRecordPtr pModel = KaDbBlockTableRecord::cast(m_model.safeOpenObject(KaDb::kForWrite).get());
    pModel->appendKaDbEntity(shape.get());
  }
  KaDbViewportPtr p = open(v2, KaDb::kForWrite);
  p->setWidth(20);
  p->setHeight(10);
  // Choosing the scale to fit is what starts the zoom. The shape is 10 wide and needs a view 10 /
  // 2 = 5 high in a viewport of 20 x 10, more than its own 4. With the factor 1.02 that makes 5.1.
  p->setStandardScale(KaDbViewport::kScaleToFit);
  // In a view along Z the point in the middle is the target plus the view centre, so it does not
  // matter how the zoom shares the move between the two.
  EXPECT_TRUE((p->viewTarget() + KaGeVector3d(p->viewCenter().x, p->viewCenter().y, 0))
                  .isEqualTo(KaGePoint3d(5, 2, 0)));
  // The wider side decides: 10 x 1.02 across a viewport twice as wide as high.
  EXPECT_NEAR(p->viewHeight(), 5.1, 1e-9);
}
} // namespace

TEST_F(LayoutLists, ALayoutCopiedIntoTheDictionaryTakesAFreeNameTheLastTabAndOnlyABlockCopiedWithIt)
{
  const KaDbObjectId source = layoutOf(m_paper2)->objectId();
  const KaDbObjectId dict = m_pDb->getLayoutDictionaryId(false);
  // Wraps one id in the array that deepCloneObjects takes.
  const auto one = [](const KaDbObjectId& id) {
    KaDbObjectIdArray ids;
    ids.append(id);
    return ids;
  };
  // Looks up what an id became in a clone. An id that was not cloned gives null, which the check
  // of the copied block relies on.
  const auto copyOf = [](KaDbIdMapping& mapping, const KaDbObjectId& id) {
    KaDbIdPair pair(id, KaDbObjectId(), false);
    return mapping.compute(pair) && pair.isCloned() ? pair.value() : KaDbObjectId();
  };
  // The dictionary holds three layouts, so the first copy becomes "Layout3" with tab 3. That copy
  // stays, and the second one finds four entries and becomes "Layout4" with tab 4. The rows depend
  // on this order.
  const struct
  {
    const char* what;
    bool withBlock;
    const wchar_t* name; // "Layout2" is taken: the dictionary's count gives the number tried first
    int tab;
  } cases[] = {{"alone", false, L"Layout3", 3}, {"with its block", true, L"Layout4", 4}};
  for (const auto& c : cases)
  {
    // One mapping for both clones: the layout finds the copy of its block through it, so the block
    // has to be cloned first.
    KaDbIdMappingPtr pMapping = KaDbIdMapping::createObject();
    if (c.withBlock)
      m_pDb->deepCloneObjects(one(m_paper2), m_pDb->getBlockTableId(), *pMapping, true);
    m_pDb->deepCloneObjects(one(source), dict, *pMapping);
    const KaDbObjectId made = copyOf(*pMapping, source);
    ASSERT_FALSE(made.isNull()) << c.what;
    KaDbLayoutPtr pCopy = KaDbLayout::cast(made.safeOpenObject(KaDb::kForRead).get());
    EXPECT_EQ(pCopy->getLayoutName(), KaString(c.name)) << c.what;
    EXPECT_EQ(kadbFindLayoutNamed(m_pDb.get(), KaString(c.name)), made) << c.what;
    EXPECT_EQ(pCopy->getTabOrder(), c.tab) << c.what;
    // A block left behind stays its own layout's.
    const KaDbObjectId block = pCopy->getBlockTableRecordId();
    if (c.withBlock)
    {
      EXPECT_FALSE(block.isNull()) << c.what;
      EXPECT_EQ(block, copyOf(*pMapping, m_paper2)) << c.what;
    }
    else
      EXPECT_TRUE(block.isNull()) << c.what;
    // The source's block must go on naming the source, also when the copy was made without a block
    // of its own.
    EXPECT_EQ(layoutOf(m_paper2)->objectId(), source) << c.what;
    EXPECT_EQ(layoutOf(m_paper2)->getLayoutName(), KaString(L"Layout2")) << c.what;
  }
}

TEST_F(LayoutLists, TheModelLayoutsActiveViewportReadFromAFileOf2007OrLaterBecomesTheTablesActiveRecord)
{
  const auto activeRecord = [&] {
    return KaDbViewportTable::cast(m_pDb->getViewportTableId().safeOpenObject(KaDb::kForRead).get())
        ->getActiveViewportId();
  };
  const KaDbObjectId first = activeRecord();
  KaDbObjectId second;
  {
    KaDbViewportTablePtr pTable =
        KaDbViewportTable::cast(m_pDb->getViewportTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbViewportTableRecordPtr pRecord = KaDbViewportTableRecord::createObject();
    // The table takes several records of this name, as a tiled model view has one for each tile.
    pRecord->setName(L"*Active");
    second = pTable->add(pRecord.get());
  }
  ASSERT_FALSE(first.isNull());
  // Adding a second record of the name does not change which one is active, so a later change can
  // only come from the layout that is read.
  ASSERT_EQ(activeRecord(), first);
  const struct
  {
    const char* what;
    bool dxf;
    KaDb::DwgVersion version;
    bool model;
    bool taken;
  } cases[] = {
      {"DWG 2018", false, KaDb::kDHL_2018, true, true},    {"DWG 2007", false, KaDb::kDHL_2007, true, true},
      {"DWG 2004", false, KaDb::kDHL_2004, true, false},   {"DWG 2000", false, KaDb::kDHL_2000, true, false},
      {"DWG, a paper layout", false, KaDb::kDHL_2018, false, false},
      {"DXF 2018", true, KaDb::kDHL_2018, true, true},     {"DXF 2004", true, KaDb::kDHL_2004, true, false},
      {"DXF, a paper layout", true, KaDb::kDHL_2018, false, false},
  };
  // The active viewport is taken from the file only when all three hold: the version is 2007 or
  // later, the layout is the model's, and the filer has a database to look in. Each row is written
  // and read with the same version.
  for (const auto& c : cases)
  {
    // A layout outside the drawing files what it is given: the block, and the second record as active.
    KaDbLayoutPtr pOut = KaDbLayout::createObject();
    KaDbLayoutImpl* pOutImpl = KaDbLayoutImpl::getImpl(pOut.get());
    pOutImpl->m_blockId = c.model ? m_model : m_paper2;
    pOutImpl->m_viewports.assign(1, second);
    // second is a record of the viewport table, not an entity of the block, which is what a model
    // layout files as its active viewport.
    pOutImpl->m_activity.assign(1, second);
    KaDbLayoutPtr pIn = KaDbLayout::createObject();
    if (c.dxf)
    {
      KaMemoryDxfFiler dxf;
      dxf.setVersion(c.version);
      dxf.setFilerType(KaDb::kFileFiler);
      pOut->dxfOutFields(&dxf);
      // The database is set only for the reading side, after the fields are written: the layout
      // that is read needs it to find the viewport table.
      dxf.setDatabase(m_pDb.get());
      ASSERT_EQ(pIn->dxfInFields(&dxf), eOk) << c.what;
    }
    else
    {
      KaMemoryDwgFiler dwg;
      dwg.setVersion(c.version);
      dwg.setFilerType(KaDb::kFileFiler);
      pOut->dwgOutFields(&dwg);
      dwg.rewind();
      // As for DXF, the filer gets its database only now, before the reading.
      dwg.setDatabase(m_pDb.get());
      ASSERT_EQ(pIn->dwgInFields(&dwg), eOk) << c.what;
    }
    EXPECT_EQ(activeRecord(), c.taken ? second : first) << c.what;
    // The model layout keeps no active viewport of its own from the group.
    if (c.dxf)
    {
      const KaDbLayoutImpl* pInImpl = KaDbLayoutImpl::getImpl(pIn.get());
      // One entry is there in both cases. For a paper layout it is the viewport the file named,
      // for the model layout it is not.
      ASSERT_EQ(pInImpl->m_activity.size(), 1u) << c.what;
      EXPECT_EQ(pInImpl->m_activity.front() == second, !c.model) << c.what;
    }
    // Makes the first record active again, so that each row starts from the same state and a
    // change in one cannot pass for a change in the next.
    KaDbViewportTable::cast(m_pDb->getViewportTableId().safeOpenObject(KaDb::kForWrite).get())->SetActiveViewport(first);
  }
}
