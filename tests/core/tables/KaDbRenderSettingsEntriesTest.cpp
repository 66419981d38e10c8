/*
 * Checks the functions that find, and on request create, the render settings entries in a
 * database's root dictionary. Plain lookups must leave the root's entry count unchanged, and a
 * repeated request must return the entry made by the first. Entries that are objects are created
 * by class name, and the object getters also check the class of what they find.
 */
#include "KaCoreFixture.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbRenderSettingsEntries.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"

namespace
{
class RenderSettingsEntries : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = m_host.createDatabase(true, KaDb::kMetric);
  }
  void TearDown() override
  {
    // The database goes before the base tears down, and before the host that created it is
    // destroyed.
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  std::size_t rootCount()
  {
    return KaDbDictionary::cast(m_pDb->getNamedObjectsDictionaryId().safeOpenObject().get())->numEntries();
  }

  // Declared ahead of the database pointer, so that it is destroyed after it.
  KaStaticRxObject<KaRoundTripHost> m_host;
  KaDbDatabasePtr m_pDb;
};
} // namespace

TEST_F(RenderSettingsEntries, LookedUpWithoutChangeAndDictionariesMadeOnRequest)
{
  using IdForm = KaDbObjectId (*)(KaDbDatabase*, bool);
  const std::size_t before = rootCount();
  for (IdForm f : {&kadbGetRenderSettingsDictionaryId, &kadbGetRenderPlotSettingsDictionaryId,
                   &kadbGetRenderEntriesDictionaryId, &kadbGetRenderRapidRTSettingsDictionaryId,
                   &kadbGetRenderGlobalObjectId, &kadbGetRenderEnvironmentObjectId, &kadbGetActiveRenderSettingsObjectId,
                   &kadbGetActiveRenderRapidRTSettingsObjectId})
  {
    EXPECT_TRUE(f(m_pDb.get(), false).isNull());
    // Even with creation asked for, a null database gives a null id and no error.
    EXPECT_TRUE(f(nullptr, true).isNull());
  }
  EXPECT_EQ(rootCount(), before);
  EXPECT_TRUE(kadbGetRenderSettingsDictionary(nullptr, KaDb::kForRead, true).isNull());
  for (IdForm f : {&kadbGetRenderSettingsDictionaryId, &kadbGetRenderPlotSettingsDictionaryId,
                   &kadbGetRenderEntriesDictionaryId, &kadbGetRenderRapidRTSettingsDictionaryId})
  {
    const KaDbObjectId id = f(m_pDb.get(), true);
    EXPECT_FALSE(id.isNull());
    EXPECT_EQ(f(m_pDb.get(), true), id);
  }
  // Each of the four dictionaries adds one root entry. The eight calls above make four, not eight,
  // because the second call of each pair only finds.
  EXPECT_EQ(rootCount(), before + 4);
  EXPECT_FALSE(kadbGetRenderEntriesDictionary(m_pDb.get(), KaDb::kForRead).isNull());
}

// The objects are made by their class names (the renderer's classes); an entry of another class keeps
// its id but is no such object.
TEST_F(RenderSettingsEntries, ObjectsAreMadeByClassNameAndReadAsTheirClass)
{
  const KaDbObjectId global = kadbGetRenderGlobalObjectId(m_pDb.get(), true);
  ASSERT_FALSE(global.isNull());
  EXPECT_EQ(kadbGetRenderGlobalObjectId(m_pDb.get()), global);
  KaDbObjectPtr pGlobal = kadbGetRenderGlobalObject(m_pDb.get(), KaDb::kForRead);
  ASSERT_FALSE(pGlobal.isNull());
  EXPECT_EQ(pGlobal->isA()->name(), KaString(L"AcDbRenderGlobal"));
  pGlobal.release();
  // The active settings are made as mental-ray settings and read as render settings of any renderer.
  KaDbObjectPtr pActive = kadbGetActiveRenderSettingsObject(m_pDb.get(), KaDb::kForRead, true);
  ASSERT_FALSE(pActive.isNull());
  // The exact class name is compared, so a different kind of render settings made under this entry
  // would fail here.
  EXPECT_EQ(pActive->isA()->name(), KaString(L"AcDbMentalRayRenderSettings"));
  pActive.release();
  KaDbDictionaryPtr pRoot =
      KaDbDictionary::cast(m_pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForWrite).get());
  // A dictionary is put where the environment object belongs, to give the entry a valid id with
  // the wrong class.
  const KaDbObjectId id = pRoot->setAt(KaString(L"ACAD_RENDER_ENVIRONMENT"), KaDbDictionary::createObject().get());
  // Write access to the root is given up before the getters look the entry up in it.
  pRoot.release();
  EXPECT_EQ(kadbGetRenderEnvironmentObjectId(m_pDb.get()), id);
  EXPECT_TRUE(kadbGetRenderEnvironmentObject(m_pDb.get(), KaDb::kForRead).isNull());
}
