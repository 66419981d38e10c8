// The object context manager of a database and the current annotation scale (CANNOSCALE): its model-space
// resolution, its change with notifications and undo, by name, and in a layout.

#include "../tables/KaTablesFixture.h"
#include "KaDbAnnotationScale.h"
#include "KaDbAnnotationScaleAccess.h"
#include "KaDbAnnotationScaleCollection.h"
#include "KaDbAnnotationScaleReactor.h"
#include "KaDbAnnotationScaleReactorMgr.h"
#include "KaDbAnnotativeObjectPE.h"
#include "KaRxClass.h"
#include "KaRxObjectImpl.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDatabaseReactor.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryVar.h"
#include "KaDbLayoutOperations.h"
#include "KaDbHeaderVariables.h"
#include "KaDbLinetypeTable.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaGiLinetypeTraits.h"
#include "KaDbEntityImpl.h"
#include "KaDbObjectContextDataImpl.h"
#include "KaDbObjectContextDataManager.h"
#include "KaDbObjectContextManager.h"
#include "KaDbViewport.h"
#include "KaResBuf.h"
#include "KaStaticRxObject.h"

#include <string>
#include <vector>

namespace
{
// Keeps the announcements in the order they arrive, so a test can compare the whole sequence and
// notice a missing, doubled or swapped call.
class Journal : public KaDbDatabaseReactor
{
public:
  void headerSysVarWillChange(const KaDbDatabase*, const KaString& name) override
  {
    lines.push_back("will " + name.toUtf8());
  }
  void headerSysVarChanged(const KaDbDatabase*, const KaString& name) override
  {
    lines.push_back("changed " + name.toUtf8());
  }
  std::vector<std::string> lines;
};

// Calls every object of its class annotative.
struct AlwaysAnnotative : KaDbAnnotativeObjectPE
{
  bool annotative(const KaDbObject*) const override { return true; }
  KaResult setAnnotative(KaDbObject*, bool) override { return eOk; }
};

// Context data of no kind of its own: the base's values alone.
class PlainData : public KaDbObjectContextData
{
public:
  PlainData() : KaDbObjectContextData(new KaDbObjectContextDataImpl) {}
  // Answers with the base's class, so at run time the data counts as plain KaDbObjectContextData.
  KaRxClass* isA() const override { return KaDbObjectContextData::desc(); }
  // Marks the data as default without looking at any other data. That lets the load test build
  // lists with several defaults or none.
  static KaDbObjectContextDataPtr make(const KaRxObjectPtr& pContext, bool isDefault = false)
  {
    KaDbObjectContextDataPtr p(new KaRxObjectImpl<PlainData>(), kKaRxObjAttach);
    p->setContext(KaDbObjectContext::cast(pContext.get()).get());
    p->setIsDefault(isDefault);
    return p;
  }
};

struct ScaleListener : KaDbAnnotationScaleReactor
{
  void annotationScaleChanged(const KaDbDatabase*, const KaDbViewport*, const KaDbAnnotationScale* pScale,
                              bool initial) override
  {
    // A null scale is what the reactor gets when the current scale is taken away; it is noted as
    // "none" so that it keeps its place in the sequence.
    heard.push_back(pScale ? pScale->getName().toUtf8() : std::string("none"));
    initials += initial ? 1 : 0;
  }
  std::vector<std::string> heard;
  int initials = 0;
};

// A metric drawing with its named objects, standard tables, model and paper space with their layouts
// and two viewports in paper space (the sheet first).
class CurrentScaleTest : public KaTablesTest
{
protected:
  void SetUp() override
  {
    KaTablesTest::SetUp();
    m_pDb->setMEASUREMENT(KaDb::kMetric);
    KaDbDatabaseFiling(m_pDb.get()).namedObjectsDictionaryId() = m_pDb->addKaDbObject(KaDbDictionary::createObject());
    kadbCreateStandardTables(m_pDb.get());
    KaDbBlockTablePtr pTable = addSpaceBlocks();
    // The block table is let go here, before the layouts are made for the spaces it holds.
    pTable.release();
    createModelLayout(m_pDb.get(), m_pDb->getModelSpaceId());
    createPaperLayout(m_pDb.get(), m_pDb->getPaperSpaceId(), 1);
    KaDbBlockTableRecordPtr pPaper =
        KaDbBlockTableRecord::cast(m_pDb->getPaperSpaceId().safeOpenObject(KaDb::kForWrite).get());
    for (KaDbObjectId* pId : {&m_sheet, &m_floating})
    {
      KaDbViewportPtr p = KaDbViewport::createObject();
      *pId = pPaper->appendKaDbEntity(p.get());
    }
  }
  void TearDown() override
  {
    m_pDb.release();
    KaTablesTest::TearDown();
  }
  // Goes through getCANNOSCALE, whose answer depends on where the drawing is: in a layout with an
  // active floating viewport it is that viewport's scale. kadbCannoscale gives the model-space
  // scale even then.
  std::string current() { return nameOf(m_pDb->getCANNOSCALE()); }
  static std::string nameOf(const KaRxObjectPtr& p)
  {
    KaSmartPtr<KaDbAnnotationScale> pScale = KaDbAnnotationScale::cast(p.get());
    return pScale.isNull() ? std::string("none") : pScale->getName().toUtf8();
  }
  KaRxObjectPtr scale(const wchar_t* name)
  {
    // The runtime collection has to be filled from the scale list before a name can be found in
    // it. Repeated calls for one name give the same object, which the undo check below relies on
    // when it compares pointers.
    kadbAnnotationScaleAccess()->initializeRuntime(m_pDb.get());
    return KaRxObjectPtr(kadbObjectContextManager(m_pDb.get())
                             ->contextCollection(KaString(KADB_ANNOTATIONSCALES_COLLECTION))
                             ->getContext(KaString(name))
                             .get());
  }

  KaDbObjectId m_sheet, m_floating;
};
} // namespace

TEST_F(CurrentScaleTest, EveryDatabaseHasOneManagerWithTheTwoCollections)
{
  KaDbObjectContextManager* pManager = kadbObjectContextManager(m_pDb.get());
  ASSERT_NE(pManager, nullptr);
  EXPECT_EQ(pManager, kadbObjectContextManager(m_pDb.get()));
  KaDbObjectContextCollection* pScales = pManager->contextCollection(KaString(L"ACDB_ANNOTATIONSCALES"));
  ASSERT_NE(pScales, nullptr);
  EXPECT_NE(pManager->contextCollection(KaString(L"ACDB_ANNOTATIONSCALE_VIEW_COLLECTION")), nullptr);
  // Names count case; a second registration leaves the first.
  EXPECT_EQ(pManager->contextCollection(KaString(L"acdb_annotationscales")), nullptr);
  KaSmartPtr<KaDbAnnotationScaleCollection> pOther = KaDbAnnotationScaleCollection::createObject(m_pDb.get());
  // The result is eOk although nothing is replaced: the next line still finds the first
  // collection. A caller can't tell from the code alone that its own collection was left out.
  EXPECT_EQ(pManager->registerContextCollection(KaString(L"ACDB_ANNOTATIONSCALES"), pOther.get()), eOk);
  EXPECT_EQ(pManager->contextCollection(KaString(L"ACDB_ANNOTATIONSCALES")), pScales);
  EXPECT_EQ(pManager->registerContextCollection(KaString(), pOther.get()), eInvalidInput);
  EXPECT_EQ(pManager->registerContextCollection(KaString(L"MINE"), nullptr), eInvalidInput);
  EXPECT_EQ(pManager->registerContextCollection(KaString(L"MINE"), pOther.get()), eOk);
  EXPECT_EQ(pManager->unregisterContextCollection(KaString(L"MINE")), eOk);
  EXPECT_EQ(pManager->unregisterContextCollection(KaString(L"MINE")), eKeyNotFound);
  EXPECT_EQ(pManager->contextCollection(KaString(L"MINE")), nullptr);
  // codeOf turns a thrown error into its code, for calls that report by exception instead of by
  // result.
  EXPECT_EQ(codeOf([] { kadbObjectContextManager(nullptr); }), eNoDatabase);
}

TEST_F(CurrentScaleTest, TheModelSpaceScaleIsResolvedOnceFromTheVariableOrOneToOne)
{
  // No variable dictionary: "1:1" of the default list, which the first use made.
  EXPECT_EQ(current(), "1:1");
  // Compares pointers, not names: both ways have to lead to the one object that the first use
  // stored.
  EXPECT_EQ(kadbCannoscale(m_pDb.get()).get(), m_pDb->getCANNOSCALE().get());
  EXPECT_EQ(m_pDb->getSysVar(KaString(L"CANNOSCALE"))->getString(), KaString(L"1:1"));
  EXPECT_EQ(m_pDb->getSysVar(KaString(L"CANNOSCALEVALUE"))->getDouble(), 1.0);
}

TEST_F(CurrentScaleTest, TheDrawingsVariableNamesTheScaleFirstUsed)
{
  KaDbDictionaryPtr pVariables = KaDbDictionary::createObject();
  KaSmartPtr<KaDbDictionaryVar> pVar = KaDbDictionaryVar::createObject();
  pVar->setValue(L"1:2");
  // The path is named objects dictionary, AcDbVariableDictionary, CANNOSCALE. All of it must be in
  // place before current() is called, because the scale is resolved on first use and then kept.
  KaDbDictionary::cast(m_pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForWrite).get())
      ->setAt(KaString(L"AcDbVariableDictionary"), pVariables.get());
  pVariables->setAt(KaString(L"CANNOSCALE"), pVar.get());
  // Both objects are let go so that they are not still held for writing when the lookup reads
  // them.
  pVariables.release();
  pVar.release();
  EXPECT_EQ(current(), "1:2");
  // The value is paper units over drawing units, here 1 / 2.
  EXPECT_DOUBLE_EQ(m_pDb->getSysVar(KaString(L"CANNOSCALEVALUE"))->getDouble(), 0.5);
}

TEST_F(CurrentScaleTest, AChangeIsAnnouncedRecordedAndToldToTheScaleReactors)
{
  // Resolves the scale before the reactors are added, so there is an old name to compare with and
  // to undo to, and the first use adds nothing to what they record.
  EXPECT_EQ(current(), "1:1");
  KaStaticRxObject<Journal> journal;
  KaStaticRxObject<ScaleListener> listener;
  m_pDb->addReactor(&journal);
  kadbAddAnnotationScaleReactor(&listener);
  // Another object of the same name: stored quietly.
  KaSmartPtr<KaDbAnnotationScale> pSame = KaDbAnnotationScale::createObject();
  pSame->setName(KaString(L"1:1"));
  // Equality is judged by name: the new object is stored, as the pointer check shows, but nobody
  // is told. The scale listener stays silent too, since it has heard just 1:2 after the next
  // change.
  m_pDb->setCANNOSCALE(KaRxObjectPtr(pSame.get()));
  EXPECT_TRUE(journal.lines.empty());
  EXPECT_EQ(m_pDb->getCANNOSCALE().get(), pSame.get());

  m_pDb->startUndoRecord();
  m_pDb->setCANNOSCALE(scale(L"1:2"));
  EXPECT_EQ(current(), "1:2");
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"will CANNOSCALE", "changed CANNOSCALE"}));
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"1:2"}));
  // Undo gives the scale of the old name back.
  m_pDb->undo();
  EXPECT_EQ(current(), "1:1");
  // The object stored before the change was pSame, but the undo brings back the collection's own
  // 1:1 context. It restores by name, so code must not expect its old pointer back.
  EXPECT_EQ(scale(L"1:1").get(), m_pDb->getCANNOSCALE().get());

  // No scale at all is a change too, and nothing is checked.
  m_pDb->startUndoRecord();
  kadbSetCannoscale(m_pDb.get(), nullptr);
  // Read from the header directly, because getCANNOSCALE resolves a scale when it is first needed
  // and could hide that none is stored.
  EXPECT_EQ(nameOf(KaDbDatabaseFiling(m_pDb.get()).header().getCANNOSCALE()), "none");
  EXPECT_EQ(listener.heard.back(), "none");
  kadbSetCannoscale(m_pDb.get(), scale(L"1:4").get());
  // Counted over everything the listener has heard in this test, and checked right after a scale
  // was set where there had been none.
  EXPECT_EQ(listener.initials, 1);
  // Both reactors are locals of this test and have to be taken out before they are destroyed.
  kadbRemoveAnnotationScaleReactor(&listener);
  m_pDb->removeReactor(&journal);
}

TEST_F(CurrentScaleTest, ByNameThroughTheDictionary)
{
  // The variable's name is found in lower case as well, unlike the names of context collections,
  // where case counts.
  EXPECT_EQ(codeOf([&] { m_pDb->setSysVar(KaString(L"cannoscale"), KaResBuf::newRb(5005, L"1:4").get()); }), eOk);
  EXPECT_EQ(current(), "1:4");
  EXPECT_EQ(m_pDb->getSysVar(KaString(L"CANNOSCALE"))->getString(), KaString(L"1:4"));
  // 3:7 is not in the scale list, so the name leads to no context; the call fails and 1:4 stays
  // current.
  EXPECT_EQ(codeOf([&] { m_pDb->setSysVar(KaString(L"CANNOSCALE"), KaResBuf::newRb(5005, L"3:7").get()); }),
            eInvalidInput);
  EXPECT_EQ(current(), "1:4");
}

TEST_F(CurrentScaleTest, InALayoutTheSheetHasNoScaleToSet)
{
  // Set to something other than 1:1 before the switch, so that the model-space answer can be told
  // from the 1:1 a viewport gives by itself.
  m_pDb->setCANNOSCALE(scale(L"1:5"));
  kadbSetCurrentLayout(m_pDb.get(), KaString(L"Layout1"));
  ASSERT_FALSE(m_pDb->getTILEMODE());
  // No active viewport open: the model-space scale answers; the sheet refuses a change.
  EXPECT_EQ(current(), "1:5");
  EXPECT_EQ(codeOf([&] { m_pDb->setCANNOSCALE(scale(L"1:2")); }), eInvalidInput);
  EXPECT_EQ(current(), "1:5");
  // A floating viewport active: without a scale of its own the first of the scale list answers; a scale
  // set is its own, the model-space one stays, and the undo takes it away again.
  KaDbLayout::cast(kadbFindLayoutNamed(m_pDb.get(), KaString(L"Layout1")).safeOpenObject(KaDb::kForWrite).get())
      ->setActiveViewportId(m_floating);
  EXPECT_EQ(current(), "1:1");
  // The undo record begins after the viewport was made active, so the undo takes back the scale
  // and not the activation.
  m_pDb->startUndoRecord();
  EXPECT_EQ(codeOf([&] { m_pDb->setCANNOSCALE(scale(L"1:2")); }), eOk);
  EXPECT_EQ(current(), "1:2");
  EXPECT_EQ(KaDbViewport::cast(m_floating.safeOpenObject(KaDb::kForRead).get())->annotationScale()->getName(),
            KaString(L"1:2"));
  // The change went to the viewport alone; the model-space scale is still the 1:5 set at the
  // start.
  EXPECT_EQ(nameOf(kadbCannoscale(m_pDb.get())), "1:5");
  m_pDb->undo();
  EXPECT_EQ(current(), "1:1");
  // Its own scale gone, the viewport answers the unit scale again.
  EXPECT_EQ(KaDbViewport::cast(m_floating.safeOpenObject(KaDb::kForRead).get())->annotationScale()->getName(),
            KaString(L"1:1"));
  // A scale the list does not name is refused.
  KaSmartPtr<KaDbAnnotationScale> pStray = KaDbAnnotationScale::cast(KaDbAnnotationScale::desc()->create().get());
  EXPECT_EQ(KaDbViewport::cast(m_floating.safeOpenObject(KaDb::kForWrite).get())->setAnnotationScale(pStray.get()),
            eInvalidInput);
}

TEST_F(CurrentScaleTest, AnnotativeDwgIsRefusedWhileModelSpaceHoldsAnAnnotativeEntity)
{
  // Without annotative classes anything 0 or 1 goes.
  m_pDb->setANNOTATIVEDWG(1);
  EXPECT_EQ(m_pDb->getANNOTATIVEDWG(), 1);
  // A viewport stands in for any entity here: what counts is that it lies in model space and that
  // its class can be given an extension.
  KaDbViewportPtr pEntity = KaDbViewport::createObject();
  KaDbBlockTableRecord::cast(m_pDb->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get())
      ->appendKaDbEntity(pEntity.get());
  // Let go before the variable is set, so the entity is not still held by this test while model
  // space is looked through.
  pEntity.release();
  m_pDb->setANNOTATIVEDWG(0);
  EXPECT_EQ(m_pDb->getANNOTATIVEDWG(), 0);
  m_pDb->setANNOTATIVEDWG(1);
  // Its class calls it annotative: every value is refused and 0 is stored.
  KaStaticRxObject<AlwaysAnnotative> pe;
  KaDbViewport::desc()->addX(KaDbAnnotativeObjectPE::desc(), &pe);
  EXPECT_EQ(codeOf([&] { m_pDb->setANNOTATIVEDWG(1); }), eInvalidInput);
  // The value was 1 before the refused call. The error does not mean that nothing changed: 0 has
  // been stored, although 1 was asked for.
  EXPECT_EQ(m_pDb->getANNOTATIVEDWG(), 0);
  EXPECT_EQ(codeOf([&] { m_pDb->setSysVar(KaString(L"ANNOTATIVEDWG"), KaResBuf::newRb(280, KaInt8(0)).get()); }),
            eInvalidInput);
  KaDbViewport::desc()->delX(KaDbAnnotativeObjectPE::desc());
  // The entity is still in model space, so this success shows that the extension alone caused the
  // refusals.
  EXPECT_EQ(codeOf([&] { m_pDb->setANNOTATIVEDWG(1); }), eOk);
}

TEST_F(CurrentScaleTest, ASubManagerKeepsOneDataPerContextAndOneDefault)
{
  const KaRxObjectPtr one = scale(L"1:1"), two = scale(L"1:2"), four = scale(L"1:4");
  // The raw pointer stays valid after the temporary from cast is gone, because one, two and four
  // hold the contexts for the whole test.
  const auto ctx = [](const KaRxObjectPtr& p) { return KaDbObjectContext::cast(p.get()).get(); };
  KaDbContextDataSubManager sub(KaString(KADB_ANNOTATIONSCALES_COLLECTION));
  // Null data is skipped without an error; the count below is 3, not 4.
  sub.addContextData(nullptr);
  sub.addContextData(PlainData::make(one, true).get());
  sub.addContextData(PlainData::make(two).get());
  sub.addContextData(PlainData::make(four).get());
  EXPECT_EQ(sub.getDataCount(), 3);
  EXPECT_TRUE(sub.hasContext(ctx(two)));
  // The result is a position counted from 0 in the order of adding: 1:1 is at 0, 1:2 at 1 and 1:4
  // at 2.
  EXPECT_EQ(sub.findContextData(ctx(four)->uniqueIdentifier()), 2);
  EXPECT_TRUE(sub.getContextData(ctx(two))->matchesContext(ctx(two)));
  EXPECT_FALSE(sub.getContextData(ctx(two))->matchesContext(ctx(one)));
  EXPECT_EQ(sub.getDefaultContextData().get(), sub.getContextData(ctx(one)).get());
  // Moves the mark: 1:4 gets it and 1:1 loses it in the same call, so one default remains.
  EXPECT_EQ(sub.setDefaultContext(ctx(four)), eOk);
  EXPECT_EQ(sub.getDefaultContextData().get(), sub.getContextData(ctx(four)).get());
  EXPECT_FALSE(sub.getContextData(ctx(one))->isDefaultContextData());
  // Removing the default makes the first left the default.
  EXPECT_EQ(sub.removeContextData(ctx(four)), eOk);
  EXPECT_EQ(sub.removeContextData(ctx(four)), eKeyNotFound);
  EXPECT_EQ(sub.setDefaultContext(ctx(four)), eKeyNotFound);
  EXPECT_EQ(sub.getDefaultContextData().get(), sub.getContextData(ctx(one)).get());
  // All but the default; then all.
  sub.removeAllContextData(false);
  EXPECT_EQ(sub.getDataCount(), 1);
  EXPECT_TRUE(sub.hasContext(ctx(one)));
  sub.removeAllContextData(true);
  EXPECT_EQ(sub.getDataCount(), 0);

  KaDbObjectContextDataManager manager;
  EXPECT_TRUE(manager.isEmpty());
  EXPECT_EQ(manager.getSubManager(KaString(KADB_ANNOTATIONSCALES_COLLECTION)), nullptr);
  auto pSub = std::make_unique<KaDbContextDataSubManager>(KaString(KADB_ANNOTATIONSCALES_COLLECTION));
  pSub->addContextData(PlainData::make(two, true).get());
  // The manager takes the sub-manager over, so pSub is empty afterwards and the object is reached
  // through getSubManager.
  EXPECT_EQ(manager.addSubManager(std::move(pSub)), eOk);
  // One sub-manager per collection name: the second is refused and the first stays with its data,
  // as the walk below shows.
  EXPECT_EQ(manager.addSubManager(std::make_unique<KaDbContextDataSubManager>(KaString(KADB_ANNOTATIONSCALES_COLLECTION))),
            eDuplicateKey);
  KaDbContextDataSubManager* pKept = manager.getSubManager(KaString(KADB_ANNOTATIONSCALES_COLLECTION));
  ASSERT_NE(pKept, nullptr);
  int walked = 0;
  for (KaDbObjectContextDataIterator it(pKept); !it.done(); it.next())
    walked += it.contextData()->isDefaultContextData() ? 1 : 0;
  EXPECT_EQ(walked, 1);
  // An iterator over nothing is done from the start, so a loop needs no null check before it.
  EXPECT_TRUE(KaDbObjectContextDataIterator(nullptr).done());
  // Without an object there is no extension dictionary to read: nothing changes.
  EXPECT_EQ(codeOf([&] { manager.updateFromExtensionDictionary(nullptr); }), eOk);
  EXPECT_FALSE(manager.isEmpty());
}

TEST_F(CurrentScaleTest, AnEntityFindsTheDataOfTheScaleThatApplies)
{
  const KaRxObjectPtr one = scale(L"1:1"), two = scale(L"1:2"), four = scale(L"1:4");
  KaDbViewportPtr pEntity = KaDbViewport::createObject();
  KaDbBlockTableRecord::cast(m_pDb->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get())
      ->appendKaDbEntity(pEntity.get());
  KaDbEntityImpl* pImpl = KaDbEntityImpl::getImpl(pEntity.get());
  // No manager: not annotative, no data.
  EXPECT_FALSE(pImpl->isAnnotativeForRendering());
  EXPECT_TRUE(pImpl->getCurrentContextData(pEntity.get()).isNull());
  // An empty manager is not enough: the entity counts as annotative only once a sub-manager with
  // data for the annotation scales is in place.
  kadbCreateContextDataManagerForEntity(pEntity.get());
  EXPECT_FALSE(pImpl->isAnnotativeForRendering());
  auto pSub = std::make_unique<KaDbContextDataSubManager>(KaString(KADB_ANNOTATIONSCALES_COLLECTION));
  // Neither data is marked default, so that the fallback to the first entry can be seen.
  pSub->addContextData(PlainData::make(one).get());
  pSub->addContextData(PlainData::make(two).get());
  ASSERT_EQ(pImpl->contextDataManager()->addSubManager(std::move(pSub)), eOk);
  EXPECT_TRUE(pImpl->isAnnotativeForRendering());
  KaDbContextDataSubManager* pKept = pImpl->contextDataManager()->getSubManager(KaString(KADB_ANNOTATIONSCALES_COLLECTION));

  // The current scale's data; without it the default; without a default the first, which becomes it.
  m_pDb->setCANNOSCALE(four);
  // There is no data for 1:4 and no default, so entry 0, that of 1:1, is given. Asking changes the
  // data: the entry is marked default from then on.
  EXPECT_EQ(pImpl->getCurrentContextData(pEntity.get()).get(), pKept->entries()[0].second.get());
  EXPECT_TRUE(pKept->entries()[0].second->isDefaultContextData());
  m_pDb->setCANNOSCALE(two);
  KaDbObjectContextCollection* pScales =
      kadbObjectContextManager(m_pDb.get())->contextCollection(KaString(KADB_ANNOTATIONSCALES_COLLECTION));
  // The collection's current context is set to 1:2 along with the database variable, so both agree
  // on the scale. Entry 1 is then given although entry 0 still has the default mark: a match comes
  // before the default.
  pScales->setCurrentContext(KaDbObjectContext::cast(two.get()).get());
  EXPECT_EQ(pImpl->getCurrentContextData(pEntity.get()).get(), pKept->entries()[1].second.get());

  // A new manager forgets the data.
  pImpl->createContextDataManager();
  EXPECT_FALSE(pImpl->isAnnotativeForRendering());
}

TEST_F(CurrentScaleTest, AfterALoadOneDefaultDataIsLeft)
{
  const KaRxObjectPtr one = scale(L"1:1"), two = scale(L"1:2");
  const struct
  {
    bool severalDefaults;
    std::vector<std::pair<KaRxObjectPtr, bool>> data; // context, marked default
    // The default marks expected after the call, one for each data in the order of adding.
    std::vector<bool> expected;
  } cases[] = {
      // Three of the default's scale: only the first stays default; another scale is not touched.
      {false, {{one, true}, {two, true}, {one, true}, {one, false}}, {true, true, false, false}},
      // Several may be marked: only the last marked stays.
      {true, {{one, true}, {two, false}, {one, true}}, {false, false, true}},
      // None marked: the first becomes default.
      {false, {{two, false}, {one, false}}, {true, false}},
  };
  for (const auto& c : cases)
  {
    KaDbViewportPtr pEntity = KaDbViewport::createObject();
    KaDbEntityImpl* pImpl = KaDbEntityImpl::getImpl(pEntity.get());
    pImpl->createContextDataManager();
    auto pSub = std::make_unique<KaDbContextDataSubManager>(KaString(KADB_ANNOTATIONSCALES_COLLECTION));
    // addContextData neither clears an earlier default nor refuses a second data for the same
    // context. Without that the lists could not be set up as a loaded file may leave them.
    for (const auto& [context, marked] : c.data)
      pSub->addContextData(PlainData::make(context, marked).get());
    // Taken before the move, since pSub is empty afterwards; the manager keeps the object itself
    // alive.
    KaDbContextDataSubManager* pKept = pSub.get();
    pImpl->contextDataManager()->addSubManager(std::move(pSub));
    // In the first case entry 0 is the first default, with scale 1:1. Entry 2 has the same scale
    // and loses its mark, while entry 1 belongs to 1:2 and keeps its own: true, true, false,
    // false. In the second case entries 0 and 2 are marked and the flag is set, so the last one,
    // entry 2, wins.
    pImpl->syncDefaultAnnotationContextData(pEntity.get(), KaDb::kDxf, KaDb::kDHL_CURRENT, c.severalDefaults);
    std::vector<bool> marks;
    for (const auto& entry : pKept->entries())
      marks.push_back(entry.second->isDefaultContextData());
    EXPECT_EQ(marks, c.expected);
    // The marks are already collected, so this call can't change the result; it only has to get
    // through for each of the three lists.
    pImpl->copyDefaultContext(pEntity.get());
  }
}

namespace
{
// A drawer that keeps nothing but the scale. It starts at 3.0, so an untouched scale, a replaced
// one and a divided one can all be told apart.
class ScaledLinetypeTraits : public KaGiLinetypeTraits
{
public:
  double scale() const override { return m_scale; }
  void setLineType(const KaGiLinetypeDash*, int) override {}
  void setScale(double scale) override { m_scale = scale; }
  double patternLength() const override { return 0.0; }
  void setPatternLength(double) override {}
  double m_scale = 3.0;
};
} // namespace

// With model-space linetype scaling on in model space, a linetype shows at the current annotation scale:
// the drawer's scale is divided by the scale's ratio; off, or in a layout, the scale stays.
TEST_F(CurrentScaleTest, ALinetypesPatternFollowsTheCurrentAnnotationScale)
{
  KaDbLinetypeTableRecordPtr pDashed = KaDbLinetypeTableRecord::createObject();
  pDashed->setName(L"DASHED");
  pDashed->setNumDashes(2);
  KaDbLinetypeTable::cast(m_pDb->getLinetypeTableId().safeOpenObject(KaDb::kForWrite).get())->add(pDashed.get());
  // The ratio of 1:2 is 0.5, so the scale expected with both variables on is 3.0 / 0.5 = 6.0.
  m_pDb->setCANNOSCALE(scale(L"1:2"));
  // The variables are written into the header directly, which turns TILEMODE off without making a
  // layout current.
  KaDbHeaderVariables& header = KaDbDatabaseFiling(m_pDb.get()).header();
  const struct
  {
    bool tilemode;
    bool msltscale;
    double scale;
  } cases[] = {{true, true, 6.0}, {true, false, 3.0}, {false, true, 3.0}};
  for (const auto& c : cases)
  {
    header.setTILEMODE(c.tilemode);
    header.setMSLTSCALE(c.msltscale);
    // New for each case, so each one starts from 3.0 and not from the result of the one before.
    ScaledLinetypeTraits traits;
    pDashed->setAttributes(&traits);
    EXPECT_DOUBLE_EQ(traits.m_scale, c.scale) << c.tilemode << c.msltscale;
  }
}
