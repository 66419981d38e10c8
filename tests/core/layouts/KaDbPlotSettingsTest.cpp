/*
 * Exercises the page setup object, both loose and inside a drawing: defaults, DXF and DWG fields
 * in several drawing versions, shade plot rules, paper extents, copying, and the plotter and style
 * files counted with the drawing. Many tests write stored members through
 * KaDbPlotSettingsImpl::getImpl and read them through the public getters, which ties the two views
 * of the object together. Round trips use in-memory filers: one object writes its fields and a
 * fresh one reads them back. File counts are kept by the database's file dependency manager, so
 * those tests add their objects to a database first.
 */
#include "KaCoreFixture.h"
#include "KaDbPlotSettings.h"
#include "KaDbPlotSettingsImpl.h"
#include "KaDbSetPlotSettingsPE.h"
#include "KaFileDependencyInfo.h"
#include "KaFileDependencyManager.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"
#include "KaDbVisualStyle.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaResultOf.h"

#include <algorithm>
#include <vector>

namespace
{
// The group codes from our marker on.
std::vector<int> ownCodes(const KaMemoryDxfFiler& dxf)
{
  std::vector<int> codes;
  // Latches at the AcDbPlotSettings marker, so groups written ahead of it are left out and the
  // marker's own 100 is the first code returned. Without the marker the result is empty.
  bool ours = false;
  for (const auto& g : dxf.groups)
  {
    ours = ours || (g.code == 100 && g.text == L"AcDbPlotSettings");
    if (ours)
      codes.push_back(g.code);
  }
  return codes;
}

// Gives the first group with this code, searching from the start of the record and not from the
// marker as ownCodes does. The result is null if no group has the code. It points into dxf.groups,
// so it is good only while that list stays unchanged.
const KaMemoryDxfFiler::Group* group(const KaMemoryDxfFiler& dxf, int code)
{
  for (const auto& g : dxf.groups)
    if (g.code == code)
      return &g;
  return nullptr;
}

KaDbPlotSettingsPtr newSettings()
{
  // The object belongs to no database until a test adds it to one.
  return KaDbPlotSettingsPtr(KaDbPlotSettings::desc()->create());
}

class PlotSettings : public KaCoreTest
{
};
} // namespace

TEST_F(PlotSettings, ANewObjectHasTheDefaultsOfAPageSetup)
{
  KaDbPlotSettingsPtr p = newSettings();
  EXPECT_EQ(p->getPlotCfgName(), KaString(L"None"));
  EXPECT_EQ(p->plotType(), KaDbPlotSettings::kLayout);
  EXPECT_EQ(p->stdScaleType(), KaDbPlotSettings::k1_1);
  EXPECT_EQ(p->shadePlotResLevel(), KaDbPlotSettings::kNormal);
  EXPECT_EQ(p->shadePlotCustomDPI(), 300);
  EXPECT_TRUE(p->useStandardScale());
  EXPECT_TRUE(p->plotPlotStyles());
  EXPECT_TRUE(p->printLineweights());
  EXPECT_TRUE(p->drawViewportsFirst());
  EXPECT_FALSE(p->modelType());
  EXPECT_TRUE(p->plotWireframe());
  // The device name is "None" whatever the letter case of its stored form.
  KaDbPlotSettingsImpl::getImpl(p.get())->m_deviceName = L"NONE_Device";
  EXPECT_EQ(p->getPlotCfgName(), KaString(L"None"));
}

TEST_F(PlotSettings, DxfGroupsOfANewObjectInEachVersion)
{
  // The vectors are compared whole, so the order of the groups counts as well as their presence.
  // The leading 100 is the subclass marker itself.
  const std::vector<int> common = {100, 1, 2, 4, 6, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 140, 141, 142, 143, 70, 72, 73, 74, 7, 75};
  struct Case
  {
    KaDb::DwgVersion version;
    // The codes after the common ones: 76, 77 and 78 are absent for kDHL_2000 and present for the
    // two later versions, while 147 to 149 close all three lists.
    std::vector<int> tail;
  } cases[] = {
      {KaDb::kDHL_2000, {147, 148, 149}},
      {KaDb::kDHL_2004, {76, 77, 78, 147, 148, 149}},
      {KaDb::kDHL_2018, {76, 77, 78, 147, 148, 149}},
  };
  KaDbPlotSettingsPtr p = newSettings();
  for (const Case& c : cases)
  {
    KaMemoryDxfFiler dxf;
    dxf.setVersion(c.version);
    p->dxfOutFields(&dxf);
    std::vector<int> expected = common;
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(ownCodes(dxf), expected) << c.version;
    EXPECT_EQ(group(dxf, 2)->text, KaString(L"none_device"));
    // 688 is 512 + 128 + 32 + 16, the flag word of an untouched paper setup. The DWG test below
    // meets the same number.
    EXPECT_EQ(group(dxf, 70)->integer, 688);
    // Group 74 holds the plot type, here the default kLayout, and 75 the standard scale type,
    // where 16 is 1:1.
    EXPECT_EQ(group(dxf, 74)->integer, 5);
    EXPECT_EQ(group(dxf, 75)->integer, 16);
    EXPECT_EQ(group(dxf, 142)->real, 1.0);
    EXPECT_EQ(group(dxf, 147)->real, 1.0);
  }
}

TEST_F(PlotSettings, DwgFlagsFollowTheModelTypeAndShadeValuesTheVersion)
{
  struct Case
  {
    KaDb::DwgVersion version;
    bool model;
    // These are the values read back, not the ones set: hidden mode, custom level and 150 dpi go
    // in for each case. The kDHL_2000 form does not bring them back, so the reader keeps its
    // defaults of 0, 2 and 300; the later versions return 2, 5 and 150.
    KaInt16 mode, level, dpi;
  } cases[] = {
      {KaDb::kDHL_2000, false, 0, 2, 300},
      {KaDb::kDHL_2004, false, 2, 5, 150},
      {KaDb::kDHL_2018, true, 2, 5, 150},
  };
  for (const Case& c : cases)
  {
    KaDbPlotSettingsPtr p = newSettings();
    p->setModelType(c.model);
    ASSERT_EQ(p->setShadePlot(KaDbPlotSettings::kHidden), eOk);
    // The custom level has to come before the dpi, because setShadePlotCustomDPI refuses a value
    // at the normal level a new object starts with.
    p->setShadePlotResLevel(KaDbPlotSettings::kCustom);
    p->setShadePlotCustomDPI(150);
    KaMemoryDwgFiler dwg;
    dwg.setVersion(c.version);
    p->dwgOutFields(&dwg);
    // Writing leaves the filer at its end, so it must go back to the start before the fields can
    // be read.
    dwg.rewind();
    KaDbPlotSettingsPtr pBack = newSettings();
    ASSERT_EQ(pBack->dwgInFields(&dwg), eOk) << c.version;
    // A model setup has one more bit than a paper setup: 688 + 1024 = 1712.
    EXPECT_EQ(KaDbPlotSettingsImpl::getImpl(pBack.get())->m_flags, c.model ? 1712 : 688) << c.version;
    EXPECT_EQ(pBack->shadePlot(), c.mode) << c.version;
    EXPECT_EQ(pBack->shadePlotResLevel(), c.level) << c.version;
    EXPECT_EQ(pBack->shadePlotCustomDPI(), c.dpi) << c.version;
  }
}

TEST_F(PlotSettings, DxfValuesReadBack)
{
  KaDbPlotSettingsPtr p = newSettings();
  KaDbPlotSettingsImpl* pImpl = KaDbPlotSettingsImpl::getImpl(p.get());
  // The members are set directly, without setters or a validator, so the test covers the field
  // transfer alone. Codes come back as enumerators: rotation 1 as k90degrees, paper units 1 as
  // kMillimeters and shade plot 3 as kRendered.
  pImpl->m_name = L"A3 setup";
  pImpl->m_mediaName = L"ISO_A3_(420.00_x_297.00_MM)";
  pImpl->m_paperWidth = 420;
  pImpl->m_paperHeight = 297;
  pImpl->m_leftMargin = 7.5;
  pImpl->m_topMargin = 20;
  pImpl->m_windowMaxX = 100;
  pImpl->m_rotation = 1;
  pImpl->m_paperUnits = 1;
  pImpl->m_styleSheet = L"monochrome.ctb";
  pImpl->m_shadePlot = 3;
  KaMemoryDxfFiler dxf;
  // The shade plot value needs a version later than kDHL_2000, whose output has no groups 76 to
  // 78.
  dxf.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&dxf);
  KaDbPlotSettingsPtr pBack = newSettings();
  ASSERT_EQ(pBack->dxfInFields(&dxf), eOk);
  EXPECT_EQ(pBack->getPlotSettingsName(), KaString(L"A3 setup"));
  EXPECT_EQ(pBack->getCanonicalMediaName(), KaString(L"ISO_A3_(420.00_x_297.00_MM)"));
  double w = 0, h = 0, l = 0, b = 0, r = 0, t = 0;
  pBack->getPlotPaperSize(w, h);
  pBack->getPlotPaperMargins(l, b, r, t);
  EXPECT_EQ(w, 420);
  EXPECT_EQ(h, 297);
  EXPECT_EQ(l, 7.5);
  EXPECT_EQ(t, 20);
  EXPECT_EQ(pBack->plotRotation(), KaDbPlotSettings::k90degrees);
  EXPECT_EQ(pBack->plotPaperUnits(), KaDbPlotSettings::kMillimeters);
  EXPECT_EQ(pBack->getCurrentStyleSheet(), KaString(L"monochrome.ctb"));
  EXPECT_EQ(pBack->shadePlot(), KaDbPlotSettings::kRendered);
}

TEST_F(PlotSettings, AViewNameTheDrawingLacksLeavesNoView)
{
  KaMemoryDxfFiler dxf;
  // A record made by hand from three groups: the subclass marker, a view name in 6, and plot type
  // 3, which is kView, in 74.
  dxf.wrSubclassMarker(KaString(L"AcDbPlotSettings"));
  dxf.wrString(6, KaString(L"NoSuchView"));
  dxf.wrInt16(74, 3);
  KaDbPlotSettingsPtr p = newSettings();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_EQ(p->plotType(), KaDbPlotSettings::kView);
  // The view is held as an object id, so a name that finds no record leaves a null id and an empty
  // name. Reading still succeeds and the plot type stays kView.
  EXPECT_TRUE(KaDbPlotSettingsImpl::getImpl(p.get())->m_plotViewId.isNull());
  EXPECT_TRUE(p->getPlotViewName().isEmpty());
}

TEST_F(PlotSettings, ShadePlotModesAndCustomDpi)
{
  KaDbPlotSettingsPtr p = newSettings();
  // kVisualStyle needs the id of a style; without one the call fails and the old mode stays.
  EXPECT_EQ(p->setShadePlot(KaDbPlotSettings::kVisualStyle), eInvalidInput);
  EXPECT_EQ(p->shadePlot(), KaDbPlotSettings::kAsDisplayed);
  KaDbObjectId fake; // a stand-in id: stored, never opened here
  EXPECT_EQ(p->setShadePlot(KaDbPlotSettings::kWireframe, fake), eOk);
  EXPECT_EQ(p->shadePlot(), KaDbPlotSettings::kWireframe);
  EXPECT_TRUE(p->shadePlotId().isNull());
  struct Case
  {
    KaDbPlotSettings::ShadePlotResLevel level;
    KaInt16 dpi;
    KaResult result;
    // The dpi found afterwards. A refused value leaves the default of 300: 200 is refused because
    // the level is kNormal, and 99 because it lies just below 100, the lowest value taken.
    KaInt16 stored;
  } cases[] = {
      {KaDbPlotSettings::kNormal, 200, eNotApplicable, 300},
      {KaDbPlotSettings::kCustom, 99, eInvalidInput, 300},
      {KaDbPlotSettings::kCustom, 100, eOk, 100},
  };
  for (const Case& c : cases)
  {
    KaDbPlotSettingsPtr q = newSettings();
    q->setShadePlotResLevel(c.level);
    // The lambda gives back nothing itself; kaResultOf reports how the call ended, with eOk when
    // nothing fails.
    EXPECT_EQ(kaResultOf([&] { q->setShadePlotCustomDPI(c.dpi); }), c.result) << c.dpi;
    EXPECT_EQ(q->shadePlotCustomDPI(), c.stored) << c.dpi;
  }
}

TEST_F(PlotSettings, PaperOfAPaperLayout)
{
  struct Case
  {
    KaInt16 rotation;
    KaInt16 units;
    // The origin is the corner of the printable area. Unrotated, x runs from -7.5 to 297 - 7.5 =
    // 289.5 and y from -20 to 210 - 20 = 190; a quarter turn swaps the two axes. For units 0,
    // inches, the same millimetre values are divided by 25.4.
    double minX, minY, maxX, maxY;
  } cases[] = {
      {0, 1, -7.5, -20, 289.5, 190},
      {1, 1, -20, -7.5, 190, 289.5},
      {0, 0, -7.5 / 25.4, -20 / 25.4, 289.5 / 25.4, 190 / 25.4},
  };
  for (const Case& c : cases)
  {
    KaDbPlotSettingsPtr p = newSettings();
    KaDbPlotSettingsImpl* pImpl = KaDbPlotSettingsImpl::getImpl(p.get());
    pImpl->m_paperWidth = 297;
    pImpl->m_paperHeight = 210;
    pImpl->m_leftMargin = pImpl->m_rightMargin = 7.5;
    pImpl->m_bottomMargin = pImpl->m_topMargin = 20;
    pImpl->m_rotation = c.rotation;
    pImpl->m_paperUnits = c.units;
    const KaGeExtents3d ext = KaDbPlotSettings::paperSpaceLayoutSize(p);
    EXPECT_NEAR(ext.minPoint().x, c.minX, 1e-9) << c.rotation << " " << c.units;
    EXPECT_NEAR(ext.minPoint().y, c.minY, 1e-9) << c.rotation << " " << c.units;
    EXPECT_NEAR(ext.maxPoint().x, c.maxX, 1e-9) << c.rotation << " " << c.units;
    EXPECT_NEAR(ext.maxPoint().y, c.maxY, 1e-9) << c.rotation << " " << c.units;
  }
  KaDbPlotSettingsPtr pModel = newSettings();
  pModel->setModelType(true);
  // For a model setup the extents must either be invalid or not reach past x = 0.
  EXPECT_FALSE(KaDbPlotSettings::paperSpaceLayoutSize(pModel).isValid() &&
               KaDbPlotSettings::paperSpaceLayoutSize(pModel).maxPoint().x > 0);
}

TEST_F(PlotSettings, CopyTakesEveryValueAndRefusesOtherClasses)
{
  KaDbPlotSettingsPtr p = newSettings();
  p->setPlotSettingsName(L"Setup");
  // Written and compared through the implementation, to show that the copy takes stored members
  // beyond the setup's name.
  KaDbPlotSettingsImpl::getImpl(p.get())->m_preferredMedia = L"Letter";
  KaDbPlotSettingsPtr pCopy = newSettings();
  pCopy->copyFrom(p.get());
  EXPECT_EQ(pCopy->getPlotSettingsName(), KaString(L"Setup"));
  EXPECT_EQ(KaDbPlotSettingsImpl::getImpl(pCopy.get())->m_preferredMedia, KaString(L"Letter"));
  EXPECT_EQ(kaResultOf([&] { pCopy->copyFrom(nullptr); }), eNullObjectPointer);
  EXPECT_EQ(kaResultOf([&] { pCopy->copyFrom(newObject().get()); }), eWrongObjectType);
}

// A visual style plots as a wireframe by its type (4 or 5), or when it lights no face and draws its edges as
// isolines.
TEST_F(PlotSettings, AVisualStylePlotsAsAWireframeByTypeOrByItsFaceAndEdgeModels)
{
  KaDbDatabasePtr pDb = newDatabase();
  struct Case
  {
    int type, lighting, edges;
    bool wireframe;
  };
  // Types 4 and 5 come with lighting 2 and edges 2, which would not pass by themselves, so the
  // type decides. Type 10 needs both lighting 0 and edges 1, and the last two cases each break one
  // of these.
  const Case cases[] = {{4, 2, 2, true}, {5, 2, 2, true}, {10, 0, 1, true}, {10, 2, 1, false}, {10, 0, 2, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.lighting << " " << c.edges);
    KaDbVisualStylePtr pStyle = KaDbVisualStyle::createObject();
    pStyle->setType(c.type);
    pStyle->setTrait(0, KaInt32(c.lighting));
    pStyle->setTrait(7, KaInt32(c.edges));
    const KaDbObjectId id = pDb->addKaDbObject(pStyle.get());
    // The pointer is dropped before the id is used, so the settings reach the style through its id
    // alone.
    pStyle.release();
    KaDbPlotSettingsPtr p = newSettings();
    ASSERT_EQ(p->setShadePlot(KaDbPlotSettings::kVisualStyle, id), eOk);
    EXPECT_EQ(p->plotWireframe(), c.wireframe);
  }
}

namespace
{
int dependencyCount(KaDbDatabase* pDb, const wchar_t* feature, const wchar_t* name)
{
  // A missing entry and an entry with a count of zero both come out as 0.
  KaFileDependencyInfoPtr pEntry;
  return pDb->fileDependencyManager()->getEntry(KaString(feature), KaString(name), pEntry, true) == eOk
             ? static_cast<int>(pEntry->m_referenceCount)
             : 0;
}
} // namespace

// Only a ".pc3" device file (any letter case) is counted among the drawing's files, while the object stands;
// a style sheet always is.
TEST_F(PlotSettings, DeviceAndStyleFilesCountAsDependencies)
{
  KaStaticRxObject<KaRoundTripHost> host;
  KaDbDatabasePtr pDb = host.createDatabase(true, KaDb::kMetric);
  // With undo an erase can be taken back.
  pDb->disableUndoRecording(false);
  pDb->startUndoRecord();
  // This extension of the class takes names as they are given. No validator or device list takes
  // part, so names such as plotter.txt and pc3 can be stored too.
  KaSmartPtr<KaDbSetPlotSettingsPE> pRaw(
      static_cast<KaDbSetPlotSettingsPE*>(KaDbPlotSettings::desc()->getX(KaDbSetPlotSettingsPE::desc()).get()));
  ASSERT_FALSE(pRaw.isNull());
  struct Case
  {
    const wchar_t* device;
    int counted;
  };
  for (const Case& c : {Case{L"plotter.pc3", 1}, Case{L"Plotter.PC3", 1}, Case{L"plotter.txt", 0},
                        Case{L"pc3", 0}, Case{L"DWF6 ePlot", 0}})
  {
    SCOPED_TRACE(KaString(c.device).str().size());
    KaDbPlotSettingsPtr p = newSettings();
    pDb->addKaDbObject(p.get());
    ASSERT_EQ(pRaw->setPlotCfgName(p.get(), KaString(c.device)), eOk);
    EXPECT_EQ(dependencyCount(pDb.get(), L"Acad:PlotConfig", c.device), c.counted);
    // Erasing takes the count back and undoing the erase restores it, so the count follows the
    // state of the object and not just the call that set the name.
    ASSERT_EQ(p->erase(true), eOk);
    EXPECT_EQ(dependencyCount(pDb.get(), L"Acad:PlotConfig", c.device), 0);
    ASSERT_EQ(p->erase(false), eOk);
    EXPECT_EQ(dependencyCount(pDb.get(), L"Acad:PlotConfig", c.device), c.counted);
    ASSERT_EQ(pRaw->setStyleSheet(p.get(), KaString(L"mono.ctb")), eOk);
    // Closed after its erase, the object counts its file no more.
    ASSERT_EQ(p->erase(true), eOk);
    p.release();
    EXPECT_EQ(dependencyCount(pDb.get(), L"Acad:PlotConfig", c.device), 0);
  }
  // One for each of the five cases: every object added one for mono.ctb, and erasing it took none
  // back.
  EXPECT_EQ(dependencyCount(pDb.get(), L"Acad:PlotStyle", L"mono.ctb"), 5);
}

// A drawing being read counts the files its page setups name; a copy in memory does not.
TEST_F(PlotSettings, ReadingADrawingCountsItsDeviceAndStyleFiles)
{
  KaStaticRxObject<KaRoundTripHost> host;
  KaDbDatabasePtr pDb = host.createDatabase(true, KaDb::kMetric);
  // The source stays outside the database, and its names are set directly, so it adds nothing to
  // the counts itself.
  KaDbPlotSettingsPtr pSource = newSettings();
  KaDbPlotSettingsImpl::getImpl(pSource.get())->m_deviceName = L"big.pc3";
  KaDbPlotSettingsImpl::getImpl(pSource.get())->m_styleSheet = L"mono.ctb";
  for (const KaDb::FilerType type : {KaDb::kFileFiler, KaDb::kCopyFiler})
  {
    KaMemoryDwgFiler dwg;
    dwg.setDatabase(pDb.get());
    dwg.setFilerType(type);
    pSource->dwgOutFields(&dwg);
    dwg.rewind();
    KaDbPlotSettingsPtr p = newSettings();
    pDb->addKaDbObject(p.get());
    ASSERT_EQ(p->dwgInFields(&dwg), eOk);
  }
  // One and not two: the kFileFiler pass counted the name once and the kCopyFiler pass added
  // nothing.
  EXPECT_EQ(dependencyCount(pDb.get(), L"Acad:PlotConfig", L"big.pc3"), 1);
  EXPECT_EQ(dependencyCount(pDb.get(), L"Acad:PlotStyle", L"mono.ctb"), 1);
}
