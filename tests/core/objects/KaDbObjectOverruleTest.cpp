/*
 * Checks how overrules step in between a caller and an object's own open, close, erase, clone and
 * class id. Traced objects and test overrules write to one journal, so a test can compare the
 * exact order of calls. Overrules are registered per class and type, consulted when overruling is
 * switched on globally and their appliesTo() accepts the object, and each passes on by calling its
 * base method. Other tests cover closing at the end of a transaction, resurrecting proxies and
 * discarding changes. Since adding an object also opens and closes it, tests clear the journal
 * just before the step they examine.
 */
#include <algorithm>
#include "KaCoreFixture.h"
#include "KaDbObjectImpl.h"
#include "KaRxDynamicLinker.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDictionary.h"
#include "KaDbDiffUndoSwitch.h"
#include "KaDbIdMapping.h"
#include "KaDbObjectOverrule.h"
#include "KaDbPropertiesOverrule.h"
#include "KaDbStub.h"
#include "KaDbXrecord.h"
#include "KaResultOf.h"
#include "KaStaticRxObject.h"

#include <string>
#include <vector>

namespace
{
using Journal = std::vector<std::string>;

// An object whose own open, close and erase leave a trace.
class TracedObject : public KaTestObject
{
public:
  static KaRxClass* g_pDesc;
  static KaRxClass* desc() { return g_pDesc; }
  KaRxClass* isA() const override { return g_pDesc; }
  static KaRxObjectPtr pseudoConstructor()
  {
    return KaRxObjectPtr(static_cast<KaRxObject*>(new TracedObject), kKaRxObjAttach);
  }
  KaResult subOpen(KaDb::OpenMode mode) override
  {
    // Written before the base call, so the entry shows that the object's hook was reached whatever
    // the base returns.
    if (s_pJournal)
      s_pJournal->push_back("subOpen");
    return KaTestObject::subOpen(mode);
  }
  KaResult subClose() override
  {
    if (s_pJournal)
      s_pJournal->push_back("subClose");
    return KaTestObject::subClose();
  }
  KaResult subErase(bool erasing) override
  {
    if (s_pJournal)
      s_pJournal->push_back(erasing ? "subErase" : "subUnerase");
    return KaTestObject::subErase(erasing);
  }
  // Static because objects are made by the descriptor's factory, which cannot pass a journal; null
  // switches tracing off.
  static Journal* s_pJournal;
};
KaRxClass* TracedObject::g_pDesc = nullptr;
Journal* TracedObject::s_pJournal = nullptr;

// Applies to objects whose value is at least its threshold; records what it is asked and can veto.
class TestObjectOverrule : public KaDbObjectOverrule
{
public:
  TestObjectOverrule(std::string name, int threshold, Journal& journal)
      : m_name(std::move(name)), m_threshold(threshold), m_journal(journal)
  {
  }
  // An object that is not a KaTestObject is refused. The value decides for the rest, so one class
  // can hold both overruled and plain objects: threshold 5 takes 7 and leaves 1.
  bool appliesTo(const KaRxObject* pSubject) const override
  {
    auto* p = dynamic_cast<const KaTestObject*>(pSubject);
    return p && p->value() >= m_threshold;
  }
  KaResult open(KaDbObject* pSubject, KaDb::OpenMode mode) override
  {
    m_journal.push_back(m_name + ":open");
    // The base call passes the request to the next overrule or to the object. A veto returns
    // without it, so nothing further along is reached.
    return m_vetoOpen ? eInvalidOpenState : KaDbObjectOverrule::open(pSubject, mode);
  }
  KaResult close(KaDbObject* pSubject) override
  {
    // One entry on each side of the base call, so the journal shows how the closes of several
    // overrules nest.
    m_journal.push_back(m_name + ":before close");
    const KaResult res = KaDbObjectOverrule::close(pSubject);
    m_journal.push_back(m_name + ":after close");
    return res;
  }
  KaResult erase(KaDbObject* pSubject, bool erasing) override
  {
    m_journal.push_back(m_name + ":erase");
    return m_vetoErase ? eNotApplicable : KaDbObjectOverrule::erase(pSubject, erasing);
  }
  KaSmartPtr<KaDbObject> deepClone(const KaDbObject* pSubject, KaDbIdMapping& mapping, KaDbObject* pOwner,
                                   bool isPrimary) override
  {
    m_journal.push_back(m_name + ":deepClone");
    return KaDbObjectOverrule::deepClone(pSubject, mapping, pOwner, isPrimary);
  }

  std::string m_name;
  int m_threshold;
  // A reference to the fixture's journal, shared with TracedObject so that both kinds of entry
  // fall in one sequence.
  Journal& m_journal;
  bool m_vetoOpen = false;
  bool m_vetoErase = false;
};

// Gives every object it applies to the same class id, or asks the default when it has none.
class TestPropertiesOverrule : public KaDbPropertiesOverrule
{
public:
  explicit TestPropertiesOverrule(const wchar_t* classId) : m_classId(classId) {}
  bool appliesTo(const KaRxObject*) const override { return true; }
  KaResult getClassID(const KaDbObject* pSubject, KaString* pClassId) override
  {
    if (!m_classId)
      return KaDbPropertiesOverrule::getClassID(pSubject, pClassId);
    *pClassId = m_classId;
    return eOk;
  }
  // Null means that the question goes to the base class.
  const wchar_t* m_classId;
};

using StaticObjectOverrule = KaStaticRxObject<TestObjectOverrule>;
using StaticPropertiesOverrule = KaStaticRxObject<TestPropertiesOverrule>;

class OverruleTest : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    TracedObject::g_pDesc = newKaRxClass(L"KaTracedObject", KaTestObject::desc(), &TracedObject::pseudoConstructor);
    TracedObject::s_pJournal = &m_journal;
    m_pDb = newDatabase();
  }
  void TearDown() override
  {
    // The switch is global to the program and would carry over into later tests.
    KaRxOverrule::setIsOverruling(false);
    // The static pointer would outlive the fixture's journal, so it is cleared before the fixture
    // ends.
    TracedObject::s_pJournal = nullptr;
    m_pDb.release();
    deleteKaRxClass(TracedObject::g_pDesc);
    KaCoreTest::TearDown();
  }
  // Registered for the life of the guard; the overrules live on the test's stack.
  struct Registered
  {
    // Declare a guard after its overrule: locals are destroyed in reverse order, so the overrule
    // is unregistered while it still exists.
    Registered(KaRxClass* c, KaRxOverrule* o, int t) : pClass(c), pOverrule(o), type(t)
    {
      EXPECT_TRUE(KaRxOverrule::addOverrule(pClass, pOverrule, type));
    }
    ~Registered() { KaRxOverrule::removeOverrule(pClass, pOverrule, type); }
    KaRxClass* pClass;
    KaRxOverrule* pOverrule;
    int type;
  };
  // A resident traced object with the value, closed.
  KaDbObjectId addTraced(int value)
  {
    KaSmartPtr<TracedObject> p(TracedObject::desc()->create());
    // Set before the object is added, because appliesTo() already looks at the value if overruling
    // is on.
    p->setValue(value);
    return m_pDb->addKaDbObject(p);
  }

  Journal m_journal;
  KaDbDatabasePtr m_pDb;
};
} // namespace

TEST_F(OverruleTest, OpenGoesThroughTheApplicableOverruleOnly)
{
  StaticObjectOverrule first("first", 10, m_journal);
  StaticObjectOverrule second("second", 5, m_journal);
  Registered r1(TracedObject::desc(), &first, KaDbObjectOverrule::kOverrulingType);
  // For the value 7 the first overrule refuses (7 < 10) and the second accepts (7 >= 5), so one
  // overrule entry appears although two are registered.
  Registered r2(TracedObject::desc(), &second, KaDbObjectOverrule::kOverrulingType);
  KaRxOverrule::setIsOverruling(true);
  const KaDbObjectId id = addTraced(7);
  m_journal.clear();
  KaDbObjectPtr p = id.safeOpenObject(KaDb::kForRead);
  EXPECT_EQ(m_journal, (Journal{"second:open", "subOpen"}));
}

TEST_F(OverruleTest, AnOverruleVetoesTheOpen)
{
  StaticObjectOverrule overrule("o", 5, m_journal);
  overrule.m_vetoOpen = true;
  Registered r3(TracedObject::desc(), &overrule, KaDbObjectOverrule::kOverrulingType);
  KaRxOverrule::setIsOverruling(true);
  const KaDbObjectId vetoed = addTraced(7);
  // The value 1 is below the threshold 5, so the veto does not reach this object.
  const KaDbObjectId free = addTraced(1);
  m_journal.clear();

  KaDbObjectPtr p;
  EXPECT_EQ(vetoed.openObject(p, KaDb::kForWrite), eInvalidOpenState);
  EXPECT_TRUE(p.isNull());
  // The refused open leaves the object closed, held by its stub alone, and runs no close.
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(static_cast<KaDbObject*>(static_cast<KaDbStub*>(vetoed)->getObject().get()));
  EXPECT_EQ(pImpl->getOpenMode(), KaDb::kNotOpen);
  // The one reference left is the stub's, so the failed open has given back the reference it took.
  EXPECT_EQ(static_cast<int>(pImpl->m_nRefCounter), 1);
  EXPECT_EQ(m_journal, (Journal{"o:open"}));

  m_journal.clear();
  EXPECT_EQ(free.openObject(p, KaDb::kForWrite), eOk);
  // The same class and the same vetoing overrule, yet the open goes straight to the object.
  EXPECT_EQ(m_journal, (Journal{"subOpen"}));
}

TEST_F(OverruleTest, AnOverruleRunsAroundTheClose)
{
  StaticObjectOverrule overrule("o", 5, m_journal);
  Registered r4(TracedObject::desc(), &overrule, KaDbObjectOverrule::kOverrulingType);
  KaRxOverrule::setIsOverruling(true);
  const KaDbObjectId id = addTraced(7);
  // A read close takes a shorter way than a write close: both run the overrule and the class's hook once.
  for (const KaDb::OpenMode mode : {KaDb::kForWrite, KaDb::kForRead})
  {
    KaDbObjectPtr p = id.safeOpenObject(mode);
    // Taken while the object is open, to look at its state after the release; the database still
    // holds the object, so the pointer remains valid.
    KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(p.get());
    m_journal.clear();
    // Dropping the last outside pointer is what closes the object.
    p.release();
    EXPECT_EQ(m_journal, (Journal{"o:before close", "subClose", "o:after close"})) << mode;
    EXPECT_EQ(pImpl->getOpenMode(), KaDb::kNotOpen) << mode;
    EXPECT_EQ(static_cast<int>(pImpl->m_nRefCounter), 1) << mode;
  }
  // The overrule is still registered, so the shorter journal below comes from the switch alone.
  KaRxOverrule::setIsOverruling(false);
  KaDbObjectPtr p = id.safeOpenObject(KaDb::kForRead);
  m_journal.clear();
  p.release();
  EXPECT_EQ(m_journal, (Journal{"subClose"}));
}

// An object changed in a transaction is closed once as the outermost transaction ends, by whoever
// holds it last: not once for the transaction and again for its list.
TEST_F(OverruleTest, TheTransactionEndClosesEachObjectOnce)
{
  const KaDbObjectId id = addTraced(7);
  m_pDb->startTransaction();
  {
    KaSmartPtr<KaTestObject> p(id.safeOpenObject(KaDb::kForWrite));
    p->setValue(8);
  }
  // Held across the end of the transaction, so the transaction is not the last to let go of the
  // object.
  KaDbObjectPtr pHeld = id.safeOpenObject(KaDb::kForWrite);
  m_journal.clear();
  m_pDb->endTransaction();
  EXPECT_EQ(m_journal, (Journal{"subClose"})) << "held: announced, left open to its holder";
  EXPECT_TRUE(pHeld->isWriteEnabled());
  m_journal.clear();
  pHeld.release();
  EXPECT_EQ(m_journal, (Journal{"subClose"}));

  m_pDb->startTransaction();
  {
    KaSmartPtr<KaTestObject> p(id.safeOpenObject(KaDb::kForWrite));
    p->setValue(9);
  }
  // Cleared after the inner scope ends, so an entry made while releasing p does not count towards
  // the close under test.
  m_journal.clear();
  m_pDb->endTransaction();
  EXPECT_EQ(m_journal, (Journal{"subClose"})) << "held by the transaction alone";
  KaDbObjectPtr p = id.safeOpenObject(KaDb::kForRead);
  EXPECT_EQ(KaSmartPtr<KaTestObject>(p)->value(), 9);
  // The mark that ties the object to a transaction must be gone, or later closes would treat it as
  // still held there.
  EXPECT_FALSE(KaDbObjectImpl::getImpl(p.get())->isFlagSet(kObjTransactionResident));
}

TEST_F(OverruleTest, TheTransactionAbortClosesEachObjectOnce)
{
  const KaDbObjectId id = addTraced(7);
  m_pDb->startTransaction();
  {
    KaSmartPtr<KaTestObject> p(id.safeOpenObject(KaDb::kForWrite));
    p->setValue(8);
  }
  m_journal.clear();
  m_pDb->abortTransaction();
  // Counts this one entry instead of comparing the whole journal, since going back to the old
  // state may leave other entries.
  EXPECT_EQ(std::count(m_journal.begin(), m_journal.end(), "subClose"), 1);
  KaDbObjectPtr p = id.safeOpenObject(KaDb::kForRead);
  EXPECT_FALSE(KaDbObjectImpl::getImpl(p.get())->isFlagSet(kObjTransactionResident));
}

TEST_F(OverruleTest, AnOverruleVetoesTheErase)
{
  StaticObjectOverrule overrule("o", 5, m_journal);
  Registered r5(TracedObject::desc(), &overrule, KaDbObjectOverrule::kOverrulingType);
  KaRxOverrule::setIsOverruling(true);
  const KaDbObjectId id = addTraced(7);
  // With undo recorded the erased object keeps its id.
  m_pDb->disableUndoRecording(false);
  m_pDb->startUndoRecord();
  KaDbObjectPtr p = id.safeOpenObject(KaDb::kForWrite);
  m_journal.clear();
  overrule.m_vetoErase = true;
  EXPECT_EQ(p->erase(), eNotApplicable);
  EXPECT_FALSE(p->isErased());
  // No subErase follows, so the veto stopped the request before the object saw it.
  EXPECT_EQ(m_journal, (Journal{"o:erase"}));

  m_journal.clear();
  overrule.m_vetoErase = false;
  EXPECT_EQ(p->erase(), eOk);
  EXPECT_TRUE(p->isErased());
  EXPECT_EQ(m_journal, (Journal{"o:erase", "subErase"}));
}

TEST_F(OverruleTest, OverrulesOfTheClassComeBeforeThoseOfItsAncestors)
{
  // With threshold 0 both overrules accept the object, so the order depends on registration alone.
  StaticObjectOverrule base("base", 0, m_journal);
  StaticObjectOverrule own("own", 0, m_journal);
  Registered r6(KaDbObject::desc(), &base, KaDbObjectOverrule::kOverrulingType);
  Registered r7(TracedObject::desc(), &own, KaDbObjectOverrule::kOverrulingType);
  // The same overrule cannot be registered twice for one class and type.
  EXPECT_FALSE(KaRxOverrule::addOverrule(TracedObject::desc(), &own, KaDbObjectOverrule::kOverrulingType));
  EXPECT_TRUE(KaRxOverrule::hasOverrule(TracedObject::desc(), KaDbObjectOverrule::kOverrulingType));
  // Overrules are kept by type, so an object overrule does not count as a properties overrule.
  EXPECT_FALSE(KaRxOverrule::hasOverrule(TracedObject::desc(), KaDbPropertiesOverrule::kOverrulingType));
  KaRxOverrule::setIsOverruling(true);
  const KaDbObjectId id = addTraced(1);
  m_journal.clear();
  KaDbObjectPtr p = id.safeOpenObject(KaDb::kForRead);
  EXPECT_EQ(m_journal, (Journal{"own:open", "base:open", "subOpen"}));

  // An overrule added in front of the class's list comes first.
  StaticObjectOverrule front("front", 0, m_journal);
  // The last argument false puts the overrule ahead of those already on the class; without it, it
  // would follow them.
  ASSERT_TRUE(KaRxOverrule::addOverrule(TracedObject::desc(), &front, KaDbObjectOverrule::kOverrulingType, false));
  p.release();
  m_journal.clear();
  p = id.safeOpenObject(KaDb::kForRead);
  EXPECT_EQ(m_journal, (Journal{"front:open", "own:open", "base:open", "subOpen"}));
  m_journal.clear();
  p.release();
  // Each overrule wraps the next, so the entries after the close come in reverse order with the
  // object's own hook in the middle.
  EXPECT_EQ(m_journal, (Journal{"front:before close", "own:before close", "base:before close", "subClose",
                                "base:after close", "own:after close", "front:after close"}));
  // Added without a guard, so it is removed by hand before the local overrule is destroyed. A
  // second removal finds nothing and returns false.
  EXPECT_TRUE(KaRxOverrule::removeOverrule(TracedObject::desc(), &front, KaDbObjectOverrule::kOverrulingType));
  EXPECT_FALSE(KaRxOverrule::removeOverrule(TracedObject::desc(), &front, KaDbObjectOverrule::kOverrulingType));
}

TEST_F(OverruleTest, TheOverrulesOfAClassGoWithItsDescriptor)
{
  StaticObjectOverrule overrule("o", 0, m_journal);
  KaRxClass* pClass = newKaRxClass(L"KaShortLivedClass", KaDbObject::desc());
  ASSERT_TRUE(KaRxOverrule::addOverrule(pClass, &overrule, KaDbObjectOverrule::kOverrulingType));
  EXPECT_TRUE(KaRxOverrule::hasOverrule(pClass, KaDbObjectOverrule::kOverrulingType));
  // No removeOverrule comes first: deleting the descriptor must drop its overrules, or the next
  // class of that name could still reach this one.
  deleteKaRxClass(pClass);
  KaRxClass* pNext = newKaRxClass(L"KaShortLivedClass", KaDbObject::desc());
  EXPECT_FALSE(KaRxOverrule::hasOverrule(pNext, KaDbObjectOverrule::kOverrulingType));
  deleteKaRxClass(pNext);
}

TEST_F(OverruleTest, OverrulingSwitchedOffConsultsNoOverrule)
{
  StaticObjectOverrule overrule("o", 0, m_journal);
  // Both vetoes are set, so consulting the overrule even once would make the open or the erase
  // fail.
  overrule.m_vetoOpen = true;
  overrule.m_vetoErase = true;
  Registered r8(TracedObject::desc(), &overrule, KaDbObjectOverrule::kOverrulingType);
  KaRxOverrule::setIsOverruling(false);
  const KaDbObjectId id = addTraced(7);
  m_journal.clear();
  {
    KaDbObjectPtr p = id.safeOpenObject(KaDb::kForWrite);
    EXPECT_EQ(p->erase(), eOk);
  }
  // The object is closed normally after the erase, and no entry from the overrule appears.
  EXPECT_EQ(m_journal, (Journal{"subOpen", "subErase", "subClose"}));
}

TEST_F(OverruleTest, TheDatabaseObjectIsNeverOverruled)
{
  StaticObjectOverrule overrule("o", 0, m_journal);
  // Registered on KaDbObject, the ancestor, so the class alone would not keep the database out of
  // its reach.
  Registered r9(KaDbObject::desc(), &overrule, KaDbObjectOverrule::kOverrulingType);
  KaRxOverrule::setIsOverruling(true);
  KaDbObjectImpl::getImpl(m_pDb.get())->setDatabase(m_pDb.get());
  EXPECT_EQ(KaDbObjectImpl::objectOverrule(m_pDb.get()), nullptr);
  KaSmartPtr<KaTestObject> p = newObject();
  // The same registration does apply to an ordinary object, which shows that the null above is
  // special to the database.
  EXPECT_EQ(KaDbObjectImpl::objectOverrule(p.get()), &overrule);
}

TEST_F(OverruleTest, CloningGoesThroughTheOverruleToTheObject)
{
  StaticObjectOverrule overrule("o", 5, m_journal);
  Registered r10(TracedObject::desc(), &overrule, KaDbObjectOverrule::kOverrulingType);
  KaRxOverrule::setIsOverruling(true);
  const KaDbObjectId id = addTraced(7);
  KaDbObjectPtr p = id.safeOpenObject(KaDb::kForRead);
  KaDbIdMappingPtr pMapping = KaDbIdMapping::createObject();
  m_journal.clear();
  // The object's own clone answers: a mapping with no database has nowhere to copy to.
  EXPECT_EQ(kaResultOf([&] { p->deepClone(*pMapping, nullptr); }), eNoDatabase);
  // The overrule is asked once and passes on, so the error above came from behind it.
  EXPECT_EQ(m_journal, (Journal{"o:deepClone"}));
  // The test overrule does not override wblockClone, so the request goes through the inherited
  // default and ends in the same error.
  EXPECT_EQ(kaResultOf([&] { p->wblockClone(*pMapping, nullptr); }), eNoDatabase);
}

TEST_F(OverruleTest, NoObjectOfTheCoreHasAClassId)
{
  KaSmartPtr<KaTestObject> pObject = newObject();
  KaDbDictionaryPtr pDict = KaDbDictionary::createObject();
  KaSmartPtr<KaDbXrecord> pXrec = KaDbXrecord::createObject();
  // Several kinds of object, the database among them, so that the answer does not hang on one
  // class.
  const KaDbObject* subjects[] = {pObject.get(), pDict.get(), pXrec.get(), m_pDb.get()};

  StaticPropertiesOverrule named(L"{6B1E1F6C-0000-4000-8000-000000000001}");
  // With a null id it calls the base method, which must end in the same result as having no
  // overrule.
  StaticPropertiesOverrule deferring(nullptr);
  struct Case
  {
    const char* what;
    KaDbPropertiesOverrule* pOverrule;
    bool overruling;
    KaResult result;
    const wchar_t* classId;
  };
  const Case cases[] = {
      {"no overrule", nullptr, true, eNotImplementedYet, L"unchanged"},
      {"switched off", &named, false, eNotImplementedYet, L"unchanged"},
      {"overrule answers", &named, true, eOk, L"{6B1E1F6C-0000-4000-8000-000000000001}"},
      {"overrule defers", &deferring, true, eNotImplementedYet, L"unchanged"},
  };
  for (const Case& c : cases)
  {
    // The first case has no overrule to register; the others are added on KaDbObject so that they
    // reach the subjects through their common ancestor.
    if (c.pOverrule)
      ASSERT_TRUE(KaDbPropertiesOverrule::addOverrule(KaDbObject::desc(), c.pOverrule));
    KaRxOverrule::setIsOverruling(c.overruling);
    for (const KaDbObject* pSubject : subjects)
    {
      // A marker value: if getClassID fails, it must leave the caller's string as it was.
      KaString classId(L"unchanged");
      EXPECT_EQ(pSubject->getClassID(&classId), c.result) << c.what << " " << pSubject->isA()->name().toUtf8();
      EXPECT_EQ(classId, KaString(c.classId)) << c.what;
    }
    // Removed before the next case, which would otherwise meet two overrules.
    if (c.pOverrule)
      KaDbPropertiesOverrule::removeOverrule(KaDbObject::desc(), c.pOverrule);
  }
}

TEST_F(OverruleTest, ResurrectingAnObjectThatIsNoProxy)
{
  const KaDbObjectId id = addTraced(1);
  m_journal.clear();
  EXPECT_EQ(kadbResurrectMeNow(id), eOk);
  // With no proxy to replace, the call opens and closes the object and reports success.
  EXPECT_EQ(m_journal, (Journal{"subOpen", "subClose"}));
  EXPECT_EQ(kadbResurrectMeNow(KaDbObjectId()), eNullObjectId);
}

TEST_F(OverruleTest, ResurrectingAProxyNeedsTheFileModule)
{
  const KaDbObjectId id = addTraced(1);
  KaDbObjectPtr p = id.safeOpenObject(KaDb::kForRead);
  // Marks an ordinary object as a proxy, which is enough to send the call looking for the file
  // module.
  KaDbObjectImpl::getImpl(p.get())->setFlag(kObjProxy, true);
  // A folder without the file module: the program's own folder has the real one.
  karxSetModuleFolder(KaString(L"/nonexistent-module-folder"));
  EXPECT_EQ(kadbResurrectMeNow(id), eFileNotFound);
  // The folder is a setting of the whole program, so the made-up path must not stay behind for
  // later tests.
  karxSetModuleFolder(KaString());
}

// Opened but not changed: no saved copy to go back to, so nothing happens (the restore itself is
// tested with differential undo).
TEST_F(OverruleTest, DiscardingChangesUnderDifferentialUndoWithoutSavedCopyKeepsTheObject)
{
  const KaDbObjectId id = addTraced(3);
  m_pDb->disableUndoRecording(false);
  m_pDb->startUndoRecord();
  // A precondition: the undo filer must exist, so that the missing saved copy is the reason
  // nothing is restored.
  ASSERT_NE(KaDbDatabaseImpl::getImpl(m_pDb)->getDbUndoFiler(false), nullptr);
  KaDbObjectPtr p = id.safeOpenObject(KaDb::kForWrite);
  kadbSetDiffUndoEnabled(true);
  const KaResult res = kaResultOf([&] { kadbDiscardChanges(p.get()); });
  // The switch is global, so it is turned off before the result is checked. kaResultOf catches a
  // thrown KaError, so this line is still reached then.
  kadbSetDiffUndoEnabled(false);
  EXPECT_EQ(res, eOk);
  // Discarding must not leave undo recording turned off on the object.
  EXPECT_FALSE(KaDbObjectImpl::getImpl(p)->isUndoRecordingDisabled());
}

TEST_F(OverruleTest, DiscardingChangesWithoutDifferentialUndoDoesNothing)
{
  const KaDbObjectId id = addTraced(3);
  KaSmartPtr<KaTestObject> p(id.safeOpenObject(KaDb::kForWrite));
  p->setValue(4);
  kadbDiscardChanges(p.get());
  // The value stays 4 and does not return to 3, even though the object is open for writing and
  // changed.
  EXPECT_EQ(p->value(), 4);
}
