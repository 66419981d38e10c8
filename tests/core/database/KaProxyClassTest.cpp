/*
 * Checks the class records that stand for classes a drawing names, including those the process
 * does not have. A record is filled by setters or copied from a live class, and create() then
 * makes an object of the class with that name, or a proxy if there is none. The proxy tests
 * register their own class as AcDbProxyObject and set a finder that gets from an object to its
 * proxy data. Both are shared by the whole process, so each test takes them back at its end.
 */
#include "KaCoreFixture.h"
#include "KaProxyClass.h"
#include "KaProxyStuff.h"
#include "KaResultOf.h"

namespace
{
class ProxyClass : public KaCoreTest
{
protected:
  static KaSmartPtr<KaProxyClass> newRecord()
  {
    // The attach flag takes over the reference that comes with new, so the pointer is the only
    // owner.
    return KaSmartPtr<KaProxyClass>(static_cast<KaProxyClass*>(new KaProxyClass), kKaRxObjAttach);
  }
};
} // namespace

TEST_F(ProxyClass, FreshRecordAndItemClassIds)
{
  KaSmartPtr<KaProxyClass> p = newRecord();
  EXPECT_EQ(p->getItemClassId(), 499);
  EXPECT_FALSE(p->isAnEntity());
  EXPECT_EQ(p->numObjects(), 1u);
  EXPECT_TRUE(p->wasAProxy());
  // 498 marks an entity and 499 any other object. Other numbers are stored as 499, as 500 and 0
  // show.
  for (const auto& [given, answer] : {std::pair{498, 498}, {499, 499}, {500, 499}, {0, 499}})
  {
    p->setItemClassId(static_cast<KaUInt16>(given));
    EXPECT_EQ(p->getItemClassId(), answer) << given;
  }
  // The loop above ended on 499, so the record has to be made an entity again before its parents
  // are checked.
  p->setItemClassId(498);
  EXPECT_TRUE(p->isDerivedFrom(KaViVezaClassTable::desc(L"KaDbEntity")));
  EXPECT_TRUE(p->isDerivedFrom(KaDbObject::desc()));
  EXPECT_TRUE(p->isDerivedFrom(KaRxObject::desc()));
  EXPECT_TRUE(p->derivesFrom(KaDbObject::desc())); // the fast question keeps the record's answer
  // Clearing the entity mark moves the parent from KaDbEntity to KaDbObject, and both ways of
  // asking must follow.
  p->setAnEntity(false);
  EXPECT_FALSE(p->isDerivedFrom(KaViVezaClassTable::desc(L"KaDbEntity")));
  EXPECT_FALSE(p->derivesFrom(KaViVezaClassTable::desc(L"KaDbEntity")));
  EXPECT_TRUE(p->isDerivedFrom(KaDbObject::desc()));
}

TEST_F(ProxyClass, SettersKeepTheFileWidths)
{
  KaSmartPtr<KaProxyClass> p = newRecord();
  // Only the low 16 bits stay, so 0x12345 becomes 0x2345. Permission to erase is the lowest bit,
  // which is already set here, and taking it away gives 0x2344.
  p->setProxyFlags(0x12345);
  p->setEraseAllowed(true);
  EXPECT_EQ(p->proxyFlags(), 0x2345);
  p->setEraseAllowed(false);
  EXPECT_EQ(p->proxyFlags(), 0x2344);
  // The class version loses its upper bits in the same way: 0x10019 comes back as 0x19.
  p->setClassVersion(0x10019, 0x2a);
  int maint = 0;
  EXPECT_EQ(p->getClassVersion(&maint), 0x19);
  EXPECT_EQ(maint, 0x2a);
  p->setName(L"AcDbThing");
  p->setDxfName(L"THING");
  p->setAppName(L"App");
  EXPECT_EQ(p->name(), KaString(L"AcDbThing"));
  EXPECT_EQ(p->dxfName(), KaString(L"THING"));
  EXPECT_EQ(p->appName(), KaString(L"App"));
}

TEST_F(ProxyClass, CopiesClassesOnly)
{
  KaSmartPtr<KaProxyClass> p = newRecord();
  p->setName(L"Kept");
  KaSmartPtr<KaTestObject> pObject = newObject();
  // An object that is not a class is refused before anything is copied, so the record keeps its
  // name.
  EXPECT_EQ(kaResultOf([&] { p->copyFrom(pObject.get()); }), eObjectHasWrongType);
  EXPECT_EQ(p->name(), KaString(L"Kept"));
  p->copyFrom(KaTestObject::desc());
  EXPECT_EQ(p->name(), KaString(L"KaTestObject"));
  EXPECT_EQ(p->dxfName(), KaString(L"KATESTOBJECT"));
  EXPECT_EQ(p->appName(), KaString(L"Tests"));
  EXPECT_EQ(p->getItemClassId(), 499);
}

TEST_F(ProxyClass, CreatesTheLiveClassOrWaitsForProxies)
{
  KaSmartPtr<KaProxyClass> p = newRecord();
  p->copyFrom(KaTestObject::desc());
  KaRxObjectPtr pObject = p->create();
  ASSERT_FALSE(pObject.isNull());
  EXPECT_EQ(pObject->isA(), KaTestObject::desc());
  // No class has this name, and no proxy class is registered either, so there is nothing to create
  // an object from.
  p->setName(L"AcDbNotInThisProcess");
  EXPECT_EQ(kaResultOf([&] { p->create(); }), eNotImplementedYet);
}

namespace
{
// A stand-in for the proxy object class of the entity module: its data says which class it stands for.
class FakeProxy : public KaTestObject, public KaProxyStuff
{
public:
  static KaRxObjectPtr pseudoConstructor() { return KaRxObjectPtr(static_cast<KaDbObject*>(new FakeProxy), kKaRxObjAttach); }
  KaDb::DwgVersion drawingFormat(KaDb::MaintReleaseVer*) const override { return KaDb::kDHL_CURRENT; }
  int originalClassNumber() const override { return m_number; }
  void setOriginalClassNumber(int number) override { m_number = number; }
  const KaRxClass* originalClass() const override { return m_pClass; }
  void setOriginalClass(const KaRxClass* pClass) override { m_pClass = pClass; }

  int m_number = 500;
  // A plain pointer that keeps nothing alive, so the class record has to outlive the proxy.
  const KaRxClass* m_pClass = nullptr;
};
} // namespace

// A record of a class the process lacks makes a proxy and hands itself over as the class it stands for.
TEST_F(ProxyClass, CreatesAProxyThatKnowsItsClass)
{
  // create() looks for this name when the record's own class is absent. It must be gone after the
  // test, because the test above counts on no proxy class being there.
  KaRxClass* pFake = newKaRxClass(L"AcDbProxyObject", KaTestObject::desc(), &FakeProxy::pseudoConstructor, 0, 0, 0,
                                  L"ACAD_PROXY_OBJECT", L"Tests");
  KaSmartPtr<KaProxyClass> p = newRecord();
  p->setName(L"AcDbNotInThisProcess");
  // Without the lookup of proxy data the object made is no proxy.
  EXPECT_EQ(kaResultOf([&] { p->create(); }), eNotThatKindOfClass);
  // The cast gives null for an object that is not a FakeProxy, which is how ordinary objects are
  // told from proxies.
  KaProxyStuff::setFinder([](const KaDbObject* pObject) -> KaProxyStuff* {
    return dynamic_cast<FakeProxy*>(const_cast<KaDbObject*>(pObject));
  });
  KaRxObjectPtr pObject = p->create();
  auto* pProxy = dynamic_cast<FakeProxy*>(pObject.get());
  ASSERT_NE(pProxy, nullptr);
  // The proxy points to the very record that made it, not to a copy.
  EXPECT_EQ(pProxy->originalClass(), p.get());
  EXPECT_EQ(KaProxyStuff::of(pProxy), static_cast<KaProxyStuff*>(pProxy));
  KaProxyStuff::setFinder(nullptr);
  // The object goes before the class it was made through is deleted.
  pObject.release();
  deleteKaRxClass(pFake);
}

// A proxy added to a drawing enters the class it stands for in the class list, not its own class.
TEST_F(ProxyClass, AProxyTracksTheClassItStandsFor)
{
  KaRxClass* pFake = newKaRxClass(L"AcDbProxyObject", KaTestObject::desc(), &FakeProxy::pseudoConstructor, 0, 0, 0,
                                  L"ACAD_PROXY_OBJECT", L"Tests");
  KaProxyStuff::setFinder([](const KaDbObject* pObject) -> KaProxyStuff* {
    return dynamic_cast<FakeProxy*>(const_cast<KaDbObject*>(pObject));
  });
  KaDbDatabasePtr pDb = newDatabase();
  KaSmartPtr<KaProxyClass> pStandsFor = newRecord();
  pStandsFor->setName(L"AcDbSomeoneElses");
  // The temporary from pseudoConstructor lasts until the end of the statement, by which time
  // pProxy holds a reference of its own.
  KaSmartPtr<FakeProxy> pProxy(static_cast<FakeProxy*>(KaDbObject::cast(FakeProxy::pseudoConstructor().get()).get()));
  // Set before the object is added, since adding it is what enters the class in the drawing's
  // list.
  pProxy->setOriginalClass(pStandsFor.get());
  pDb->addKaDbObject(pProxy.get());
  EXPECT_FALSE(kaDbGetClassAt(pDb.get(), L"AcDbSomeoneElses").isNull());
  EXPECT_TRUE(kaDbGetClassAt(pDb.get(), L"AcDbProxyObject").isNull());
  // One being read names its class by number: the list is left as the file gives it.
  KaSmartPtr<FakeProxy> pRead(static_cast<FakeProxy*>(KaDbObject::cast(FakeProxy::pseudoConstructor().get()).get()));
  // This proxy has a class number but no class pointer, so adding it enters nothing, not even the
  // proxy class itself.
  pDb->addKaDbObject(pRead.get());
  EXPECT_TRUE(kaDbGetClassAt(pDb.get(), L"AcDbProxyObject").isNull());
  KaProxyStuff::setFinder(nullptr);
  // Both proxies and the database that holds them are let go before the class is deleted.
  pProxy.release();
  pRead.release();
  pDb.release();
  deleteKaRxClass(pFake);
}
