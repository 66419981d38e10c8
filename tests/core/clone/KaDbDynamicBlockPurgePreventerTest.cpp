/*
 * Covers making an object from nothing but its class name: an unregistered class gives an error
 * that names it, a registered one gives an object of that class.
 */
#include "KaCoreFixture.h"
#include "KaDbDynamicBlockPurgePreventer.h"
#include "KaError.h"
#include "KaRxClass.h"

#include <string>

namespace
{
class PurgePreventer : public KaCoreTest
{
};
} // namespace

TEST_F(PurgePreventer, WithoutItsClassTheErrorNamesTheClass)
{
  try
  {
    KaDbDynamicBlockPurgePreventer::safeCreateByClassName();
    FAIL() << "an object was made without its class";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eExtendedError);
    EXPECT_NE(e.description().toUtf8().find("AcDbDynamicBlockPurgePreventer class was not found"), std::string::npos);
  }
}

TEST_F(PurgePreventer, MadeFromTheClassRegisteredUnderItsName)
{
  KaRxClass* pClass = newKaRxClass(KaString(KaDbDynamicBlockPurgePreventer::kClassName), KaDbObject::desc(),
                                   &KaTestObject::pseudoConstructor);
  // The descriptor is a static shared with other tests, so it is saved here and put back at the
  // end.
  KaRxClass* const pSaved = KaTestObject::g_pDesc;
  KaTestObject::g_pDesc = pClass;
  KaDbObjectPtr pObject = KaDbDynamicBlockPurgePreventer::safeCreateByClassName();
  EXPECT_FALSE(pObject.isNull());
  EXPECT_EQ(pObject.isNull() ? nullptr : pObject->isA(), pClass);
  // The object is let go before the descriptor it reports through isA is swapped back and deleted.
  pObject.release();
  KaTestObject::g_pDesc = pSaved;
  deleteKaRxClass(pClass);
}
