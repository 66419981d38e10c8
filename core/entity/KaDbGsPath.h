#ifndef KA_DB_GS_PATH_H
#define KA_DB_GS_PATH_H

#include "KaDbObjectId.h"
#include "KaGiPathNode.h"

class KaDbFullSubentPath;

// The graphics path of something drawn, from its leaf up to the block record it lies in: the owner by id,
// then the block references it was drawn through, then the drawable (by its id when it has one); the leaf
// carries the selection marker. The first two nodes live in the path itself, further ones are allocated.
class KA_EXPORT KaDbGsPath
{
public:
  KaDbGsPath() = default;
  KaDbGsPath(const KaDbObjectId& ownerId, const KaGiDrawable* pDrawable, const KaDbObjectId& drawableId);
  // Error 5 for an empty path; the first object's open error when it does not open.
  explicit KaDbGsPath(const KaDbFullSubentPath& path);
  ~KaDbGsPath();
  KaDbGsPath(const KaDbGsPath&) = delete;
  KaDbGsPath& operator=(const KaDbGsPath&) = delete;

  // The owner of the path's first object, then every object of the path, the last with the marker.
  void set(const KaDbFullSubentPath& path, std::intptr_t marker = 0);
  void addNode(const KaDbObjectId& id, std::intptr_t marker = 0) { add(nullptr, id, marker); }
  void add(const KaGiDrawable* pDrawable, const KaDbObjectId& id, std::intptr_t marker);
  void clear();

  void setMarker(std::intptr_t marker)
  {
    if (m_pLeaf)
      m_pLeaf->m_marker = marker;
  }
  bool isEmpty() const { return m_pLeaf == nullptr; }
  // The leaf; the first built-in node (naming nothing) for an empty path.
  const KaGiPathNode& leaf() const { return m_pLeaf ? *m_pLeaf : m_builtIn[0]; }
  operator const KaGiPathNode&() const { return leaf(); }
  int numNodes() const;
  static std::intptr_t persistIdOf(const KaDbObjectId& id);

private:
  struct Node : KaGiPathNode
  {
    const KaGiPathNode* parent() const override { return m_pParent; }
    std::intptr_t persistId() const override { return m_id; }
    const KaGiDrawable* transientDrawable() const override { return m_pDrawable; }
    std::intptr_t selectionMarker() const override { return m_marker; }

    Node* m_pParent = nullptr;
    std::intptr_t m_id = 0;
    const KaGiDrawable* m_pDrawable = nullptr;
    std::intptr_t m_marker = 0;
  };
  bool isBuiltIn(const Node* p) const { return p == &m_builtIn[0] || p == &m_builtIn[1]; }

  Node m_builtIn[2];
  Node* m_pLeaf = nullptr;
};

#endif
