// What a new drawing starts with beside its header: its own dimension variables in the set of its
// measurement system, and its times.
#include "KaCoreFixture.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbHostAppServices.h"
#include "KaDbLayout.h"
#include "KaDbViewportTable.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbSysVarDict.h"
#include "KaDimensionInfo.h"
#include "KaResBuf.h"
#include "KaResultOf.h"
#include "KaRxDynamicLinker.h"
#include "KaRxNamedModule.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"

#include <string>

namespace
{
class NewDrawingDefaults : public KaCoreTest
{
protected:
  void TearDown() override
  {
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  KaStaticRxObject<KaRoundTripHost> m_host;
  KaDbDatabasePtr m_pDb;
};
} // namespace

TEST_F(NewDrawingDefaults, TheDimensionVariablesFollowTheMeasurementSystem)
{
  const struct
  {
    KaDb::MeasurementValue measurement;
    double dimasz;
    double dimaltf;
    KaInt16 dimtad;
    KaUInt8 dimzin;
    KaInt16 dimdsep;
  } cases[] = {{KaDb::kEnglish, 0.18, 25.4, 0, 0, L'.'}, {KaDb::kMetric, 2.5, 0.03937007874016, 1, 8, L','}};
  for (const auto& c : cases)
  {
    m_pDb = m_host.createDatabase(true, c.measurement);
    const std::string what = "measurement " + std::to_string(static_cast<int>(c.measurement));
    EXPECT_EQ(m_pDb->dimasz(), c.dimasz) << what;
    EXPECT_EQ(m_pDb->dimaltf(), c.dimaltf) << what;
    EXPECT_EQ(m_pDb->dimtad(), c.dimtad) << what;
    EXPECT_EQ(m_pDb->dimzin(), c.dimzin) << what;
    EXPECT_EQ(m_pDb->dimdsep(), c.dimdsep) << what;
    // Every one of them, as the record's default for the drawing's measurement gives it; DIMTXSTY names the
    // drawing's standard text style.
#define KA_EXPECT_DIM_DEFAULT(Name, name, ...)                                                      \
  if (std::string(#name) != "dimtxsty")                                                             \
    EXPECT_TRUE(m_pDb->name() == KaDimensionInfo::defVal##Name(c.measurement)) << what << " " #name;
    KA_DIMENSION_VARIABLES(KA_EXPECT_DIM_DEFAULT)
#undef KA_EXPECT_DIM_DEFAULT
    m_pDb.release();
  }
}

TEST_F(NewDrawingDefaults, TimesStartNowWithTheirMillisecondOffsets)
{
  const KaDbDate before(KaTimeStamp::kInitUniversalTime);
  m_pDb = m_host.createDatabase(true, KaDb::kEnglish);
  const KaDbDate after(KaTimeStamp::kInitUniversalTime);
  const KaDbDate created = m_pDb->getTDUCREATE();
  const auto at = [](const KaDbDate& d) { return static_cast<KaInt64>(d.julianDay()) * 86400000 + d.msecsPastMidnight(); };
  EXPECT_LE(at(before), at(created));
  EXPECT_LE(at(created), at(after));
  EXPECT_EQ(at(m_pDb->getTDUUPDATE()), at(created) + 1);
  for (const KaDbDate& timer : {m_pDb->getTDINDWG(), m_pDb->getTDUSRTIMER()})
  {
    EXPECT_EQ(timer.julianDay(), 0);
    EXPECT_EQ(timer.msecsPastMidnight(), 1);
  }
}

TEST_F(NewDrawingDefaults, TheCurrentMultilineStyleReadsByItsName)
{
  m_pDb = m_host.createDatabase(true, KaDb::kMetric);
  ASSERT_FALSE(m_pDb->getCMLSTYLE().isNull());
  const KaSmartPtr<KaSysVarInfo> pInfo = kadbSysVarInfo(KaString(L"CMLSTYLE"));
  KaResBufPtr pValue = m_pDb->getSysVar(KaString(L"CMLSTYLE"));
  pInfo->mapType(m_pDb.get(), pValue.get(), 0);
  EXPECT_EQ(pValue->getString(), KaString(L"Standard"));
  // Anything else than a multiline style has no such name.
  pValue = KaResBuf::newRb(330, m_pDb->getLayerZeroId());
  EXPECT_EQ(kaResultOf([&] { pInfo->mapType(m_pDb.get(), pValue.get(), 0); }), eNotThatKindOfClass);
  EXPECT_FALSE(m_pDb->getDIMANNO());
  EXPECT_EQ(m_pDb->getCGEOCS(), KaString());
}

// Back from a name: the style the multiline-style dictionary holds under it, and the null id for a name it does
// not hold (no error), as for the empty name.
TEST_F(NewDrawingDefaults, TheCurrentMultilineStyleIsFoundByItsName)
{
  m_pDb = m_host.createDatabase(true, KaDb::kMetric);
  const KaSmartPtr<KaSysVarInfo> pInfo = kadbSysVarInfo(KaString(L"CMLSTYLE"));
  const struct
  {
    const wchar_t* name;
    bool found;
  } cases[] = {{L"Standard", true}, {L"NoSuchStyle", false}, {L"", false}};
  for (const auto& c : cases)
  {
    KaResBufPtr pValue = KaResBuf::newRb(5005, KaString(c.name));
    pInfo->mapType(m_pDb.get(), pValue.get(), 1);
    EXPECT_EQ(pValue->restype(), 330) << KaString(c.name).toUtf8();
    EXPECT_EQ(pValue->getObjectId(m_pDb.get()), c.found ? m_pDb->getCMLSTYLE() : KaDbObjectId())
        << KaString(c.name).toUtf8();
  }
}

// In model space the active viewport is the "*Active" viewport record, in a layout the layout's active
// viewport; the current UCS is set on it in each of the three forms.
TEST_F(NewDrawingDefaults, TheCurrentUcsIsTheActiveViewports)
{
  m_pDb = m_host.createDatabase(true, KaDb::kEnglish);
  ASSERT_TRUE(m_pDb->getTILEMODE());
  const KaDbObjectId active = m_pDb->activeViewportId();
  KaSmartPtr<KaDbViewportTable> pTable(m_pDb->getViewportTableId().safeOpenObject(KaDb::kForRead));
  EXPECT_EQ(active, pTable->getActiveViewportId());
  pTable.release();
  ASSERT_FALSE(active.isNull());

  const auto ucsOf = [&](KaGePoint3d& origin, KaGeVector3d& x, KaGeVector3d& y) {
    KaDbViewportTableRecordPtr pRecord(active.safeOpenObject(KaDb::kForRead));
    pRecord->getUcs(origin, x, y);
    return pRecord->isUcsSavedWithViewport();
  };
  KaGePoint3d origin;
  KaGeVector3d x, y;
  const bool saved = ucsOf(origin, x, y);
  m_pDb->setCurrentUCS(KaGePoint3d(1, 2, 3), KaGeVector3d::kYAxis, -KaGeVector3d::kXAxis);
  EXPECT_EQ(ucsOf(origin, x, y), saved);
  EXPECT_TRUE(origin.isEqualTo(KaGePoint3d(1, 2, 3)));
  EXPECT_TRUE(x.isEqualTo(KaGeVector3d::kYAxis));
  m_pDb->setCurrentUCS(KaDb::kFrontView);
  ucsOf(origin, x, y);
  EXPECT_TRUE(x.isEqualTo(KaGeVector3d::kXAxis));
  EXPECT_TRUE(y.isEqualTo(KaGeVector3d::kZAxis));

  {
    KaDbBlockTableRecordPtr pModel(m_pDb->getModelSpaceId().safeOpenObject(KaDb::kForRead));
    EXPECT_EQ(m_pDb->currentLayoutId(), pModel->getLayoutId());
  }

  m_pDb->setTILEMODE(false);
  KaDbBlockTableRecordPtr pPaper(m_pDb->getPaperSpaceId().safeOpenObject(KaDb::kForRead));
  EXPECT_EQ(m_pDb->currentLayoutId(), pPaper->getLayoutId());
  KaDbLayoutPtr pLayout(pPaper->getLayoutId().safeOpenObject(KaDb::kForRead));
  EXPECT_EQ(m_pDb->activeViewportId(), pLayout->activeViewportId());
}

namespace
{
int g_builderLoads = 0;
KaRxModule* makeBuilder(void*, const KaString& name)
{
  ++g_builderLoads;
  return new KaRxNamedModule<KaRxModule>(name);
}
} // namespace

// A host that asks for dimension blocks to be recomputed has their builder module loaded with a new
// drawing; one that does not, not. Without the module installed a new drawing is made all the same.
TEST_F(NewDrawingDefaults, TheDimensionBlockBuilderIsLoadedWhenTheHostAsks)
{
  const KaString builder(L"DimensionBlockBuilder");
  m_pDb = m_host.createDatabase(true, KaDb::kEnglish);
  EXPECT_TRUE(m_pDb->getDimStyleTableId().isValid());
  m_pDb.release();
  karxRegisterLinkedModule(builder, &makeBuilder);
  g_builderLoads = 0;
  m_host.setRecomputeDimBlocksRequired(false);
  m_pDb = m_host.createDatabase(true, KaDb::kEnglish);
  EXPECT_EQ(g_builderLoads, 0);
  EXPECT_EQ(karxGetLoadedModule(builder), nullptr);
  m_pDb.release();
  m_host.setRecomputeDimBlocksRequired(true);
  m_pDb = m_host.createDatabase(true, KaDb::kEnglish);
  EXPECT_EQ(g_builderLoads, 1);
  EXPECT_NE(karxGetLoadedModule(builder), nullptr);
  karxUnloadApp(builder);
  karxUnregisterLinkedModule(builder);
}
