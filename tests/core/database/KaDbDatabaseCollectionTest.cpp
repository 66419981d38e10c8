/*
 * Checks that the collection lists a host's databases from their creation until their release. The
 * fixture registers the class and puts one collection object into the system registry, and the
 * tests reach it through kadbDatabaseCollection().
 */
#include "KaCoreFixture.h"
#include "KaDbDatabaseCollection.h"
#include "KaRoundTripHost.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"
#include "KaStaticRxObject.h"

namespace
{
class DatabaseCollection : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    KaDbDatabaseCollection::rxInit();
    // The class must be registered before its descriptor can create the object.
    KaRxObjectPtr p = KaDbDatabaseCollection::desc()->create();
    karxSysRegistry()->putAt(KaDbDatabaseCollection::desc()->name(), p.get());
  }
  void TearDown() override
  {
    // Undoes SetUp in reverse: the object leaves the registry before its class is unregistered.
    karxSysRegistry()->remove(KaDbDatabaseCollection::desc()->name());
    KaDbDatabaseCollection::rxUninit();
    KaCoreTest::TearDown();
  }
  KaStaticRxObject<KaRoundTripHost> m_host;
};

TEST_F(DatabaseCollection, ListsDatabasesOfTheHostFromCreationToRelease)
{
  KaDbDatabaseCollection* pCollection = kadbDatabaseCollection();
  ASSERT_NE(pCollection, nullptr);
  KaDbDatabasePtr pDirect = newDatabase();
  EXPECT_EQ(pCollection->count(), 0) << "made through the class: not announced";

  KaDbDatabasePtr pFirst = m_host.createDatabase(false, KaDb::kEnglish);
  KaDbDatabasePtr pSecond = m_host.createDatabase(false, KaDb::kMetric);
  EXPECT_EQ(pCollection->count(), 2);
  // Drops the one pointer the test holds to this database, so the count goes from 2 to 1.
  pFirst.release();
  EXPECT_EQ(pCollection->count(), 1);

  KaRxIteratorPtr it = pCollection->newIterator();
  ASSERT_FALSE(it->done());
  EXPECT_EQ(it->object().get(), static_cast<KaRxObject*>(pSecond.get()));
  // True means that the iterator moved, not that another object follows: it is done right after.
  EXPECT_TRUE(it->next());
  EXPECT_TRUE(it->done());
  EXPECT_FALSE(it->next());
  EXPECT_TRUE(it->object().isNull());
}

TEST_F(DatabaseCollection, RegisteringTwiceIsRefused)
{
  // SetUp has already registered the class, so this is the second call.
  EXPECT_THROW(KaDbDatabaseCollection::rxInit(), KaError);
}
} // namespace
