#ifndef KA_DB_GS_PATH_H
#define KA_DB_GS_PATH_H

#include "KaDbObjectId.h"
#include "KaGiPathNode.h"

// The graphics path of an entity in its owner: two nodes, the owner by id, then the entity as a
// drawable (by its id when it has one); the leaf carries the selection marker.
class KA_EXPORT KaDbGsPath
{
public:
  KaDbGsPath(const KaDbObjectId& ownerId, const KaGiDrawable* pDrawable, const KaDbObjectId& drawableId);
  KaDbGsPath(const KaDbGsPath&) = delete;
  KaDbGsPath& operator=(const KaDbGsPath&) = delete;

  void setMarker(std::intptr_t marker) { m_leaf.m_marker = marker; }
  const KaGiPathNode& leaf() const { return m_leaf; }
  static std::intptr_t persistIdOf(const KaDbObjectId& id);

private:
  struct Node : KaGiPathNode
  {
    const KaGiPathNode* parent() const override { return m_pParent; }
    std::intptr_t persistId() const override { return m_id; }
    const KaGiDrawable* transientDrawable() const override { return m_pDrawable; }
    std::intptr_t selectionMarker() const override { return m_marker; }

    const KaGiPathNode* m_pParent = nullptr;
    std::intptr_t m_id = 0;
    const KaGiDrawable* m_pDrawable = nullptr;
    std::intptr_t m_marker = 0;
  };
  Node m_owner;
  Node m_leaf;
};

#endif
