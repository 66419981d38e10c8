/*
 * Checks two questions asked about what a stub holds: whether a run-time object is a database
 * object, and whether a stub's object may be used directly. The second answer has to be null as
 * soon as a stub flag or the database's mode rules that out.
 */
#include "KaCoreFixture.h"
#include "KaDbOpenObject.h"
#include "KaDbStub.h"

namespace
{
using OpenObject = KaCoreTest;

// A run-time object that is no database object: what a stub holds while its object waits on disk.
class NotADbObject : public KaRxObject
{
public:
  // The count never deletes the object, so a test can keep it on the stack.
  void addRef() override { ++m_refs; }
  void release() override { --m_refs; }
  int m_refs = 1;
};

TEST_F(OpenObject, ADatabaseObjectIsToldFromOtherRunTimeObjects)
{
  KaSmartPtr<KaTestObject> p = newObject();
  NotADbObject other;
  EXPECT_EQ(kaDbObjectOf(p.get()), p.get());
  EXPECT_EQ(kaDbObjectOf(&other), nullptr);
  EXPECT_EQ(kaDbObjectOf(nullptr), nullptr);
}

TEST_F(OpenObject, OnlyAnObjectThatMayBeReadInPlaceIsResident)
{
  KaDbDatabasePtr pDb = newDatabase();
  KaSmartPtr<KaTestObject> p = newObject();
  const KaDbObjectId id = pDb->addKaDbObject(p);
  KaTestObject* pObject = p.get();
  p.release();
  auto* pStub = static_cast<KaDbStub*>(id);
  EXPECT_EQ(kaResidentObject(nullptr), nullptr);
  EXPECT_EQ(kaResidentObject(pStub), pObject);

  struct Case
  {
    const char* name;
    KaUInt32 flag;
  };
  // One flag is set at a time and cleared again, so each refusal is due to that flag alone.
  for (const Case& c : {Case{"paged out", kStubPagedOut}, Case{"left on disk", kStubLeftOnDisk},
                        Case{"redirected", kStubRedirected}})
  {
    pStub->setFlags(c.flag, true);
    EXPECT_EQ(kaResidentObject(pStub), nullptr) << c.name;
    pStub->setFlags(c.flag, false);
  }
  pDb->setMultiThreadedMode(KaDb::kMTRendering);
  EXPECT_EQ(kaResidentObject(pStub), nullptr) << "several threads read the database";
  pDb->setMultiThreadedMode(KaDb::kSTMode);
  EXPECT_EQ(kaResidentObject(pStub), pObject);
}
} // namespace
