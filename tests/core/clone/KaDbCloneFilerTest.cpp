/*
 * Writes references by hand into the deep clone and wblock clone filers, as an object being filed
 * would, and looks at the two things that come of it: the ids queued for cloning and the pairs
 * recorded in the id mapping. The filers of a test share the fixture's mapping, so a pair left by
 * one filer is seen by the next. collected() reads the queue and ownerXlated() asks the mapping.
 * Later tests cover reading ids back through the mapping, how filers are created and the defaults
 * of a mapping.
 */
#include "KaCoreFixture.h"
#include "KaDbIdMappingImpl.h"
#include "KaDbWblockCloneFiler.h"
#include "KaResultOf.h"

#include <functional>
#include <vector>

namespace
{
using Ids = std::vector<KaDbObjectId>;

class CloneFilers : public KaDatabaseTest
{
protected:
  void SetUp() override
  {
    KaDatabaseTest::SetUp();
    m_pMapping = KaDbIdMappingImpl::cast(KaDbIdMapping::createObject().get());
    m_pMapping->setOrigDb(m_pDb.get());
  }
  void TearDown() override
  {
    // The mapping refers to the database, so it is released before the base fixture takes the
    // database down.
    m_pMapping.release();
    KaDatabaseTest::TearDown();
  }

  KaDbObjectId addObject() { return m_pDb->addKaDbObject(newObject().get()); }
  // Returns both kinds under the base type, so that one test body can drive either.
  KaSmartPtr<KaDbDeepCloneFiler> filer(bool wblock)
  {
    if (wblock)
      return KaSmartPtr<KaDbDeepCloneFiler>(KaDbWblockCloneFiler::createObject(m_pMapping.get()));
    return KaDbDeepCloneFiler::createObject(m_pMapping.get());
  }
  static Ids collected(KaDbDeepCloneFiler* pFiler)
  {
    Ids ids;
    // Sets the queue back to its first entry; nextReference then fills id and answers false once
    // the queue is used up.
    pFiler->start();
    for (KaDbObjectId id; pFiler->nextReference(id);)
      ids.push_back(id);
    return ids;
  }
  // Mapped, and with which owner-translated flag; -1 when the mapping does not know the id.
  int ownerXlated(const KaDbObjectId& id) const
  {
    // The pair goes in with only its key and comes back filled with what the mapping holds. A pair
    // made by a filer alone has no copy yet, hence the null value and the cleared cloned and
    // primary flags expected below.
    KaDbIdPair pair(id, KaDbObjectId(), false, false, false);
    if (!m_pMapping->compute(pair))
      return -1;
    EXPECT_TRUE(pair.value().isNull());
    EXPECT_FALSE(pair.isCloned());
    EXPECT_FALSE(pair.isPrimary());
    return pair.isOwnerXlated() ? 1 : 0;
  }

  KaSmartPtr<KaDbIdMappingImpl> m_pMapping;
};
} // namespace

TEST_F(CloneFilers, WhatEachFilerCollectsAndRecords)
{
  using Write = std::function<void(KaDbDwgFiler*, const KaDbObjectId&)>;
  const Write softOwned = [](KaDbDwgFiler* f, const KaDbObjectId& id) { f->wrSoftOwnershipId(id); };
  const Write hardOwned = [](KaDbDwgFiler* f, const KaDbObjectId& id) { f->wrHardOwnershipId(id); };
  const Write hardPointer = [](KaDbDwgFiler* f, const KaDbObjectId& id) { f->wrHardPointerId(id); };
  const Write softPointer = [](KaDbDwgFiler* f, const KaDbObjectId& id) { f->wrSoftPointerId(id); };
  // Tells the filer of a reference directly, without writing an id into its data.
  auto reported = [](KaDb::ReferenceType type) {
    return Write([type](KaDbDwgFiler* f, const KaDbObjectId& id) { f->addReference(id, type); });
  };
  struct Case
  {
    const char* what;
    bool wblock;
    Write write;
    bool collected;
    int ownerXlated; // as ownerXlated() answers
  };
  // A deep clone collects what is owned, softly or hard; a wblock clone collects what is held
  // hard, owned or pointed at. Writing an owned id sets the owner flag, while reporting one does
  // not. Soft ownership under wblock stands apart: written, it is recorded with the flag though
  // not collected; reported, it leaves no pair at all.
  const Case cases[] = {
      {"deep soft owned", false, softOwned, true, 1},
      {"deep hard owned", false, hardOwned, true, 1},
      {"deep hard pointer", false, hardPointer, false, -1},
      {"deep soft pointer", false, softPointer, false, -1},
      {"deep reported soft pointer", false, reported(KaDb::kSoftPointerRef), false, -1},
      {"deep reported hard pointer", false, reported(KaDb::kHardPointerRef), false, -1},
      {"deep reported soft owned", false, reported(KaDb::kSoftOwnershipRef), true, 0},
      {"deep reported hard owned", false, reported(KaDb::kHardOwnershipRef), true, 0},
      {"wblock soft owned", true, softOwned, false, 1},
      {"wblock hard owned", true, hardOwned, true, 1},
      {"wblock hard pointer", true, hardPointer, true, 0},
      {"wblock soft pointer", true, softPointer, false, -1},
      {"wblock reported soft pointer", true, reported(KaDb::kSoftPointerRef), false, -1},
      {"wblock reported hard pointer", true, reported(KaDb::kHardPointerRef), true, 0},
      {"wblock reported soft owned", true, reported(KaDb::kSoftOwnershipRef), false, -1},
      {"wblock reported hard owned", true, reported(KaDb::kHardOwnershipRef), true, 0},
  };
  for (const Case& c : cases)
  {
    // A new object for each case, since the mapping is shared and a pair left by an earlier row
    // would change the answer for this one.
    const KaDbObjectId id = addObject();
    KaSmartPtr<KaDbDeepCloneFiler> pFiler = filer(c.wblock);
    c.write(pFiler.get(), id);
    EXPECT_EQ(collected(pFiler.get()), c.collected ? Ids{id} : Ids{}) << c.what;
    EXPECT_EQ(ownerXlated(id), c.ownerXlated) << c.what;
  }
}

TEST_F(CloneFilers, NullAndErasedIdsAreNeitherCollectedNorRecorded)
{
  const KaDbObjectId erased = addObject();
  // The erasure is made inside a transaction so that the abort at the end can take it back.
  m_pDb->startTransaction();
  ASSERT_EQ(erased.safeOpenObject(KaDb::kForWrite)->erase(), eOk);
  for (bool wblock : {false, true})
  {
    KaSmartPtr<KaDbDeepCloneFiler> pFiler = filer(wblock);
    pFiler->wrHardOwnershipId(erased);
    pFiler->wrHardOwnershipId(KaDbObjectId());
    pFiler->wrSoftOwnershipId(erased);
    EXPECT_TRUE(collected(pFiler.get()).empty());
    EXPECT_EQ(ownerXlated(erased), -1);
  }
  m_pDb->abortTransaction();
}

TEST_F(CloneFilers, AnIdMetTwiceIsCollectedTwiceAndAMappedOneNotAtAll)
{
  const KaDbObjectId twice = addObject();
  const KaDbObjectId mapped = addObject();
  const KaDbObjectId counterpart = addObject();
  m_pMapping->assign(KaDbIdPair(mapped, counterpart, true, true, false));
  KaSmartPtr<KaDbDeepCloneFiler> pFiler = filer(false);
  pFiler->wrHardOwnershipId(twice);
  pFiler->wrSoftOwnershipId(twice);
  pFiler->wrHardOwnershipId(mapped);
  // The first write already leaves a pair for the id, but one without a copy, and that does not
  // stop the second write from being collected. The mapped object has a counterpart and is
  // skipped.
  EXPECT_EQ(collected(pFiler.get()), (Ids{twice, twice}));
  // Met as owned, the mapped object needs no owner any more; its pair keeps the rest.
  KaDbIdPair pair(mapped, KaDbObjectId(), false, false, false);
  ASSERT_TRUE(m_pMapping->compute(pair));
  EXPECT_EQ(pair.value(), counterpart);
  EXPECT_TRUE(pair.isCloned());
  EXPECT_TRUE(pair.isOwnerXlated());
  EXPECT_FALSE(pair.isPrimary());
}

TEST_F(CloneFilers, CarryTheDataAndReadIdsBackThroughTheMapping)
{
  KaSmartPtr<KaDbDatabase> pOther = newDatabase();
  m_pMapping->setDestDb(pOther.get());
  const KaDbObjectId known = addObject();
  const KaDbObjectId unknown = addObject();
  const KaDbObjectId copy = pOther->addKaDbObject(newObject().get());
  // The last argument marks the owner as translated. With it set, the copy replaces the source's
  // id on reading; the pending pair below differs in that flag.
  m_pMapping->assign(KaDbIdPair(known, copy, true, false, true));
  // A copy still to be attached may yet be merged into an existing object: read back as the source's id.
  const KaDbObjectId pending = addObject();
  m_pMapping->assign(KaDbIdPair(pending, pOther->addKaDbObject(newObject().get()), true, false, false));
  for (bool wblock : {false, true})
  {
    KaSmartPtr<KaDbDeepCloneFiler> pFiler = filer(wblock);
    EXPECT_EQ(pFiler->filerType(), wblock ? KaDb::kWblockCloneFiler : KaDb::kDeepCloneFiler);
    EXPECT_EQ(pFiler->database(), m_pDb.get()); // the source, even when reading into another drawing
    EXPECT_EQ(pFiler->idMapping(), m_pMapping.get());
    // Starts from another value than the expected one, so the check shows that dwgVersion really
    // fills it in.
    KaDb::MaintReleaseVer maint = KaDb::kMRelease0;
    EXPECT_EQ(pFiler->dwgVersion(&maint), KaDb::kDHL_2018);
    EXPECT_EQ(maint, KaDb::kMReleaseCurrent);

    pFiler->wrInt32(-7);
    pFiler->wrString(L"text");
    pFiler->wrSoftPointerId(known);
    pFiler->wrHardPointerId(unknown);
    pFiler->wrSoftPointerId(pending);
    pFiler->wrDouble(2.5);
    // Writing and reading share one position, so the filer goes back to the start, and the reads
    // must follow the order and kinds of the writes.
    pFiler->seek(0, KaDb::kSeekFromStart);
    EXPECT_EQ(pFiler->rdInt32(), -7);
    EXPECT_EQ(pFiler->rdString(), KaString(L"text"));
    EXPECT_EQ(pFiler->rdSoftPointerId(), copy);
    // In the wblock round the hard pointer write has recorded a pair for this id, yet with no copy
    // in it the id comes back unchanged.
    EXPECT_EQ(pFiler->rdHardPointerId(), unknown); // left for the translation that ends the clone
    EXPECT_EQ(pFiler->rdSoftPointerId(), pending);
    EXPECT_EQ(pFiler->rdDouble(), 2.5);
  }
}

TEST_F(CloneFilers, AreMadeOnlyOverAMapping)
{
  // Creation through the class description has no way to pass a mapping, so it yields a null
  // pointer, while createObject with a null mapping throws.
  EXPECT_TRUE(KaDbDeepCloneFiler::desc()->create().isNull());
  EXPECT_TRUE(KaDbWblockCloneFiler::desc()->create().isNull());
  EXPECT_EQ(kaResultOf([] { KaDbDeepCloneFiler::createObject(nullptr); }), eNullObjectPointer);
  KaSmartPtr<KaDbWblockCloneFiler> pFiler = KaDbWblockCloneFiler::createObject(m_pMapping.get());
  EXPECT_TRUE(pFiler->isKindOf(KaDbDeepCloneFiler::desc()));
  EXPECT_TRUE(pFiler->isKindOf(KaDbDwgFiler::desc()));
}

TEST_F(CloneFilers, AMappingStartsAsACopyOfObjectsWithinItsSource)
{
  // The defaults are read from a new mapping because the fixture's own already has its source set;
  // with neither database set, destDb() is null.
  KaDbIdMappingPtr pFresh = KaDbIdMapping::createObject();
  EXPECT_EQ(pFresh->deepCloneContext(), KaDb::kDcObjects);
  EXPECT_EQ(pFresh->duplicateRecordCloning(), KaDb::kDrcIgnore);
  EXPECT_TRUE(pFresh->insertingXrefBlockId().isNull());
  EXPECT_EQ(pFresh->destDb(), nullptr);
  // A clone within one drawing names only the source.
  EXPECT_EQ(m_pMapping->destDb(), m_pDb.get());
  KaDbDatabasePtr pOther = newDatabase();
  m_pMapping->setDestDb(pOther.get());
  EXPECT_EQ(m_pMapping->destDb(), pOther.get());
  EXPECT_EQ(m_pMapping->origDb(), m_pDb.get());
}
