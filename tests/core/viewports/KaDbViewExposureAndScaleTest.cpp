/*
 * Checks what a named view stores in xrecords under its extension dictionary, namely exposure
 * settings and an annotation scale, and what it passes on to viewport traits and to a camera
 * service. The fixture makes a database with one view, "Front", and the tests reopen that view
 * through view() whenever they need it. Values are written through the view and read back, while
 * codesUnder looks at the raw records behind them. The camera tests depend on whether a service is
 * registered under "CameraEnabler".
 */
#include "../tables/KaTablesFixture.h"
#include "KaDbScale.h"
#include "KaDbCameraUpdater.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDefaultScales.h"
#include "KaDbDictionary.h"
#include "KaDbToneOperatorParameters.h"
#include "KaDbViewAnnotationScale.h"
#include "KaDbViewTable.h"
#include "KaDbViewTableRecord.h"
#include "KaDbXrecord.h"
#include "KaResBuf.h"
#include "KaDbViewTraits.h"
#include "KaGiRecordingViewportTraits.h"
#include "KaGiRecordingDraw.h"

#include <vector>

namespace
{
class ViewExtras : public KaTablesTest
{
protected:
  void SetUp() override
  {
    KaTablesTest::SetUp();
    kadbCreateStandardTables(m_pDb.get());
    KaDbDatabaseFiling(m_pDb.get()).namedObjectsDictionaryId() = m_pDb->addKaDbObject(KaDbDictionary::createObject());
    KaDbViewTablePtr pTable = KaDbViewTable::cast(m_pDb->getViewTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbViewTableRecordPtr pView = KaDbViewTableRecord::createObject();
    pView->setName(L"Front");
    m_view = pTable->add(pView.get());
  }
  // Opens the view anew on each call. When the result is used as a temporary, its reference goes
  // at the end of the statement, so a later call can open the view in another mode.
  KaDbViewTableRecordPtr view(KaDb::OpenMode mode = KaDb::kForRead)
  {
    return KaDbViewTableRecord::cast(m_view.safeOpenObject(mode).get());
  }
  // Returns the type codes of the xrecord under the key, in stored order, or an empty list if
  // there is no such record. The view must already have an extension dictionary.
  std::vector<int> codesUnder(const wchar_t* key)
  {
    KaDbDictionaryPtr pDict = KaDbDictionary::cast(view()->extensionDictionary().safeOpenObject(KaDb::kForRead).get());
    KaSmartPtr<KaDbXrecord> pRecord = KaDbXrecord::cast(pDict->getAt(KaString(key)).openObject(KaDb::kForRead).get());
    std::vector<int> codes;
    if (!pRecord.isNull())
      for (KaResBufPtr p = pRecord->rbChain(); !p.isNull(); p = p->next())
        codes.push_back(p->restype());
    return codes;
  }
  KaDbObjectId m_view;
};

TEST_F(ViewExtras, ExposureSettingsRoundTripThroughTheirXrecords)
{
  KaGiToneOperatorParametersStatic defaults;
  KaGiToneOperatorParametersStatic got;
  // Moves got away from the defaults, so the comparison below fails if the call leaves its
  // argument untouched.
  got.setBrightness(1.0);
  view()->toneOperatorParameters(got);
  EXPECT_TRUE(got == defaults) << "nothing stored: the defaults";

  KaGiPhotographicExposureParametersStatic photo;
  photo.setBrightness(65.0);
  photo.setMidTones(1.5);
  photo.setIsActive(false);
  photo.setWhiteColor(KaCmEntityColor(10, 20, 30));
  photo.setExteriorDaylight(KaGiToneOperatorParameters::kDaylightOn);
  photo.setExposure(9.5);
  photo.setWhitePoint(5000.0);
  view(KaDb::kForWrite)->setToneOperatorParameters(photo);
  // A single set call writes two records, one with the general tone values and one with the
  // photographic values. The order of codes is part of the stored form, so it is compared too.
  EXPECT_EQ(codesUnder(L"ZUZO_XREC_TONE_OPERATOR_INFO"),
            (std::vector<int>{70, 40, 71, 72, 62, 420, 291, 73, 41, 42, 43, 74}));
  EXPECT_EQ(codesUnder(L"ZUZO_XREC_PHOTOGRAPHIC_TONE_OPERATOR_INFO"), (std::vector<int>{70, 41, 40, 41, 42, 43}));

  KaGiPhotographicExposureParametersStatic back;
  view()->toneOperatorParameters(back);
  // The cast picks the comparison of the base parameters; the photographic values are checked one
  // by one below.
  EXPECT_TRUE(static_cast<const KaGiToneOperatorParameters&>(back) == photo);
  EXPECT_EQ(back.exposure(), 9.5);
  EXPECT_EQ(back.whitePoint(), 5000.0);
  // The low 24 bits hold the colour components and are compared with the input. The top byte is
  // checked separately against a fixed value.
  EXPECT_EQ(back.whiteColor().color() & 0x00FFFFFFu, photo.whiteColor().color() & 0x00FFFFFFu);
  EXPECT_EQ(back.whiteColor().color() >> 24, 0xC2u);

  // Plain parameters take the tone operator's values only.
  KaGiToneOperatorParametersStatic plain;
  view()->toneOperatorParameters(plain);
  EXPECT_EQ(plain.brightness(), 65.0);
}

TEST_F(ViewExtras, AViewHandsItsSceneLightingAndExposureToViewportTraits)
{
  // The drawing's active render settings, found, never made.
  const KaDbObjectId settings = m_pDb->addKaDbObject(KaDbXrecord::createObject());
  KaDbDictionary::cast(m_pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForWrite).get())
      ->setAt(KaString(L"ACAD_RENDER_ACTIVE_SETTINGS"), KaDbObjectPtr(settings.safeOpenObject(KaDb::kForWrite)).get());
  EXPECT_EQ(kadbGetActiveRenderSettingsObjectId(m_pDb.get()), settings);
  // No entry was filed for the environment, so the lookup gives a null id and makes nothing.
  EXPECT_TRUE(kadbGetRenderEnvironmentObjectId(m_pDb.get()).isNull());
  // The order of the cases matters: the first needs the view untouched, and the second changes it
  // for good.
  const struct
  {
    const char* what;
    // Marks the case that changes the view before the check; it is not the state of the lighting,
    // which that case turns off.
    bool lighting;
    double toneBrightness; // 0: nothing stored
    // The expected calls in order. With the lighting off no "lighting type" is passed on, although
    // a type was set, and a visual style is sent first if the view has one.
    std::vector<std::string> calls;
  } cases[] = {
      {"defaults", false, 0,
       {"lighting on", "lighting type 1", "ambient 256", "brightness 0", "contrast 0", "settings", "tone"}},
      {"lighting off and a style", true, 70,
       {"visualStyle", "lighting off", "ambient 256", "brightness 0", "contrast 0", "settings", "tone"}},
  };
  for (const auto& c : cases)
  {
    if (c.lighting)
    {
      // Lives until the end of this block, so the write access is over before view() opens the
      // view for reading below.
      KaDbViewTableRecordPtr pView = view(KaDb::kForWrite);
      pView->setDefaultLightingOn(false);
      pView->setDefaultLightingType(1);
      pView->setVisualStyle(settings);
      KaGiPhotographicExposureParametersStatic photo;
      photo.setBrightness(c.toneBrightness);
      pView->setToneOperatorParameters(photo);
    }
    KaGiRecordingViewportTraits traits;
    view()->setAttributes(&traits);
    EXPECT_EQ(traits.calls, c.calls) << c.what;
    // With nothing stored the traits still receive tone parameters, with the default brightness of
    // 50.
    EXPECT_EQ(traits.toneBrightness, c.toneBrightness == 0 ? 50.0 : c.toneBrightness) << c.what;
    EXPECT_EQ(traits.photographic, c.lighting) << c.what;
  }
  // Other traits get nothing of it; a view is drawable.
  KaGiRecordingDraw draw;
  // A recording draw is not viewport traits, so the call does nothing with it and returns 0.
  EXPECT_EQ(view()->setAttributes(&draw), 0u);
  EXPECT_EQ(view(KaDb::kForWrite)->drawable(), view().get());
  EXPECT_EQ(codeOf([&] { kadbTransmitToneOperatorParameters(nullptr, nullptr); }), eNullObjectPointer);
}

TEST_F(ViewExtras, WithoutTheCameraModuleTheCamerasStayAsTheyAre)
{
  // False means that no service was found. This relies on the test below taking its own service
  // out again.
  EXPECT_FALSE(kadbInitialUpdateViewTableRecordCameras(m_pDb.get()));
  EXPECT_FALSE(kadbInitialUpdateViewTableRecordCameras(nullptr));
}

// A camera module's service that counts what it is asked.
class FakeCameras : public KaDbCameraUpdater
{
public:
  // Reference counting is left empty because the object lives on the test's stack and must not be
  // deleted by a release.
  void addRef() override {}
  void release() override {}
  void updateViewTableRecordCameras(KaDbDatabase*) override { ++m_all; }
  void updateViewTableRecordCamera(KaDbViewTableRecord*) override { ++m_one; }
  int m_all = 0;
  int m_one = 0;
};

TEST_F(ViewExtras, TheCameraModuleUpdatesTheCamerasOfViews)
{
  FakeCameras cameras;
  karxServiceDictionary()->putAt(KaString(L"CameraEnabler"), &cameras);
  EXPECT_TRUE(kadbInitialUpdateViewTableRecordCameras(m_pDb.get()));
  EXPECT_EQ(cameras.m_all, 1);
  {
    KaDbViewTablePtr pTable = KaDbViewTable::cast(m_pDb->getViewTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbViewTableRecordPtr pView = KaDbViewTableRecord::createObject();
    pView->setName(L"Top");
    pTable->add(pView.get());
  }
  // Read after the block has dropped its references, so an update made while the new record closes
  // is counted as well.
  EXPECT_EQ(cameras.m_one, 1) << "a new view";
  view(KaDb::kForWrite)->setViewTwist(0.5);
  EXPECT_EQ(cameras.m_one, 1) << "a view without a camera";
  // The dictionary outlives this test, while cameras is a local object. Left registered, it would
  // be a dangling pointer and would also break the test that expects no service.
  karxServiceDictionary()->remove(KaString(L"CameraEnabler"));
}

TEST_F(ViewExtras, AnnotationScaleOfAView)
{
  // Fills the scale list, where the unit scale for a view without a stored entry is looked up.
  kadbInitializeAnnotationScales(m_pDb.get());
  // Nothing stored: the unit scale of the list.
  KaSmartPtr<KaDbAnnotationScale> pScale = kadbViewAnnotationScale(view().get());
  ASSERT_FALSE(pScale.isNull());
  double ratio = 0;
  ASSERT_EQ(pScale->getScale(ratio), eOk);
  EXPECT_EQ(ratio, 1.0);

  EXPECT_EQ(pScale->getName(), KaString(L"1:1"));
  EXPECT_EQ(kadbSetViewAnnotationScale(view(KaDb::kForWrite).get(), pScale.get()), eOk);
  // The record holds one item, code 340, which carries the object id of the scale and not its name
  // or ratio.
  EXPECT_EQ(codesUnder(L"ZUZO_XREC_VTR_ANNOSCALE_DATA"), (std::vector<int>{340}));

  // A stored entry names the view's scale.
  KaDbObjectId half;
  KaString halfName;
  {
    KaDbDictionaryPtr pList =
        KaDbDictionary::cast(m_pDb->getScaleListDictionaryId(true).safeOpenObject(KaDb::kForRead).get());
    // Takes the first entry that is not the unit scale, whatever its ratio; the null test on half
    // keeps later entries from replacing it.
    for (KaDbDictionaryIteratorPtr it = pList->newIterator(KaRx::kDictCollated); !it->done(); it->next())
      if (KaDbScalePtr pEntry = KaDbScale::cast(it->objectId().openObject(KaDb::kForRead).get());
          !pEntry.isNull() && !pEntry->isUnitScale() && half.isNull())
      {
        half = it->objectId();
        halfName = pEntry->scaleName();
      }
  }
  ASSERT_FALSE(half.isNull());
  {
    // Writes the entry by hand, in place of the one stored above, so that reading is checked apart
    // from kadbSetViewAnnotationScale.
    KaSmartPtr<KaDbXrecord> pRecord =
        view(KaDb::kForWrite)->createXrecord(KaString(L"ZUZO_XREC_VTR_ANNOSCALE_DATA"), KaDb::kDrcIgnore);
    KaResBufPtr pChain = KaResBuf::newRb(340);
    pChain->setObjectId(half);
    pRecord->setFromRbChain(pChain.get());
  }
  KaSmartPtr<KaDbAnnotationScale> pHalf = kadbViewAnnotationScale(view().get());
  EXPECT_EQ(pHalf->getName(), halfName);
  EXPECT_FALSE(pHalf->getIsTemporaryScale());

  // Created from the class alone and never added to the list, so there is no entry whose id could
  // be stored.
  KaSmartPtr<KaDbAnnotationScale> pLoose = KaDbAnnotationScale::cast(KaDbAnnotationScale::desc()->create().get());
  EXPECT_EQ(kadbSetViewAnnotationScale(view(KaDb::kForWrite).get(), pLoose.get()), eInvalidInput);
}
} // namespace
