/*
 * Checks two kinds of database state that paired calls switch on and off: the multi-threaded mode,
 * whose rendering entries are counted, and the conversion meter, which a database may be without.
 * Both tests work through the public database and read part of the outcome from its implementation
 * object.
 */
#include "KaCoreFixture.h"
#include "KaDbConversionMeter.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbStub.h"

namespace
{
using MultiThreadedMode = KaCoreTest;

TEST_F(MultiThreadedMode, RenderingModeNestsAndItsLastLeaveUnlocksObjects)
{
  KaDbDatabasePtr pDb = newDatabase();
  KaSmartPtr<KaTestObject> p = newObject();
  const KaDbObjectId id = pDb->addKaDbObject(p);
  p.release();
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb.get());

  pDb->setMultiThreadedMode(KaDb::kMTRendering);
  pDb->setMultiThreadedMode(KaDb::kMTRendering);
  // The lock is taken at nesting 2, so the first leave (2 to 1) has to keep it and the second (1
  // to 0) has to drop it.
  static_cast<KaDbStub*>(id)->lockObject();
  EXPECT_EQ(pImpl->multiThreadedNesting(), 2);
  pDb->setMultiThreadedMode(KaDb::kSTMode);
  EXPECT_EQ(pDb->multiThreadedMode(), KaDb::kMTRendering) << "an inner leave";
  EXPECT_TRUE(static_cast<KaDbStub*>(id)->isObjectLocked());
  pDb->setMultiThreadedMode(KaDb::kSTMode);
  EXPECT_EQ(pDb->multiThreadedMode(), KaDb::kSTMode);
  EXPECT_EQ(pImpl->multiThreadedNesting(), 0);
  EXPECT_FALSE(static_cast<KaDbStub*>(id)->isObjectLocked());

  pDb->setMultiThreadedMode(KaDb::kMTLoading);
  pDb->setMultiThreadedMode(KaDb::kSTMode);
  EXPECT_EQ(pImpl->multiThreadedNesting(), 0) << "mode 1 does not count";
}

TEST_F(MultiThreadedMode, ConversionMeterIsOptional)
{
  KaDbDatabasePtr pDb = newDatabase();
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb.get());
  // With no meter set, the three calls have to pass quietly and must not mark the database as
  // converting.
  pImpl->startConversionMeter();
  pImpl->progressConversionMeter();
  pImpl->stopConversionMeter();
  EXPECT_FALSE(pDb->isDatabaseConverting());

  auto* pMeter = new KaDbConversionMeter;
  pImpl->setConversionMeter(pMeter);
  pImpl->startConversionMeter();
  EXPECT_TRUE(pDb->isDatabaseConverting());
  EXPECT_EQ(pMeter->db(), pImpl);
  KaSmartPtr<KaTestObject> p = newObject();
  pDb->addKaDbObject(p);
  p->convertForSave(KaDb::kDHL_R14);
  EXPECT_EQ(pMeter->progress(), 1) << "each converted object is one step";
  pImpl->stopConversionMeter();
  EXPECT_FALSE(pDb->isDatabaseConverting());
}
} // namespace
