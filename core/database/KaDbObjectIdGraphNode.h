#ifndef KA_DB_OBJECT_ID_GRAPH_NODE_H
#define KA_DB_OBJECT_ID_GRAPH_NODE_H

#include "KaDbGraphNode.h"
#include "KaDbObjectId.h"

// A graph node that stands for one object: the node of a purge candidate.
class KA_EXPORT KaDbObjectIdGraphNode : public KaDbGraphNode
{
public:
  KA_DECLARE_MEMBERS(KaDbObjectIdGraphNode);

  KaDbObjectIdGraphNode() = default;
  explicit KaDbObjectIdGraphNode(const KaDbObjectId& id) : m_id(id) {}
  ~KaDbObjectIdGraphNode() override;

  KaDbObjectId id() const { return m_id; }
  void setId(const KaDbObjectId& id) { m_id = id; }

private:
  KaDbObjectId m_id;
};

#endif
