#include "KaCoreFixture.h"
#include "KaDbAssocDependencyNotificationDisabler.h"
#include "KaDbDatabaseImpl.h"
#include "KaProxyClass.h"
#include "KaResultOf.h"

namespace
{
class ClassList : public KaCoreTest
{
protected:
  static KaSmartPtr<KaProxyClass> proxy(const wchar_t* name)
  {
    KaSmartPtr<KaProxyClass> p(static_cast<KaProxyClass*>(new KaProxyClass), kKaRxObjAttach);
    p->set(name, name, L"App", 0, 0, 0, 499);
    return p;
  }
};
} // namespace

TEST_F(ClassList, NumbersFromAFileArePaddedAndBounded)
{
  KaDbDatabasePtr pDb = newDatabase();
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb);
  kaDbAppendClass(pDb, 500, proxy(L"A"));
  kaDbAppendClass(pDb, 505, proxy(L"B"));
  EXPECT_EQ(pImpl->classCount(), 6);
  EXPECT_EQ(static_cast<KaRxClass*>(pImpl->classAt(505))->name(), KaString(L"B"));
  // Skipped numbers hold nameless records that no name finds and that count no objects.
  auto* pGap = static_cast<KaProxyClass*>(pImpl->classAt(503));
  ASSERT_NE(pGap, nullptr);
  EXPECT_TRUE(pGap->name().isEmpty());
  EXPECT_EQ(pGap->numObjects(), 0u);
  EXPECT_EQ(pImpl->classList().idAt(L"A"), 0u);
  EXPECT_EQ(kaResultOf([&] { kaDbAppendClass(pDb, 40000, proxy(L"C")); }), eOutOfRange);
  EXPECT_EQ(kaResultOf([&] { kaDbAppendClass(pDb, 499, proxy(L"C")); }), eOutOfRange);
  EXPECT_EQ(pImpl->classCount(), 6);
}

TEST_F(ClassList, RemovingLeavesHolesExceptAtTheEnd)
{
  KaDbDatabasePtr pDb = newDatabase();
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb);
  for (const wchar_t* name : {L"A", L"B", L"C"})
    kaDbAppendClass(pDb, proxy(name), false);
  EXPECT_FALSE(pImpl->classList().remove(L"b").isNull()); // names without case
  EXPECT_EQ(pImpl->classAt(501), nullptr);
  EXPECT_EQ(pImpl->classCount(), 3);
  pImpl->classList().remove(L"C");
  EXPECT_EQ(pImpl->classCount(), 2);
  // Moving a class to the end gives it the next number; the old item keeps the class object.
  kaDbAppendClass(pDb, proxy(L"A"), true);
  EXPECT_EQ(pImpl->classCount(), 3);
  EXPECT_EQ(pImpl->classList().idAt(L"A"), 2u);
  EXPECT_FALSE(kaDbGetClassAt(pDb, L"a").isNull());
  kaDbRemoveAllClasses(pDb);
  EXPECT_EQ(pImpl->classCount(), 0);
}

TEST_F(ClassList, TrackingRecordsNonFixedClassesOnce)
{
  KaDbDatabasePtr pDb = newDatabase();
  KaSmartPtr<KaTestObject> a = newObject();
  KaSmartPtr<KaTestObject> b = newObject();
  pDb->addKaDbObject(a);
  pDb->addKaDbObject(b);
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb);
  ASSERT_EQ(pImpl->classCount(), 1);
  auto* pRecord = static_cast<KaProxyClass*>(pImpl->classAt(500));
  EXPECT_EQ(pRecord->dxfName(), KaString(L"KATESTOBJECT"));
  EXPECT_EQ(pRecord->getItemClassId(), 499);
  EXPECT_NE(static_cast<KaRxClass*>(pRecord), KaTestObject::desc()); // a copy, never the live class
}

TEST_F(ClassList, DatabaseStateOfANewDatabase)
{
  KaDbDatabasePtr pDb = newDatabase();
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb);
  EXPECT_TRUE(pImpl->isUndoFilerEnabled());
  EXPECT_FALSE(KaDbAssocDependencyNotificationDisabler::isDisabled(pDb));
  EXPECT_EQ(pDb->multiThreadedMode(), KaDb::kSTMode);
  EXPECT_EQ(pDb->originalFileType(), -1);
  KaDb::MaintReleaseVer maint;
  EXPECT_EQ(pDb->originalFileVersion(&maint), 33);
  EXPECT_EQ(maint, 55);
  EXPECT_EQ(pDb->undoFiler(), nullptr); // recording is off until a new drawing's contents are in place
  EXPECT_FALSE(pDb->usingCoreOnly());
  {
    KaDbAssocDependencyNotificationDisabler guard(pDb);
    EXPECT_TRUE(KaDbAssocDependencyNotificationDisabler::isDisabled(pDb));
    pImpl->forceUndoOutput(true); // another bit of the same word is left alone
    EXPECT_TRUE(KaDbAssocDependencyNotificationDisabler::isDisabled(pDb));
  }
  EXPECT_FALSE(KaDbAssocDependencyNotificationDisabler::isDisabled(pDb));
  EXPECT_TRUE(pImpl->isUndoOutputForced());
  EXPECT_EQ(kaResultOf([] { KaDbAssocDependencyNotificationDisabler::isDisabled(nullptr); }), eNoDatabase);
  // Inside a transaction its pending changes are flushed first, then the state changes.
  pDb->startTransaction();
  {
    KaDbAssocDependencyNotificationDisabler guard(pDb);
    EXPECT_TRUE(KaDbAssocDependencyNotificationDisabler::isDisabled(pDb));
  }
  EXPECT_FALSE(KaDbAssocDependencyNotificationDisabler::isDisabled(pDb));
  pDb->endTransaction();
}
