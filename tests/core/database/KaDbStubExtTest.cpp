#include "KaCoreFixture.h"
#include "KaDbAuditInfo.h"
#include "KaDbAuditSound.h"
#include "KaDbObjectImpl.h"
#include "KaDbStubExt.h"

#include <utility>

namespace
{
using KaDbStubExtTest = KaDatabaseTest;

enum class Held
{
  nothing,
  another,
  itself
};

// What a stub and the objects it held and takes are left as.
struct Outcome
{
  bool holds;
  long objectRefs;
  long otherRefs;
  bool erased;
  bool isId;
  KaDbDatabase* pDb;
  bool operator==(const Outcome&) const = default;
};

Outcome outcome(KaDbStub* pStub, KaTestObject* pObject, KaTestObject* pOther)
{
  const KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  return {pStub->getObject().get() == pObject, pObject->numRefs(), pOther->numRefs(), pStub->isSet(kStubErasedMask),
          static_cast<KaDbStub*>(pImpl->m_id) == pStub, pImpl->database()};
}
} // namespace

// A reference handed over to the stub ends as bindObject and a release of that reference end.
TEST_F(KaDbStubExtTest, AdoptingEndsAsBindingAndLettingGoOfTheReferenceHandedOver)
{
  KaUInt64 handle = 0x7000;
  for (const bool inDatabase : {false, true}) // as a load's worker leaves it
  for (const Held held : {Held::nothing, Held::another, Held::itself})
  {
    Outcome ends[2];
    for (const bool adopt : {false, true})
    {
      auto* pStub = static_cast<KaDbStubExt*>(static_cast<KaDbStub*>(m_pDb->getKaDbObjectId(KaDbHandle(handle++), true)));
      KaSmartPtr<KaTestObject> pObject = newObject();
      KaSmartPtr<KaTestObject> pOther = newObject();
      if (held == Held::another)
        pStub->setObject(pOther.get());
      else if (held == Held::itself)
        pStub->setObject(pObject.get());
      pStub->setFlags(kStubErased, true);
      if (inDatabase)
        KaDbObjectImpl::getImpl(pObject.get())->setDatabase(m_pDb.get());
      pObject->addRef(); // the reference handed over
      if (adopt)
        pStub->adoptObject(pObject.get());
      else
      {
        pStub->bindObject(pObject.get());
        pObject->release();
      }
      ends[adopt] = outcome(pStub, pObject.get(), pOther.get());
      // The stub lets go of it before the test's reference does.
      KaDbObjectImpl::getImpl(pObject.get())->m_id = KaDbObjectId();
      pStub->setObject(nullptr);
    }
    const int at = static_cast<int>(held) + (inDatabase ? 10 : 0);
    EXPECT_TRUE(ends[1] == ends[0]) << at;
    EXPECT_TRUE(ends[1].holds && ends[1].isId && !ends[1].erased) << at;
    EXPECT_EQ(ends[1].pDb, m_pDb.get()) << at;
    // One reference the test's, one the stub's; the other object only the test's.
    EXPECT_EQ(ends[1].objectRefs, 2) << at;
    EXPECT_EQ(ends[1].otherRefs, 1) << at;
  }
}

// A database freed frees the objects its stubs alone hold; one held outside as well stays valid, with
// neither id nor database, until its holder lets it go.
TEST_F(KaDbStubExtTest, AFreedDatabaseFreesWhatOnlyItHoldsAndLeavesObjectsHeldOutsideValid)
{
  for (const int heldAt : {-1, 0, 2, 4}) // none, the first, one between, the last added
  {
    KaDbDatabasePtr pDb = newDatabase();
    KaSmartPtr<KaTestObject> pHeld;
    for (int i = 0; i < 5; ++i)
    {
      KaSmartPtr<KaTestObject> p = newObject();
      pDb->addKaDbObject(p);
      if (i == heldAt)
        pHeld = p;
    }
    EXPECT_EQ(KaTestObject::s_alive, 5) << heldAt;
    pDb.release();
    EXPECT_EQ(KaTestObject::s_alive, heldAt < 0 ? 0 : 1) << heldAt;
    if (pHeld.isNull())
      continue;
    EXPECT_EQ(pHeld->id(), nullptr) << heldAt;
    EXPECT_EQ(pHeld->database(), nullptr) << heldAt;
    EXPECT_EQ(pHeld->numRefs(), 1) << heldAt;
    pHeld.release();
    EXPECT_EQ(KaTestObject::s_alive, 0) << heldAt;
  }
}

// A context a host keeps for several drawings finds nothing sound of a freed one: the next drawing's
// records may be made at the freed one's addresses.
TEST_F(KaDbStubExtTest, AFreedDatabaseEndsWhatALivingAuditContextFoundSound)
{
  alignas(8) static const char record[8] = {};
  KaDbAuditInfo context;
  KaDbDatabasePtr pDb = newDatabase();
  pDb->addKaDbObject(newObject());
  kaDbAuditSetFoundSound(&context, record, 1);
  ASSERT_TRUE(kaDbAuditFoundSound(&context, record, 1));
  const unsigned long long generation = kaDbAuditSoundGeneration();
  pDb.release();
  EXPECT_NE(kaDbAuditSoundGeneration(), generation);
  EXPECT_FALSE(kaDbAuditFoundSound(&context, record, 1));
}
