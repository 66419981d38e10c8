#include "KaCoreFixture.h"
#include "KaDbClassSection.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbFilerControllerTest.h"
#include "KaDbStub.h"

namespace
{
using ControllerLoad = KaCoreTest;
} // namespace

// A load as a file module drives it: classes first, objects created by class number, references
// reported while objects are read, and the end of the load through the database.
TEST_F(ControllerLoad, ClassesObjectsReferencesAndTheEnd)
{
  KaTestFilerController::s_destroyed = 0;
  KaDbDatabasePtr pSource = newDatabase();
  KaSmartPtr<KaTestObject> pOriginal = newObject();
  pSource->addKaDbObject(pOriginal); // its class enters the class list as number 500
  KaMemoryDwgFiler section;
  section.setDatabase(pSource);
  section.setVersion(KaDb::kDHL_2018);
  KaDbClassSection::dwgOutClassesData(&section);

  KaDbDatabasePtr pDb = newDatabase();
  {
    KaSmartPtr<KaTestFilerController> pController = KaTestFilerController::create();
    pController->setVersion(KaDb::kDHL_2018, KaDb::kMReleaseCurrent);
    pController->openR(nullptr);
    pController->startDbLoading(pDb, nullptr);
    section.rewind();
    pController->loadClasses(&section, section.bytes().size());

    KaSmartPtr<KaTestObject> pObject(pController->getObjectClass(500)->create());
    ASSERT_FALSE(pObject.isNull()); // the registered class, not a proxy
    KaDbHandle handle(0x40);
    kaDbMakeDBR(pDb, pObject, handle);
    KaControlledFiler filer;
    filer.setController(pController.get());
    const KaDbObjectId owned = pDb->getKaDbObjectId(KaDbHandle(0x41), true);
    filer.addReference(owned, KaDb::kHardOwnershipRef);
    EXPECT_TRUE(owned->isSet(kStubOwnershipChecked));
    EXPECT_EQ(pController->getIdList().size(), 1u);
  }
  EXPECT_TRUE(pDb->isPerObjectConverting()); // the database keeps the controller until the end
  pDb->closeInput();
  EXPECT_FALSE(pDb->isPerObjectConverting());
  EXPECT_EQ(KaTestFilerController::s_destroyed, 1);
  // The marks of the load go with the controller.
  EXPECT_FALSE(pDb->getKaDbObjectId(KaDbHandle(0x41))->isSet(kStubOwnershipChecked));
}
