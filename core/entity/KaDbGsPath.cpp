/*
 * Keeps a graphics path as a chain linked from the leaf to the owner: each add hangs the new node
 * below the current leaf, and clear walks the parent links back up. set empties the chain before
 * it builds a new one, so a path can be used again.
 */
#include "KaDbGsPath.h"

#include "KaDbFullSubentPath.h"
#include "KaDbObject.h"
#include "KaError.h"

KaDbGsPath::KaDbGsPath(const KaDbObjectId& ownerId, const KaGiDrawable* pDrawable, const KaDbObjectId& drawableId)
{
  addNode(ownerId);
  // A drawable without an id is reached by itself.
  add(drawableId.isNull() ? pDrawable : nullptr, drawableId, 0);
}

KaDbGsPath::KaDbGsPath(const KaDbFullSubentPath& path)
{
  set(path);
}

KaDbGsPath::~KaDbGsPath()
{
  clear();
}

void KaDbGsPath::set(const KaDbFullSubentPath& path, std::intptr_t marker)
{
  clear();
  const KaDbObjectIdArray& ids = path.objectIds();
  if (ids.isEmpty())
    throw KaError(eInvalidInput);
  addNode(ids.first().safeOpenObject(KaDb::kForRead)->ownerId());
  const unsigned n = ids.length();
  // Only the last object gets the marker: three ids give four nodes with the owner, the marker on
  // the fourth.
  for (unsigned i = 0; i < n; ++i)
    addNode(ids[i], i + 1 == n ? marker : 0);
}

void KaDbGsPath::add(const KaGiDrawable* pDrawable, const KaDbObjectId& id, std::intptr_t marker)
{
  Node* pNode = !m_pLeaf ? &m_builtIn[0] : m_pLeaf == &m_builtIn[0] ? &m_builtIn[1] : new Node;
  pNode->m_pParent = m_pLeaf;
  pNode->m_id = persistIdOf(id);
  pNode->m_pDrawable = pDrawable;
  pNode->m_marker = marker;
  m_pLeaf = pNode;
}

void KaDbGsPath::clear()
{
  while (m_pLeaf)
  {
    Node* pNode = m_pLeaf;
    m_pLeaf = pNode->m_pParent;
    // Built-in nodes are reset, not deleted, since leaf() hands out the first one for an empty
    // path.
    if (isBuiltIn(pNode))
      *pNode = Node();
    else
      delete pNode;
  }
}

int KaDbGsPath::numNodes() const
{
  int n = 0;
  for (const Node* p = m_pLeaf; p; p = p->m_pParent)
    ++n;
  return n;
}

std::intptr_t KaDbGsPath::persistIdOf(const KaDbObjectId& id)
{
  return reinterpret_cast<std::intptr_t>(static_cast<KaDbStub*>(id));
}
