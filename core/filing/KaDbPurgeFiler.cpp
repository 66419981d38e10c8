/*
 * Turns the ids an object reports while it is filed into marks, queue entries or graph edges. The
 * typed write calls end in addReference, which drops erased ids and sorts own ids from those of
 * other databases; ownReference then chooses between the controller and the graph. That choice
 * rests on the controller's current node, which the walk sets before it files each object, and on
 * setGraph having run before the walk.
 */
#include "KaDbPurgeFiler.h"

#include "KaDbObjectIdGraph.h"
#include "KaDbPurgeController.h"
#include "KaDbStub.h"

KaDbPurgeFiler::KaDbPurgeFiler() = default;

KaDbPurgeFiler::~KaDbPurgeFiler() = default;

KaDb::FilerType KaDbPurgeFiler::filerType() const
{
  return KaDb::kPurgeFiler;
}

void KaDbPurgeFiler::wrSoftOwnershipId(const KaDbObjectId& id)
{
  addReference(id, KaDb::kSoftOwnershipRef);
}

void KaDbPurgeFiler::wrHardOwnershipId(const KaDbObjectId& id)
{
  addReference(id, KaDb::kHardOwnershipRef);
}

void KaDbPurgeFiler::wrHardPointerId(const KaDbObjectId& id)
{
  addReference(id, KaDb::kHardPointerRef);
}

void KaDbPurgeFiler::wrSoftPointerId(const KaDbObjectId&)
{
  // A soft pointer keeps nothing alive.
}

KaDbPurgeController* KaDbPurgeFiler::purgeController() const
{
  return dynamic_cast<KaDbPurgeController*>(controller());
}

void KaDbPurgeFiler::setGraph(KaDbObjectIdGraph* pGraph)
{
  m_pGraph = pGraph;
  // Cleared before the null check, so that detaching a graph also drops the node pointers taken
  // from it.
  m_nodes.clear();
  if (!pGraph)
    return;
  const int n = pGraph->numNodes();
  for (int i = 0; i < n; ++i)
  {
    auto* pNode = dynamic_cast<KaDbObjectIdGraphNode*>(pGraph->node(i));
    if (pNode && !pNode->id().isNull())
      m_nodes.emplace(static_cast<const KaDbStub*>(pNode->id()), pNode);
  }
}

KaDbObjectIdGraphNode* KaDbPurgeFiler::findNode(const KaDbObjectId& id) const
{
  if (!m_pGraph || id.isNull())
    return nullptr;
  auto it = m_nodes.find(static_cast<const KaDbStub*>(id));
  return it == m_nodes.end() ? nullptr : it->second;
}

void KaDbPurgeFiler::queueForeign(const KaDbObjectId& id, KaDb::ReferenceType type)
{
  KaDbFilerController* pController = controller();
  // insert().second is false for a stub met before: with A owning B and B owning A, the second A
  // is not queued.
  if (pController && m_queuedForeign.insert(static_cast<const KaDbStub*>(id)).second)
    pController->getIdList().addReference(id, type);
}

void KaDbPurgeFiler::addReference(const KaDbObjectId& id, KaDb::ReferenceType type)
{
  if (id.isErased())
    return;
  KaDbFilerController* pController = controller();
  if (!pController)
    return;
  KaDbDatabase* pDb = pController->database();
  if (id.originalDatabase() == pDb)
  {
    ownReference(id, type);
    return;
  }
  // An object of another database (an external reference): owned ones are walked for what they refer
  // to; a reference counts here only through the object it is redirected to.
  if (type == KaDb::kSoftOwnershipRef || type == KaDb::kHardOwnershipRef)
    queueForeign(id, type);
  else if (type != KaDb::kHardPointerRef)
    return;
  KaDbObjectId target = id;
  target.convertToRedirectedId();
  // A foreign id counts no further unless its redirect leads to a live object of the database
  // being walked.
  if (target.originalDatabase() != pDb || target.isErased())
    return;
  ownReference(target, type);
}

void KaDbPurgeFiler::ownReference(const KaDbObjectId& id, KaDb::ReferenceType type)
{
  KaDbPurgeController* pPurge = purgeController();
  KaDbObjectIdGraphNode* pCurrent = pPurge ? pPurge->currentNode() : nullptr;
  // Only a candidate's references can become edges. While the header or an object outside the
  // graph is filed the current node is null, and the reference goes to the controller.
  if (m_pGraph && pCurrent)
  {
    if (KaDbObjectIdGraphNode* pNode = findNode(id))
    {
      internalReference(type, pNode, id);
      return;
    }
    // A reference into a candidate's own objects is a reference to the candidate.
    const KaDbObjectId owner(id->owner());
    KaDbObjectIdGraphNode* pOwnerNode = findNode(owner);
    // Example: candidate A refers to an object owned by candidate B, so the edge runs from A to B.
    // When A itself is the owner, the reference goes on to the controller below.
    if (pOwnerNode && pOwnerNode != pCurrent)
    {
      internalReference(type, pOwnerNode, owner);
      return;
    }
  }
  controller()->addReference(id, type);
  // The controller marks hard pointers only; hard ownership keeps its object just as well.
  if (type == KaDb::kHardOwnershipRef)
    static_cast<KaDbStub*>(id)->setFlags(kStubHardReferenced, true);
}

void KaDbPurgeFiler::internalReference(KaDb::ReferenceType type, KaDbObjectIdGraphNode* pNode, const KaDbObjectId& id)
{
  KaDbPurgeController* pPurge = purgeController();
  KaDbObjectIdGraphNode* pCurrent = pPurge ? pPurge->currentNode() : nullptr;
  if (!pCurrent || pNode == pCurrent)
    return;
  // Hard ownership passes both tests: it adds an edge and still goes to the controller. A hard
  // pointer only adds the edge, soft ownership only goes to the controller.
  if (type == KaDb::kHardPointerRef || type == KaDb::kHardOwnershipRef)
    m_pGraph->addEdge(pCurrent, pNode);
  if (type == KaDb::kSoftOwnershipRef || type == KaDb::kHardOwnershipRef)
    controller()->addReference(id, type);
}
