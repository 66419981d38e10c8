/*
 * Checks how a database finds, caches and creates its standard objects: symbol tables, root
 * dictionaries, well-known records and header values. The fixture builds a bare database with a
 * root dictionary and no symbol tables, so a lookup that needs a table fails in a predictable way,
 * mostly with eNullObjectId. Tests write ids straight into the implementation's slots, call the
 * public getter, then erase the object or null the slot to force a new lookup. Objects opened for
 * writing are released before the code under test opens them again.
 */
#include "KaCoreFixture.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDictionaryVar.h"
#include "KaDbDictionaryWithDefault.h"
#include "KaDbIdMappingImpl.h"
#include "KaRxObjectImpl.h"
#include "KaDbPlaceHolder.h"
#include "KaDbXrecord.h"
#include "KaResultOf.h"

#include <functional>

namespace
{
using Impl = KaDbDatabaseImpl;

class StandardIds : public KaCoreTest
{
protected:
  void SetUp() override
  {
    // The base fixture comes first because newDatabase depends on what it sets up; TearDown runs
    // the other way round and drops the database first.
    KaCoreTest::SetUp();
    m_pDb = newDatabase();
    KaDbDictionaryPtr pRoot = KaDbDictionary::createObject();
    m_rootId = m_pDb->addKaDbObject(pRoot);
    // Stored directly in the implementation. This is the one standard object the database has;
    // tables and cached records stay null until a test sets them.
    impl()->m_namedObjectsDictId = m_rootId;
  }
  void TearDown() override
  {
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  Impl* impl() const { return KaDbDatabaseImpl::getImpl(m_pDb); }
  // The helpers below use the returned pointer as a temporary, so the root is open for a single
  // statement and free again when a getter wants to write to it.
  KaDbDictionaryPtr root(KaDb::OpenMode mode = KaDb::kForRead) const
  {
    return KaDbDictionaryPtr(m_rootId.safeOpenObject(mode));
  }
  KaDbObjectId rootEntry(const wchar_t* key) const { return root()->getAt(KaString(key)); }
  KaUInt32 rootEntries() const { return root()->numEntries(); }
  // Setting a key that is already there replaces its entry, which the scale list test relies on.
  KaDbObjectId putInRoot(const wchar_t* key, KaDbObject* pObject) const
  {
    return root(KaDb::kForWrite)->setAt(KaString(key), pObject);
  }
  // Returns void because ASSERT_EQ leaves the function with a plain return. A failure here ends
  // this helper, not the calling test.
  static void erase(const KaDbObjectId& id)
  {
    ASSERT_EQ(id.safeOpenObject(KaDb::kForWrite)->erase(true), eOk);
  }
  // Turns undo on and begins a step; the database's own objects are made before, unrecorded.
  void recordUndo()
  {
    // Recording has to be on before the step begins. The root from SetUp lies outside the step, so
    // undo does not remove it.
    m_pDb->disableUndoRecording(false);
    m_pDb->startUndoRecord();
  }

  KaDbDatabasePtr m_pDb;
  KaDbObjectId m_rootId;
};

// Pairs a getter with the root key it must use, so one test body can run over all the plain
// dictionaries. The bool asks for creation.
struct DictionaryGetter
{
  const char* name;
  const wchar_t* key;
  KaDbObjectId (KaDbDatabase::*get)(bool);
};

// Dictionaries that start with contents, or follow rules of their own, are left out and have
// separate tests.
const DictionaryGetter kPlainDictionaries[] = {
    {"group", L"ACAD_GROUP", &KaDbDatabase::getGroupDictionaryId},
    {"layout", L"ACAD_LAYOUT", &KaDbDatabase::getLayoutDictionaryId},
    {"plot settings", L"ACAD_PLOTSETTINGS", &KaDbDatabase::getPlotSettingsDictionaryId},
    {"color", L"ACAD_COLOR", &KaDbDatabase::getColorDictionaryId},
    {"table style", L"ACAD_TABLESTYLE", &KaDbDatabase::getTableStyleDictionaryId},
    {"multileader style", L"ACAD_MLEADERSTYLE", &KaDbDatabase::getMLeaderStyleDictionaryId},
    {"detail view style", L"ACAD_DETAILVIEWSTYLE", &KaDbDatabase::getDetailViewStyleDictionaryId},
    {"section view style", L"ACAD_SECTIONVIEWSTYLE", &KaDbDatabase::getSectionViewStyleDictionaryId},
};
} // namespace

TEST_F(StandardIds, TablesAndRootAreReturnedAsTheyStand)
{
  const struct
  {
    Impl::TableSlot slot;
    KaDbObjectId (KaDbDatabase::*get)() const;
  } tables[] = {{Impl::kBlockTable, &KaDbDatabase::getBlockTableId},
                {Impl::kDimStyleTable, &KaDbDatabase::getDimStyleTableId},
                {Impl::kLayerTable, &KaDbDatabase::getLayerTableId},
                {Impl::kLinetypeTable, &KaDbDatabase::getLinetypeTableId},
                {Impl::kTextStyleTable, &KaDbDatabase::getTextStyleTableId},
                {Impl::kUCSTable, &KaDbDatabase::getUCSTableId},
                {Impl::kViewTable, &KaDbDatabase::getViewTableId},
                {Impl::kViewportTable, &KaDbDatabase::getViewportTableId},
                {Impl::kRegAppTable, &KaDbDatabase::getRegAppTableId}};
  for (const auto& t : tables)
  {
    // Any object stands in for the table: these getters do not open it.
    const KaDbObjectId id = m_pDb->addKaDbObject(newObject());
    // Each slot gets a new object, so a getter that read another slot would return a different or
    // null id.
    impl()->m_tableIds[t.slot] = id;
    EXPECT_EQ((m_pDb.get()->*t.get)(), id) << t.slot;
  }
  EXPECT_EQ(m_pDb->getNamedObjectsDictionaryId(), m_rootId);
  // No xref mapping is set on this database, so there is no inserting block to report.
  EXPECT_TRUE(m_pDb->xrefBlockId().isNull());
}

TEST_F(StandardIds, DictionaryEntriesAreFoundCreatedOnRequestAndLookedUpAgainWhenErased)
{
  for (const DictionaryGetter& g : kPlainDictionaries)
  {
    SCOPED_TRACE(g.name);
    KaDbDatabase* pDb = m_pDb.get();
    const KaUInt32 before = rootEntries();
    EXPECT_TRUE((pDb->*g.get)(false).isNull());
    // Asking without the create flag must leave the root as it was.
    EXPECT_EQ(rootEntries(), before);

    const KaDbObjectId made = (pDb->*g.get)(true);
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(rootEntry(g.key), made);
    // The cast gives null for another class, so this proves that a real dictionary was made.
    EXPECT_FALSE(KaDbDictionary::cast(made.safeOpenObject().get()).isNull());
    // Asking for creation a second time finds the existing dictionary and does not make another.
    EXPECT_EQ((pDb->*g.get)(true), made);
    EXPECT_EQ((pDb->*g.get)(false), made);

    // The cached id now refers to an erased object. The getter has to notice this and go back to
    // the root, where it finds nothing usable.
    erase(made);
    EXPECT_TRUE((pDb->*g.get)(false).isNull());
    const KaDbObjectId again = (pDb->*g.get)(true);
    EXPECT_NE(again, made);
    // The new dictionary takes over the key from the erased one.
    EXPECT_EQ(rootEntry(g.key), again);
  }
}

TEST_F(StandardIds, AnEntryAlreadyInTheRootIsTakenAsItIs)
{
  // An xrecord on purpose: this getter returns whatever lies under the key without checking its
  // class, unlike the scale list getter.
  KaDbXrecordPtr pLoaded = KaDbXrecord::createObject();
  const KaDbObjectId loaded = putInRoot(L"ACAD_LAYOUT", pLoaded.get());
  pLoaded.release();
  EXPECT_EQ(m_pDb->getLayoutDictionaryId(true), loaded);
  // The cache answers even after the entry is renamed away, as long as the object lives.
  root(KaDb::kForWrite)->setName(KaString(L"ACAD_LAYOUT"), KaString(L"ELSEWHERE"));
  // An answer from the root would be null here, as nothing is left under ACAD_LAYOUT.
  EXPECT_EQ(m_pDb->getLayoutDictionaryId(false), loaded);
}

TEST_F(StandardIds, OnlyTheGroupDictionaryIsMadeWithUndoRecorded)
{
  recordUndo();
  const KaDbObjectId group = m_pDb->getGroupDictionaryId(true);
  const KaDbObjectId layout = m_pDb->getLayoutDictionaryId(true);
  // Both dictionaries were made in the same step. The group entry goes, while the layout entry
  // stays because it was added without recording.
  m_pDb->undo();
  EXPECT_TRUE(rootEntry(L"ACAD_GROUP").isNull());
  // The id cached for the group dictionary must not survive the undo either.
  EXPECT_TRUE(m_pDb->getGroupDictionaryId(false).isNull());
  EXPECT_EQ(rootEntry(L"ACAD_LAYOUT"), layout);
  EXPECT_NE(group, layout);
}

TEST_F(StandardIds, PlotStyleNameDictionaryHasNormalAsItsDefault)
{
  EXPECT_TRUE(m_pDb->getPlotStyleNameDictionaryId(false).isNull());
  // A new dictionary is made with a single placeholder entry, "Normal", and names that same entry
  // as its default.
  const KaDbObjectId id = m_pDb->getPlotStyleNameDictionaryId(true);
  KaDbDictionaryWithDefaultPtr pDict(id.safeOpenObject());
  ASSERT_EQ(pDict->numEntries(), 1u);
  const KaDbObjectId normal = pDict->getAt(KaString(L"Normal"));
  EXPECT_FALSE(KaDbPlaceHolder::cast(normal.safeOpenObject().get()).isNull());
  EXPECT_EQ(pDict->defaultId(), normal);
  EXPECT_EQ(rootEntry(L"ACAD_PLOTSTYLENAME"), id);
}

TEST_F(StandardIds, WithoutARootThePlotStyleAndPointCloudGettersAnswerNull)
{
  impl()->m_namedObjectsDictId = KaDbObjectId();
  // These two getters treat a missing root as "nothing there", even when creation is asked for.
  EXPECT_TRUE(m_pDb->getPlotStyleNameDictionaryId(true).isNull());
  EXPECT_TRUE(m_pDb->getPointCloudDictionaryId().isNull());
  // The other getters open the root with the throwing open.
  EXPECT_EQ(kaResultOf([&] { m_pDb->getLayoutDictionaryId(true); }), eNullObjectId);
}

TEST_F(StandardIds, PointCloudDictionaryIsAlwaysMade)
{
  // This getter has no create flag: the first call makes the dictionary and the second finds it.
  const KaDbObjectId id = m_pDb->getPointCloudDictionaryId();
  EXPECT_EQ(rootEntry(L"ACAD_POINTCLOUD_DICT"), id);
  EXPECT_EQ(m_pDb->getPointCloudDictionaryId(), id);
}

TEST_F(StandardIds, DictionariesAreMadeWithTheirContents)
{
  const struct
  {
    const char* name;
    const wchar_t* key;
    KaDbObjectId (KaDbDatabase::*get)(bool);
    unsigned entries; // at least
  } cases[] = {{"material", L"ACAD_MATERIAL", &KaDbDatabase::getMaterialDictionaryId, 3},
               {"visual style", L"ACAD_VISUALSTYLE", &KaDbDatabase::getVisualStyleDictionaryId, 10},
               {"scale list", L"ACAD_SCALELIST", &KaDbDatabase::getScaleListDictionaryId, 17}};
  // Recording is on, so the check at the end of the loop can tell whether a getter that turned it
  // off while filling its dictionary turned it on again.
  m_pDb->disableUndoRecording(false);
  for (const auto& c : cases)
  {
    KaDbDatabase* pDb = m_pDb.get();
    EXPECT_TRUE((pDb->*c.get)(false).isNull()) << c.name;
    const KaDbObjectId id = (pDb->*c.get)(true);
    EXPECT_EQ(rootEntry(c.key), id) << c.name;
    KaDbDictionaryPtr pDict = KaDbDictionary::cast(id.openObject(KaDb::kForRead).get());
    ASSERT_FALSE(pDict.isNull()) << c.name;
    // A lower bound, so that adding further default entries does not break the test.
    EXPECT_GE(pDict->numEntries(), c.entries) << c.name;
    EXPECT_EQ((pDb->*c.get)(true), id) << c.name;
    EXPECT_FALSE(impl()->isUndoRecordingDisabled()) << c.name;
  }
  // The materials come back by name, also once the cache is stale.
  const KaDbObjectId byLayer = m_pDb->byLayerMaterialId();
  EXPECT_FALSE(byLayer.isNull());
  // Empties the slot while the material lives on; the getter must find the same object again by
  // name and not create a second one.
  impl()->m_cachedIds[Impl::kMaterialByLayer].setNull();
  EXPECT_EQ(m_pDb->byLayerMaterialId(), byLayer);
  EXPECT_NE(m_pDb->globalMaterialId(), m_pDb->byBlockMaterialId());
}

// The linetype slot is filled with a live object first, so the missing linetype table plays no
// part and the failure is that of the missing class.
TEST_F(StandardIds, MultilineStyleWithoutItsClassLeavesTheRootAlone)
{
  // A live "ByLayer" linetype for the multiline style, whose class comes from the entity module, not loaded here.
  impl()->m_cachedIds[Impl::kLinetypeByLayer] = m_pDb->addKaDbObject(newObject());
  m_pDb->disableUndoRecording(false);
  EXPECT_TRUE(m_pDb->getMLStyleDictionaryId(false).isNull());
  // The style cannot be made, so no half-built dictionary may stay in the root, and undo recording
  // must be on again although the call threw.
  EXPECT_EQ(kaResultOf([&] { m_pDb->getMLStyleDictionaryId(true); }), eExtendedError);
  EXPECT_EQ(rootEntries(), 0u);
  EXPECT_FALSE(impl()->isUndoRecordingDisabled());
}

TEST_F(StandardIds, MultilineStyleDictionaryLooksUpAStaleByLayerLinetype)
{
  const KaDbObjectId stale = m_pDb->addKaDbObject(newObject());
  // An erased object in the slot forces the getter past its cache.
  impl()->m_cachedIds[Impl::kLinetypeByLayer] = stale;
  erase(stale);
  // Looked up again in the linetype table, of which this database has none.
  EXPECT_EQ(kaResultOf([&] { m_pDb->getMLStyleDictionaryId(true); }), eNullObjectId);
  // eNullObjectId and not the eExtendedError of the test above shows that the linetype is resolved
  // before the style's class is needed, so nothing was added.
  EXPECT_EQ(rootEntries(), 0u);
}

TEST_F(StandardIds, ScaleListIsKeptWhenItHoldsScalesAndFilledWhenEmpty)
{
  KaDbDictionaryPtr pKept = KaDbDictionary::createObject();
  const KaDbObjectId kept = putInRoot(L"ACAD_SCALELIST", pKept.get());
  // One entry of any class is enough for the list to count as filled; the getter adds nothing and
  // the count stays 1.
  pKept->setAt(KaString(L"A0"), newObject().get());
  pKept.release();
  EXPECT_EQ(m_pDb->getScaleListDictionaryId(true), kept);
  EXPECT_EQ(KaDbDictionaryPtr(kept.safeOpenObject(KaDb::kForRead))->numEntries(), 1u);

  KaDbDictionaryPtr pEmpty = KaDbDictionary::createObject();
  // Replaces the kept list under the same key. The slot still holds the old id, so it is nulled
  // below to make the getter consult the root.
  putInRoot(L"ACAD_SCALELIST", pEmpty.get());
  const KaDbObjectId empty = pEmpty->objectId();
  pEmpty.release();
  impl()->m_dictionaryIds[Impl::kScaleListDict].setNull();
  EXPECT_EQ(m_pDb->getScaleListDictionaryId(true), empty);
  // An empty list is filled in place: the id is unchanged and it now holds 17 scales.
  EXPECT_EQ(KaDbDictionaryPtr(empty.safeOpenObject(KaDb::kForRead))->numEntries(), 17u);

  // Another class under the key is refused and kept.
  putInRoot(L"ACAD_SCALELIST", newObject().get());
  // Without this the cached dictionary would answer and the foreign object would go unseen.
  impl()->m_dictionaryIds[Impl::kScaleListDict].setNull();
  EXPECT_EQ(kaResultOf([&] { m_pDb->getScaleListDictionaryId(true); }), eNotThatKindOfClass);
}

TEST_F(StandardIds, DataLinkDictionaryIsMadeOnlyForWrite)
{
  EXPECT_TRUE(m_pDb->dataLinkDictionaryId().isNull());
  // Opening for read must not create anything, so the answer is null and the root stays empty.
  EXPECT_TRUE(m_pDb->dataLinkDictionary(KaDb::kForRead).isNull());
  EXPECT_EQ(rootEntries(), 0u);
  KaDbDictionaryPtr pLinks = m_pDb->dataLinkDictionary(KaDb::kForWrite);
  ASSERT_FALSE(pLinks.isNull());
  EXPECT_TRUE(pLinks->isTreatElementsAsHard());
  EXPECT_EQ(m_pDb->dataLinkDictionaryId(), pLinks->objectId());
  // Closes the dictionary that was open for writing, so that it can be opened again for reading.
  pLinks.release();
  EXPECT_FALSE(m_pDb->dataLinkDictionary(KaDb::kForRead).isNull());
  EXPECT_TRUE(m_pDb->getSectionManager().isNull());
}

TEST_F(StandardIds, DictionaryVariablesAreMadeOnlyForWrite)
{
  // The default mode is for reading: a missing variable gives null, and the variable dictionary is
  // not made either.
  EXPECT_TRUE(kaDbGetDictionaryVar(m_pDb, KaString(L"SORTENTS")).isNull());
  EXPECT_EQ(rootEntries(), 0u);

  KaDbDictionaryVarPtr pVar = kaDbGetDictionaryVar(m_pDb, KaString(L"SORTENTS"), KaDb::kForWrite);
  ASSERT_FALSE(pVar.isNull());
  // Set as an integer and read back below as the text "127": the value is kept in string form.
  pVar->setValue(127);
  const KaDbObjectId id = pVar->objectId();
  pVar.release();
  KaDbDictionaryPtr pVars(rootEntry(L"AcDbVariableDictionary").safeOpenObject());
  EXPECT_EQ(pVars->getAt(KaString(L"SORTENTS")), id);
  pVars.release();

  // The lower-case name finds the same variable, so names are matched without regard to case.
  KaDbDictionaryVarPtr pRead = kaDbGetDictionaryVar(m_pDb, KaString(L"sortents"));
  ASSERT_FALSE(pRead.isNull());
  EXPECT_EQ(pRead->objectId(), id);
  EXPECT_EQ(pRead->value(), KaString(L"127"));
  pRead.release();
  // Opening an existing variable for writing returns it instead of making a new one.
  EXPECT_EQ(kaDbGetDictionaryVar(m_pDb, KaString(L"SORTENTS"), KaDb::kForWrite)->objectId(), id);
  EXPECT_TRUE(kaDbGetDictionaryVar(m_pDb, KaString(L"OTHER")).isNull());
}

TEST_F(StandardIds, DictionaryVariablesOfTheWrongKindAreRefusedNotReplaced)
{
  KaDbDictionaryPtr pVars = KaDbDictionary::createObject();
  putInRoot(L"AcDbVariableDictionary", pVars.get());
  KaDbXrecordPtr pForeign = KaDbXrecord::createObject();
  // An xrecord where a dictionary variable belongs. Refusing it with an error keeps the data;
  // silently replacing it would lose what the drawing stored there.
  const KaDbObjectId foreign = pVars->setAt(KaString(L"ODD"), pForeign.get());
  pForeign.release();
  pVars.release();
  EXPECT_EQ(kaResultOf([&] { kaDbGetDictionaryVar(m_pDb, KaString(L"ODD"), KaDb::kForWrite); }),
            eNotThatKindOfClass);
  KaDbDictionaryPtr pAfter(rootEntry(L"AcDbVariableDictionary").safeOpenObject());
  EXPECT_EQ(pAfter->getAt(KaString(L"ODD")), foreign);
  // An empty name is refused before it can become a key.
  EXPECT_EQ(kaResultOf([&] { kaDbGetDictionaryVar(m_pDb, KaString(), KaDb::kForWrite); }), eInvalidInput);
  EXPECT_EQ(kaResultOf([&] { kaDbGetDictionaryVar(nullptr, KaString(L"X")); }), eNoDatabase);
}

TEST_F(StandardIds, DictionaryVariableDictionaryOfTheWrongKindIsRefused)
{
  KaDbXrecordPtr pForeign = KaDbXrecord::createObject();
  // Here the container itself has the wrong class, so the call must fail before any variable is
  // looked for.
  putInRoot(L"AcDbVariableDictionary", pForeign.get());
  pForeign.release();
  EXPECT_EQ(kaResultOf([&] { kaDbGetDictionaryVar(m_pDb, KaString(L"X"), KaDb::kForWrite); }),
            eNotThatKindOfClass);
}

TEST_F(StandardIds, CachedRecordsAnswerFromTheCacheUntilErased)
{
  const struct
  {
    const char* name;
    Impl::CachedSlot slot;
    KaDbObjectId (KaDbDatabase::*get)();
    KaResult lookup; // without a table, or where the lookup is not built
  } cases[] = {
      {"model space", Impl::kModelSpace, &KaDbDatabase::getModelSpaceId, eNullObjectId},
      {"layer 0", Impl::kLayerZero, &KaDbDatabase::getLayerZeroId, eNullObjectId},
      {"regapp ACAD", Impl::kRegAppAcad, &KaDbDatabase::getRegAppAcadId, eNullObjectId},
      {"Continuous", Impl::kLinetypeContinuous, &KaDbDatabase::getLinetypeContinuousId, eNullObjectId},
      {"ByLayer", Impl::kLinetypeByLayer, &KaDbDatabase::getLinetypeByLayerId, eNullObjectId},
      {"ByBlock", Impl::kLinetypeByBlock, &KaDbDatabase::getLinetypeByBlockId, eNullObjectId},
  };
  for (const auto& c : cases)
  {
    KaDbDatabase* pDb = m_pDb.get();
    // With the slot empty the getter turns to the symbol table, which this database lacks, so the
    // error proves that a lookup was tried.
    EXPECT_EQ(kaResultOf([&] { (pDb->*c.get)(); }), c.lookup) << c.name;
    const KaDbObjectId id = m_pDb->addKaDbObject(newObject());
    impl()->m_cachedIds[c.slot] = id;
    // A plain object is accepted as the cached record: a live id is returned without a check of
    // its class.
    EXPECT_EQ((pDb->*c.get)(), id) << c.name;
    erase(id);
    // Erasing the object makes the cached id worthless, and the getter is back at the failing
    // lookup.
    EXPECT_EQ(kaResultOf([&] { (pDb->*c.get)(); }), c.lookup) << c.name;
  }
  EXPECT_EQ(kaResultOf([&] { m_pDb->getPaperSpaceId(); }), eNullObjectId);
  EXPECT_EQ(kaResultOf([&] { m_pDb->getTextStyleStandardId(); }), eNullObjectId);
  // The dimension style getter differs from the two above: it answers null where they throw.
  EXPECT_TRUE(m_pDb->getDimStyleStandardId().isNull());
}

// Looked up by name in the layer table (tests/core/tables); a drawing without one gives the open's error.
TEST_F(StandardIds, LayersByNameNeedTheLayerTable)
{
  const KaDbObjectId id = m_pDb->addKaDbObject(newObject());
  impl()->m_cachedIds[Impl::kLayerDefpoints] = id;
  EXPECT_EQ(m_pDb->getLayerDefpointsId(true), id);
  erase(id);
  EXPECT_EQ(kaResultOf([&] { m_pDb->getLayerDefpointsId(false); }), eNullObjectId);
  // The valid types are 0 and 1. Others are refused before the table is opened; otherwise these
  // calls would give eNullObjectId like the ones below.
  for (int type : {-1, 2})
    EXPECT_EQ(kaResultOf([&] { m_pDb->getLayerZuzoId(type, true); }), eInvalidInput) << type;
  for (int type : {0, 1})
    EXPECT_EQ(kaResultOf([&] { m_pDb->getLayerZuzoId(type, false); }), eNullObjectId) << type;
}

TEST_F(StandardIds, OrthographicOriginsBySixViews)
{
  const struct
  {
    KaDb::OrthographicView view;
    void (KaDbHeaderVariables::*setModel)(KaGePoint3d);
    void (KaDbHeaderVariables::*setPaper)(KaGePoint3d);
  } views[] = {{KaDb::kTopView, &Impl::setUCSORGTOP, &Impl::setPUCSORGTOP},
               {KaDb::kBottomView, &Impl::setUCSORGBOTTOM, &Impl::setPUCSORGBOTTOM},
               {KaDb::kFrontView, &Impl::setUCSORGFRONT, &Impl::setPUCSORGFRONT},
               {KaDb::kBackView, &Impl::setUCSORGBACK, &Impl::setPUCSORGBACK},
               {KaDb::kLeftView, &Impl::setUCSORGLEFT, &Impl::setPUCSORGLEFT},
               {KaDb::kRightView, &Impl::setUCSORGRIGHT, &Impl::setPUCSORGRIGHT}};
  // Each view gets its own number, on x for model space and on y for paper space. The first view
  // stores (1,0,0) and (0,1,0), the sixth (6,0,0) and (0,6,0), so mixed-up views or spaces show.
  double n = 1;
  for (const auto& v : views)
  {
    (impl()->*v.setModel)(KaGePoint3d(n, 0, 0));
    (impl()->*v.setPaper)(KaGePoint3d(0, n, 0));
    n += 1;
  }
  n = 1;
  // A separate loop, so all twelve values are stored before the first is read and a setter that
  // overwrites another view's origin is caught.
  for (const auto& v : views)
  {
    EXPECT_EQ(m_pDb->getUCSBASEORG(v.view).x, n) << v.view;
    EXPECT_EQ(m_pDb->getPUCSBASEORG(v.view).y, n) << v.view;
    n += 1;
  }
  // Values outside the six views must be refused by getters and setters alike.
  for (int bad : {0, 7, -1})
  {
    const auto view = static_cast<KaDb::OrthographicView>(bad);
    EXPECT_EQ(kaResultOf([&] { m_pDb->getUCSBASEORG(view); }), eInvalidInput) << bad;
    EXPECT_EQ(kaResultOf([&] { m_pDb->getPUCSBASEORG(view); }), eInvalidInput) << bad;
    EXPECT_EQ(kaResultOf([&] { m_pDb->setUCSBASEORG(view, KaGePoint3d()); }), eInvalidInput) << bad;
    EXPECT_EQ(kaResultOf([&] { m_pDb->setPUCSBASEORG(view, KaGePoint3d()); }), eInvalidInput) << bad;
  }
}

TEST_F(StandardIds, RawHeaderSettersStoreWithoutUndo)
{
  recordUndo();
  kaDbSetUCSORG(m_pDb, KaGePoint3d(1, 2, 3));
  kaDbSetUCSXDIR(m_pDb, KaGeVector3d(0, 1, 0));
  kaDbSetUCSYDIR(m_pDb, KaGeVector3d(-1, 0, 0));
  kaDbSetPUCSORG(m_pDb, KaGePoint3d(4, 5, 6));
  kaDbSetPUCSXDIR(m_pDb, KaGeVector3d(0, 0, 1));
  kaDbSetPUCSYDIR(m_pDb, KaGeVector3d(0, 1, 0));
  kaDbSetPSTYLEMODE(m_pDb, false);
  kaDbSetDWGCODEPAGE(m_pDb, static_cast<KaCodePageId>(28));
  // Undoing the step leaves the raw stores in place: they recorded nothing.
  kaResultOf([&] { m_pDb->undo(); });
  // One nonzero component per variable is enough to show that it still holds the value given
  // above.
  EXPECT_EQ(impl()->getUCSORG().z, 3);
  EXPECT_EQ(impl()->getUCSXDIR().y, 1);
  EXPECT_EQ(impl()->getUCSYDIR().x, -1);
  EXPECT_EQ(impl()->getPUCSORG().x, 4);
  EXPECT_EQ(impl()->getPUCSXDIR().z, 1);
  EXPECT_EQ(impl()->getPUCSYDIR().y, 1);
  EXPECT_FALSE(impl()->getPSTYLEMODE());
  EXPECT_EQ(impl()->getDWGCODEPAGE(), 28);
  EXPECT_EQ(kaResultOf([] { kaDbSetPSTYLEMODE(nullptr, true); }), eNoDatabase);
}

TEST_F(StandardIds, NearestAndValidLineWeights)
{
  // Midpoints round up: 7 lies halfway between 5 and 9 and gives 9, and 149 between 140 and 158
  // gives 158. Between 200 and 211 the middle is 205.5, so 205 goes down and 206 up. Negative
  // values give 0 and anything above the range gives 211.
  const struct
  {
    int value;
    int nearest;
  } nearest[] = {{-5, 0}, {0, 0}, {1, 0}, {3, 5}, {6, 5}, {7, 9},      {9, 9},      {10, 9},
                 {11, 13}, {148, 140}, {149, 158}, {155, 158}, {205, 200}, {206, 211}, {210, 211}, {500, 211}};
  for (const auto& c : nearest)
    EXPECT_EQ(KaDbDatabase::getNearestLineWeight(c.value), c.nearest) << c.value;
  // Unlike the rounding above, this accepts exact members alone: 8 is refused though it has a near
  // neighbour. The negative values -1 to -3 are valid and -4 is not.
  const struct
  {
    int value;
    bool valid;
  } valid[] = {{-3, true}, {-2, true}, {-1, true}, {0, true},   {211, true},
               {53, true}, {-4, false}, {8, false}, {212, false}, {1, false}};
  for (const auto& c : valid)
    EXPECT_EQ(KaDbDatabase::isValidLineWeight(c.value), c.valid) << c.value;
}

TEST_F(StandardIds, CurrentStyles)
{
  const KaDbObjectId a = m_pDb->addKaDbObject(newObject());
  // Written through the implementation, which takes any id; the public setters further down refuse
  // this same object.
  impl()->setCVIEWDETAILSTYLE(a);
  impl()->setCVIEWSECTIONSTYLE(m_rootId);
  EXPECT_EQ(m_pDb->detailViewStyle(), a);
  EXPECT_EQ(m_pDb->sectionViewStyle(), m_rootId);
  // Without a model-space block there are no extents to take.
  EXPECT_EQ(kaResultOf([&] { m_pDb->updateExt(true); }), eNullObjectId);
  // The setters go through the validating header setters: a style is an entry of its style dictionary.
  EXPECT_EQ(kaResultOf([&] { m_pDb->setDetailViewStyle(a); }), eInvalidInput);
  EXPECT_EQ(kaResultOf([&] { m_pDb->setSectionViewStyle(a); }), eInvalidInput);
  EXPECT_EQ(kaResultOf([&] { m_pDb->setTablestyle(a); }), eInvalidInput);
  // A refused setter must leave the current style as it was.
  EXPECT_EQ(m_pDb->detailViewStyle(), a);
  // The view-based setter and the variable for that view share one value, so it is read back here
  // through getUCSORGBACK.
  m_pDb->setUCSBASEORG(KaDb::kBackView, KaGePoint3d(1.0, 2.0, 3.0));
  EXPECT_TRUE(m_pDb->getUCSORGBACK().isEqualTo(KaGePoint3d(1.0, 2.0, 3.0)));
  m_pDb->setPUCSBASEORG(KaDb::kLeftView, KaGePoint3d(4.0, 5.0, 6.0));
  EXPECT_TRUE(m_pDb->getPUCSBASEORG(KaDb::kLeftView).isEqualTo(KaGePoint3d(4.0, 5.0, 6.0)));
}

TEST_F(StandardIds, MissingLinetypeIsReported)
{
  KaDbAuditInfo audit;
  const KaDbObjectId table = m_pDb->addKaDbObject(newObject());
  KaDbObjectPtr pTable = table.safeOpenObject();
  // With fixing off, the missing linetype is counted as an error, the returned id is null and
  // nothing is repaired.
  EXPECT_TRUE(KaDbDatabase::missingLineType(&audit, false, nullptr, pTable.get(), KaString(L"Continuous"),
                                            KaString(L"Solid line"))
                  .isNull());
  EXPECT_EQ(audit.numErrors(), 1);
  EXPECT_EQ(audit.numFixes(), 0);
  // find gives the position of the text, negative when absent, so this checks that the report
  // names the linetype.
  EXPECT_TRUE(audit.getLastInfo().strValue.find(L"Continuous") >= 0);
  // A repair that cannot be made is not counted: no table here (made in tests/core/tables).
  EXPECT_EQ(kaResultOf([&] {
              KaDbDatabase::missingLineType(&audit, true, nullptr, nullptr, KaString(L"ByLayer"), KaString());
            }),
            eNullObjectPointer);
  // Still 1: the null table made the call throw before it counted anything.
  EXPECT_EQ(audit.numErrors(), 1);
  EXPECT_EQ(audit.numFixes(), 0);
  // The audit info may be null when no repair is asked for; the call then just answers null.
  EXPECT_TRUE(KaDbDatabase::missingLineType(nullptr, false, nullptr, pTable.get(), KaString(L"x"), KaString())
                  .isNull());
}

// The xref block is the inserting block of the mapping set; clearing the mapping clears it.
TEST_F(StandardIds, TheXrefBlockFollowsTheXrefIdMapping)
{
  KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
  // Any id will do, since xrefBlockId hands back what the mapping holds; the root's is at hand.
  pMapping->setInsertingXrefBlockId(m_rootId);
  KaDbDatabaseImpl::setXrefIdMapping(m_pDb, pMapping.get());
  EXPECT_EQ(m_pDb->xrefBlockId(), m_rootId);
  EXPECT_EQ(impl()->xrefIdMapping(), pMapping.get());
  // Passing null takes the mapping away again, and both getters must then answer null instead of
  // remembering the old one.
  KaDbDatabaseImpl::setXrefIdMapping(m_pDb, nullptr);
  EXPECT_TRUE(m_pDb->xrefBlockId().isNull());
  EXPECT_EQ(impl()->xrefIdMapping(), nullptr);
  EXPECT_EQ(kaResultOf([] { KaDbDatabaseImpl::setXrefIdMapping(nullptr, nullptr); }), eNoDatabase);

  EXPECT_EQ(impl()->indexingMode(), 0);
  impl()->setIndexingMode(2);
  EXPECT_EQ(impl()->indexingMode(), 2);
}
