/*
 * Drives the plot settings validator, which checks a requested device, paper, scale, plot type or
 * style table, stores it in a settings object and recalculates the plot origin and scale where
 * needed. refreshLists has to run before the lists are used, and again once a host extension is
 * attached. For settings outside a database, setters such as setStdScale store their value and
 * then answer eNoDatabase. Three fixtures set the stage: one with the built-in papers alone, one
 * with a host's devices added, and one with a drawing whose plan view makes the computed areas
 * easy to predict.
 */
#include "KaCoreFixture.h"
#include "KaDbPlotSettingsImpl.h"
#include "KaDbPlotSettingsValidatorImpl.h"
#include "KaDbViewTable.h"
#include "KaDbViewTableRecord.h"
#include "KaDbViewportTable.h"
#include "KaDbViewportTableRecord.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"
#include "KaResultOf.h"
#include "KaRxObjectImpl.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Each test gets a validator of its own, so lists and papers held by one test's validator do not
// reach the next.
class Validator : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pValidator = KaRxObjectImpl<KaDbPlotSettingsValidatorImpl>::createObject();
    m_pValidator->refreshLists(nullptr);
  }
  void TearDown() override
  {
    // Let go while the base fixture it was created under is still set up.
    m_pValidator.release();
    KaCoreTest::TearDown();
  }
  // Gives settings outside a database. The model flag matters because it decides which plot types
  // the validator accepts.
  static KaDbPlotSettingsPtr newSettings(bool model = false)
  {
    KaDbPlotSettingsPtr p(KaDbPlotSettings::desc()->create());
    p->setModelType(model);
    return p;
  }
  KaSmartPtr<KaDbPlotSettingsValidatorImpl> m_pValidator;
};
} // namespace

TEST_F(Validator, ANewValidatorKnowsTheDeviceNoneOnly)
{
  std::vector<const wchar_t*> devices;
  m_pValidator->plotDeviceList(devices);
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(KaString(devices[0]), KaString(L"None"));
  std::vector<const wchar_t*> sheets;
  EXPECT_EQ(m_pValidator->plotStyleSheetList(sheets), eOk);
  EXPECT_TRUE(sheets.empty());
  KaDbPlotSettingsPtr p = newSettings();
  std::vector<const wchar_t*> media;
  ASSERT_EQ(m_pValidator->canonicalMediaNameList(p.get(), media), eOk);
  // With 46 built-in papers the valid indexes run from 0 to 45; index 46, tried below, gives an
  // empty name and no error.
  ASSERT_EQ(media.size(), 46u);
  EXPECT_EQ(KaString(media[0]), KaString(L"Letter_(8.50_x_11.00_Inches)"));
  EXPECT_EQ(KaString(media[45]), KaString(L"Sun_Standard_(900.00_x_1152.00_Pixels)"));
  // The canonical name is found in any letter case. Its locale name has spaces where the canonical
  // one has underscores.
  EXPECT_EQ(m_pValidator->getLocaleMediaName(p.get(), KaString(L"iso_a4_(210.00_x_297.00_mm)")),
            KaString(L"ISO A4 (210.00 x 297.00 MM)"));
  EXPECT_EQ(m_pValidator->getLocaleMediaName(p.get(), 46), KaString());
}

TEST_F(Validator, DeviceNoneChoosesLetterInMillimetres)
{
  KaDbPlotSettingsPtr p = newSettings();
  // The empty last argument names no paper, so the device's default is taken and m_preferredMedia
  // stays empty.
  ASSERT_EQ(m_pValidator->setPlotCfgName(p.get(), KaString(L"None"), KaString()), eOk);
  const KaDbPlotSettingsImpl* pImpl = KaDbPlotSettingsImpl::getImpl(p.get());
  EXPECT_EQ(pImpl->m_deviceName, KaString(L"none_device"));
  EXPECT_EQ(p->getCanonicalMediaName(), KaString(L"Letter_(8.50_x_11.00_Inches)"));
  // Sizes and margins are kept in millimetres even though the units read kInches: 8.5 x 25.4 =
  // 215.9, 11 x 25.4 = 279.4, and a quarter of an inch is 6.35.
  EXPECT_NEAR(pImpl->m_paperWidth, 215.9, 1e-9);
  EXPECT_NEAR(pImpl->m_paperHeight, 279.4, 1e-9);
  EXPECT_NEAR(pImpl->m_leftMargin, 6.35, 1e-9);
  EXPECT_NEAR(pImpl->m_bottomMargin, 6.35, 1e-9);
  EXPECT_NEAR(pImpl->m_rightMargin, 6.35000508, 1e-9);
  EXPECT_NEAR(pImpl->m_topMargin, 6.35000508, 1e-9);
  EXPECT_EQ(p->plotPaperUnits(), KaDbPlotSettings::kInches);
  EXPECT_TRUE(pImpl->m_preferredMedia.isEmpty());
  // A device the list does not have changes nothing.
  EXPECT_EQ(m_pValidator->setPlotCfgName(p.get(), KaString(L"Plotter.pc3"), KaString()), eInvalidInput);
  EXPECT_EQ(pImpl->m_deviceName, KaString(L"none_device"));
  // An empty name does not stand for None and is refused as well.
  EXPECT_EQ(m_pValidator->setPlotCfgName(p.get(), KaString(), KaString()), eInvalidInput);
}

TEST_F(Validator, MediaByCanonicalOrLocaleName)
{
  const struct
  {
    const wchar_t* name;
    KaResult result;
    // Stored values, in millimetres for the inch paper too: ANSI B is 11 x 25.4 = 279.4 by 17 x
    // 25.4 = 431.8. The VGA paper keeps its pixel counts and has no margins.
    double width, height, left, bottom;
    int units;
  } cases[] = {
      {L"ISO_A4_(210.00_x_297.00_MM)", eOk, 210, 297, 7.5, 20, 1},
      {L"ISO A3 (420.00 x 297.00 MM)", eOk, 420, 297, 7.5, 20, 1},
      {L"ANSI_B_(11.00_x_17.00_Inches)", eOk, 279.4, 431.8, 6.35, 19.05, 0},
      {L"VGA_(480.00_x_640.00_Pixels)", eOk, 480, 640, 0, 0, 2},
      {L"A4", eInvalidInput, 0, 0, 0, 0, 0},
      {L"", eInvalidInput, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases)
  {
    KaDbPlotSettingsPtr p = newSettings();
    EXPECT_EQ(m_pValidator->setCanonicalMediaName(p.get(), KaString(c.name)), c.result) << KaString(c.name).c_str();
    // A refused name must leave the fresh object without a paper. A4 fails because part of a name
    // is no match.
    if (c.result != eOk)
    {
      EXPECT_TRUE(p->getCanonicalMediaName().isEmpty());
      continue;
    }
    const KaDbPlotSettingsImpl* pImpl = KaDbPlotSettingsImpl::getImpl(p.get());
    // The name is stored as the caller spelled it, so ISO A3, asked for by its locale name, keeps
    // its spaces and is not turned into the canonical form.
    EXPECT_EQ(p->getCanonicalMediaName(), KaString(c.name));
    EXPECT_EQ(pImpl->m_preferredMedia, KaString(c.name));
    EXPECT_NEAR(pImpl->m_paperWidth, c.width, 1e-9);
    EXPECT_NEAR(pImpl->m_paperHeight, c.height, 1e-9);
    EXPECT_NEAR(pImpl->m_leftMargin, c.left, 1e-9);
    EXPECT_NEAR(pImpl->m_bottomMargin, c.bottom, 1e-9);
    EXPECT_EQ(pImpl->m_paperUnits, c.units);
  }
}

TEST_F(Validator, APaperOfItsOwnIsOfferedAsThePreviousPaperSize)
{
  const struct
  {
    int units;
    double width, height; // as stored: millimetres, or pixels
    // Inch sizes are converted for display: 254 / 25.4 = 10 and 127 / 25.4 = 5. Millimetres and
    // pixels are shown as stored.
    const wchar_t* locale;
  } cases[] = {
      {1, 100, 50, L"Previous paper size (100.00 x 50.00 Millimeters)"},
      {0, 254, 127, L"Previous paper size (10.00 x 5.00 Inches)"},
      {2, 640, 480, L"Previous paper size (640.00 x 480.00 Pixels)"},
  };
  // This name stands for the size the settings already hold, not for an entry of the built-in
  // list.
  const KaString userMedia(L"none_user_media");
  for (const auto& c : cases)
  {
    KaDbPlotSettingsPtr p = newSettings();
    KaDbPlotSettingsImpl* pImpl = KaDbPlotSettingsImpl::getImpl(p.get());
    pImpl->m_paperUnits = static_cast<KaInt16>(c.units);
    pImpl->m_paperWidth = c.width;
    pImpl->m_paperHeight = c.height;
    pImpl->m_leftMargin = pImpl->m_rightMargin = pImpl->m_topMargin = pImpl->m_bottomMargin = 0;
    ASSERT_EQ(m_pValidator->setCanonicalMediaName(p.get(), userMedia), eOk) << c.units;
    EXPECT_EQ(p->getCanonicalMediaName(), userMedia);
    EXPECT_EQ(m_pValidator->getLocaleMediaName(p.get(), userMedia), KaString(c.locale)) << c.units;
    std::vector<const wchar_t*> media;
    EXPECT_EQ(m_pValidator->canonicalMediaNameList(p.get(), media), eOk);
    // The 46 built-in papers and, after them, the settings' own one.
    ASSERT_EQ(media.size(), 47u) << c.units;
    EXPECT_EQ(KaString(media.back()), userMedia);
    // The size comes back as it was stored.
    EXPECT_NEAR(pImpl->m_paperWidth, c.width, 1e-9) << c.units;
    EXPECT_NEAR(pImpl->m_paperHeight, c.height, 1e-9) << c.units;
    EXPECT_EQ(pImpl->m_paperUnits, c.units);
    // Another paper chosen, the list holds the built-in papers only.
    const wchar_t* other = c.units == 2 ? L"VGA_(480.00_x_640.00_Pixels)" : L"ISO_A4_(210.00_x_297.00_MM)";
    EXPECT_EQ(m_pValidator->setCanonicalMediaName(p.get(), KaString(other)), eOk) << c.units;
    // Emptied first, so that the size below counts one answer only, whether or not the call clears
    // the vector itself.
    media.clear();
    EXPECT_EQ(m_pValidator->canonicalMediaNameList(p.get(), media), eOk);
    EXPECT_EQ(media.size(), 46u) << c.units;
    EXPECT_TRUE(m_pValidator->getLocaleMediaName(p.get(), userMedia).isEmpty());
  }
  // Records by index: past the end none, before the start the array's own error.
  KaDbPlotSettingsPtr p = newSettings();
  EXPECT_EQ(m_pValidator->getLocaleMediaName(p.get(), 0), KaString(L"Letter (8.50 x 11.00 Inches)"));
  EXPECT_TRUE(m_pValidator->getLocaleMediaName(p.get(), 46).isEmpty());
  EXPECT_EQ(kaResultOf([&] { m_pValidator->getLocaleMediaName(p.get(), -1); }), eInvalidIndex);
  // Zoom to paper on update: flag bit 12, nothing recalculated.
  for (bool on : {true, false})
  {
    EXPECT_EQ(m_pValidator->setZoomToPaperOnUpdate(p.get(), on), eOk);
    EXPECT_EQ((KaDbPlotSettingsImpl::getImpl(p.get())->m_flags & 4096) != 0, on);
  }
}

TEST_F(Validator, ClosestPaper)
{
  const struct
  {
    double width, height;
    int units;
    const wchar_t* paper;
    // True when the paper fits only after a turn: 640 x 480 pixels is answered with the 480 x 640
    // VGA paper, while A4 is listed in both directions and needs no turn.
    bool rotated;
  } cases[] = {
      {297, 210, 1, L"ISO_A4_(297.00_x_210.00_MM)", false},
      {210, 297, 1, L"ISO_A4_(210.00_x_297.00_MM)", false},
      {640, 480, 2, L"VGA_(480.00_x_640.00_Pixels)", true},
      {8.5, 11, 0, L"ANSI_A_(8.50_x_11.00_Inches)", false},
  };
  const auto& papers = KaDbPlotSettingsValidatorImpl::builtInPapers();
  for (const auto& c : cases)
  {
    bool rotated = false;
    const int index = KaDbPlotSettingsValidatorImpl::findClosestPaper(c.width, c.height, c.units, papers, false, rotated);
    // The index is used on papers next, so a negative answer has to end the test here.
    ASSERT_GE(index, 0);
    // Two listed papers carry the size 8.50 x 11.00 inches, Letter and ANSI A. The search answers
    // ANSI A, although Letter has index 0.
    EXPECT_EQ(papers[index].canonicalName, KaString(c.paper)) << c.width << "x" << c.height;
    EXPECT_EQ(rotated, c.rotated) << c.width << "x" << c.height;
  }
  KaDbPlotSettingsPtr p = newSettings();
  // Through the validator the same request also stores the turn, as a plot rotation of 90 degrees.
  ASSERT_EQ(m_pValidator->setClosestMediaName(p.get(), 640, 480, KaDbPlotSettings::kPixels, false), eOk);
  EXPECT_EQ(p->getCanonicalMediaName(), KaString(L"VGA_(480.00_x_640.00_Pixels)"));
  EXPECT_EQ(p->plotRotation(), KaDbPlotSettings::k90degrees);
}

TEST_F(Validator, StandardScales)
{
  const struct
  {
    double factor;
    // The type numbers do not follow the size of the factor: 1:8 is 34, while 1:16 is 22 and
    // 1000:1 is 33. A factor that has no type, such as 0.3, gives -1.
    int type;
  } cases[] = {{1.0, 16}, {0.5, 17}, {0.25, 18}, {0.125, 34}, {0.0625, 22}, {1000, 33}, {0.3, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(KaDbPlotSettingsValidatorImpl::findScaleType(c.factor), c.type) << c.factor;
  KaDbPlotSettingsPtr p = newSettings();
  // Without a database the values are stored and the recalculation answers that it has none.
  EXPECT_EQ(m_pValidator->setStdScale(p.get(), 0.125), eNoDatabase);
  EXPECT_EQ(p->stdScaleType(), 34);
  double numerator = 0, denominator = 0;
  // setStdScale writes the fraction along with the type: 0.125 becomes 1 to 8.
  p->getCustomPrintScale(numerator, denominator);
  EXPECT_EQ(numerator, 1.0);
  EXPECT_EQ(denominator, 8.0);
  // 0.3 has no type, and 35 and -1 are no type numbers. These are refused before anything is
  // stored, so the type is still 34 afterwards.
  EXPECT_EQ(m_pValidator->setStdScale(p.get(), 0.3), eInvalidInput);
  EXPECT_EQ(m_pValidator->setStdScaleType(p.get(), 35), eInvalidInput);
  EXPECT_EQ(m_pValidator->setStdScaleType(p.get(), -1), eInvalidInput);
  EXPECT_EQ(p->stdScaleType(), 34);
  // A denominator of zero is refused outright. 1 to 50 is stored and switches the standard scale
  // off, and eNoDatabase again comes from the recalculation.
  EXPECT_EQ(m_pValidator->setCustomPrintScale(p.get(), 1, 0), eInvalidInput);
  EXPECT_EQ(m_pValidator->setCustomPrintScale(p.get(), 1, 50), eNoDatabase);
  p->getCustomPrintScale(numerator, denominator);
  EXPECT_EQ(denominator, 50.0);
  EXPECT_FALSE(p->useStandardScale());
}

TEST_F(Validator, RefusedPlotTypesAndStyleSheets)
{
  KaDbPlotSettingsPtr pModel = newSettings(true);
  KaDbPlotSettingsPtr pPaper = newSettings(false);
  // The types on offer depend on the layout: kLayout is refused for the model and kLimits for a
  // paper layout. kWindow is refused here for fresh settings whose window has not been set.
  EXPECT_EQ(m_pValidator->setPlotType(pModel.get(), KaDbPlotSettings::kLayout), eInvalidInput);
  EXPECT_EQ(m_pValidator->setPlotType(pPaper.get(), KaDbPlotSettings::kLimits), eInvalidInput);
  EXPECT_EQ(m_pValidator->setPlotType(pPaper.get(), KaDbPlotSettings::kWindow), eInvalidInput);
  EXPECT_EQ(m_pValidator->setPlotType(pPaper.get(), static_cast<KaDbPlotSettings::PlotType>(6)), eInvalidInput);
  // After three refusals the type is still the default.
  EXPECT_EQ(pPaper->plotType(), KaDbPlotSettings::kLayout);
  EXPECT_EQ(m_pValidator->setPlotRotation(pPaper.get(), static_cast<KaDbPlotSettings::PlotRotation>(4)), eInvalidInput);
  // An empty name means no style table and needs no entry in the list. monochrome.ctb is refused
  // because the list is empty without a host.
  EXPECT_EQ(m_pValidator->setCurrentStyleSheet(pPaper.get(), KaString()), eOk);
  EXPECT_EQ(m_pValidator->setCurrentStyleSheet(pPaper.get(), KaString(L"monochrome.ctb")), eInvalidInput);
  EXPECT_TRUE(pPaper->getCurrentStyleSheet().isEmpty());
  EXPECT_EQ(m_pValidator->setPlotCfgName(nullptr, KaString(L"None"), KaString()), eInvalidInput);
}

// The plot origin of a centred plot follows the view of the layout: a window of the model, the extents of an
// empty model (nothing: the area stays empty), and a paper layout without its overall viewport (21, nothing
// changed).
TEST_F(Validator, PlotDataFollowsTheViewOfTheLayout)
{
  KaStaticRxObject<KaRoundTripHost> host;
  KaDbDatabasePtr pDb = host.createDatabase(true, KaDb::kMetric);
  struct Case
  {
    const char* name;
    bool model;
    KaDbPlotSettings::PlotType type;
    KaInt16 rotation;
    KaResult result;
    // Expected origin on a 297 x 210 sheet at 1:1. The 100 x 50 window gives (297 - 100) / 2 =
    // 98.5 and (210 - 50) / 2 = 80. Turned, it lies 50 wide and 100 high: (297 - 50) / 2 = 123.5
    // and (210 - 100) / 2 = 55. An empty area leaves half the sheet, 148.5 and 105. A value of -1
    // means that the origin is not checked.
    double originX, originY;
  };
  const Case cases[] = {
      {"window", true, KaDbPlotSettings::kWindow, 0, eOk, 98.5, 80},
      {"window turned", true, KaDbPlotSettings::kWindow, 1, eOk, 123.5, 55},
      {"extents of nothing", true, KaDbPlotSettings::kExtents, 0, eOk, 148.5, 105},
      {"display of a tilted view", true, KaDbPlotSettings::kDisplay, 0, eOk, -1, -1},
      {"paper without its overall viewport", false, KaDbPlotSettings::kDisplay, 0, eNullObjectId, 7, 7},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    KaDbPlotSettingsPtr p = newSettings(c.model);
    pDb->addKaDbObject(p.get());
    KaDbPlotSettingsImpl* pImpl = KaDbPlotSettingsImpl::getImpl(p.get());
    pImpl->m_paperWidth = 297;
    pImpl->m_paperHeight = 210;
    pImpl->m_paperUnits = 1;
    pImpl->m_rotation = c.rotation;
    pImpl->m_plotType = c.type;
    pImpl->m_windowMaxX = 100;
    pImpl->m_windowMaxY = 50;
    // 4 asks for a centred plot and 16 for the standard scale. Without the first, the origin would
    // not be computed from the plotted area.
    pImpl->m_flags |= 4 | 16;
    // No centring here comes to 7, so an untouched origin can be told from a computed one.
    pImpl->m_originX = pImpl->m_originY = 7;
    // Compared as a string, because == on two char pointers would compare addresses. The database
    // is shared by the cases, so the tilted direction stays for the case after this one; the
    // window and extents cases come earlier and see the view as it was created.
    if (std::string(c.name) == "display of a tilted view")
    {
      KaDbViewportTableRecordPtr pActive(
          KaSmartPtr<KaDbViewportTable>(pDb->getViewportTableId().safeOpenObject())->getActiveViewportId().safeOpenObject(
              KaDb::kForWrite));
      pActive->setViewDirection(KaGeVector3d(1, 1, 1));
    }
    EXPECT_EQ(m_pValidator->recalculatePlotData(p.get()), c.result);
    if (c.originX >= 0)
    {
      EXPECT_NEAR(pImpl->m_originX, c.originX, 1e-9);
      EXPECT_NEAR(pImpl->m_originY, c.originY, 1e-9);
    }
  }
}

// The image origin is the view's target seen from its eye, less the corner of the plotted area: a window
// plot of a view centred away from its target starts that far off.
TEST_F(Validator, ThePaperImageOriginFollowsTheTargetInTheEyesFrame)
{
  KaStaticRxObject<KaRoundTripHost> host;
  KaDbDatabasePtr pDb = host.createDatabase(true, KaDb::kMetric);
  const struct
  {
    KaGePoint2d centre;
    KaInt16 units;
    // The negated sum of window corner and view centre: corner (20, 10) and centre (10, 5) give
    // -(20 + 10) = -30 and -(10 + 5) = -15. With units 0, inches, a drawing unit counts as 25.4
    // millimetres, which makes -762 and -381.
    double imageX, imageY;
  } cases[] = {{{0, 0}, 1, -20, -10}, {{10, 5}, 1, -30, -15}, {{10, 5}, 0, -30 * 25.4, -15 * 25.4}};
  for (const auto& c : cases)
  {
    {
      KaDbViewportTableRecordPtr pActive(KaSmartPtr<KaDbViewportTable>(pDb->getViewportTableId().safeOpenObject())
                                             ->getActiveViewportId()
                                             .safeOpenObject(KaDb::kForWrite));
      // Direction, target and twist are set again for each case, so the centre is the one thing
      // that differs in the view. The record is closed at the end of this block, before the
      // recalculation reads the view.
      pActive->setViewDirection(KaGeVector3d::kZAxis);
      pActive->setTarget(KaGePoint3d::kOrigin);
      pActive->setViewTwist(0);
      pActive->setCenterPoint(c.centre);
    }
    KaDbPlotSettingsPtr p = newSettings(true);
    pDb->addKaDbObject(p.get());
    KaDbPlotSettingsImpl* pImpl = KaDbPlotSettingsImpl::getImpl(p.get());
    pImpl->m_paperWidth = 297;
    pImpl->m_paperHeight = 210;
    pImpl->m_paperUnits = c.units;
    pImpl->m_plotType = KaDbPlotSettings::kWindow;
    pImpl->m_windowMinX = 20;
    pImpl->m_windowMinY = 10;
    pImpl->m_windowMaxX = 100;
    pImpl->m_windowMaxY = 50;
    ASSERT_EQ(m_pValidator->recalculatePlotData(p.get()), eOk);
    EXPECT_NEAR(pImpl->m_imageOriginX, c.imageX, 1e-9) << c.centre.x << " " << c.units;
    EXPECT_NEAR(pImpl->m_imageOriginY, c.imageY, 1e-9) << c.centre.x << " " << c.units;
  }
}

namespace
{
// A host with one plotter of two papers whose margins it gives on request, and one style table.
class HostDevices : public KaDbPlotSettingsValidatorPE
{
public:
  KaResult fillDeviceList(std::vector<KaString>& devices) override
  {
    // The tests find this plotter at index 1, after None.
    devices.push_back(KaString(L"Host Plotter"));
    return eOk;
  }
  // Lists the papers with names and sizes but leaves the margins to fillMediaInfo, which the
  // validator calls when a paper is chosen. With failList set, the device has no papers to offer.
  KaResult fillMediaList(const KaString&, std::vector<psvPaperInfo>& media, bool) override
  {
    if (failList)
      return eInvalidInput;
    struct Paper
    {
      const wchar_t* canonical;
      const wchar_t* locale;
      double width;
    };
    for (const Paper& paper : {Paper{L"A_1", L"Paper A", 100.0}, Paper{L"B_2", L"Paper B", 300.0}})
    {
      psvPaperInfo info;
      info.canonicalName = paper.canonical;
      info.localeName = paper.locale;
      info.width = paper.width;
      info.height = 200;
      media.push_back(info);
    }
    return eOk;
  }
  KaResult getDefaultMediaName(const KaString&, KaString& name) override
  {
    // This is the locale name of B_2 in lower case, so the validator has to look by locale name
    // and ignore the letter case.
    name = L"paper b";
    return eOk;
  }
  KaResult fillMediaInfo(const KaString&, psvPaperInfo& info) override
  {
    // Counted before the outcome is decided, so failed requests count too. The margins are written
    // into the caller's record on success only.
    ++infoCalls;
    if (infoResult != eOk)
      return infoResult;
    info.left = info.bottom = info.right = info.top = 5;
    return eOk;
  }
  KaResult fillStyleSheetList(std::vector<KaString>& sheets, KaDbDatabase*) override
  {
    sheets.push_back(KaString(L"mono.ctb"));
    return eOk;
  }
  // Tests change failList and infoResult between calls to make the host fail at a chosen point,
  // and read infoCalls to see how often margins were asked for.
  bool failList = false;
  KaResult infoResult = eOk;
  int infoCalls = 0;
};

class HostValidator : public Validator
{
protected:
  void SetUp() override
  {
    Validator::SetUp();
    // The extension is attached to the validator's class, not to one validator. The base SetUp
    // filled the lists without it, so they have to be refreshed once more.
    KaDbPlotSettingsValidator::desc()->addX(KaDbPlotSettingsValidatorPE::desc(), &m_host);
    m_pValidator->refreshLists(nullptr);
  }
  void TearDown() override
  {
    // Detached while m_host still exists, because the class description outlives the test and
    // would go on referring to the destroyed member.
    KaDbPlotSettingsValidator::desc()->delX(KaDbPlotSettingsValidatorPE::desc());
    Validator::TearDown();
  }
  KaStaticRxObject<HostDevices> m_host;
};
} // namespace

TEST_F(HostValidator, TheHostsDevicesPapersAndStyleTablesAreOffered)
{
  std::vector<const wchar_t*> devices, sheets;
  m_pValidator->plotDeviceList(devices);
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(KaString(devices[1]), KaString(L"Host Plotter"));
  m_pValidator->plotStyleSheetList(sheets);
  ASSERT_EQ(sheets.size(), 1u);

  // The default paper is named by its locale name; its margins are fetched once, when first chosen.
  KaDbPlotSettingsPtr p = newSettings();
  // The device is found in any letter case, and its name is stored as the caller spelled it.
  ASSERT_EQ(m_pValidator->setPlotCfgName(p.get(), KaString(L"host plotter"), KaString()), eOk);
  EXPECT_EQ(p->getPlotCfgName(), KaString(L"host plotter"));
  EXPECT_EQ(p->getCanonicalMediaName(), KaString(L"B_2"));
  double width = 0, height = 0, left = 0, bottom = 0, right = 0, top = 0;
  p->getPlotPaperSize(width, height);
  p->getPlotPaperMargins(left, bottom, right, top);
  // The width comes from fillMediaList and the margin from fillMediaInfo, so both calls have ended
  // up in the settings.
  EXPECT_EQ(width, 300);
  EXPECT_EQ(top, 5);
  EXPECT_EQ(m_host.infoCalls, 1);
  ASSERT_EQ(m_pValidator->setCanonicalMediaName(p.get(), KaString(L"B_2")), eOk);
  EXPECT_EQ(m_host.infoCalls, 1);

  // The host's failure to complete a paper is handed back; a device without papers is refused.
  m_host.infoResult = eNotApplicable;
  // A_1 has not been completed yet, so the host is asked for its margins and its error code comes
  // back unchanged. B_2 would not ask again.
  EXPECT_EQ(m_pValidator->setCanonicalMediaName(p.get(), KaString(L"A_1")), eNotApplicable);
  // Set before the refresh, so that the papers are listed anew and the device is left without any.
  m_host.failList = true;
  m_pValidator->refreshLists(nullptr);
  EXPECT_EQ(m_pValidator->setPlotCfgName(newSettings().get(), KaString(L"Host Plotter"), KaString()), eInvalidInput);
}

// A listed table is taken, in a drawing or outside one; an unlisted one is refused.
TEST_F(HostValidator, StyleTablesOfTheList)
{
  KaDbPlotSettingsPtr pLoose = newSettings();
  // MONO.ctb matches the listed mono.ctb, and the caller's spelling is what gets stored.
  EXPECT_EQ(m_pValidator->setCurrentStyleSheet(pLoose.get(), KaString(L"MONO.ctb")), eOk);
  EXPECT_EQ(pLoose->getCurrentStyleSheet(), KaString(L"MONO.ctb"));
  EXPECT_EQ(m_pValidator->setCurrentStyleSheet(pLoose.get(), KaString(L"other.ctb")), eInvalidInput);
  EXPECT_EQ(m_pValidator->setCurrentStyleSheet(pLoose.get(), KaString()), eOk);
  EXPECT_TRUE(pLoose->getCurrentStyleSheet().isEmpty());

  KaStaticRxObject<KaRoundTripHost> host;
  KaDbDatabasePtr pDb = host.createDatabase(true, KaDb::kMetric);
  KaDbPlotSettingsPtr pResident = newSettings();
  pDb->addKaDbObject(pResident.get());
  EXPECT_EQ(m_pValidator->setCurrentStyleSheet(pResident.get(), KaString(L"mono.ctb")), eOk);
  EXPECT_EQ(m_pValidator->setCurrentStyleSheet(pResident.get(), KaString(L"other.ctb")), eInvalidInput);
}

// The look-ups of the built-in papers and the shape of a page.
TEST_F(Validator, PaperLookUpsAndPageShape)
{
  const std::vector<KaDbPlotPaperInfo>& papers = KaDbPlotSettingsValidatorImpl::builtInPapers();
  // Canonical names match in any letter case. The locale spelling with spaces, tried next, is no
  // match for this method and gives null, unlike in setCanonicalMediaName, which takes both.
  const KaDbPlotPaperInfo* pA4 =
      KaDbPlotSettingsValidatorImpl::findPaperByCanonicalName(KaString(L"iso_a4_(297.00_x_210.00_mm)"), papers);
  ASSERT_NE(pA4, nullptr);
  EXPECT_EQ(pA4->width, 297);
  EXPECT_EQ(KaDbPlotSettingsValidatorImpl::findPaperByCanonicalName(KaString(L"ISO A4 (297.00 x 210.00 MM)"), papers),
            nullptr);
  KaDbPlotSettingsPtr p = newSettings();
  ASSERT_EQ(m_pValidator->setCanonicalMediaName(p.get(), KaString(L"ISO_A4_(210.00_x_297.00_MM)")), eOk);
  EXPECT_TRUE(KaDbPlotSettingsValidatorImpl::isWLessH(p.get()));
  EXPECT_EQ(p->getLeftMargin(), 7.5);
  EXPECT_EQ(p->getBottomMargin(), 20);
  EXPECT_EQ(p->getRightMargin(), 7.5);
  EXPECT_EQ(p->getTopMargin(), 20);
  for (const int rotation : {0, 1, 2, 3})
  {
    // The rotation is stored before the recalculation answers eNoDatabase, as isHWSwap then shows:
    // the quarter turns 1 and 3 swap width and height, while 0 and 2 do not.
    ASSERT_EQ(m_pValidator->setPlotRotation(p.get(), static_cast<KaDbPlotSettings::PlotRotation>(rotation)),
              eNoDatabase);
    EXPECT_EQ(KaDbPlotSettingsValidatorImpl::isHWSwap(p.get()), rotation % 2 == 1) << rotation;
  }
}

namespace
{
// Bits of m_flags: 4 centres the plot and 16 selects the standard scale.
constexpr KaInt16 kPlotAreaCentred = 4;
constexpr KaInt16 kPlotAreaStandardScale = 16;

// The plotted area of a model layout, for each kind of plot: what the scale to fit, the image origin and the
// centred origin become.
class PlotArea : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pValidator = KaRxObjectImpl<KaDbPlotSettingsValidatorImpl>::createObject();
    m_pValidator->refreshLists(nullptr);
    m_pDb = m_host.createDatabase(true, KaDb::kMetric);
    // A plan view of the model centred on its target at the origin.
    KaDbViewportTableRecordPtr pActive(KaSmartPtr<KaDbViewportTable>(m_pDb->getViewportTableId().safeOpenObject())
                                           ->getActiveViewportId()
                                           .safeOpenObject(KaDb::kForWrite));
    // With target and centre at the origin and no twist, view and model coordinates agree, so the
    // expected origins can be read straight from the plotted area.
    pActive->setViewDirection(KaGeVector3d::kZAxis);
    pActive->setTarget(KaGePoint3d::kOrigin);
    pActive->setViewTwist(0);
    pActive->setCenterPoint(KaGePoint2d(0, 0));
  }
  void TearDown() override
  {
    // The database is released while m_host, the host that created it, still exists; as a member,
    // the host goes only after TearDown.
    m_pDb.release();
    m_pValidator.release();
    KaCoreTest::TearDown();
  }
  // Settings of the model layout on an A4 landscape sheet in millimetres, plotted 1:1 and centred.
  KaDbPlotSettingsPtr newSettings(KaDbPlotSettings::PlotType type)
  {
    KaDbPlotSettingsPtr p(KaDbPlotSettings::desc()->create());
    p->setModelType(true);
    // The recalculation needs a database, so the settings cannot stay loose as in the Validator
    // fixture.
    m_pDb->addKaDbObject(p.get());
    KaDbPlotSettingsImpl* pImpl = KaDbPlotSettingsImpl::getImpl(p.get());
    pImpl->m_paperWidth = 297;
    pImpl->m_paperHeight = 210;
    pImpl->m_paperUnits = 1;
    pImpl->m_plotType = type;
    // Type 16 goes with the factor 1.0. One drawing unit then takes one millimetre, and the
    // plotted area can be subtracted from the sheet directly.
    pImpl->m_stdScaleType = 16;
    pImpl->m_stdScale = 1.0;
    pImpl->m_flags |= kPlotAreaCentred | kPlotAreaStandardScale;
    // A starting value that none of the expected origins equals, so a test can see whether the
    // origin was written.
    pImpl->m_originX = pImpl->m_originY = 7;
    return p;
  }
  // Adds a view centred on the origin, whose lower left corner is therefore (-width / 2, -height /
  // 2). The table and the record are closed on return, which leaves the caller free to open them
  // again.
  KaDbObjectId addView(const wchar_t* name, double width, double height)
  {
    KaDbViewTablePtr pTable = KaDbViewTable::cast(m_pDb->getViewTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbViewTableRecordPtr p = KaDbViewTableRecord::createObject();
    p->setName(KaString(name));
    p->setWidth(width);
    p->setHeight(height);
    p->setCenterPoint(KaGePoint2d(0, 0));
    return pTable->add(p.get());
  }

  KaStaticRxObject<KaRoundTripHost> m_host;
  KaDbDatabasePtr m_pDb;
  KaSmartPtr<KaDbPlotSettingsValidatorImpl> m_pValidator;
};
} // namespace

TEST_F(PlotArea, EachKindOfPlotCentresWhatItShows)
{
  // Put in order, the limits run from (10, 20) to (110, 70), an area of 100 x 50.
  m_pDb->setLIMMIN(KaGePoint2d(110, 70));
  m_pDb->setLIMMAX(KaGePoint2d(10, 20)); // given turned: the corners are ordered
  addView(L"Front", 40, 20);
  const struct
  {
    const char* what;
    KaDbPlotSettings::PlotType type;
    const wchar_t* view;
    // The image origin is the negated lower left corner of the area, and the plot origin is half
    // of what the sheet has left over. The limits give -10, -20 and (297 - 100) / 2 = 98.5, (210 -
    // 50) / 2 = 80. Front, 40 x 20 around the origin, gives 20, 10 and 128.5, 95. An empty area
    // gives 0, 0 and half the sheet.
    double imageX, imageY, originX, originY;
  } cases[] = {
      {"limits of a plan view", KaDbPlotSettings::kLimits, nullptr, -10, -20, 98.5, 80},
      {"a named view", KaDbPlotSettings::kView, L"Front", 20, 10, 128.5, 95},
      {"the layout itself: nothing in the model", KaDbPlotSettings::kLayout, nullptr, 0, 0, 148.5, 105},
  };
  for (const auto& c : cases)
  {
    KaDbPlotSettingsPtr p = newSettings(c.type);
    KaDbPlotSettingsImpl* pImpl = KaDbPlotSettingsImpl::getImpl(p.get());
    // The name is looked up in the database, so the view has to be in the table by now.
    if (c.view)
      pImpl->setPlotViewName(m_pDb.get(), KaString(c.view));
    ASSERT_EQ(m_pValidator->recalculatePlotData(p.get()), eOk) << c.what;
    EXPECT_NEAR(pImpl->m_imageOriginX, c.imageX, 1e-9) << c.what;
    EXPECT_NEAR(pImpl->m_imageOriginY, c.imageY, 1e-9) << c.what;
    EXPECT_NEAR(pImpl->m_originX, c.originX, 1e-9) << c.what;
    EXPECT_NEAR(pImpl->m_originY, c.originY, 1e-9) << c.what;
  }
}

TEST_F(PlotArea, ANamedViewThatIsNotThereChangesNothing)
{
  for (const wchar_t* name : {L"", L"Gone"})
  {
    KaDbPlotSettingsPtr p = newSettings(KaDbPlotSettings::kView);
    KaDbPlotSettingsImpl* pImpl = KaDbPlotSettingsImpl::getImpl(p.get());
    // The empty name skips this block and stands for settings that were never given a view.
    if (*name)
    {
      // Named once, then taken out of the table.
      addView(name, 40, 20);
      // The name must be resolved while the record still exists; the erase below then leaves the
      // settings pointing to a view that is gone.
      pImpl->setPlotViewName(m_pDb.get(), KaString(name));
      KaDbViewTablePtr pTable = KaDbViewTable::cast(m_pDb->getViewTableId().safeOpenObject(KaDb::kForRead).get());
      ASSERT_EQ(pTable->getAt(KaString(name)).safeOpenObject(KaDb::kForWrite)->erase(), eOk);
    }
    pImpl->m_imageOriginX = 3;
    // Any failure will do, since the two cases may end with different codes. What counts is that
    // the 3 and the 7s stored beforehand are still there.
    EXPECT_NE(m_pValidator->recalculatePlotData(p.get()), eOk) << KaString(name).toUtf8();
    EXPECT_EQ(pImpl->m_imageOriginX, 3.0);
    EXPECT_EQ(pImpl->m_originX, 7.0);
    EXPECT_EQ(pImpl->m_originY, 7.0);
  }
}

TEST_F(PlotArea, ScaleToFitOnAPaperInInches)
{
  const struct
  {
    const char* what;
    // Half the paper width on both sides leaves a printable width of zero, for which no ratio can
    // be formed. The scale then falls back to 1:1.
    double margin; // left and right alike
    // The 100 x 200 window against the printable area gives 100 / 215.9 = 0.463 and 200 / 279.4 =
    // 0.716. The larger ratio decides, so that both sides fit. Times 25.4 for a paper in inches
    // this is about 18.18, which is 200 units on 11 inches.
    double denominator;
  } cases[] = {
      {"the window fits the printable area", 0, std::max(100 / 215.9, 200 / 279.4) * 25.4},
      {"no printable width: one to one", 215.9 / 2, 1.0},
  };
  for (const auto& c : cases)
  {
    KaDbPlotSettingsPtr p = newSettings(KaDbPlotSettings::kWindow);
    KaDbPlotSettingsImpl* pImpl = KaDbPlotSettingsImpl::getImpl(p.get());
    pImpl->m_paperWidth = 215.9;
    pImpl->m_paperHeight = 279.4;
    pImpl->m_paperUnits = 0;
    pImpl->m_leftMargin = pImpl->m_rightMargin = c.margin;
    pImpl->m_windowMaxX = 100;
    pImpl->m_windowMaxY = 200;
    // Type 0 asks for the scale to fit. The recalculation leaves both this type and the standard
    // scale flag as they are and writes only the resulting numbers.
    pImpl->m_stdScaleType = 0;
    // A value to be overwritten: the fitted scale is expressed as 1 to the denominator.
    pImpl->m_customNumerator = 3;
    ASSERT_EQ(m_pValidator->recalculatePlotData(p.get()), eOk) << c.what;
    EXPECT_EQ(pImpl->m_stdScaleType, 0) << c.what;
    EXPECT_NE(pImpl->m_flags & kPlotAreaStandardScale, 0) << c.what;
    EXPECT_EQ(pImpl->m_customNumerator, 1.0) << c.what;
    EXPECT_NEAR(pImpl->m_customDenominator, c.denominator, 1e-12) << c.what;
    // The same scale as a single factor, about 1 / 18.18 = 0.055 in the first case.
    EXPECT_NEAR(pImpl->m_stdScale, 1.0 / c.denominator, 1e-12) << c.what;
  }
}
