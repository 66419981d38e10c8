/*
 * Exercises run-time class descriptors, counted smart pointers, protocol extensions and the
 * dictionary on three small classes that derive directly from KaRxObject. The RunTime fixture
 * starts and ends the run time around each test, and Classes adds the registration of the three
 * descriptors inside that span. Objects come from KaRxObjectImpl and find their descriptor through
 * isA(), so a descriptor must exist before a conversion asks for it. The static descriptor
 * pointers and the live counter are shared by the tests, which therefore have to leave no object
 * behind.
 */
#include "KaRxClass.h"
#include "KaRxInit.h"
#include "KaRxObjectImpl.h"
#include "KaStaticRxObject.h"

#include <gtest/gtest.h>

namespace
{
class RunTime : public ::testing::Test
{
protected:
  void SetUp() override { karxInitialize(&m_services); }
  void TearDown() override { karxUninitialize(); }
  KaRxSystemServices m_services;
};

class Animal : public KaRxObject
{
public:
  static KaRxClass* g_pDesc;
  static KaRxClass* desc() { return g_pDesc; }
  KaRxClass* isA() const override { return g_pDesc; }
  // Counts live objects over all tests, so the exact values expected below hold only if earlier
  // tests destroyed theirs.
  static int s_alive;
  Animal() { ++s_alive; }
  ~Animal() override { --s_alive; }
};
KaRxClass* Animal::g_pDesc = nullptr;
int Animal::s_alive = 0;

class Stone : public KaRxObject
{
public:
  static KaRxClass* g_pDesc;
  static KaRxClass* desc() { return g_pDesc; }
  KaRxClass* isA() const override { return g_pDesc; }
};
KaRxClass* Stone::g_pDesc = nullptr;

class Sound : public KaRxObject
{
public:
  static KaRxClass* g_pDesc;
  static KaRxClass* desc() { return g_pDesc; }
  KaRxClass* isA() const override { return g_pDesc; }
};
KaRxClass* Sound::g_pDesc = nullptr;

class Classes : public RunTime
{
protected:
  void SetUp() override
  {
    // The run time comes first, because the descriptors made next hang below KaRxObject::desc()
    // and are entered in the class dictionary.
    RunTime::SetUp();
    Animal::g_pDesc = newKaRxClass(L"Animal", KaRxObject::desc());
    Stone::g_pDesc = newKaRxClass(L"Stone", KaRxObject::desc());
    Sound::g_pDesc = newKaRxClass(L"Sound", KaRxObject::desc());
  }
  void TearDown() override
  {
    // Taken down in reverse order, with the descriptors gone before the run time that holds their
    // parent ends.
    deleteKaRxClass(Sound::g_pDesc);
    deleteKaRxClass(Stone::g_pDesc);
    deleteKaRxClass(Animal::g_pDesc);
    RunTime::TearDown();
  }
};
} // namespace

TEST_F(Classes, CountingEndsTheObjectOnce)
{
  {
    KaSmartPtr<Animal> a = KaRxObjectImpl<Animal>::createObject();
    EXPECT_EQ(a->numRefs(), 1);
    KaSmartPtr<Animal> b = a;
    EXPECT_EQ(a->numRefs(), 2);
    b = a; // same object: no change
    EXPECT_EQ(a->numRefs(), 2);
    EXPECT_EQ(Animal::s_alive, 1);
  }
  EXPECT_EQ(Animal::s_alive, 0);
}

TEST_F(Classes, ConvertingConstructionQueriesTheClass)
{
  KaSmartPtr<Animal> a = KaRxObjectImpl<Animal>::createObject();
  // Three holders share one object from here on: a, any and back, hence the count of 3. Going back
  // from the general pointer to Animal goes through a class query, not a plain cast.
  KaRxObjectPtr any(a.get());
  KaSmartPtr<Animal> back(any);
  EXPECT_EQ(back.get(), a.get());
  EXPECT_EQ(a->numRefs(), 3);

  // A null object converts to a null pointer without an error; only a real object of the wrong
  // class throws.
  KaSmartPtr<Stone> none(static_cast<KaRxObject*>(nullptr));
  EXPECT_TRUE(none.isNull());
  try
  {
    KaSmartPtr<Stone> wrong(any);
    FAIL() << "a stone made of an animal";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eNotThatKindOfClass);
  }
  // The failed conversion kept no reference, so the count is still 3.
  EXPECT_EQ(a->numRefs(), 3);
}

TEST_F(Classes, ProtocolExtensionsAreFoundThroughAncestors)
{
  KaSmartPtr<Sound> bark = KaRxObjectImpl<Sound>::createObject();
  Animal::desc()->addX(Sound::desc(), bark);
  KaSmartPtr<Animal> a = KaRxObjectImpl<Animal>::createObject();
  // The animal is no Sound itself, so the query falls back to the extension registered with its
  // class and yields bark, not the animal.
  KaSmartPtr<Sound> s(static_cast<KaRxObject*>(a.get()));
  EXPECT_EQ(s.get(), bark.get());
  EXPECT_EQ(Animal::desc()->delX(Sound::desc()).get(), bark.get());
  EXPECT_TRUE(Animal::desc()->getX(Sound::desc()).isNull());
}

TEST_F(Classes, DescriptorsAreInTheClassDictionary)
{
  EXPECT_EQ(karxClassDictionary()->getAt(L"Animal").get(), Animal::desc());
  EXPECT_TRUE(Animal::desc()->isDerivedFrom(KaRxObject::desc()));
  EXPECT_FALSE(Animal::desc()->isDerivedFrom(Stone::desc()));
  EXPECT_TRUE(Animal::desc()->create().isNull()); // no pseudo-constructor: abstract
}

TEST_F(Classes, DerivationAgreesWithTheParentChainForEveryPair)
{
  // A tree three levels deep beside the flat classes; each answer against the walk up the parents.
  KaRxClass* pDog = newKaRxClass(L"Dog", Animal::desc());
  KaRxClass* pPuppy = newKaRxClass(L"Puppy", pDog);
  KaRxClass* pCat = newKaRxClass(L"Cat", Animal::desc());
  const KaRxClass* classes[] = {KaRxObject::desc(), Animal::desc(), Stone::desc(), pDog, pPuppy, pCat};
  for (const KaRxClass* pA : classes)
  {
    EXPECT_FALSE(pA->isDerivedFrom(nullptr));
    EXPECT_FALSE(pA->derivesFrom(nullptr));
    for (const KaRxClass* pB : classes)
    {
      bool walked = false;
      // The walk starts at pA itself, so a class counts as derived from itself. For Puppy and
      // Animal it passes Puppy, Dog, Animal and finds a match; for Animal and Puppy it ends at
      // null without one.
      for (const KaRxClass* p = pA; p; p = p->myParent())
        walked = walked || p == pB;
      EXPECT_EQ(pA->isDerivedFrom(pB), walked) << pA->name().c_str() << L" " << pB->name().c_str();
      EXPECT_EQ(pA->derivesFrom(pB), walked) << pA->name().c_str() << L" " << pB->name().c_str();
    }
  }
  // Puppy goes before its parent Dog, and all three before TearDown deletes Animal.
  deleteKaRxClass(pCat);
  deleteKaRxClass(pPuppy);
  deleteKaRxClass(pDog);
}

TEST_F(Classes, ExtensionsAreFoundAgainAfterRemovalAndReplacement)
{
  KaSmartPtr<Sound> bark = KaRxObjectImpl<Sound>::createObject();
  KaSmartPtr<Sound> growl = KaRxObjectImpl<Sound>::createObject();
  // Asked once while nothing is registered, so that the growl found later shows that an empty
  // answer does not stick.
  EXPECT_TRUE(Stone::desc()->getX(Sound::desc()).isNull());
  Animal::desc()->addX(Sound::desc(), bark);
  Stone::desc()->addX(Sound::desc(), growl);
  EXPECT_EQ(Animal::desc()->delX(Sound::desc()).get(), bark.get());
  EXPECT_TRUE(Animal::desc()->getX(Sound::desc()).isNull());
  EXPECT_EQ(Stone::desc()->getX(Sound::desc()).get(), growl.get()); // the other holder keeps its own
  // Adding over an existing extension replaces it and hands back the one replaced, here growl.
  EXPECT_EQ(Stone::desc()->addX(Sound::desc(), bark).get(), growl.get());
  EXPECT_EQ(Stone::desc()->delX(Sound::desc()).get(), bark.get());
  EXPECT_TRUE(Stone::desc()->getX(Sound::desc()).isNull());
  EXPECT_TRUE(Stone::desc()->delX(Sound::desc()).isNull());
  Animal::desc()->addX(Sound::desc(), growl);
  EXPECT_EQ(Animal::desc()->getX(Sound::desc()).get(), growl.get());
  Animal::desc()->delX(Sound::desc());
}

TEST_F(Classes, StaticObjectsIgnoreCounting)
{
  KaStaticRxObject<Animal> a;
  // Two releases would end a counted object that starts with one reference; this one lives until
  // its scope closes.
  a.release();
  a.release();
  a.addRef();
  EXPECT_EQ(Animal::s_alive, 1);
}

TEST_F(RunTime, DictionaryReusesIdsOfRemovedItems)
{
  KaRxDictionaryPtr d = karxCreateDictionary();
  KaRxObjectPtr v = karxClassDictionary()->getAt(L"KaRxObject");
  KaUInt32 a = 0, b = 0, c = 0;
  d->putAt(L"a", v, &a);
  d->putAt(L"b", v, &b);
  EXPECT_EQ(d->remove(L"a").get(), v.get());
  d->putAt(L"c", v, &c);
  // The id freed by removing "a" goes to the next new key, so an id kept after a removal can come
  // to mean another entry.
  EXPECT_EQ(c, a);
  EXPECT_EQ(d->numEntries(), 2u);
  EXPECT_EQ(d->idAt(L"zz"), KaRxDictionary::kNoId);
  EXPECT_THROW(d->keyAt(99), KaError);
}
