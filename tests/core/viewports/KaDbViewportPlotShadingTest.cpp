/*
 * Checks what a viewport's shade plot does to a graphics view while it is plotting. Control runs
 * from applyPlotSettings on the viewport's data protocol, through the view protocol registered on
 * PlotView's class, either to the view itself, which takes a render mode and a style, or to the
 * registered view implementation, which may draw wireframe or hidden lines on its own. The doubles
 * note what they are told and the tests compare those notes. The run-time classes must exist
 * before a view is queried, and TearDown takes them away again.
 */
#include "../tables/KaTablesFixture.h"
#include "KaAbstractViewPE.h"
#include "KaDbAbstractViewportData.h"
#include "KaDbDictionary.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbViewport.h"
#include "KaDbVisualStyle.h"
#include "KaGsRecordingView.h"
#include "KaGsViewImplPlotting.h"
#include "KaRxClass.h"

#include <string>

namespace
{
// A graphics view of its own class, so that the test can give that class the view protocol and a view
// implementation without touching the graphics views of other tests.
class PlotView : public KaGsRecordingView
{
public:
  static inline KaRxClass* g_pDesc = nullptr;
  PlotView() : KaGsRecordingView(KaGsClientViewInfo()) {}
  KaRxClass* isA() const override { return g_pDesc; }
  bool plotting = true;
  // pStyle keeps the last style given. The counter next to it tells a view that was given a null
  // style from one that was given none.
  KaDbStub* pStyle = nullptr;
  int styleSets = 0;
};

// Keeps no state of its own: what it is told goes into the view, so one instance serves each view
// of a test. The casts are unchecked and rely on this protocol being registered on PlotView's
// class.
class PlotViewPE : public KaAbstractViewPE
{
public:
  bool isPlotting(const KaRxObject* p) const override { return static_cast<const PlotView*>(p)->plotting; }
  void setRenderMode(KaRxObject* p, int mode) const override { static_cast<PlotView*>(p)->setRenderMode(mode); }
  void setVisualStyle(KaRxObject* p, KaDbStub* pStyle) const override
  {
    static_cast<PlotView*>(p)->pStyle = pStyle;
    ++static_cast<PlotView*>(p)->styleSets;
  }
};

// Notes the calls meant for a graphics system's own view class. Switching a mode off is noted with
// a leading minus, so a stray "off" call shows up in the comparison too.
class PlotViewImpl : public KaRxObject, public KaGsViewImplPlotting
{
public:
  static inline KaRxClass* g_pDesc = nullptr;
  KaRxClass* isA() const override { return g_pDesc; }
  void setPlotTransparency(bool on) override { transparency = on ? 1 : 0; }
  bool isWireframeModeSupported() const override { return supported; }
  void setWireframeMode(bool on) override { modes += on ? "wireframe " : "-wireframe "; }
  bool isHiddenModeSupported() const override { return supported; }
  void setHiddenMode(bool on) override { modes += on ? "hidden " : "-hidden "; }
  // -1 means not told yet, so a call that never came differs from one that said off (0).
  int transparency = -1;
  bool supported = false;
  std::string modes;
};

class ViewportPlotShading : public KaTablesTest
{
protected:
  void SetUp() override
  {
    KaTablesTest::SetUp();
    kadbCreateStandardTables(m_pDb.get());
    addSpaceBlocks();
    KaDbDatabaseFiling(m_pDb.get()).namedObjectsDictionaryId() = m_pDb->addKaDbObject(KaDbDictionary::createObject());
    PlotView::g_pDesc = newKaRxClass(L"PlotTestGsView", KaGsView::desc());
    PlotView::g_pDesc->addX(KaAbstractViewPE::desc(), &m_pe);
  }
  // The reverse of SetUp: the protocols come off PlotView's class before that class is deleted.
  // The implementation class exists only in tests that called registerImpl(), hence the check.
  void TearDown() override
  {
    PlotView::g_pDesc->delX(KaAbstractViewPE::desc());
    if (PlotViewImpl::g_pDesc)
    {
      PlotView::g_pDesc->delX(PlotViewImpl::g_pDesc);
      deleteKaRxClass(PlotViewImpl::g_pDesc);
      PlotViewImpl::g_pDesc = nullptr;
    }
    deleteKaRxClass(PlotView::g_pDesc);
    PlotView::g_pDesc = nullptr;
    KaTablesTest::TearDown();
  }

  // Kept out of SetUp so that a test can first see what happens without an implementation class.
  void registerImpl()
  {
    PlotViewImpl::g_pDesc = newKaRxClass(L"KaGsViewImpl", KaRxObject::desc());
    PlotView::g_pDesc->addX(PlotViewImpl::g_pDesc, &m_impl);
  }

  // A floating viewport of paper space (the first one made is the sheet's own).
  KaDbViewportPtr addViewports()
  {
    KaDbBlockTableRecordPtr pPaper =
        KaDbBlockTableRecord::cast(m_pDb->getPaperSpaceId().safeOpenObject(KaDb::kForWrite).get());
    KaDbViewportPtr pSheet = KaDbViewport::createObject();
    pPaper->appendKaDbEntity(pSheet.get());
    KaDbViewportPtr p = KaDbViewport::createObject();
    pPaper->appendKaDbEntity(p.get());
    return p;
  }

  KaDbObjectId styleNamed(const wchar_t* name)
  {
    KaDbDictionaryPtr pStyles =
        KaDbDictionary::cast(m_pDb->getVisualStyleDictionaryId(true).safeOpenObject(KaDb::kForRead).get());
    return pStyles->getAt(KaString(name));
  }

  static const KaDbAbstractViewportData* data(const KaRxObject* p)
  {
    KaSmartPtr<KaDbAbstractViewportData> pData(p->queryX(KaDbAbstractViewportData::desc()), kKaRxObjAttach);
    return pData.get();
  }

  // addX is given the addresses of these members, so they must outlive the registrations; TearDown
  // removes those before the fixture is destroyed.
  KaStaticRxObject<PlotViewPE> m_pe;
  KaStaticRxObject<PlotViewImpl> m_impl;
};
} // namespace

TEST_F(ViewportPlotShading, NothingIsAppliedToWhatIsNoPlottingGraphicsView)
{
  KaDbViewportPtr p = addViewports();
  // A shade plot that would change the view, so each refusal below comes from the view or the
  // source and not from the setting.
  p->setShadePlot(KaDbViewport::kWireframe);
  KaStaticRxObject<PlotView> view;
  // No graphics view, or one that is not plotting: nothing, not even the view implementation is asked for.
  EXPECT_FALSE(data(p.get())->applyPlotSettings(p.get(), p.get()));
  view.plotting = false;
  EXPECT_FALSE(data(p.get())->applyPlotSettings(&view, p.get()));
  // Plotting without a graphics system's view implementation class.
  view.plotting = true;
  EXPECT_EQ(kaResultOf([&] { data(p.get())->applyPlotSettings(&view, p.get()); }), eNotInitializedYet);
  EXPECT_EQ(view.renderMode(), 0);
  // A source with no plot data object (a viewport outside paper space) applies nothing.
  registerImpl();
  KaDbViewportPtr pLoose = KaDbViewport::createObject();
  EXPECT_FALSE(data(p.get())->applyPlotSettings(&view, pLoose.get()));
  // As displayed: nothing.
  p->setShadePlot(KaDbViewport::kAsDisplayed);
  EXPECT_FALSE(data(p.get())->applyPlotSettings(&view, p.get()));
  EXPECT_EQ(view.renderMode(), 0);
  EXPECT_EQ(view.styleSets, 0);
}

TEST_F(ViewportPlotShading, EachShadePlotGivesItsRenderModeAndStyle)
{
  registerImpl();
  KaDbViewportPtr p = addViewports();
  KaDbVisualStylePtr pFlat = KaDbVisualStyle::createObject();
  pFlat->setType(0);
  const KaDbObjectId flat = m_pDb->addKaDbObject(pFlat.get());
  const struct
  {
    const char* what;
    KaDbViewport::ShadePlotType shade;
    KaDbObjectId style; // for a visual-style plot
    bool hiddenLines;
    bool viewDrawsModes;
    // 0 where the view draws the mode itself: the style is still set, but the render mode stays
    // untouched. Rendered has no such way out and gives 4 even when the view supports both modes.
    int renderMode;
    const wchar_t* styleName; // null: the style given
    const char* modes;
  } cases[] = {
      {"wireframe", KaDbViewport::kWireframe, KaDbObjectId(), false, false, 1, L"Wireframe", ""},
      {"wireframe drawn by the view", KaDbViewport::kWireframe, KaDbObjectId(), false, true, 0, L"Wireframe",
       "wireframe "},
      {"wireframe with hidden lines is hidden", KaDbViewport::kWireframe, KaDbObjectId(), true, false, 2, L"Hidden",
       ""},
      {"hidden drawn by the view", KaDbViewport::kHidden, KaDbObjectId(), false, true, 0, L"Hidden", "hidden "},
      {"rendered", KaDbViewport::kRendered, KaDbObjectId(), false, true, 4, L"Gouraud", ""},
      {"a flat visual style", KaDbViewport::kVisualStyle, flat, false, false, 3, nullptr, ""},
  };
  for (const auto& c : cases)
  {
    KaStaticRxObject<PlotView> view;
    m_impl.supported = c.viewDrawsModes;
    // The implementation is shared by all rows, unlike the view, so its notes are emptied each
    // time.
    m_impl.modes.clear();
    p->setShadePlot(c.shade, c.style);
    // Comes after setShadePlot, which changes the hidden-line flag itself: kHidden turns it on.
    if (c.hiddenLines)
      p->removeHiddenLines();
    else
      p->showHiddenLines();
    EXPECT_TRUE(data(p.get())->applyPlotSettings(&view, p.get())) << c.what;
    EXPECT_EQ(view.renderMode(), c.renderMode) << c.what;
    const KaDbObjectId expected = c.styleName ? styleNamed(c.styleName) : c.style;
    // Without this a misspelt style name would give a null id and match a view that was given no
    // style.
    EXPECT_FALSE(expected.isNull()) << c.what;
    EXPECT_EQ(KaDbObjectId(view.pStyle), expected) << c.what;
    EXPECT_EQ(m_impl.modes, c.modes) << c.what;
  }
}

// Override 0 means off, 1 leaves it to the sheet, which says off here, and 2 means on.
TEST_F(ViewportPlotShading, TheHostsTransparencyOverrideDecides)
{
  registerImpl();
  KaDbViewportPtr p = addViewports();
  p->setShadePlot(KaDbViewport::kWireframe);
  // The viewport's layout-less sheet plots no transparency of its own.
  for (const auto& [override_, expected] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{2, 1}})
  {
    m_host.setPLOTTRANSPARENCYOVERRIDE(static_cast<KaUInt16>(override_));
    KaStaticRxObject<PlotView> view;
    m_impl.transparency = -1;
    EXPECT_TRUE(data(p.get())->applyPlotSettings(&view, p.get()));
    EXPECT_EQ(m_impl.transparency, expected) << override_;
  }
  m_host.setPLOTTRANSPARENCYOVERRIDE(1);
}
