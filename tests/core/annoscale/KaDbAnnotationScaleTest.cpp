/*
 * Tests annotation scales in three roles: as contexts with values of their own or values read
 * through a scale object, as entries of two context collections, and as the subject of reactor
 * calls. The fixture gives its database a named objects dictionary by hand; a test that needs
 * scales in it calls kadbInitializeAnnotationScales first and fills collections it made itself.
 * The later tests create a full drawing instead and take the collections from its context manager,
 * which must follow renames, erasures and the current scale. There the names a collection gives
 * are compared with names read straight from the scale list.
 */
#include "KaCoreFixture.h"
#include "KaDbAnnotationScale.h"
#include "KaDbAnnotationScaleCollection.h"
#include "KaDbAnnotationScaleReactor.h"
#include "KaDbAnnotationScaleReactorMgr.h"
#include "KaDbAnnotationScaleView.h"
#include "KaDbAnnotationScaleViewCollection.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDefaultScales.h"
#include "KaDbDictionary.h"
#include "KaDbObjectContextManager.h"
#include "KaDbRuntimeScales.h"
#include "KaDbScale.h"
#include "KaRoundTripHost.h"
#include "KaRxObjectImpl.h"
#include "KaStaticRxObject.h"

#include <algorithm>
#include <vector>

namespace
{
// Files an empty dictionary as the named objects dictionary. scaleAt and scaleCount start from
// that id, so it has to be set before either of them runs.
KaDbDatabasePtr withNamedObjects(KaDbDatabasePtr pDb)
{
  KaDbDatabaseFiling(pDb.get()).namedObjectsDictionaryId() = pDb->addKaDbObject(KaDbDictionary::createObject());
  return pDb;
}

class AnnotationScales : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = withNamedObjects(m_host.createDatabase(false, KaDb::kMetric));
    m_pDb->setMEASUREMENT(KaDb::kMetric);
  }
  void TearDown() override
  {
    // The database is let go while the base fixture and m_host, which created it, are still there.
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  // The key is that of the dictionary entry, not the name of the scale: in these tests A0 is 1:1,
  // A1 is 1:2, A2 is 1:4 and B1 is 1:100. The list is opened without a null check, so
  // kadbInitializeAnnotationScales must have run before.
  KaDbObjectId scaleAt(const wchar_t* key)
  {
    KaDbDictionaryPtr pRoot =
        KaDbDictionary::cast(m_pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForRead).get());
    KaDbDictionaryPtr pList = KaDbDictionary::cast(pRoot->getAt(L"ACAD_SCALELIST", KaDb::kForRead).get());
    return pList->getAt(KaString(key));
  }
  std::size_t scaleCount()
  {
    // Counts the entries of the stored list, not those of a collection, so a test can tell whether
    // addContext really made a scale object.
    KaDbDictionaryPtr pRoot =
        KaDbDictionary::cast(m_pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForRead).get());
    return KaDbDictionary::cast(pRoot->getAt(L"ACAD_SCALELIST", KaDb::kForRead).get())->numEntries();
  }

  // Declared before m_pDb because members are destroyed in reverse order: the host has to outlive
  // the database it made.
  KaStaticRxObject<KaRoundTripHost> m_host;
  KaDbDatabasePtr m_pDb;
};

KaSmartPtr<KaDbAnnotationScaleCollection> scalesOf(KaDbDatabase* pDb)
{
  return KaDbAnnotationScaleCollection::cast(
      kadbObjectContextManager(pDb)->contextCollection(KaString(KADB_ANNOTATIONSCALES_COLLECTION)));
}

KaSmartPtr<KaDbAnnotationScaleViewCollection> viewsOf(KaDbDatabase* pDb)
{
  return KaDbAnnotationScaleViewCollection::cast(
      kadbObjectContextManager(pDb)->contextCollection(KaString(KADB_ANNOTATIONSCALE_VIEW_COLLECTION)));
}

// The names a collection files, each with the name its context gives.
std::vector<std::pair<std::string, std::string>> namesOf(const KaDbObjectContextCollection* pCollection)
{
  std::vector<std::pair<std::string, std::string>> names;
  for (auto it = pCollection->newIterator(); !it->done(); it->next())
  {
    const KaString name = it->getContext()->getName();
    // Each name goes back through getContext, so an entry the iterator reaches but a lookup by
    // name misses becomes "?" and no longer equals its pair in listNamesOf.
    names.emplace_back(pCollection->getContext(name).isNull() ? std::string("?") : name.toUtf8(), name.toUtf8());
  }
  return names;
}

// Each name is given twice so that the result compares directly with that of namesOf.
std::vector<std::pair<std::string, std::string>> listNamesOf(KaDbDatabase* pDb)
{
  std::vector<std::pair<std::string, std::string>> names;
  KaDbDictionaryPtr pList = KaDbDictionary::cast(pDb->getScaleListDictionaryId(false).safeOpenObject().get());
  for (auto it = pList->newIterator(); !it->done(); it->next())
  {
    const KaString name = KaDbScale::cast(it->objectId().safeOpenObject().get())->scaleName();
    names.emplace_back(name.toUtf8(), name.toUtf8());
  }
  // The dictionary runs in its own order, so the names are sorted here. namesOf does not sort,
  // which makes the comparison a check of the collection's order too: by characters, with 1:10
  // before 1:2.
  std::sort(names.begin(), names.end());
  return names;
}

struct CountingReactor : KaDbAnnotationScaleReactor
{
  int heard = 0;
  void annotationScaleChanged(const KaDbDatabase*, const KaDbViewport*, const KaDbAnnotationScale*, bool) override
  {
    ++heard;
  }
};

TEST_F(AnnotationScales, ContextOwnValuesAndThoseOfItsScale)
{
  KaSmartPtr<KaDbAnnotationScale> p = KaDbAnnotationScale::createObject();
  EXPECT_TRUE(p->getName().isEmpty());
  double scale = 0;
  // With no scale id in its record, a context answers from its own values: ratio 1, empty name,
  // temporary, identifier 0.
  EXPECT_EQ(p->getScale(scale), eOk);
  EXPECT_EQ(scale, 1.0);
  EXPECT_TRUE(p->getIsTemporaryScale());
  EXPECT_EQ(p->uniqueIdentifier(), 0);
  EXPECT_EQ(p->setPaperUnits(0.0), eInvalidInput);
  EXPECT_EQ(p->setDrawingUnits(-1.0), eInvalidInput);
  EXPECT_EQ(p->collectionName(), KaString(L"ACDB_ANNOTATIONSCALES"));
  EXPECT_EQ(KaDbAnnotationScaleView::createObject()->collectionName(), KaString(L"ACDB_ANNOTATIONSCALE_VIEW_COLLECTION"));

  kadbInitializeAnnotationScales(m_pDb.get());
  const KaDbObjectId id = scaleAt(L"A2"); // 1:4
  // From here on name and units come from the scale object. Once its drawing units become 8, the
  // context shows 8 without being touched, and the ratio is 1 / 8 = 0.125.
  p->record().m_scaleId = id;
  EXPECT_EQ(p->getName(), KaString(L"1:4"));
  EXPECT_EQ(p->getDrawingUnits(), 4.0);
  KaDbScale::cast(id.safeOpenObject(KaDb::kForWrite).get())->setDrawingUnits(8.0);
  EXPECT_EQ(p->getDrawingUnits(), 8.0);
  EXPECT_EQ(p->getScale(scale), eOk);
  EXPECT_EQ(scale, 0.125);
  EXPECT_TRUE(p->matchScaleId(p->uniqueIdentifier()));
  // Own values of a context without a scale whose drawing units are zero make no ratio.
  KaSmartPtr<KaDbAnnotationScale> pZero = KaDbAnnotationScale::createObject();
  // Written into the record directly, because setDrawingUnits refuses values such as zero or
  // below, as the checks above show for both setters.
  pZero->record().m_drawingUnits = 0.0;
  // A marker value: it must still be 7 after the failed call, which shows that getScale leaves its
  // argument alone on error.
  scale = 7;
  EXPECT_EQ(pZero->getScale(scale), static_cast<KaResult>(310));
  EXPECT_EQ(scale, 7);
  // copyFrom takes a scale's record, a context's, and nothing of any other object.
  KaSmartPtr<KaDbAnnotationScale> pCopy = KaDbAnnotationScale::createObject();
  pCopy->copyFrom(KaDbDictionary::createObject().get());
  EXPECT_TRUE(pCopy->getName().isEmpty());
  // Values are copied but not the link: the identifier stays 0, so the name 1:4 now comes from the
  // copy's own record. The temporary mark is taken over from the scale as well, hence false.
  pCopy->copyFrom(id.safeOpenObject(KaDb::kForRead).get());
  EXPECT_EQ(pCopy->getName(), KaString(L"1:4"));
  EXPECT_EQ(pCopy->uniqueIdentifier(), 0);
  EXPECT_FALSE(pCopy->getIsTemporaryScale());
}

TEST_F(AnnotationScales, ReactorsOnceEachInOrder)
{
  KaStaticRxObject<CountingReactor> a, b;
  ASSERT_NE(kadbGetAnnotationScaleReactorMgr(), nullptr);
  // The result tells whether the reactor was there already, so a first registration answers false.
  EXPECT_FALSE(kadbAddAnnotationScaleReactor(&a));
  EXPECT_FALSE(kadbAddAnnotationScaleReactor(&b));
  EXPECT_TRUE(kadbAddAnnotationScaleReactor(&a)); // already there: now last
  const auto& reactors = kadbGetAnnotationScaleReactorMgr()->reactors();
  ASSERT_EQ(reactors.size(), 2u);
  EXPECT_EQ(reactors.back(), &a);
  // The null viewport and null scale do no harm here, since CountingReactor looks at none of its
  // arguments.
  kadbGetAnnotationScaleReactorMgr()->fire_AnnotationScaleChanged(m_pDb.get(), nullptr, nullptr, true);
  EXPECT_EQ(a.heard + b.heard, 2);
  // The removal answers the other way round from what one may expect: false when the reactor was
  // taken out, true when it was not there. Both reactors are locals of this test, so both must
  // leave the manager before it ends.
  EXPECT_FALSE(kadbRemoveAnnotationScaleReactor(&a));
  EXPECT_TRUE(kadbRemoveAnnotationScaleReactor(&a));
  EXPECT_FALSE(kadbRemoveAnnotationScaleReactor(&b));
}

TEST_F(AnnotationScales, CollectionsAddRemoveAndRename)
{
  kadbInitializeAnnotationScales(m_pDb.get());
  KaSmartPtr<KaDbAnnotationScaleCollection> pScales = KaDbAnnotationScaleCollection::createObject(m_pDb.get());
  KaSmartPtr<KaDbAnnotationScaleViewCollection> pViews = KaDbAnnotationScaleViewCollection::createObject(m_pDb.get());
  // A collection made by createObject starts empty although the database already has its scale
  // list. An exhausted iterator gives a null context and refuses to move on.
  EXPECT_TRUE(pScales->newIterator()->done());
  EXPECT_TRUE(pScales->newIterator()->getContext().isNull());
  EXPECT_FALSE(pScales->newIterator()->next());
  for (const wchar_t* key : {L"A0", L"A1", L"B1"})
  {
    // The same scale id goes into both collections, and each wraps it in its own context class, as
    // the check of 1:2 in pViews shows.
    kadbAddRuntimeScale(pScales.get(), scaleAt(key));
    kadbAddRuntimeScale(pViews.get(), scaleAt(key));
  }
  kadbAddRuntimeScale(pScales.get(), scaleAt(L"A0")); // filed already: nothing
  int count = 0;
  for (auto it = pScales->newIterator(); !it->done(); it->next())
    ++count;
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(pViews->getContext(KaString(L"1:2"))->isKindOf(KaDbAnnotationScaleView::desc()));

  // A view does not go into the scale collection's sibling, nor a plain context into the view collection.
  KaSmartPtr<KaDbAnnotationScale> pNew = KaDbAnnotationScale::createObject();
  pNew->record().m_name = L"1:3";
  pNew->record().m_drawingUnits = 3.0;
  EXPECT_EQ(pViews->addContext(pNew.get()), eInvalidInput);
  const std::size_t before = scaleCount();
  // Adding a context that has no scale also makes a scale in the stored list and writes its id
  // into the record passed in, hence one more entry. The second call finds the name 1:3 and
  // changes nothing.
  EXPECT_EQ(pScales->addContext(pNew.get()), eOk);
  EXPECT_EQ(scaleCount(), before + 1);
  EXPECT_EQ(pScales->addContext(pNew.get()), eOk); // its name is filed: no second scale
  EXPECT_EQ(scaleCount(), before + 1);
  EXPECT_FALSE(pNew->record().m_scaleId.isNull());

  EXPECT_EQ(pScales->removeContext(KaString(L"1:1")), static_cast<KaResult>(272)); // the unit scale
  EXPECT_EQ(pScales->removeContext(KaString(L"none")), eKeyNotFound);
  // 1:2 is made current first so that the next removal is refused for that reason; 1:1 was refused
  // as the unit scale.
  EXPECT_EQ(pScales->setCurrentContext(pScales->getContext(KaString(L"1:2")).get()), eOk);
  EXPECT_EQ(pScales->removeContext(KaString(L"1:2")), static_cast<KaResult>(272)); // current
  // The id is fetched before the removal, which erases the scale itself and not just the context;
  // isErased is then asked of the saved id.
  const KaDbObjectId scale100 = scaleAt(L"B1");
  EXPECT_EQ(pScales->removeContext(KaString(L"1:100")), eOk);
  EXPECT_TRUE(scale100.isErased());
  EXPECT_FALSE(pScales->hasContext(KaString(L"1:100")));

  // The new name 1:3 was filed by addContext above, so it is taken. A rename that goes through
  // reaches the scale object too, while its dictionary key A1 stays as it was.
  EXPECT_EQ(kadbChangeNameRuntimeScale(pScales.get(), KaString(L"1:2"), KaString(L"1:3")), eDuplicateKey);
  EXPECT_EQ(kadbChangeNameRuntimeScale(pScales.get(), KaString(L"x"), KaString(L"y")), eKeyNotFound);
  EXPECT_EQ(kadbChangeNameRuntimeScale(pScales.get(), KaString(L"1:2"), KaString(L"half")), eOk);
  EXPECT_TRUE(pScales->hasContext(KaString(L"half")));
  EXPECT_EQ(KaDbScale::cast(scaleAt(L"A1").safeOpenObject().get())->scaleName(), KaString(L"half"));
  EXPECT_EQ(pScales->lockContext(nullptr), eNotImplementedYet);
  EXPECT_EQ(pScales->unlockContext(), eNotImplementedYet);
  EXPECT_TRUE(pScales->locked());
  EXPECT_EQ(pScales->setCurrentContext(nullptr), eInvalidInput);
  // This context is not null, but it was never added to the collection, and that is enough for a
  // refusal.
  EXPECT_EQ(pScales->setCurrentContext(KaDbAnnotationScale::createObject().get()), eInvalidInput);
}

TEST_F(AnnotationScales, UnitScaleMovesToTheGivenContext)
{
  kadbInitializeAnnotationScales(m_pDb.get());
  KaSmartPtr<KaDbAnnotationScaleCollection> pScales = KaDbAnnotationScaleCollection::createObject(m_pDb.get());
  KaSmartPtr<KaDbAnnotationScale> pUnit = KaDbAnnotationScale::createObject();
  pUnit->record().m_name = L"2:3";
  pUnit->record().m_paperUnits = 2.0;
  pUnit->record().m_drawingUnits = 3.0;
  // The unit mark is a flag and does not follow from the ratio: it leaves 1:1 at A0 and goes to
  // 2:3. The call also makes the scale and puts its id into pUnit's record, which the next lines
  // rely on.
  kadbAddUnitScale(pScales.get(), pUnit.get());
  EXPECT_FALSE(KaDbScale::cast(scaleAt(L"A0").safeOpenObject().get())->isUnitScale());
  KaDbScalePtr pScale = KaDbScale::cast(pUnit->record().m_scaleId.safeOpenObject().get());
  EXPECT_TRUE(pScale->isUnitScale());
  EXPECT_EQ(pScale->scaleName(), KaString(L"2:3"));
  EXPECT_FALSE(pScale->isTemporaryScale());
}

TEST_F(AnnotationScales, CurrentContextNeedsADatabase)
{
  // Made without a database, so there is no drawing whose current scale could be asked for. The
  // error comes as an exception, not as a result code.
  KaSmartPtr<KaDbAnnotationScaleCollection> pLoose = KaDbAnnotationScaleCollection::createObject();
  try
  {
    pLoose->currentContext(nullptr);
    FAIL() << "no error";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eNoDatabase);
  }
}
} // namespace

TEST_F(AnnotationScales, ANewDrawingsCollectionsHoldEveryScaleOfItsList)
{
  KaDbDatabasePtr pDb = m_host.createDatabase(true, KaDb::kMetric);
  const auto list = listNamesOf(pDb.get());
  // Guards the two comparisons below, which would also hold if the list and both collections were
  // empty.
  EXPECT_GT(list.size(), 10u);
  EXPECT_EQ(namesOf(scalesOf(pDb.get()).get()), list);
  EXPECT_EQ(namesOf(viewsOf(pDb.get()).get()), list);
}

// A scale renamed or erased, however it comes about, changes both collections alike.
TEST_F(AnnotationScales, RenameAndEraseOfAScaleKeepBothCollectionsInStep)
{
  KaDbDatabasePtr pDb = m_host.createDatabase(true, KaDb::kMetric);
  KaSmartPtr<KaDbAnnotationScaleCollection> pScales = scalesOf(pDb.get());
  KaSmartPtr<KaDbAnnotationScaleViewCollection> pViews = viewsOf(pDb.get());
  ASSERT_FALSE(pViews->getContext(KaString(L"1:2")).isNull());
  // Four ways of changing a scale follow: a rename through the collection, a rename on the scale
  // object, a removal through the collection and an erase on the object. Only pScales is called,
  // yet pViews has to end up the same.
  EXPECT_EQ(kadbChangeNameRuntimeScale(pScales.get(), KaString(L"1:2"), KaString(L"half")), eOk);
  const KaDbObjectId half = static_cast<KaDbAnnotationScale*>(pScales->getContext(KaString(L"half")).get())->record().m_scaleId;
  {
    // The inner block ends the pointer opened for write before the collections are looked at.
    KaDbScalePtr pScale = KaDbScale::cast(half.safeOpenObject(KaDb::kForWrite).get());
    pScale->setScaleName(KaString(L"one half"));
  }
  EXPECT_EQ(pScales->removeContext(KaString(L"1:5")), eOk);
  const KaDbObjectId tenth = static_cast<KaDbAnnotationScale*>(pScales->getContext(KaString(L"1:10")).get())->record().m_scaleId;
  KaDbScale::cast(tenth.safeOpenObject(KaDb::kForWrite).get())->erase();
  for (const KaDbObjectContextCollection* pCollection :
       {static_cast<const KaDbObjectContextCollection*>(pScales.get()), static_cast<const KaDbObjectContextCollection*>(pViews.get())})
  {
    EXPECT_FALSE(pCollection->hasContext(KaString(L"1:2")));
    EXPECT_FALSE(pCollection->hasContext(KaString(L"half")));
    ASSERT_TRUE(pCollection->hasContext(KaString(L"one half")));
    // Checks the context's own name besides the key it is filed under, since a rename has to
    // change both.
    EXPECT_EQ(pCollection->getContext(KaString(L"one half"))->getName(), KaString(L"one half"));
    EXPECT_FALSE(pCollection->hasContext(KaString(L"1:5")));
    EXPECT_FALSE(pCollection->hasContext(KaString(L"1:10")));
  }
  EXPECT_EQ(namesOf(pScales.get()), listNamesOf(pDb.get()));
  EXPECT_EQ(namesOf(pViews.get()), listNamesOf(pDb.get()));
}

// The collection's current scale is the drawing's current annotation scale, also after it changes.
TEST_F(AnnotationScales, TheCurrentContextFollowsTheCurrentScale)
{
  KaDbDatabasePtr pDb = m_host.createDatabase(true, KaDb::kMetric);
  KaSmartPtr<KaDbAnnotationScaleCollection> pScales = scalesOf(pDb.get());
  ASSERT_FALSE(pScales->currentContext(nullptr).isNull());
  EXPECT_EQ(pScales->currentContext(nullptr)->getName(), KaString(L"1:1"));
  // Only the database variable is set here; the collection has to pick the change up without a
  // call of its own.
  pDb->setCANNOSCALE(KaRxObjectPtr(pScales->getContext(KaString(L"1:2")).get()));
  EXPECT_EQ(pScales->currentContext(nullptr)->getName(), KaString(L"1:2"));
  // A scale the collection does not hold leaves its current one.
  KaSmartPtr<KaDbAnnotationScale> pLoose = KaDbAnnotationScale::createObject();
  pLoose->record().m_name = L"7:9";
  pDb->setCANNOSCALE(KaRxObjectPtr(pLoose.get()));
  EXPECT_EQ(pScales->currentContext(nullptr)->getName(), KaString(L"1:2"));
}
