// A drawing's life as a host drives it: created through the host services, filled, changed, undone, released.
#include "KaCoreFixture.h"
#include "KaDbHostAppServices.h"
#include "KaRxObjectImpl.h"

namespace
{
class HostApp : public KaDbHostAppServices
{
public:
  // The host lives on the test's stack, so reference counting must not delete it; both calls do
  // nothing.
  void addRef() override {}
  void release() override {}
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return nullptr; }
};

class DatabaseExample : public KaCoreTest
{
};
} // namespace

TEST_F(DatabaseExample, CreateFillChangeUndoRelease)
{
  // Declared outside the inner block, so the host outlives the database that points back to it.
  HostApp host;
  {
    KaDbDatabasePtr pDb = host.createDatabase(false);
    ASSERT_FALSE(pDb.isNull());
    EXPECT_EQ(pDb->appServices(), &host);
    // The argument is a double negative: false turns undo recording on, which the undo below
    // needs.
    pDb->disableUndoRecording(false);

    KaDbObjectId ids[5];
    for (int i = 0; i < 5; ++i)
    {
      KaSmartPtr<KaTestObject> p = newObject();
      p->setValue(i);
      // The first object has no owner; the other four are owned by it.
      ids[i] = pDb->addKaDbObject(p, i ? ids[0] : KaDbObjectId());
    }
    EXPECT_EQ(KaTestObject::s_alive, 5);

    pDb->startUndoRecord();
    for (int i = 0; i < 5; ++i)
      KaSmartPtr<KaTestObject>(ids[i].safeOpenObject(KaDb::kForWrite))->setValue(100 + i);
    KaSmartPtr<KaTestObject>(ids[4].safeOpenObject(KaDb::kForWrite))->erase();
    EXPECT_TRUE(ids[4].isErased());

    pDb->undo();
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(KaSmartPtr<KaTestObject>(ids[i].safeOpenObject(KaDb::kForRead))->value(), i);
    EXPECT_FALSE(ids[4].isErased());
    EXPECT_THROW(pDb->undo(), KaError); // the one step is used up
  }
  // Leaving the block dropped the last database pointer, and its five objects went with it.
  EXPECT_EQ(KaTestObject::s_alive, 0);
}
