/*
 * Checks a set of object ids that is stored in the drawing as an xrecord under the named objects
 * dictionary, and the rule for when a controller converts to the system code page. Saving writes
 * the ids to the entry, or removes the entry if the set is empty; loading fills the set and then
 * erases the entry. The fixture therefore puts a dictionary into a new database first. For the
 * code pages, an object that counts its calls takes the place of the layer table.
 */
#include "KaCoreFixture.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDictionary.h"
#include "KaDbFilerControllerTest.h"
#include "KaDbRecomposeSet.h"
#include "KaDbXrecord.h"
#include "KaResultOf.h"

namespace
{
class RecomposeSet : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = newDatabase();
    m_pImpl = KaDbDatabaseImpl::getImpl(m_pDb);
    KaSmartPtr<KaDbDictionary> pNod = KaDbDictionary::createObject();
    // Save and load find the dictionary through this id, so it must be set before either is
    // called.
    m_pImpl->m_namedObjectsDictId = m_pDb->addKaDbObject(pNod);
  }
  void TearDown() override
  {
    m_pDb = nullptr;
    KaCoreTest::TearDown();
  }
  // Opens the dictionary for read. Used within one statement, it is closed again before the next
  // save or load, which has to change the dictionary.
  KaSmartPtr<KaDbDictionary> nod() const
  {
    return KaDbDictionary::cast(m_pImpl->m_namedObjectsDictId.openObject(KaDb::kForRead).get());
  }
  KaDbObjectId addObject()
  {
    KaSmartPtr<KaTestObject> p = newObject();
    return m_pDb->addKaDbObject(p);
  }

  KaDbDatabasePtr m_pDb;
  // Not owned: it belongs to the database and is valid only while m_pDb holds it.
  KaDbDatabaseImpl* m_pImpl = nullptr;
};

// A table whose record counts the code-page conversions it is asked for.
class CountingImpl : public KaDbObjectImpl
{
public:
  void convertToSysCodePage() override { ++s_count; }
  // Static, because a test has no direct hold on the object that the CountingTable constructor
  // creates. It outlives a test, so it must be zeroed before use.
  static inline int s_count = 0;
};
class CountingTable : public KaDbObject
{
public:
  CountingTable() : KaDbObject(new CountingImpl) {}
  // Borrows the description of KaTestObject, which spares the test from registering a class of its
  // own.
  KaRxClass* isA() const override { return KaTestObject::desc(); }
};
} // namespace

TEST_F(RecomposeSet, SavingAndLoadingTheDrawingsEntry)
{
  KaDbRecomposeSet& set = m_pImpl->recomposeSet();
  set.save(m_pDb); // empty set, no entry: nothing
  EXPECT_EQ(nod()->numEntries(), 0u);

  const KaDbObjectId a = addObject(), b = addObject();
  set.add(b);
  set.add(a);
  set.add(a);
  set.add(KaDbObjectId::kNull);
  // Four adds give two entries, since the repeated a and the null id are not taken.
  EXPECT_EQ(set.size(), 2u);
  set.save(m_pDb);
  KaDbObjectId entryId = nod()->getAt(KaString(ACDB_RECOMPOSE_DATA));
  KaDbXrecordPtr pXrec = KaDbXrecord::cast(entryId.openObject().get());
  ASSERT_FALSE(pXrec.isNull());
  KaResBufPtr p = pXrec->rbChain(m_pDb);
  ASSERT_EQ(p->restype(), 90);
  EXPECT_EQ(p->getInt32(), 1);
  p = p->next();
  EXPECT_EQ(p->getObjectId(m_pDb), a); // in id order
  EXPECT_EQ(p->next()->getObjectId(m_pDb), b);
  EXPECT_TRUE(p->next()->next().isNull());
  // Lets go of the xrecord before load, which erases it.
  pXrec = nullptr;

  set.clear();
  set.load(m_pDb);
  EXPECT_TRUE(set.has(a));
  EXPECT_TRUE(set.has(b));
  EXPECT_FALSE(nod()->has(KaString(ACDB_RECOMPOSE_DATA)));
  EXPECT_TRUE(entryId.isErased());

  // An empty set removes an entry that is there.
  set.save(m_pDb);
  set.clear();
  set.save(m_pDb);
  EXPECT_FALSE(nod()->has(KaString(ACDB_RECOMPOSE_DATA)));
}

TEST_F(RecomposeSet, HandlesNoObjectHasAreDropped)
{
  KaDbXrecordPtr pXrec = KaDbXrecord::createObject();
  KaSmartPtr<KaDbDictionary> pNod =
      KaDbDictionary::cast(m_pImpl->m_namedObjectsDictId.openObject(KaDb::kForWrite).get());
  const KaDbObjectId entryId = pNod->setAt(KaString(ACDB_RECOMPOSE_DATA), pXrec);
  pNod = nullptr;
  const KaDbObjectId known = addObject();
  // Builds by hand the layout that save writes: a 90 group with the value 1, then a 330 group for
  // each object.
  KaResBufPtr pChain = KaResBuf::newRb(90, static_cast<KaInt32>(1));
  KaResBufPtr pKnown = KaResBuf::newRb(330);
  pKnown->setHandle(known.getHandle());
  KaResBufPtr pUnknown = KaResBuf::newRb(330);
  // No object has this handle, so load skips it and still takes the known one before it; the entry
  // is removed all the same.
  pUnknown->setHandle(KaDbHandle(0x9999));
  pChain->setNext(pKnown.get());
  pKnown->setNext(pUnknown.get());
  ASSERT_EQ(pXrec->setFromRbChain(pChain.get()), eOk);
  pXrec = nullptr;

  KaDbRecomposeSet set;
  set.load(m_pDb);
  EXPECT_EQ(set.size(), 1u);
  EXPECT_TRUE(set.has(known));
  EXPECT_FALSE(nod()->has(KaString(ACDB_RECOMPOSE_DATA)));
  EXPECT_TRUE(entryId.isErased());
}

TEST_F(RecomposeSet, CodePageConversionOnlyWhenTheCodePagesDiffer)
{
  KaSmartPtr<CountingTable> pTable(new CountingTable, kKaRxObjAttach);
  m_pImpl->m_tableIds[KaDbDatabaseImpl::kLayerTable] = m_pDb->addKaDbObject(pTable);
  pTable = nullptr;
  KaSmartPtr<KaTestFilerController> pController = KaTestFilerController::create();
  pController->setDatabase(m_pDb);
  CountingImpl::s_count = 0;
  m_pImpl->setDWGCODEPAGE(static_cast<KaCodePageId>(m_services.systemCodePage()));
  pController->convertToSysCodePage();
  EXPECT_EQ(CountingImpl::s_count, 0);
  // One more than the system code page, so the two differ and the table is asked to convert
  // exactly once.
  m_pImpl->setDWGCODEPAGE(static_cast<KaCodePageId>(m_services.systemCodePage() + 1));
  pController->convertToSysCodePage();
  EXPECT_EQ(CountingImpl::s_count, 1);
  EXPECT_EQ(static_cast<int>(m_pImpl->getDWGCODEPAGE()), m_services.systemCodePage() + 1); // left as it was
}
