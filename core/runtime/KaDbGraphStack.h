#ifndef KA_DB_GRAPH_STACK_H
#define KA_DB_GRAPH_STACK_H

#include "KaDbGraphNode.h"

// Last in, first out: the leaves waiting to be taken off a graph during a cycle search.
class KA_EXPORT KaDbGraphStack
{
public:
  explicit KaDbGraphStack(int initPhysicalLength = 0, int growLength = 8);

  void push(KaDbGraphNode* pNode) { m_nodes.append(pNode); }
  // Null when empty.
  KaDbGraphNode* pop();
  KaDbGraphNode* top() const { return m_nodes.empty() ? nullptr : m_nodes.last(); }
  bool isEmpty() const { return m_nodes.empty(); }

private:
  KaDbGraphNodeArray m_nodes;
};

#endif
