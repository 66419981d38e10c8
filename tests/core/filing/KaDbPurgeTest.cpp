// Purge of candidate objects and counts of hard references, over a small drawing whose header and
// objects report the references a test gives them.
#include "KaCoreFixture.h"
#include "KaDbCountFiler.h"
#include "KaDbHostAppServices.h"
#include "KaDbKey.h"
#include "KaDbObjectIdGraph.h"
#include "KaDbPurgeController.h"
#include "KaDbPurgeFiler.h"
#include "KaDbStub.h"
#include "KaResBuf.h"
#include "KaResultOf.h"
#include "KaStaticRxObject.h"

#include <string>
#include <utility>
#include <vector>

namespace
{
using Ref = std::pair<KaDb::ReferenceType, KaDbObjectId>;
using Refs = std::vector<Ref>;
constexpr KaDb::ReferenceType kSP = KaDb::kSoftPointerRef;
constexpr KaDb::ReferenceType kHP = KaDb::kHardPointerRef;
constexpr KaDb::ReferenceType kSO = KaDb::kSoftOwnershipRef;
constexpr KaDb::ReferenceType kHO = KaDb::kHardOwnershipRef;

// Turns each pair into the filer call that matches its type, in list order. The header and the
// test objects share this path, so purge learns the kind of a reference only from which wr method
// is called.
void writeRefs(const Refs& refs, KaDbDwgFiler* pFiler)
{
  for (const Ref& r : refs)
    switch (r.first)
    {
    case KaDb::kSoftPointerRef:
      pFiler->wrSoftPointerId(r.second);
      break;
    case KaDb::kHardPointerRef:
      pFiler->wrHardPointerId(r.second);
      break;
    case KaDb::kSoftOwnershipRef:
      pFiler->wrSoftOwnershipId(r.second);
      break;
    default:
      pFiler->wrHardOwnershipId(r.second);
    }
}

// An object that files the references it is given.
class KaRefObject : public KaDbObject
{
public:
  // Set by SetUp and cleared by TearDown, so isA returns null outside that span.
  static KaRxClass* g_pDesc;
  static KaRxClass* desc() { return g_pDesc; }
  KaRxClass* isA() const override { return g_pDesc; }
  static KaRxObjectPtr pseudoConstructor()
  {
    // The new object already has a count of one, and attaching takes that count over. Adding
    // another would keep the object alive after its last pointer went.
    return KaRxObjectPtr(static_cast<KaRxObject*>(new KaRefObject), kKaRxObjAttach);
  }

  void refer(KaDb::ReferenceType type, const KaDbObjectId& id)
  {
    // The list may change only while the object is open for write, which Purge::refer sees to.
    assertWriteEnabled();
    m_refs.emplace_back(type, id);
  }
  void dwgOutFields(KaDbDwgFiler* pFiler) const override
  {
    // The base class files its part first, then come the references a test gave, repeats included.
    KaDbObject::dwgOutFields(pFiler);
    writeRefs(m_refs, pFiler);
  }

private:
  Refs m_refs;
};
KaRxClass* KaRefObject::g_pDesc = nullptr;

// The program's header filer as far as purge sees it: the references of the header.
class HeaderKey : public KaDbKey
{
public:
  KaResult KaDbDatabaseImpl_dwgInFields(KaDbDatabaseImpl*, KaDbDwgFiler*, KaDbHeaderLoadInfo*) const override
  {
    return eOk;
  }
  // The list is read when purge files the header, so a test can change refs between two purges and
  // the next one sees the change.
  void KaDbDatabase_dwgOutFields(const KaDbDatabase*, KaDbDwgFiler* pFiler) const override { writeRefs(refs, pFiler); }
  Refs refs;
};

class Host : public KaDbHostAppServices
{
public:
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return withKey ? &header : nullptr; }
  HeaderKey header;
  // Cleared by a test to make key() return null, which leaves purge without a header filer.
  bool withKey = true;
};

// Builds a drawing with one root that the header owns hard. Tests hang softly owned candidates
// under it, add further references with refer, and then check which ids purge leaves in the array
// or graph: those left are the purgeable ones.
class Purge : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    // The class has to exist before the first add, because add creates its objects through desc().
    KaRefObject::g_pDesc = newKaRxClass(L"KaRefObject", KaDbObject::desc(), &KaRefObject::pseudoConstructor, 0, 0, 0,
                                        L"KAREFOBJECT", L"Tests");
    m_pDb = m_host.createDatabase(false, KaDb::kEnglish);
    // The root has a null owner, so the header's hard ownership set on the next line is what links
    // it into the walk. Without that line nothing below the root would be reached, and its
    // references would hold nothing.
    m_root = add(KaDbObjectId());
    m_host.header.refs = {{kHO, m_root}};
  }
  void TearDown() override
  {
    // The database goes before the class description, since its objects still answer isA with that
    // description while they live.
    m_pDb.release();
    deleteKaRxClass(KaRefObject::g_pDesc);
    KaRefObject::g_pDesc = nullptr;
    KaCoreTest::TearDown();
  }

  // Passing an owner does not make the owner report the new object: KaRefObject files only what
  // refer gave it. A test that wants the object reached from its owner must also add an ownership
  // reference. A null pDb means the fixture's database.
  KaDbObjectId add(const KaDbObjectId& owner, KaDbDatabase* pDb = nullptr)
  {
    KaSmartPtr<KaRefObject> p(KaRefObject::desc()->create());
    return (pDb ? pDb : m_pDb.get())->addKaDbObject(p, owner);
  }
  static void refer(const KaDbObjectId& from, KaDb::ReferenceType type, const KaDbObjectId& to)
  {
    // The object stays open for write only until p goes at the end of this call, so a later purge
    // finds it closed.
    KaSmartPtr<KaRefObject> p(from.safeOpenObject(KaDb::kForWrite));
    p->refer(type, to);
  }
  // A candidate under the root, owned softly so that ownership alone keeps nothing.
  KaDbObjectId candidate()
  {
    const KaDbObjectId id = add(m_root);
    // Lets the walk reach the candidate through the root. Without it, a hard pointer held by the
    // candidate would count for nothing, as with the loose object in the depth test.
    refer(m_root, kSO, id);
    return id;
  }
  static void erase(const KaDbObjectId& id) { KaDbObjectPtr(id.safeOpenObject(KaDb::kForWrite))->erase(); }
  static std::vector<KaDbObjectId> toVector(const KaDbObjectIdArray& ids) { return {ids.begin(), ids.end()}; }
  // Purge works on the array in place: candidates go in, and the ids still there afterwards are
  // those it found purgeable.
  std::vector<KaDbObjectId> purged(std::vector<KaDbObjectId> ids)
  {
    KaDbObjectIdArray array;
    for (const KaDbObjectId& id : ids)
      array.append(id);
    m_pDb->purge(array);
    return toVector(array);
  }
  // The returned raw pointer stays valid after p goes because the graph keeps its own reference to
  // the node.
  KaDbObjectIdGraphNode* addNode(KaDbObjectIdGraph& graph, const KaDbObjectId& id)
  {
    KaSmartPtr<KaDbObjectIdGraphNode> p = KaDbObjectIdGraphNode::createObject();
    p->setId(id);
    graph.addNode(p.get());
    return p.get();
  }
  static std::vector<KaDbObjectId> nodeIds(const KaDbObjectIdGraph& graph)
  {
    std::vector<KaDbObjectId> ids;
    for (int i = 0; i < graph.numNodes(); ++i)
      ids.push_back(graph.idNode(i)->id());
    return ids;
  }
  // Looks for walk marks that purge or a count left on the objects. Handles without an object give
  // a null id and are passed over. Only handles 1 to 64 are looked at, so a test that creates many
  // more objects would need a higher limit.
  bool anyMarkLeft() const
  {
    for (KaUInt64 h = 1; h <= 64; ++h)
    {
      KaDbObjectId id = m_pDb->getKaDbObjectId(KaDbHandle(h));
      if (!id.isNull() && id->isSet(kKaDbOwnershipCheckFlags))
        return true;
    }
    return false;
  }

  // Declared before m_pDb so that it is destroyed after it; the database was created by this host.
  KaStaticRxObject<Host> m_host;
  KaDbDatabasePtr m_pDb;
  KaDbObjectId m_root;
};
} // namespace

// Only hard pointers and hard ownership keep a candidate, whether they come from an object or from
// the header. For "hard pointer", other refers to id, so purging {id} gives an empty array; for
// "soft pointer" id stays in it.
TEST_F(Purge, OnlyWhatNothingHoldsHardIsPurgeable)
{
  struct Case
  {
    const char* what;
    KaDb::ReferenceType type; // how another live object refers to the candidate
    bool fromHeader;
    bool purgeable;
  };
  const Case cases[] = {
      {"soft pointer", kSP, false, true},          {"hard pointer", kHP, false, false},
      {"soft ownership", kSO, false, true},        {"hard ownership", kHO, false, false},
      {"soft pointer of the header", kSP, true, true}, {"hard pointer of the header", kHP, true, false},
      {"hard ownership of the header", kHO, true, false},
  };
  for (const Case& c : cases)
  {
    const KaDbObjectId other = candidate();
    const KaDbObjectId id = candidate();
    // Header references pile up over the cases. That does no harm, because each round makes new
    // candidates and the older entries name earlier ones.
    if (c.fromHeader)
      m_host.header.refs.emplace_back(c.type, id);
    else
      refer(other, c.type, id);
    const std::vector<KaDbObjectId> expected = c.purgeable ? std::vector<KaDbObjectId>{id} : std::vector<KaDbObjectId>{};
    EXPECT_EQ(purged({id}), expected) << c.what;
    EXPECT_FALSE(anyMarkLeft()) << c.what;
  }
}

TEST_F(Purge, ArrayKeepsOrderAndDropsNullAndForeignIds)
{
  const KaDbObjectId a = candidate(), b = candidate(), c = candidate();
  refer(a, kHP, b);
  KaDbDatabasePtr pOther = m_host.createDatabase(false, KaDb::kEnglish);
  const KaDbObjectId foreign = add(KaDbObjectId(), pOther.get());
  // Of the five ids, null and foreign are no candidates of this database and b is held by a's hard
  // pointer. That leaves c and a, in the order they were given rather than in the order of
  // creation.
  EXPECT_EQ(purged({c, KaDbObjectId(), foreign, b, a}), (std::vector<KaDbObjectId>{c, a}));
  EXPECT_EQ(purged({}), std::vector<KaDbObjectId>{});
}

// The erased candidate stays in the array as well. Nothing is held here: the only holder of held
// is erased, and the only object that kept refers to is erased too.
TEST_F(Purge, ErasedObjectsNeitherHoldNorAreHeld)
{
  const KaDbObjectId kept = candidate(), held = candidate(), gone = candidate();
  const KaDbObjectId erasedReferrer = candidate();
  refer(erasedReferrer, kHP, held);
  refer(kept, kHP, gone);
  erase(erasedReferrer);
  erase(gone);
  // An erased object is not walked, and a reference to one is not counted: nothing needs either.
  EXPECT_EQ(purged({kept, held, gone}), (std::vector<KaDbObjectId>{kept, held, gone}));
}

// The walk goes from the header to the root, to mid, to leaf, where the hard pointer to a is
// found, so a is held. The step from mid to leaf is a soft ownership: it keeps nothing by itself
// but is still followed.
TEST_F(Purge, OwnedObjectsAreWalkedThroughAnyDepthButUnownedOnesAreNot)
{
  const KaDbObjectId a = candidate(), b = candidate();
  const KaDbObjectId mid = add(m_root), leaf = add(mid);
  refer(m_root, kHO, mid);
  refer(mid, kSO, leaf);
  refer(leaf, kHP, a);
  // An object no one owns and the header does not name is not part of the drawing's tree.
  const KaDbObjectId loose = add(KaDbObjectId());
  refer(loose, kHP, b);
  EXPECT_EQ(purged({a, b}), std::vector<KaDbObjectId>{b});
}

// Without the header's references purge can't know what is in use, so it raises an error instead
// of treating the candidates as unreferenced. Array and graph must come back as they went in,
// because a caller may go on to erase whatever is left in them.
TEST_F(Purge, WithoutAHeaderFilerNothingIsDecided)
{
  const KaDbObjectId a = candidate();
  m_host.withKey = false;
  KaDbObjectIdArray ids;
  ids.append(a);
  EXPECT_EQ(kaResultOf([&] { m_pDb->purge(ids); }), eNullObjectPointer);
  EXPECT_EQ(toVector(ids), std::vector<KaDbObjectId>{a});
  KaDbObjectIdGraph graph;
  addNode(graph, a);
  EXPECT_EQ(kaResultOf([&] { m_pDb->purge(graph); }), eNullObjectPointer);
  EXPECT_EQ(graph.numNodes(), 1);
  KaUInt32 count = 0;
  EXPECT_EQ(kaResultOf([&] { m_pDb->countHardReferences(ids, &count); }), eNullObjectPointer);

  KaDbDatabasePtr pBare = newDatabase();
  EXPECT_EQ(kaResultOf([&] { pBare->purge(ids); }), eNullObjectPointer);
}

// Both objects carry walk marks before the purge starts, as if a walk had already visited them. If
// purge trusted these marks it would skip holder, miss its hard pointer and report a as purgeable.
TEST_F(Purge, StaleMarksDoNotHideAnObjectsReferences)
{
  const KaDbObjectId a = candidate(), holder = candidate();
  refer(holder, kHP, a);
  // Converting the id gives its stub, where the marks are kept, so they can be set without opening
  // the object.
  static_cast<KaDbStub*>(holder)->setFlags(kKaDbOwnershipCheckFlags, true);
  static_cast<KaDbStub*>(a)->setFlags(kStubOwnershipChecked, true);
  EXPECT_EQ(purged({a, holder}), std::vector<KaDbObjectId>{holder});
  EXPECT_FALSE(anyMarkLeft());
}

// The header leads to f1, f1 to f2 and f2 back to f1, so the walk ends only if it notices objects
// it has already visited. Objects of another database are walked too: the hard pointer from f2
// keeps a, while b stays purgeable.
TEST_F(Purge, ObjectsOfAnotherDatabaseOwningEachOtherEndTheWalk)
{
  const KaDbObjectId a = candidate(), b = candidate();
  KaDbDatabasePtr pOther = m_host.createDatabase(false, KaDb::kEnglish);
  const KaDbObjectId f1 = add(KaDbObjectId(), pOther.get()), f2 = add(KaDbObjectId(), pOther.get());
  refer(f1, kSO, f2);
  refer(f2, kHO, f1);
  refer(f2, kHP, a);
  m_host.header.refs.emplace_back(kSO, f1);
  EXPECT_EQ(purged({a, b}), std::vector<KaDbObjectId>{b});
}

// In a graph, a hard reference between two candidates does not keep either by itself; only a need
// from outside does, and it spreads along hard references. The array form differs: there a
// candidate that another candidate points to hard is dropped.
TEST_F(Purge, GraphCandidatesThatOnlyNeedEachOtherGoTogether)
{
  struct Case
  {
    const char* what;
    // An index into the four candidates of the round.
    int outsideRefersTo; // -1: nothing outside refers to the candidates
    KaDb::ReferenceType outsideType;
    std::vector<int> purgeable;
  };
  // Candidates 0 and 1 hold each other by hard pointers; 1 holds 2; 3 is held softly by 0.
  const Case cases[] = {
      {"nothing from outside", -1, kHP, {0, 1, 2, 3}},
      {"outside hard pointer to the cycle", 0, kHP, {3}},
      {"outside hard pointer to the end of the chain", 2, kHP, {0, 1, 3}},
      {"outside soft pointer to the cycle", 1, kSP, {0, 1, 2, 3}},
      {"outside hard ownership of the softly held one", 3, kHO, {0, 1, 2}},
  };
  for (const Case& c : cases)
  {
    std::vector<KaDbObjectId> ids;
    for (int i = 0; i < 4; ++i)
      ids.push_back(candidate());
    refer(ids[0], kHP, ids[1]);
    refer(ids[1], kHP, ids[0]);
    refer(ids[1], kHP, ids[2]);
    refer(ids[0], kSP, ids[3]);
    // The outside object is a live candidate() that is not put in the graph. When it points hard
    // to 0, the need passes from 0 to 1 and from 1 to 2, while 3 is reached only by a soft
    // pointer, so {3} remains.
    if (c.outsideRefersTo >= 0)
      refer(candidate(), c.outsideType, ids[static_cast<std::size_t>(c.outsideRefersTo)]);
    KaDbObjectIdGraph graph;
    for (const KaDbObjectId& id : ids)
      addNode(graph, id);
    m_pDb->purge(graph);
    std::vector<KaDbObjectId> expected;
    for (int i : c.purgeable)
      expected.push_back(ids[static_cast<std::size_t>(i)]);
    EXPECT_EQ(nodeIds(graph), expected) << c.what;
    EXPECT_FALSE(anyMarkLeft()) << c.what;
  }
}

// The child is not a node of the graph, so b's hard pointer to it is credited to its owner a. With
// nothing outside needing b, both stay purgeable.
TEST_F(Purge, AReferenceIntoACandidatesOwnObjectsIsAReferenceToTheCandidate)
{
  const KaDbObjectId a = candidate(), b = candidate();
  const KaDbObjectId child = add(a);
  refer(a, kHO, child);
  refer(b, kHP, child);
  KaDbObjectIdGraph graph;
  addNode(graph, a);
  addNode(graph, b);
  m_pDb->purge(graph);
  EXPECT_EQ(nodeIds(graph), (std::vector<KaDbObjectId>{a, b}));

  // The second round adds a live object outside the graph that points hard to b. The need passes
  // from b through the child to a, so both nodes leave.
  KaDbObjectIdGraph again;
  addNode(again, a);
  addNode(again, b);
  refer(candidate(), kHP, b);
  m_pDb->purge(again);
  EXPECT_EQ(again.numNodes(), 0) << "b is needed, so is a through b's reference into it";
}

TEST_F(Purge, GraphNodesThatAreNoObjectsOfTheDatabaseLeave)
{
  const KaDbObjectId a = candidate();
  KaDbDatabasePtr pOther = m_host.createDatabase(false, KaDb::kEnglish);
  KaDbObjectIdGraph graph;
  addNode(graph, KaDbObjectId());
  addNode(graph, add(KaDbObjectId(), pOther.get()));
  addNode(graph, a);
  m_pDb->purge(graph);
  EXPECT_EQ(nodeIds(graph), std::vector<KaDbObjectId>{a});

  KaDbObjectIdGraph empty;
  m_pDb->purge(empty);
  EXPECT_TRUE(empty.isEmpty());

  KaDbObjectIdGraph mixed;
  addNode(mixed, a);
  // A plain graph node has no object id, so purge refuses the graph. It does so before removing
  // anything: both nodes are still there after the error.
  KaSmartPtr<KaDbGraphNode> plain = KaDbGraphNode::createObject();
  mixed.addNode(plain.get());
  EXPECT_EQ(kaResultOf([&] { m_pDb->purge(mixed); }), eNotThatKindOfClass);
  EXPECT_EQ(mixed.numNodes(), 2);
}

// Hard pointers and hard ownership are counted from objects and from the header alike, soft
// references are not. An id listed twice gets its whole count in its last place.
TEST_F(Purge, CountsHardReferencesIntoTheLaterCounterOfARepeatedId)
{
  const KaDbObjectId a = candidate(), b = candidate(), c = candidate(), d = candidate();
  const KaDbObjectId owned = add(m_root);
  refer(m_root, kHO, owned);
  refer(a, kHP, b);
  refer(c, kHP, b);
  refer(c, kSP, a);
  m_host.header.refs.emplace_back(kHP, b);
  erase(d);
  KaDbObjectIdArray ids;
  for (const KaDbObjectId& id : {b, a, owned, b, d, KaDbObjectId()})
    ids.append(id);
  // The counts are added to what is already there. b is held by a, c and the header, so its later
  // counter goes from 20 to 23 and its first stays 10. owned gets 1 from the root's hard
  // ownership. a has only a soft pointer, d is erased and the last id is null, so these stay 0.
  KaUInt32 counts[] = {10, 0, 0, 20, 0, 0};
  m_pDb->countHardReferences(ids, counts);
  EXPECT_EQ(std::vector<KaUInt32>(std::begin(counts), std::end(counts)),
            (std::vector<KaUInt32>{10, 0, 1, 23, 0, 0}));
  EXPECT_FALSE(anyMarkLeft());
  // A null counter array is accepted, so a caller need not allocate one.
  EXPECT_NO_THROW(m_pDb->countHardReferences(ids, nullptr));
}

// Checks the filer and the controller without a purge around them. The filer finds nodes only
// while a graph is set: findNode gives null for an id outside the graph and, once the graph is
// taken away, for a as well.
TEST_F(Purge, FilersAndControllerOnTheirOwn)
{
  KaStaticRxObject<KaDbPurgeFiler> filer;
  EXPECT_EQ(filer.filerType(), KaDb::kPurgeFiler);
  EXPECT_FALSE(filer.hasGraph());
  // Without a controller a reference goes nowhere.
  EXPECT_NO_THROW(filer.wrHardPointerId(candidate()));
  KaDbObjectIdGraph graph;
  const KaDbObjectId a = candidate();
  KaDbObjectIdGraphNode* pNode = addNode(graph, a);
  filer.setGraph(&graph);
  EXPECT_TRUE(filer.hasGraph());
  EXPECT_EQ(filer.findNode(a), pNode);
  EXPECT_EQ(filer.findNode(m_root), nullptr);
  EXPECT_EQ(graph.findNode(a), pNode);
  EXPECT_EQ(graph.findNode(m_root), nullptr);
  // The graph has one node, so 0 is the only valid index.
  EXPECT_EQ(kaResultOf([&] { graph.idNode(1); }), eInvalidIndex);
  filer.setGraph(nullptr);
  EXPECT_EQ(filer.findNode(a), nullptr);

  KaStaticRxObject<KaDbPurgeController> controller;
  EXPECT_TRUE(controller.loadObject(KaUInt64(7)).isNull());
  // Database and filer are both required; a null for either gives the same error.
  EXPECT_EQ(kaResultOf([&] { controller.purge(nullptr, &filer); }), eNullObjectPointer);
  EXPECT_EQ(kaResultOf([&] { controller.purge(m_pDb.get(), nullptr); }), eNullObjectPointer);
}

// A node made through its class description, rather than by createObject, starts with a null id,
// and a caller must set one before the node stands for an object.
TEST_F(Purge, IdGraphNodeIsARegisteredCountedClass)
{
  KaRxClass* pClass = KaDbObjectIdGraphNode::desc();
  ASSERT_NE(pClass, nullptr);
  EXPECT_EQ(pClass->name(), KaString(L"KaDbObjectIdGraphNode"));
  EXPECT_EQ(pClass->myParent(), KaDbGraphNode::desc());
  KaRxObjectPtr p = pClass->create();
  ASSERT_FALSE(p.isNull());
  KaSmartPtr<KaDbObjectIdGraphNode> pNode = KaDbObjectIdGraphNode::cast(p.get());
  ASSERT_FALSE(pNode.isNull());
  EXPECT_TRUE(pNode->id().isNull());
}

// Extended data can refer to an object by a handle written as text. b has no other hard holder, so
// its leaving the array shows that such a handle counts like a hard reference.
TEST_F(Purge, AHandleInExtendedDataKeepsItsObject)
{
  const KaDbObjectId a = candidate(), b = candidate();
  {
    KaDbObjectPtr p(a.safeOpenObject(KaDb::kForWrite));
    KaResBufPtr pChain = KaResBuf::newRb(1001, KaString(L"ACAD"));
    // Group 1005 holds a database handle as a hexadecimal string, and it follows the application
    // name in group 1001 that opens the data.
    pChain->setNext(KaResBuf::newRb(1005, b.getHandle().ascii()).get());
    p->setXData(pChain.get());
  }
  KaDbObjectIdArray ids;
  ids.append(a);
  ids.append(b);
  EXPECT_EQ(kaResultOf([&] { m_pDb->purge(ids); }), eOk);
  EXPECT_EQ(toVector(ids), std::vector<KaDbObjectId>{a});
  EXPECT_FALSE(anyMarkLeft());
}

// The holder refers to an object of the other database whose stub is redirected to target, so the
// reference counts for target. Its type still decides: the two hard types give a count of 1 and
// keep the target, the two soft ones give 0.
TEST_F(Purge, AReferenceToAnotherDatabaseCountsThroughItsRedirection)
{
  struct Case
  {
    KaDb::ReferenceType type;
    bool purgeable;
    KaUInt32 count;
  };
  const Case cases[] = {{kSP, true, 0}, {kHP, false, 1}, {kSO, true, 0}, {kHO, false, 1}};
  KaDbDatabasePtr pOther = m_host.createDatabase(false, KaDb::kEnglish);
  for (const Case& c : cases)
  {
    const KaDbObjectId target = candidate(), holder = candidate();
    const KaDbObjectId forwarder = add(KaDbObjectId(), pOther.get());
    KaDbStub* pStub = forwarder;
    pStub->setFlags(kStubRedirected, true);
    // The redirection is stored as the bare address of the target's stub, so it is valid only
    // while the database of target lives.
    pStub->setData(kStubAuxRedirection, reinterpret_cast<std::uintptr_t>(static_cast<KaDbStub*>(target)));
    refer(holder, c.type, forwarder);
    const std::vector<KaDbObjectId> expected =
        c.purgeable ? std::vector<KaDbObjectId>{target} : std::vector<KaDbObjectId>{};
    EXPECT_EQ(purged({target}), expected) << c.type;
    KaDbObjectIdArray ids;
    ids.append(target);
    KaUInt32 count = 0;
    m_pDb->countHardReferences(ids, &count);
    EXPECT_EQ(count, c.count) << c.type;
    pStub->getData(kStubAuxRedirection, true);
    pStub->setFlags(kStubRedirected, false);
  }
}
