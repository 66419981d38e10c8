/*
 * Builds the graph of the drawings a host pulls in by walking its block table twice. The first
 * walk clears the referenced mark of the external-reference blocks, the second adds nodes and
 * edges and sets the mark again where it finds a live reference. The graph is not updated
 * afterwards, so it has to be built again once references change. The lookups scan from the last
 * node back to the first and return null on a miss.
 */
#include "KaDbXrefGraph.h"

#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabase.h"
#include "KaDbSymbolTableIterator.h"

namespace
{
using Impl = KaDbBlockTableRecordImpl;

bool isXref(const KaDbBlockTableRecord* pBlock)
{
  const Impl* p = Impl::getImpl(pBlock);
  return p->isFlagSet(Impl::kXref) || p->isFlagSet(Impl::kOverlaid);
}

KaDbXrefGraphNode* addNodeFor(KaDbXrefGraph& graph, const KaDbBlockTableRecord* pBlock)
{
  KaSmartPtr<KaDbXrefGraphNode> pNode = KaDbXrefGraphNode::createObject();
  pNode->setXrefStatus(pBlock->xrefStatus());
  pNode->setDatabase(pBlock->xrefDatabase());
  pNode->setName(pBlock->getName());
  pNode->setBlockId(pBlock->objectId());
  graph.addNode(pNode.get());
  return pNode.get();
}

template <class Visit>
void forEachXref(KaDbDatabase* pHost, Visit visit)
{
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pHost->getBlockTableId().safeOpenObject(KaDb::kForRead).get());
  for (KaSmartPtr<KaDbSymbolTableIterator> it = pTable->newIterator(); !it->done(); it->step())
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(it->getRecordId().openObject(KaDb::kForRead).get());
    if (!pBlock.isNull() && isXref(pBlock.get()))
      visit(pBlock.get());
  }
}
} // namespace

KaString kaFileNameFromPath(const KaString& path)
{
  // "refs/plan.dwg" gives "plan.dwg". A path without '/' comes back whole, and one that ends in
  // '/' gives an empty name.
  const std::wstring& s = path.str();
  const auto slash = s.rfind(L'/');
  return slash == std::wstring::npos ? path : KaString(s.substr(slash + 1));
}

void KaDbXrefGraph::getFrom(KaDbDatabase* pHost, KaDbXrefGraph& graph, bool skipCompleteRead)
{
  if (!pHost)
    throw KaError(eNoDatabase);
  // A database still being loaded is left alone, since its input is in use.
  if (!skipCompleteRead && !pHost->isDatabaseLoading())
    pHost->closeInput();
  graph.reset();
  {
    KaSmartPtr<KaDbXrefGraphNode> pRoot = KaDbXrefGraphNode::createObject();
    pRoot->setDatabase(pHost);
    pRoot->setName(kaFileNameFromPath(pHost->getFilename()));
    graph.addNode(pRoot.get());
  }
  // Cleared for all blocks before any is judged: the second walk marks nested blocks ahead of
  // their own turn, and clearing along the way would wipe such a mark.
  forEachXref(pHost, [](KaDbBlockTableRecord* pBlock) { Impl::getImpl(pBlock)->setFlag(Impl::kReferenced, false); });
  forEachXref(pHost, [&](KaDbBlockTableRecord* pBlock) {
    Impl* pImpl = Impl::getImpl(pBlock);
    // A block already met as another's nested reference has its node; a second node would split
    // its edges.
    KaDbXrefGraphNode* pNode = graph.xrefNode(pBlock->objectId());
    if (!pNode)
      pNode = addNodeFor(graph, pBlock);
    bool referenced = false;
    if (!pImpl->m_references.empty())
    {
      for (const KaDbObjectId& id : pImpl->m_references)
        if (!id.isErased() && id.originalDatabase() == pBlock->database())
        {
          pImpl->setFlag(Impl::kReferenced, true);
          referenced = true;
          break;
        }
      pNode->setXrefStatus(pBlock->xrefStatus());
      // A resolved block hangs on the host only by a live reference. An unresolved one does so
      // with any entry listed, even if all are erased.
      if (pNode->xrefStatus() != KaDbBlockTableRecord::kXrfResolved || referenced)
        graph.rootNode()->addRefTo(pNode);
    }
    for (const KaDbObjectId& nestedId : pImpl->m_nestedXrefs)
    {
      KaDbXrefGraphNode* pNested = graph.xrefNode(nestedId);
      if (!pNested)
      {
        // A nested block met before its own turn gets its node here. One that cannot be opened is
        // passed by, without an edge.
        KaDbBlockTableRecordPtr pOther = KaDbBlockTableRecord::cast(nestedId.openObject(KaDb::kForRead).get());
        if (pOther.isNull())
          continue;
        if (referenced)
          Impl::getImpl(pOther.get())->setFlag(Impl::kReferenced, true);
        pNested = addNodeFor(graph, pOther.get());
      }
      pNode->addRefTo(pNested);
    }
  });
}

KaDbXrefGraphNode* KaDbXrefGraph::xrefNode(const KaDbObjectId& blockId) const
{
  for (int i = numNodes() - 1; i >= 0; --i)
    if (xrefNode(i)->blockId() == blockId)
      return xrefNode(i);
  return nullptr;
}

KaDbXrefGraphNode* KaDbXrefGraph::xrefNode(const KaString& name) const
{
  for (int i = numNodes() - 1; i >= 0; --i)
    if (xrefNode(i)->name() == name)
      return xrefNode(i);
  return nullptr;
}

KaDbXrefGraphNode* KaDbXrefGraph::xrefNode(const KaDbDatabase* pDb) const
{
  for (int i = numNodes() - 1; i >= 0; --i)
    if (xrefNode(i)->database() == pDb)
      return xrefNode(i);
  return nullptr;
}
