/*
 * Builds small webs of reference blocks in memory and checks the graph that KaDbXrefGraph::getFrom
 * makes of them: node count, status, nesting, incoming edges and cycles. The fixture sets the
 * block flags and nesting lists directly, so no drawing file is read. Blocks are created first,
 * then linked with nest(), and the graph is taken last. The final test uses the same host drawing
 * for plain blocks and asks a block for its inserts.
 */
#include "KaCoreFixture.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbHostAppServices.h"
#include "KaDbSymbolTable.h"
#include "KaDbXrefGraph.h"
#include "KaStaticRxObject.h"

// The graph of the drawings a host pulls in: which references the host makes itself, which come only
// through other references, and drawings that pull each other in.
namespace
{
using Impl = KaDbBlockTableRecordImpl;

class GraphHost : public KaDbHostAppServices
{
public:
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return nullptr; }
};

class XrefGraph : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = m_host.createDatabase(false);
    kadbCreateStandardTables(m_pDb.get());
    // The directories are there to be dropped: the root node is expected to be named host.dwg.
    m_pDb->setFilename(KaString(L"/d/e/host.dwg"));
    // A second drawing, unrelated to the host, whose ids serve as references made from elsewhere.
    m_pOther = m_host.createDatabase(false);
    kadbCreateStandardTables(m_pOther.get());
  }
  void TearDown() override
  {
    // Both drawings are released while the base fixture is still set up.
    m_pDb.release();
    m_pOther.release();
    KaCoreTest::TearDown();
  }
  // An external-reference block; inserted in the host, or only inside another drawing.
  KaDbObjectId xref(const wchar_t* name, bool insertedInHost, bool resolved = false)
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::createObject();
    p->setName(KaString(name));
    Impl* pImpl = Impl::getImpl(p.get());
    pImpl->setFlag(Impl::kXref, true);
    pImpl->setFlag(Impl::kResolved, resolved);
    pTable->add(p.get());
    // No insert is made: a layer table's id is recorded as the referrer, and the drawing it
    // belongs to is what counts. An id of the host's makes A a direct reference; one of m_pOther's
    // leaves the resolved D nested; with neither, C and E come out as kXrfUnreferenced.
    if (insertedInHost)
      pImpl->addReferenceId(m_pDb->getLayerTableId());
    else if (resolved)
      pImpl->addReferenceId(m_pOther->getLayerTableId());
    return p->objectId();
  }
  // Adds one edge from parent to child. Both blocks must already be in the table, and a cycle
  // takes a second call with the two swapped.
  static void nest(const KaDbObjectId& parent, const KaDbObjectId& child)
  {
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::cast(parent.safeOpenObject(KaDb::kForWrite).get());
    Impl::getImpl(p.get())->m_nestedXrefs.push_back(child);
  }

  KaStaticRxObject<GraphHost> m_host;
  KaDbDatabasePtr m_pDb;
  KaDbDatabasePtr m_pOther;
};

TEST_F(XrefGraph, AHostWithoutReferencesIsTheRootAlone)
{
  KaDbXrefGraph graph;
  KaDbXrefGraph::getFrom(m_pDb.get(), graph);
  ASSERT_EQ(graph.numNodes(), 1);
  EXPECT_EQ(graph.xrefNode(0)->name(), KaString(L"host.dwg"));
  EXPECT_EQ(graph.xrefNode(0)->database(), m_pDb.get());
  EXPECT_FALSE(graph.xrefNode(0)->isNested());
  // A null drawing throws instead of giving an empty graph.
  EXPECT_THROW(KaDbXrefGraph::getFrom(nullptr, graph), KaError);
}

TEST_F(XrefGraph, NestedReferencesAreReachedOnlyThroughTheirParents)
{
  // C is nested in A before A is met; B nests a resolved D that only A's drawing inserts; E is never used.
  const KaDbObjectId c = xref(L"C", false);
  const KaDbObjectId a = xref(L"A", true);
  const KaDbObjectId b = xref(L"B", true);
  const KaDbObjectId d = xref(L"D", false, true);
  const KaDbObjectId e = xref(L"E", false);
  nest(a, c);
  nest(b, d);
  KaDbXrefGraph graph;
  KaDbXrefGraph::getFrom(m_pDb.get(), graph);
  // The host's root and five blocks; E has a node although nothing leads to it.
  ASSERT_EQ(graph.numNodes(), 6);
  struct Case
  {
    const wchar_t* name;
    KaDbObjectId id;
    KaDbBlockTableRecord::XrefStatus status;
    bool nested;
    int in;
  };
  // The last number counts incoming edges: A and B have one from the root, C one from A, D one
  // from B. The root has no edge of its own to C or D, or they would show 2. E is nested with 0,
  // so nested means not referenced by the host itself, with or without a parent.
  const Case cases[] = {
      {L"A", a, KaDbBlockTableRecord::kXrfUnresolved, false, 1},
      {L"B", b, KaDbBlockTableRecord::kXrfUnresolved, false, 1},
      {L"C", c, KaDbBlockTableRecord::kXrfUnreferenced, true, 1},
      {L"D", d, KaDbBlockTableRecord::kXrfResolved, true, 1},
      {L"E", e, KaDbBlockTableRecord::kXrfUnreferenced, true, 0},
  };
  for (const Case& x : cases)
  {
    SCOPED_TRACE(kaWideToUtf8(x.name));
    KaDbXrefGraphNode* pNode = graph.xrefNode(KaString(x.name));
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(graph.xrefNode(x.id), pNode);
    EXPECT_EQ(pNode->xrefStatus(), x.status);
    EXPECT_EQ(pNode->isNested(), x.nested);
    EXPECT_EQ(pNode->numIn(), x.in);
  }
  // Names are matched by case: A is in the graph, a is not.
  EXPECT_EQ(graph.xrefNode(KaString(L"a")), nullptr);
  EXPECT_EQ(graph.xrefNode(m_pDb.get()), graph.rootNode());
  EXPECT_FALSE(graph.findCycles());
}

TEST_F(XrefGraph, ReferencesThatNameEachOtherAreACycle)
{
  const KaDbObjectId a = xref(L"A", true);
  const KaDbObjectId b = xref(L"B", false);
  const KaDbObjectId c = xref(L"C", true);
  nest(a, b);
  nest(b, a);
  nest(c, b);
  KaDbXrefGraph graph;
  KaDbXrefGraph::getFrom(m_pDb.get(), graph);
  EXPECT_TRUE(graph.findCycles());
  KaDbXrefGraphNode* pA = graph.xrefNode(a);
  KaDbXrefGraphNode* pB = graph.xrefNode(b);
  ASSERT_EQ(pA->numCycleOut(), 1);
  EXPECT_EQ(pA->cycleOut(0), pB);
  ASSERT_EQ(pB->numCycleOut(), 1);
  EXPECT_EQ(pB->cycleOut(0), pA);
  // C leads into the cycle but no edge comes back to it, so it is not part of it.
  EXPECT_EQ(graph.xrefNode(c)->numCycleOut(), 0);
}
} // namespace

#include "KaDbBlockReference.h"

namespace
{
// The inserts of a block and, asked for, of every block that holds one of them.
TEST_F(XrefGraph, ReferencesOfABlockDirectlyOrThroughTheBlocksHoldingThem)
{
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
  auto block = [&](const wchar_t* name) {
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::createObject();
    p->setName(KaString(name));
    return pTable->add(p.get());
  };
  auto insert = [&](const KaDbObjectId& into, const KaDbObjectId& what) {
    KaDbBlockTableRecordPtr pInto = KaDbBlockTableRecord::cast(into.safeOpenObject(KaDb::kForWrite).get());
    KaSmartPtr<KaDbBlockReference> pReference = KaDbBlockReference::createObject();
    const KaDbObjectId id = pInto->appendKaDbEntity(pReference.get());
    // The insert is already in the drawing and has its id when it is pointed at its block.
    pReference->setBlockTableRecord(what);
    return id;
  };
  const KaDbObjectId a = block(L"A"), b = block(L"B"), top = block(L"TOP");
  const KaDbObjectId inB = insert(b, a);
  const KaDbObjectId first = insert(top, b), second = insert(top, b);
  KaDbBlockTableRecordPtr pA = KaDbBlockTableRecord::cast(a.safeOpenObject().get());
  KaDbObjectIdArray ids;
  // Direct inserts: A is inserted once, in B.
  pA->getBlockReferenceIds(ids, true);
  EXPECT_EQ(ids.length(), 1u);
  pA->getBlockReferenceIds(ids, false);
  // The insert in B plus the two of B in TOP. The array still held one id from the call before, so
  // 3 and not 4 also shows that it is refilled, not appended to.
  ASSERT_EQ(ids.length(), 3u);
  EXPECT_EQ(ids[0], inB);
  EXPECT_EQ(ids[1], first);
  EXPECT_EQ(ids[2], second);
  // This block was never added to a table, so it belongs to no drawing, and asking for its inserts
  // throws.
  KaDbBlockTableRecordPtr pLoose = KaDbBlockTableRecord::createObject();
  EXPECT_THROW(pLoose->getBlockReferenceIds(ids, true, true), KaError);
}
} // namespace
