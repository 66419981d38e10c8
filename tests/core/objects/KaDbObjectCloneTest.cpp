/*
 * Checks the ways a database object gets copied: deepClone() within one database, wblockClone()
 * into another, appendToOwner() for placing a finished copy, and the state copies made by
 * copyFrom(), copyMeFrom() and clone(). The fixture supplies a mapping that starts with just its
 * origin database; useDestination() adds a second database and a wblock context. Clone calls
 * record pairs of source and copy in the mapping, and the tests read them back to see what was
 * copied and how. Ids inside a copy may still name source objects until a translation step has
 * run, so a check made before that step expects different ids from one made after it.
 */
#include "KaDbBlockTable.h"
#include "KaDbBlockTableImpl.h"
#include "KaDbBlockTableRecord.h"
#include "KaCoreFixture.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryImpl.h"
#include "KaDbDictionaryWithDefault.h"
#include "KaDbIdMappingImpl.h"
#include "KaDbMergedEntryKey.h"
#include "KaDbObjectIdContainer.h"
#include "KaDbObjectReactor.h"
#include "KaDbUndoFilerImpl.h"
#include "KaDbXlateFilerImpl.h"
#include "KaDbXrecord.h"
#include "KaDbClone.h"
#include "KaError_InvalidOwnerObject.h"
#include "KaResultOf.h"
#include "KaStaticRxObject.h"

#include <string>
#include <vector>

namespace
{
// A persistent class that points at other objects: one of each kind of reference the clone filers follow.
class PointingObject : public KaDbObject
{
public:
  // Set by the fixture's SetUp() and reset by its TearDown(). Since isA() returns this pointer, an
  // instance must not be asked for its class outside that span.
  static inline KaRxClass* g_pDesc = nullptr;
  static KaRxClass* desc() { return g_pDesc; }
  KaRxClass* isA() const override { return g_pDesc; }
  static KaRxObjectPtr pseudoConstructor()
  {
    return KaRxObjectPtr(static_cast<KaRxObject*>(new PointingObject), kKaRxObjAttach);
  }

  void dwgOutFields(KaDbDwgFiler* pFiler) const override
  {
    // The base fields go first here and in dwgInFields(), followed by the three ids in the same
    // order. The read calls take no field name, so order alone pairs a value with its member.
    KaDbObject::dwgOutFields(pFiler);
    // Throws after the base class has written its part, so the clone is interrupted in the middle
    // of the fields and not before the first one.
    if (failWriting)
      throw KaError(eInvalidInput);
    pFiler->wrHardPointerId(hardPointer);
    pFiler->wrSoftPointerId(softPointer);
    pFiler->wrHardOwnershipId(owned);
  }
  KaResult dwgInFields(KaDbDwgFiler* pFiler) override
  {
    KaDbObject::dwgInFields(pFiler);
    hardPointer = pFiler->rdHardPointerId();
    softPointer = pFiler->rdSoftPointerId();
    owned = pFiler->rdHardOwnershipId();
    return eOk;
  }

  // The kind of reference written for each id decides what a wblock clone does with its target:
  // the hard pointer's target is copied along, the soft pointer's is left behind.
  KaDbObjectId hardPointer;
  KaDbObjectId softPointer;
  KaDbObjectId owned;
  // Not written by dwgOutFields(), so a copy starts with the default false whatever its source
  // has.
  bool failWriting = false;
};

// Keeps the two objects of the last copied() call as bare pointers, for comparison. Reference
// counting is empty because the listener lives on the test's stack, so the test has to take it off
// the source itself.
class CopyListener : public KaDbObjectReactor
{
public:
  void addRef() override {}
  void release() override {}
  void copied(const KaDbObject* pObject, const KaDbObject* pNewObject) override
  {
    from = pObject;
    to = pNewObject;
  }
  const KaDbObject* from = nullptr;
  const KaDbObject* to = nullptr;
};

// Each call builds new buffers, so one chain can be stored in a record while another serves as the
// expected value without the two sharing an item.
KaResBufPtr sampleChain()
{
  KaResBufPtr pChain = KaResBuf::newRb(1, L"alpha");
  pChain->setNext(KaResBuf::newRb(70, KaInt16(7)).get());
  return pChain;
}

class ObjectClone : public KaDatabaseTest
{
protected:
  void SetUp() override
  {
    KaDatabaseTest::SetUp();
    PointingObject::g_pDesc = newKaRxClass(L"KaTestPointingObject", KaDbObject::desc(), &PointingObject::pseudoConstructor,
                                           0, 0, 0, L"KATESTPOINTING", L"Tests");
    m_pMapping = KaDbIdMappingImpl::cast(KaDbIdMapping::createObject().get());
    // A mapping without any database makes deepClone() fail with eNoDatabase. The destination
    // stays unset here; tests that need one call useDestination() or setDestDb().
    m_pMapping->setOrigDb(m_pDb.get());
  }
  void TearDown() override
  {
    // The mapping and both databases go before the class does, because they may still hold
    // PointingObject instances whose isA() reads g_pDesc.
    m_pMapping.release();
    m_pDest.release();
    m_pDb.release();
    deleteKaRxClass(PointingObject::g_pDesc);
    PointingObject::g_pDesc = nullptr;
    KaDatabaseTest::TearDown();
  }

  // A second drawing as the mapping's destination.
  KaDbDatabase* useDestination()
  {
    m_pDest = newDatabase();
    m_pMapping->setDestDb(m_pDest.get());
    // A default that some tests replace. They have to set their own context after this call, or it
    // would be overwritten. The returned pointer is borrowed from m_pDest.
    m_pMapping->setDeepCloneContext(KaDb::kDcWblkObjects);
    return m_pDest.get();
  }
  // Returns the dictionary resident in pDb and still open, so callers can add entries at once.
  // With hard set, a wblock clone takes the entries along; a soft dictionary comes over empty
  // unless the context is an inserting copy.
  static KaDbDictionaryPtr newDictionary(KaDbDatabase* pDb, bool hard = false)
  {
    KaDbDictionaryPtr p = KaDbDictionary::createObject();
    p->setTreatElementsAsHard(hard);
    pDb->addKaDbObject(p);
    return p;
  }
  static KaDbObjectPtr open(const KaDbObjectId& id, KaDb::OpenMode mode = KaDb::kForRead)
  {
    return id.safeOpenObject(mode, true);
  }
  // Looks the pair up by its key alone; compute() fills in the value and the flags. A missing key
  // is recorded as a test failure without ending the test, so use isMapped() where absence is a
  // valid outcome.
  KaDbIdPair pairOf(const KaDbObjectId& key) const
  {
    KaDbIdPair pair(key, KaDbObjectId(), false, false, false);
    EXPECT_TRUE(m_pMapping->compute(pair));
    return pair;
  }
  bool isMapped(const KaDbObjectId& key) const
  {
    KaDbIdPair pair(key, KaDbObjectId(), false, false, false);
    return m_pMapping->compute(pair);
  }

  KaSmartPtr<KaDbIdMappingImpl> m_pMapping;
  KaDbDatabasePtr m_pDest;
};
} // namespace

// ---- Deep clone ----

TEST_F(ObjectClone, DeepCloneOfADictionaryCopiesWhatItOwns)
{
  KaDbDictionaryPtr pRoot = newDictionary(m_pDb.get());
  KaDbDictionaryPtr pTarget = newDictionary(m_pDb.get());
  KaDbDictionaryPtr pDict = KaDbDictionary::createObject();
  const KaDbObjectId dictId = pRoot->setAt(L"STYLES", pDict);
  KaDbXrecordPtr pRec = KaDbXrecord::createObject();
  const KaDbObjectId recId = pDict->setAt(L"STYLE1", pRec);
  ASSERT_EQ(pRec->setFromRbChain(sampleChain().get()), eOk);
  // Letting go of the last pointer closes the record, so the clone run meets it with its chain
  // complete.
  pRec.release();

  // The last argument asks for a primary copy. It names pTarget as its owner straight away, but
  // its entry in that dictionary comes from appendToOwner() further down.
  KaDbObjectPtr pClone = pDict->deepClone(*m_pMapping, pTarget.get(), true);
  ASSERT_FALSE(pClone.isNull());
  const KaDbObjectId cloneId = pClone->objectId();
  EXPECT_NE(cloneId, dictId);
  EXPECT_EQ(pClone->ownerId(), pTarget->objectId());
  // In flux means that the ids held by the copy have yet to be translated. The flag is cleared by
  // translateIds() below.
  EXPECT_TRUE(pClone->isKaDbObjectIdsInFlux());
  const KaDbIdPair dictPair = pairOf(dictId);
  EXPECT_EQ(dictPair.value(), cloneId);
  EXPECT_TRUE(dictPair.isCloned());
  EXPECT_TRUE(dictPair.isPrimary());

  // The entry came along, owned by the copy, as a copy reached through its owner; it names the copy as its owner
  // once the clone ends.
  KaDbClone::xlateObjects(*m_pMapping);
  const KaDbIdPair recPair = pairOf(recId);
  ASSERT_TRUE(recPair.isCloned());
  // Not primary, because the record was reached through the dictionary and not asked for by
  // itself. Its owner counts as translated because the dictionary was copied in the same run.
  EXPECT_FALSE(recPair.isPrimary());
  EXPECT_TRUE(recPair.isOwnerXlated());
  EXPECT_NE(recPair.value(), recId);
  KaDbXrecordPtr pRecClone = KaDbXrecord::cast(open(recPair.value()).get());
  ASSERT_FALSE(pRecClone.isNull());
  EXPECT_EQ(pRecClone->ownerId(), cloneId);
  EXPECT_TRUE(pRecClone->hasPersistentReactor(cloneId));
  KaResBufPtr pCopied = pRecClone->rbChain();
  KaResBufPtr pExpected = sampleChain();
  // Both chains advance together. The assertion inside stops at a copy that is too short, and the
  // null check after the loop catches one that is too long.
  for (; !pExpected.isNull(); pExpected = pExpected->next(), pCopied = pCopied->next())
  {
    ASSERT_FALSE(pCopied.isNull());
    EXPECT_TRUE(*pCopied == *pExpected);
  }
  EXPECT_TRUE(pCopied.isNull());

  // Attached and translated as the end of a clone operation does it.
  KaDbIdPair pair = dictPair;
  // The call may rewrite the pair it is given, as it does when the key exists already, so it gets
  // a copy and dictPair keeps the earlier state.
  pClone->appendToOwner(pair, pTarget.get(), *m_pMapping);
  EXPECT_EQ(pTarget->getAt(L"STYLES"), cloneId);
  // Both dictionaries are closed before the translation, which changes ids inside copied objects.
  // The checks then reopen them by id and so see the stored state.
  pClone.release();
  pDict.release();
  KaStaticRxObject<KaDbXlateFilerImpl> xlate;
  xlate.translateIds(m_pMapping.get());
  KaDbDictionaryPtr pCopy = KaDbDictionary::cast(open(cloneId).get());
  EXPECT_EQ(pCopy->getAt(L"STYLE1"), recPair.value());
  EXPECT_FALSE(pCopy->isKaDbObjectIdsInFlux());
  KaDbDictionaryPtr pSource = KaDbDictionary::cast(open(dictId).get());
  // The source dictionary must still list its own record: translation changes the copies and
  // leaves the originals alone.
  EXPECT_EQ(pSource->getAt(L"STYLE1"), recId);
}

// A key counts as handled when the mapping gives it a value, and also when the pair is merely
// flagged as cloned with a null value. In both cases deepClone() and wblockClone() return null and
// add nothing to the database.
TEST_F(ObjectClone, DeepCloneOfAnObjectMappedAlreadyGivesNothing)
{
  KaSmartPtr<KaTestObject> p = newObject();
  const KaDbObjectId id = m_pDb->addKaDbObject(p);
  const KaDbObjectId other = m_pDb->addKaDbObject(newObject().get());
  struct Case
  {
    const char* what;
    KaDbIdPair pair;
  };
  const Case cases[] = {
      {"to a value", KaDbIdPair(id, other, false, false, false)},
      {"as cloned", KaDbIdPair(id, KaDbObjectId(), true, false, false)},
  };
  for (const Case& c : cases)
  {
    m_pMapping->assign(c.pair);
    // The seed is the next handle the database gives out, so an unchanged seed proves that no
    // object was added. Several tests here use it that way.
    const KaDbHandle seed = m_pDb->handseed();
    EXPECT_TRUE(p->deepClone(*m_pMapping, nullptr, true).isNull()) << c.what;
    EXPECT_TRUE(p->wblockClone(*m_pMapping, nullptr, true).isNull()) << c.what;
    EXPECT_EQ(m_pDb->handseed(), seed) << c.what;
  }
}

// The walk ends because a dictionary met for the second time is in the mapping already and yields
// no further copy. With size 1 the dictionary lists itself and one handle is used up; with size 2
// each lists the other and two are.
TEST_F(ObjectClone, DeepCloneOfAnOwnershipCycleCopiesEachDictionaryOnce)
{
  // A damaged drawing: a dictionary listing itself, and two listing each other.
  for (int size : {1, 2})
  {
    KaDbDictionaryPtr pFirst = newDictionary(m_pDb.get());
    KaDbDictionaryPtr pLast = size == 1 ? pFirst : newDictionary(m_pDb.get());
    if (size == 2)
      pFirst->setAt(L"NEXT", pLast.get());
    // The item goes straight into the implementation's list, so nothing changes except the entry
    // itself. Using setAt() would attach pFirst to pLast as a regular entry does.
    KaDbDictionaryImpl::getImpl(pLast.get())->push_back(KaDbDictItem(KaString(L"BACK"), pFirst->objectId()));
    const KaDbHandle seed = m_pDb->handseed();
    ASSERT_FALSE(pFirst->deepClone(*m_pMapping, nullptr, true).isNull()) << size;
    EXPECT_EQ(static_cast<KaUInt64>(m_pDb->handseed()) - static_cast<KaUInt64>(seed), static_cast<KaUInt64>(size));
    EXPECT_TRUE(pairOf(pLast->objectId()).isCloned()) << size;
  }
}

TEST_F(ObjectClone, OwnershipNestedBeyondTheLimitFailsTheCopyInsteadOfTheStack)
{
  KaDbDictionaryPtr pFirst = newDictionary(m_pDb.get());
  KaDbDictionaryPtr pLast = pFirst;
  // The loop adds kMaxNesting + 1 dictionaries below pFirst, each inside the one before. If the
  // limit were 3, i would run from 0 to 3 and the chain would be five deep counting pFirst, which
  // is past the limit.
  for (int i = 0; i <= KaDbObjectIdContainer::NestingScope::kMaxNesting; ++i)
  {
    KaDbDictionaryPtr p = KaDbDictionary::createObject();
    pLast->setAt(L"IN", p.get());
    pLast = p;
  }
  // kaResultOf() runs the call and gives back the code of the error it throws, or eOk when it
  // throws none.
  EXPECT_EQ(kaResultOf([&] { pFirst->deepClone(*m_pMapping, nullptr, true); }), eInvalidInput);
  // The nesting count went back with the error.
  KaDbDictionaryPtr pShallow = newDictionary(m_pDb.get());
  // The same mapping and thread go on after the failure. Had the nesting count stayed at its
  // limit, even this dictionary without entries would be refused.
  EXPECT_FALSE(pShallow->deepClone(*m_pMapping, nullptr, true).isNull());
}

// With no owner given, the primary flag decides. A primary copy gets the database's own id as its
// owner; a copy that is not primary is left with the id read from the source.
TEST_F(ObjectClone, APrimaryCloneWithoutOwnerBelongsToTheDatabase)
{
  KaSmartPtr<KaTestObject> p = newObject();
  m_pDb->addKaDbObject(p);
  p->setValue(5);
  KaSmartPtr<KaTestObject> pClone = KaSmartPtr<KaTestObject>(p->deepClone(*m_pMapping, nullptr, true).get());
  ASSERT_FALSE(pClone.isNull());
  EXPECT_EQ(pClone->value(), 5);
  EXPECT_EQ(pClone->ownerId(), m_pDb->objectId());
  // A copy that is not primary keeps the owner it read.
  KaSmartPtr<KaTestObject> q = newObject();
  m_pDb->addKaDbObject(q);
  KaDbObjectPtr pSecond = q->deepClone(*m_pMapping, nullptr, false);
  // q was added without naming an owner, so the id its copy has read is null and not the
  // database's id.
  EXPECT_TRUE(pSecond->ownerId().isNull());
}

// Each case gets past the condition that stopped the one before it: first a mapping without
// databases, then a destination other than the source's database, then an object without a
// database, and last one that has a database but no id.
TEST_F(ObjectClone, DeepCloneErrors)
{
  KaSmartPtr<KaTestObject> p = newObject();
  m_pDb->addKaDbObject(p);
  KaDbIdMappingPtr pEmpty = KaDbIdMapping::createObject();
  EXPECT_EQ(kaResultOf([&] { p->deepClone(*pEmpty, nullptr); }), eNoDatabase);
  useDestination();
  EXPECT_EQ(kaResultOf([&] { p->deepClone(*m_pMapping, nullptr); }), eWrongDatabase);
  KaSmartPtr<KaTestObject> pLoose = newObject();
  // The destination is the source's database again, so from here on only the state of the object
  // itself can make the call fail.
  m_pMapping->setDestDb(m_pDb.get());
  EXPECT_EQ(kaResultOf([&] { pLoose->deepClone(*m_pMapping, nullptr); }), eWrongDatabase);
  KaSmartPtr<KaTestObject> pAttached = newObject();
  pAttached->copyFrom(p.get()); // takes the database's pointer, not an id
  EXPECT_EQ(kaResultOf([&] { pAttached->deepClone(*m_pMapping, nullptr); }), eNotInDatabase);
  // The database object itself is never copied.
  EXPECT_TRUE(m_pDb->deepClone(*m_pMapping, nullptr).isNull());
}

// A write error must pass through both clone calls without using up a handle and without leaving a
// pair. A pair left behind would make a later attempt return null, as if the object had been
// copied.
TEST_F(ObjectClone, ASourceThatCannotBeWrittenLeavesNoCopyBehind)
{
  KaSmartPtr<PointingObject> p(PointingObject::desc()->create());
  const KaDbObjectId id = m_pDb->addKaDbObject(p);
  p->failWriting = true;
  const KaDbHandle seed = m_pDb->handseed();
  EXPECT_EQ(kaResultOf([&] { p->deepClone(*m_pMapping, nullptr, true); }), eInvalidInput);
  EXPECT_EQ(m_pDb->handseed(), seed);
  KaDbDatabase* pDest = useDestination();
  // Created before the seed is read, because the target dictionary takes a handle of its own.
  KaDbDictionaryPtr pTarget = newDictionary(pDest);
  const KaDbHandle destSeed = pDest->handseed();
  EXPECT_EQ(kaResultOf([&] { p->wblockClone(*m_pMapping, pTarget.get(), false); }), eInvalidInput);
  EXPECT_EQ(pDest->handseed(), destSeed);
  EXPECT_FALSE(isMapped(id));
}

// ---- Wblock clone ----

TEST_F(ObjectClone, WblockCloneCopiesIntoAnotherDrawing)
{
  KaDbDatabase* pDest = useDestination();
  KaDbDictionaryPtr pTarget = newDictionary(pDest);
  const KaDbObjectId destObject = pDest->addKaDbObject(newObject().get());
  KaDbDictionaryPtr pRoot = newDictionary(m_pDb.get());
  // Hard, so that its entry P is copied along with it in this context.
  KaDbDictionaryPtr pHard = newDictionary(m_pDb.get(), true);
  const KaDbObjectId hardId = pRoot->setAt(L"HARD", pHard);
  KaSmartPtr<PointingObject> pPointing(PointingObject::desc()->create());
  const KaDbObjectId pointingId = pHard->setAt(L"P", pPointing);
  KaSmartPtr<KaTestObject> pNeeded = newObject();
  const KaDbObjectId neededId = pRoot->setAt(L"NEEDED", pNeeded);
  pNeeded->setValue(42);
  const KaDbObjectId softTarget = m_pDb->addKaDbObject(newObject().get());
  pPointing->hardPointer = neededId;
  pPointing->softPointer = softTarget;
  pPointing->owned = destObject; // already in the destination: recorded, never copied
  // Both objects are closed before the clone run, which reaches them through the dictionary's
  // entry and through the hard pointer.
  pPointing.release();
  pNeeded.release();

  const KaDbHandle seed = pDest->handseed();
  KaDbObjectPtr pClone = pHard->wblockClone(*m_pMapping, pTarget.get(), true);
  ASSERT_FALSE(pClone.isNull());
  EXPECT_EQ(pClone->database(), pDest);
  EXPECT_EQ(pClone->ownerId(), pTarget->objectId());
  EXPECT_EQ(pairOf(pRoot->objectId()).value(), pTarget->objectId()); // the source owner maps to the new one
  const KaDbIdPair hardPair = pairOf(hardId);
  EXPECT_EQ(hardPair.value(), pClone->objectId());
  EXPECT_TRUE(hardPair.isCloned());
  EXPECT_TRUE(hardPair.isPrimary());

  const KaDbIdPair pointingPair = pairOf(pointingId);
  ASSERT_TRUE(pointingPair.isCloned());
  EXPECT_TRUE(pointingPair.isOwnerXlated());
  KaSmartPtr<PointingObject> pPointingClone(open(pointingPair.value()).get());
  ASSERT_FALSE(pPointingClone.isNull());
  EXPECT_EQ(pPointingClone->database(), pDest);
  // Its owner's copy may still be merged away when attached: until the clone ends it names the source owner.
  EXPECT_EQ(pPointingClone->ownerId(), hardId);
  EXPECT_EQ(pPointingClone->owned, destObject);
  EXPECT_EQ(pPointingClone->softPointer, softTarget); // soft pointers are not followed

  // Needed through a hard pointer: copied, and left for the owner attachment.
  const KaDbIdPair neededPair = pairOf(neededId);
  ASSERT_TRUE(neededPair.isCloned());
  EXPECT_FALSE(neededPair.isOwnerXlated());
  EXPECT_FALSE(neededPair.isPrimary());
  // The pointer still holds the source id, although a copy of its target now exists. Replacing it
  // is the work of the translation step, which this test does not run.
  EXPECT_EQ(pPointingClone->hardPointer, neededId); // written before its copy existed
  KaSmartPtr<KaTestObject> pNeededClone = KaSmartPtr<KaTestObject>(open(neededPair.value()).get());
  EXPECT_EQ(pNeededClone->value(), 42);
  EXPECT_EQ(pNeededClone->database(), pDest);
  // The source's owner is pRoot, and pRoot was mapped to pTarget when the primary copy was made.
  // Through that pair the copy names pTarget as its owner, even though the owner attachment is
  // still to come.
  EXPECT_EQ(pNeededClone->ownerId(), pTarget->objectId());
  // The id may be absent from the mapping or recorded as not cloned; both are accepted. isMapped()
  // comes first because pairOf() would report a failure for an absent key.
  EXPECT_FALSE(isMapped(destObject) && pairOf(destObject).isCloned());
  EXPECT_FALSE(isMapped(softTarget));
  EXPECT_GT(pDest->handseed(), seed);
}

TEST_F(ObjectClone, WblockCloneOfASoftDictionaryTakesItsEntriesOnlyWhenInserting)
{
  KaDbDatabase* pDest = useDestination();
  KaDbDictionaryPtr pTarget = newDictionary(pDest);
  struct Case
  {
    KaDb::DeepCloneType context;
    // The number of entries expected in the copy. It also tells whether the source entry's id must
    // be in the mapping: 0 means it is not, 1 means it is.
    KaUInt32 entries;
  };
  const Case cases[] = {{KaDb::kDcWblkObjects, 0}, {KaDb::kDcWblock, 0}, {KaDb::kDcInsertCopy, 1}};
  for (const Case& c : cases)
  {
    // Each context gets a new source dictionary, since one that an earlier round had mapped would
    // give a null result.
    KaDbDictionaryPtr pSoft = newDictionary(m_pDb.get());
    pSoft->setAt(L"E", newObject().get());
    m_pMapping->setDeepCloneContext(c.context);
    KaDbDictionaryPtr pClone = KaDbDictionary::cast(pSoft->wblockClone(*m_pMapping, pTarget.get(), false).get());
    ASSERT_FALSE(pClone.isNull()) << c.context;
    EXPECT_EQ(pClone->numEntries(), c.entries) << c.context;
    EXPECT_EQ(isMapped(pSoft->getAt(L"E")), c.entries == 1) << c.context;
  }
}

TEST_F(ObjectClone, WblockCloneOwnerErrors)
{
  KaDbDatabase* pDest = useDestination();
  KaSmartPtr<KaTestObject> p = newObject();
  m_pDb->addKaDbObject(p);
  KaDbDictionaryPtr pWrongOwner = newDictionary(m_pDb.get());
  // The error is caught by its class because its own code only says that the owner is invalid. The
  // reason, an owner in the wrong database, is in previousError(), which kaResultOf() does not
  // report.
  try
  {
    p->wblockClone(*m_pMapping, pWrongOwner.get(), true);
    ADD_FAILURE() << "an owner of the source drawing was taken";
  }
  catch (const KaError_InvalidOwnerObject& e)
  {
    EXPECT_EQ(e.code(), eInvalidOwnerObject);
    EXPECT_EQ(e.previousError(), eWrongDatabase);
  }
  // A primary copy without an owner is left for its caller to place (an insert that transforms its copies).
  KaSmartPtr<KaTestObject> pPlacedLater = newObject();
  m_pDb->addKaDbObject(pPlacedLater);
  EXPECT_FALSE(pPlacedLater->wblockClone(*m_pMapping, nullptr, true).isNull());
  KaDbIdMappingPtr pEmpty = KaDbIdMapping::createObject();
  EXPECT_EQ(kaResultOf([&] { p->wblockClone(*pEmpty, nullptr, false); }), eNoDatabase);
  KaSmartPtr<KaTestObject> pLoose = newObject();
  // An object without a database gives eNotInDatabase here, whereas deepClone() answers
  // eWrongDatabase for it.
  EXPECT_EQ(kaResultOf([&] { pLoose->wblockClone(*m_pMapping, nullptr, false); }), eNotInDatabase);
  // An insert that moves takes only an object no other drawing holds.
  m_pMapping->setDeepCloneContext(KaDb::kDcInsert);
  KaDbDictionaryPtr pOwner = newDictionary(pDest);
  EXPECT_EQ(kaResultOf([&] { p->wblockClone(*m_pMapping, pOwner.get(), true); }), eWrongDatabase);
  // A refused move leaves no trace: neither the object nor the new owner's own owner is mapped,
  // and the object stays in its database.
  EXPECT_FALSE(isMapped(p->objectId()));
  EXPECT_FALSE(isMapped(pOwner->ownerId()));
  EXPECT_EQ(p->database(), m_pDb.get());
}

TEST_F(ObjectClone, WblockCloneOfAnInsertThatMovesAnswersTheObjectItself)
{
  // Origin and destination are the same database, so the object can be moved instead of copied.
  // The call returns the object it was made on and maps its id to itself.
  m_pMapping->setDestDb(m_pDb.get());
  m_pMapping->setDeepCloneContext(KaDb::kDcInsert);
  KaDbDictionaryPtr pOwner = newDictionary(m_pDb.get());
  const struct
  {
    const char* what;
    bool xrecord;
    bool primary;
  } cases[] = {{"object, primary", false, true}, {"xrecord, primary", true, true}, {"xrecord, owned", true, false}};
  for (const auto& c : cases)
  {
    KaDbObjectPtr p = c.xrecord ? KaDbObjectPtr(KaDbXrecord::createObject().get()) : KaDbObjectPtr(newObject().get());
    const KaDbObjectId id = m_pDb->addKaDbObject(p);
    // Brought down to read access first, so that the write access found after the call can only
    // have come from wblockClone().
    p->downgradeOpen();
    const KaDbObjectId ownerBefore = p->ownerId();
    const KaDbObjectPtr pMoved = p->wblockClone(*m_pMapping, pOwner.get(), c.primary);
    EXPECT_EQ(pMoved.get(), p.get()) << c.what;
    EXPECT_TRUE(p->isWriteEnabled()) << c.what;
    EXPECT_EQ(p->objectId(), id) << c.what;
    const KaDbIdPair pair = pairOf(id);
    EXPECT_EQ(pair.value(), id) << c.what;
    EXPECT_TRUE(pair.isCloned()) << c.what;
    EXPECT_EQ(pair.isPrimary(), c.primary) << c.what;
    // A primary object changes over to pOwner. One that is not primary keeps the owner it had,
    // although pOwner was passed in that case too.
    EXPECT_EQ(p->ownerId(), c.primary ? pOwner->objectId() : ownerBefore) << c.what;
    // Asked again it is mapped already.
    EXPECT_TRUE(p->wblockClone(*m_pMapping, pOwner.get(), c.primary).isNull()) << c.what;
  }
}

TEST_F(ObjectClone, WblockCloneOfAnErasedObjectLeavesAnErasedCopyAndNoKey)
{
  KaDbDatabase* pDest = useDestination();
  // Passing false turns undo recording on. Both databases then have a record started before the
  // object is created, erased and cloned.
  for (KaDbDatabase* pDb : {m_pDb.get(), pDest})
  {
    pDb->disableUndoRecording(false);
    pDb->startUndoRecord();
  }
  KaDbDictionaryPtr pTarget = newDictionary(pDest);
  KaSmartPtr<KaTestObject> p = newObject();
  const KaDbObjectId id = m_pDb->addKaDbObject(p);
  ASSERT_EQ(p->erase(), eOk);
  // The clone call returns null, so the copy has to be found another way. The seed read now is the
  // handle the copy will get, and its id is looked up by that handle afterwards.
  const KaDbHandle seed = pDest->handseed();
  EXPECT_TRUE(p->wblockClone(*m_pMapping, pTarget.get(), true).isNull());
  EXPECT_FALSE(isMapped(id));
  const KaDbObjectId copy = pDest->getKaDbObjectId(seed);
  ASSERT_FALSE(copy.isNull());
  EXPECT_TRUE(copy.isErased());
  EXPECT_FALSE(KaSmartPtr<KaTestObject>(copy.openObject(KaDb::kForRead, true).get()).isNull());
}

TEST_F(ObjectClone, WblockCloneInXrefBindContextSkipsPaperSpaceWhenThereIsOne)
{
  KaDbDatabase* pDest = useDestination();
  KaDbDictionaryPtr pTarget = newDictionary(pDest);
  m_pMapping->setDeepCloneContext(KaDb::kDcXrefBind);
  KaSmartPtr<KaTestObject> p = newObject();
  m_pDb->addKaDbObject(p);
  // Without a block table there is no paper space to stay behind in.
  EXPECT_FALSE(p->wblockClone(*m_pMapping, pTarget.get(), false).isNull());
  KaSmartPtr<KaTestObject> q = newObject();
  // An ordinary object plays the paper space block. What counts is that q has it as its owner and
  // that the block table names the same id.
  const KaDbObjectId paperSpace = m_pDb->addKaDbObject(newObject().get());
  m_pDb->addKaDbObject(q, paperSpace);
  KaDbBlockTablePtr pTable = KaDbBlockTable::createObject();
  KaDbBlockTableImpl::getImpl(pTable.get())->m_paperSpaceId = paperSpace;
  // Entering the table's id in the database implementation lets the clone call find the table, and
  // through it the paper space id. The first call above ran before this and so copied its object.
  KaDbDatabaseImpl::getImpl(m_pDb.get())->m_tableIds[KaDbDatabaseImpl::kBlockTable] = m_pDb->addKaDbObject(pTable);
  pTable.release();
  EXPECT_TRUE(q->wblockClone(*m_pMapping, pTarget.get(), false).isNull());
}

// ---- Appending a clone to its owner ----

namespace
{
// Builds by hand the state a clone run leaves just before its copies are placed, so that
// appendToOwner() can be tested by itself. Both dictionaries are in the same database, and the
// mapping is empty unless a test fills it.
class AppendToOwner : public ObjectClone
{
protected:
  void SetUp() override
  {
    ObjectClone::SetUp();
    m_pSourceDict = newDictionary(m_pDb.get());
    m_pDestDict = newDictionary(m_pDb.get());
  }
  void TearDown() override
  {
    m_pSourceDict.release();
    m_pDestDict.release();
    ObjectClone::TearDown();
  }
  // A source entry under the key and a clone of it that still names the source dictionary as owner.
  void makeClone(const wchar_t* key)
  {
    KaSmartPtr<KaTestObject> pSource = newObject();
    // Without a key the source goes into the database but into no dictionary, so appendToOwner()
    // finds no name to take over.
    m_source = key ? m_pSourceDict->setAt(key, pSource) : m_pDb->addKaDbObject(pSource);
    m_pClone = newObject();
    m_pDb->addKaDbObject(m_pClone, m_pSourceDict->objectId());
    // The source dictionary is also listed as a reactor of the copy. Attaching the copy has to
    // replace it with the destination dictionary.
    m_pClone->addPersistentReactor(m_pSourceDict->objectId());
    // Marked as cloned, but neither as primary nor as having its owner translated: the owner
    // attachment is still to be done.
    m_pair = KaDbIdPair(m_source, m_pClone->objectId(), true, false, false);
  }
  void append() { m_pClone->appendToOwner(m_pair, m_pDestDict.get(), *m_pMapping); }

  KaDbDictionaryPtr m_pSourceDict;
  KaDbDictionaryPtr m_pDestDict;
  KaDbObjectId m_source;
  KaSmartPtr<KaTestObject> m_pClone;
  KaDbIdPair m_pair;
};
} // namespace

TEST_F(AppendToOwner, StoresTheCloneUnderItsSourceKey)
{
  makeClone(L"STYLE1");
  append();
  EXPECT_EQ(m_pDestDict->getAt(L"STYLE1"), m_pClone->objectId());
  EXPECT_EQ(m_pClone->ownerId(), m_pDestDict->objectId());
  EXPECT_TRUE(m_pClone->hasPersistentReactor(m_pDestDict->objectId()));
  EXPECT_FALSE(m_pClone->hasPersistentReactor(m_pSourceDict->objectId()));
}

TEST_F(AppendToOwner, AnonymousOrUnnamedSourcesTakeANewAnonymousKey)
{
  const KaDbObjectId taken = m_pDestDict->setAt(L"*A", newObject().get());
  // The stored name is read back and not assumed to be the text passed in, so the comparison below
  // is made with the key really in use.
  const KaString takenKey = m_pDestDict->nameAt(taken);
  // The cast gives the null pointer the same type as the string. A bare nullptr would leave the
  // list without a common element type, and the loop would not compile.
  for (const wchar_t* key : {L"*A", static_cast<const wchar_t*>(nullptr)})
  {
    makeClone(key);
    append();
    const KaString stored = m_pDestDict->nameAt(m_pClone->objectId());
    EXPECT_EQ(stored.left(2), KaString(L"*A"));
    EXPECT_NE(stored, takenKey);
  }
}

TEST_F(AppendToOwner, DuplicateKeyFollowsTheMappingsRule)
{
  for (KaDb::DuplicateRecordCloning rule : {KaDb::kDrcIgnore, KaDb::kDrcReplace})
  {
    // Clears the entry the previous rule left behind; the first round has none to remove.
    m_pDestDict->remove(KaString(L"STYLE1"));
    KaSmartPtr<KaTestObject> pExisting = newObject();
    const KaDbObjectId existing = m_pDestDict->setAt(L"STYLE1", pExisting);
    pExisting.release();
    makeClone(L"STYLE1");
    // The value tells the two objects apart afterwards: the existing entry has 0, the copy 9. Read
    // through the existing id, kDrcReplace must give 9 and kDrcIgnore 0.
    m_pClone->setValue(9);
    const KaDbObjectId cloneId = m_pClone->objectId();
    m_pMapping->setDuplicateRecordCloning(rule);
    append();
    const KaDbIdPair stored = pairOf(m_source);
    // Under both rules the source ends up mapped to the id already in the dictionary, in the
    // caller's pair as well as in the mapping. References translated later then reach the listed
    // entry.
    EXPECT_EQ(m_pair.value(), existing) << rule;
    EXPECT_EQ(stored.value(), existing) << rule;
    EXPECT_EQ(m_pDestDict->getAt(L"STYLE1"), existing) << rule;
    if (rule == KaDb::kDrcReplace)
    {
      // The copy runs on under the existing entry's id and place.
      EXPECT_EQ(m_pClone->objectId(), existing);
      EXPECT_EQ(KaSmartPtr<KaTestObject>(open(existing).get())->value(), 9);
      EXPECT_TRUE(m_pClone->hasPersistentReactor(m_pDestDict->objectId()));
      EXPECT_TRUE(stored.isCloned());
    }
    else
    {
      // The copy that was not needed stays in the database under its own id. It goes to the
      // database as owner because the dictionary does not list it, and the pair no longer counts
      // as cloned.
      EXPECT_EQ(m_pClone->objectId(), cloneId);
      EXPECT_EQ(m_pClone->ownerId(), m_pDb->objectId());
      EXPECT_FALSE(stored.isCloned());
      EXPECT_EQ(KaSmartPtr<KaTestObject>(open(existing).get())->value(), 0);
    }
  }
}

TEST_F(AppendToOwner, XrefEntriesMergedIntoAnExistingDictionaryAreRenamed)
{
  // The names themselves: the block's name is the symbol table's, which the records will give.
  KaDbDictionaryPtr pDest = m_pDestDict;
  // Takes the first name a bind would form, so that the numbering has to move on.
  pDest->setAt(L"X$0$STYLE1", newObject().get());
  struct Case
  {
    KaDb::DeepCloneType context;
    const wchar_t* key;
  };
  // For the bind, X$0$STYLE1 is taken and the result is X$1$STYLE1. The explode and wblock
  // contexts join the names with a bar, and the xref insert keeps the plain key.
  const Case cases[] = {
      {KaDb::kDcXrefBind, L"X$1$STYLE1"},
      {KaDb::kDcExplode, L"X|STYLE1"},
      {KaDb::kDcXrefInsert, L"STYLE1"},
      {KaDb::kDcWblkObjects, L"X|STYLE1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kadbMergedEntryKey(L"X", L"STYLE1", c.context, pDest.get()), KaString(c.key)) << c.context;

  // Inserting an external reference's block: the entry takes the key merged with the block's name.
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
  pBlock->setName(KaString(L"X"));
  m_pMapping->setInsertingXrefBlockId(m_pDb->addKaDbObject(pBlock.get()));
  pBlock.release();
  // Worked out before the append, because the merged name can depend on the entries the dictionary
  // holds at that moment.
  const KaString merged = kadbMergedEntryKey(L"X", L"STYLE1", m_pMapping->deepCloneContext(), pDest.get());
  makeClone(L"STYLE1");
  EXPECT_EQ(kaResultOf([&] { append(); }), eOk);
  EXPECT_EQ(m_pDestDict->getAt(merged), m_pClone->objectId()) << merged.toUtf8();
  m_pClone.release();
  // Not asked for when the source dictionary was copied itself: the entry keeps its key.
  m_pMapping->assign(KaDbIdPair(m_pSourceDict->objectId(), m_pDestDict->objectId(), true, false, false));
  // The mapping still names the inserted block, so the pair for the source dictionary is what
  // keeps the key from being merged this time.
  makeClone(L"STYLE2");
  append();
  EXPECT_EQ(m_pDestDict->getAt(L"STYLE2"), m_pClone->objectId());
  m_pClone.release();
}

// The flag marks the destination as a copy whose ids await translation. The entry is stored at
// once, while the owner id is left as the source dictionary for that later step.
TEST_F(AppendToOwner, IntoADictionaryThatIsACopyTheCloneKeepsItsOwner)
{
  makeClone(L"STYLE1");
  m_pDestDict->setKaDbObjectIdsInFlux();
  append();
  EXPECT_EQ(m_pDestDict->getAt(L"STYLE1"), m_pClone->objectId());
  EXPECT_EQ(m_pClone->ownerId(), m_pSourceDict->objectId());
}

// The copy is listed as MINE before the append, although its source is named STYLE1. The append
// keeps that name and must not drop the destination's reactor along with the source dictionary's.
TEST_F(AppendToOwner, AnEntryAlreadyThereStaysHeardByItsDictionary)
{
  makeClone(L"STYLE1");
  m_pDestDict->setAt(L"MINE", m_pClone);
  append();
  EXPECT_EQ(m_pDestDict->nameAt(m_pClone->objectId()), KaString(L"MINE"));
  EXPECT_TRUE(m_pClone->hasPersistentReactor(m_pDestDict->objectId()));
}

TEST_F(AppendToOwner, OnlyADictionaryOwns)
{
  makeClone(L"STYLE1");
  KaSmartPtr<KaTestObject> pOwner = newObject();
  m_pDb->addKaDbObject(pOwner);
  // A resident object of another class and a null owner are refused with the same error.
  EXPECT_EQ(kaResultOf([&] { m_pClone->appendToOwner(m_pair, pOwner.get(), *m_pMapping); }), eInvalidOwnerObject);
  EXPECT_EQ(kaResultOf([&] { m_pClone->appendToOwner(m_pair, nullptr, *m_pMapping); }), eInvalidOwnerObject);
}

// ---- State copy ----

TEST_F(ObjectClone, CopyFromTakesTheStateButKeepsIdentityAndReactors)
{
  KaSmartPtr<KaTestObject> pSource = newObject();
  m_pDb->addKaDbObject(pSource);
  pSource->setValue(11);
  // Extended data is a chain in which code 1001 names the application and the items after it, here
  // one string under 1000, belong to that name.
  KaResBufPtr pXData = KaResBuf::newRb(1001, L"APP");
  pXData->setNext(KaResBuf::newRb(1000, L"kept").get());
  pSource->setXData(pXData.get());
  ASSERT_TRUE(pSource->hasXData(L"APP"));
  const KaDbObjectId sourceReactor = m_pDb->addKaDbObject(newObject().get());
  pSource->addPersistentReactor(sourceReactor);
  CopyListener listener;
  pSource->addReactor(&listener);

  KaSmartPtr<KaTestObject> pDest = newObject();
  const KaDbObjectId destId = m_pDb->addKaDbObject(pDest);
  const KaDbObjectId destReactor = m_pDb->addKaDbObject(newObject().get());
  pDest->addPersistentReactor(destReactor);
  pDest->copyFrom(pSource.get());
  EXPECT_EQ(pDest->value(), 11);
  EXPECT_TRUE(pDest->hasXData(L"APP"));
  EXPECT_EQ(pDest->objectId(), destId);
  // One reactor, and it is the destination's own: the list is neither replaced by the source's nor
  // joined with it.
  const KaDbObjectIdArray reactors = pDest->getPersistentReactors();
  ASSERT_EQ(reactors.size(), 1u);
  EXPECT_EQ(reactors[0], destReactor);
  EXPECT_EQ(listener.from, pSource.get());
  EXPECT_EQ(listener.to, pDest.get());
  // Taken off before the next copies, which would notify it again, and before the stack object
  // ends while the source still points to it.
  pSource->removeReactor(&listener);

  // A new object takes the source's database, without becoming resident.
  KaSmartPtr<KaTestObject> pLoose = newObject();
  pLoose->copyFrom(pSource.get());
  EXPECT_EQ(pLoose->value(), 11);
  EXPECT_EQ(pLoose->database(), m_pDb.get());
  EXPECT_TRUE(pLoose->objectId().isNull());
  // And the generic copy of the run-time object does the same.
  KaSmartPtr<KaTestObject> pCopy = KaSmartPtr<KaTestObject>(pSource->clone().get());
  EXPECT_EQ(pCopy->value(), 11);
}

TEST_F(ObjectClone, StateCopyFailsBeforeCopyingAnything)
{
  KaSmartPtr<KaTestObject> pSource = newObject();
  m_pDb->addKaDbObject(pSource);
  pSource->setValue(3);
  KaSmartPtr<KaTestObject> pDest = newObject();
  // The destination lives in a second database, so that even a source of the right class has to be
  // refused.
  KaDbDatabasePtr pOther = newDatabase();
  pOther->addKaDbObject(pDest);
  KaDbXrecordPtr pRec = KaDbXrecord::createObject();
  KaDbDictionaryPtr pDict = KaDbDictionary::createObject();
  KaSmartPtr<KaDbDictionaryWithDefault> pWithDefault = KaDbDictionaryWithDefault::createObject();
  EXPECT_EQ(kaResultOf([&] { pDest->copyFrom(pRec.get()); }), eWrongObjectType);
  EXPECT_EQ(kaResultOf([&] { pDest->copyFrom(nullptr); }), eNullObjectPointer);
  EXPECT_EQ(kaResultOf([&] { pDest->copyMeFrom(nullptr); }), eNullObjectPointer);
  EXPECT_EQ(kaResultOf([&] { pDest->copyFrom(pSource.get()); }), eWrongDatabase);
  // The refused copies must not have let the source's 3 through: the value is still that of a new
  // object.
  EXPECT_EQ(pDest->value(), 0);
  // copyFrom wants exactly the class; copyMeFrom also takes a derived one.
  EXPECT_EQ(kaResultOf([&] { pDict->copyFrom(pWithDefault.get()); }), eWrongObjectType);
  // A base class object cannot fill a derived one; the reverse direction, tested below, is
  // accepted.
  EXPECT_EQ(kaResultOf([&] { pWithDefault->copyMeFrom(pDict.get()); }), eWrongObjectType);
  // Between two classes the fields travel, and the extended data is set anew.
  KaResBufPtr pXData = KaResBuf::newRb(1001, L"APP");
  pXData->setNext(KaResBuf::newRb(1000, L"kept").get());
  pWithDefault->setXData(pXData.get());
  pWithDefault->setMergeStyle(KaDb::kDrcMangleName);
  EXPECT_EQ(kaResultOf([&] { pDict->copyMeFrom(pWithDefault.get()); }), eOk);
  EXPECT_EQ(pDict->mergeStyle(), KaDb::kDrcMangleName);
  EXPECT_TRUE(pDict->hasXData(L"APP"));
}
