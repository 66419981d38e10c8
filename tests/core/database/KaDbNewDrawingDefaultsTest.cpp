// What a new drawing starts with beside its header: its own dimension variables in the set of its
// measurement system, and its times.
#include "KaCoreFixture.h"
#include "KaDbHostAppServices.h"
#include "KaDbSysVarDict.h"
#include "KaDimensionInfo.h"
#include "KaResBuf.h"
#include "KaResultOf.h"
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
