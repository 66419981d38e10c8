/*
 * Files an evaluation graph to and from DWG and DXF and lists the expressions its nodes own. The
 * filing functions work on the nodes kept in KaDbEvalGraphImpl, and the class description joins
 * them into one custom step behind the AcDbEvalGraph marker. Reader and writer of each format must
 * keep the same field order, since DWG values carry no tags. The formats differ in how the nodes
 * end: DWG counts them in advance, while DXF reads on until no further 91 follows.
 */
#include "KaDbEvalGraph.h"
#include "KaDbEvalGraphImpl.h"

#include "KaDbAssocFilingSteps.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

namespace
{
using Impl = KaDbEvalGraphImpl;

KaResult dwgIn(KaDbEvalGraph* pGraph, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pGraph);
  p->m_lastNodeId = pFiler->rdInt32();
  p->m_nextNodeId = pFiler->rdInt32();
  // Sized once from the count in the file, then filled in place. The resize also fits a graph that
  // already had nodes, because the loop overwrites every field of each one.
  p->m_nodes.resize(kaAssocDwgCount(pFiler));
  for (Impl::Node& node : p->m_nodes)
  {
    node.id = pFiler->rdInt32();
    node.flags = pFiler->rdInt32();
    node.nextNodeId = pFiler->rdInt32();
    node.expression = pFiler->rdHardOwnershipId();
    for (KaInt32& edge : node.edges)
      edge = pFiler->rdInt32();
  }
  // The edges' own list: only an empty one is known.
  return pFiler->rdInt32() == 0 ? eOk : eInvalidInput;
}

void dwgOut(const KaDbEvalGraph* pGraph, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pGraph);
  pFiler->wrInt32(p->m_lastNodeId);
  pFiler->wrInt32(p->m_nextNodeId);
  pFiler->wrInt32(static_cast<KaInt32>(p->m_nodes.size()));
  for (const Impl::Node& node : p->m_nodes)
  {
    pFiler->wrInt32(node.id);
    pFiler->wrInt32(node.flags);
    pFiler->wrInt32(node.nextNodeId);
    pFiler->wrHardOwnershipId(node.expression);
    for (KaInt32 edge : node.edges)
      pFiler->wrInt32(edge);
  }
  // The count of the edges' own list. dwgIn answers eInvalidInput to anything but 0 here, so
  // leaving it out or changing it would make the graph unreadable.
  pFiler->wrInt32(0);
}

// DXF gives no count: a node starts at each 91.
KaResult dxfIn(KaDbEvalGraph* pGraph, KaDbDxfFiler* pFiler)
{
  Impl* p = Impl::getImpl(pGraph);
  KaDbAssocDxfCursor in(pFiler, L"AcDbEvalGraph");
  p->m_lastNodeId = in.int32(96);
  p->m_nextNodeId = in.int32(97);
  // Nodes are appended one by one below, so those from an earlier read have to go first.
  p->m_nodes.clear();
  while (in.at(91))
  {
    // With no count in the file, the limit has to be checked as the list grows, before each node
    // is added.
    if (p->m_nodes.size() >= static_cast<size_t>(KaDbAssocDxfCursor::kMaxCount))
      in.fail(L"too many nodes");
    Impl::Node& node = p->m_nodes.emplace_back();
    node.id = in.int32(91);
    node.flags = in.int32(93);
    node.nextNodeId = in.int32(95);
    node.expression = in.id(360);
    for (KaInt32& edge : node.edges)
      edge = in.int32(92);
  }
  in.end(); // edges of their own list: their form is not known
  return eOk;
}

void dxfOut(const KaDbEvalGraph* pGraph, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pGraph);
  pFiler->wrInt32(96, p->m_lastNodeId);
  pFiler->wrInt32(97, p->m_nextNodeId);
  for (const Impl::Node& node : p->m_nodes)
  {
    pFiler->wrInt32(91, node.id);
    pFiler->wrInt32(93, node.flags);
    pFiler->wrInt32(95, node.nextNodeId);
    pFiler->wrObjectId(360, node.expression);
    for (KaInt32 edge : node.edges)
      pFiler->wrInt32(92, edge);
  }
}
} // namespace

// DXF: the two node ids (96, 97), then each node (91 id, 93 flags, 95 next node, 360 its expression, owned,
// four 92 edge ids). DWG: the same with the count of nodes before them and the count of edges (0) after.
template <>
struct KaDbClassDescription<KaDbEvalGraph>
{
  using Base = KaDbObject;
  using Impl = KaDbEvalGraphImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  // The marker comes first, then one step for the whole body, because a repeating list of nodes
  // does not fit single-field steps. The static_assert below checks the tuple at compile time.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbEvalGraph"), kaCustom<KaDbEvalGraph>("graph", dwgIn, dwgOut, dxfIn, dxfOut));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbEvalGraph, KaDbObject, L"AcDbEvalGraph", L"ACAD_EVALUATION_GRAPH", KaDb::kDHL_2013,
                                   0, 1153, L"ObjectDBX Classes", 0)

KaDbEvalGraph::KaDbEvalGraph() : KaDbObject(new KaDbEvalGraphImpl)
{
}

KaDbEvalGraphImpl* KaDbEvalGraphImpl::getImpl(const KaDbEvalGraph* pObject)
{
  // The downcast holds because the constructor gives the base a KaDbEvalGraphImpl.
  return static_cast<KaDbEvalGraphImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbEvalGraphImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kadbDescribedDxfReadData<KaDbEvalGraph>(this, pFiler, groupCode, pData);
}

// Returns a copy in node order, one id per node, so an index matches the node's place; null and
// repeated ids are kept.
std::vector<KaDbObjectId> KaDbEvalGraph::nodeExpressions() const
{
  assertReadEnabled();
  std::vector<KaDbObjectId> ids;
  for (const Impl::Node& node : Impl::getImpl(this)->m_nodes)
    ids.push_back(node.expression);
  return ids;
}

KA_ENTITY_DEFINE_DESCRIBED_FILING(KaDbEvalGraph)
