#include "KaDbGsPath.h"

KaDbGsPath::KaDbGsPath(const KaDbObjectId& ownerId, const KaGiDrawable* pDrawable, const KaDbObjectId& drawableId)
{
  m_owner.m_id = persistIdOf(ownerId);
  m_leaf.m_pParent = &m_owner;
  m_leaf.m_id = persistIdOf(drawableId);
  // A drawable without an id is reached by itself.
  m_leaf.m_pDrawable = drawableId.isNull() ? pDrawable : nullptr;
}

std::intptr_t KaDbGsPath::persistIdOf(const KaDbObjectId& id)
{
  return reinterpret_cast<std::intptr_t>(static_cast<KaDbStub*>(id));
}
