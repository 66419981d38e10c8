#ifndef KA_DB_XREF_GRAPH_H
#define KA_DB_XREF_GRAPH_H

#include "KaDbGraph.h"
#include "KaDbXrefGraphNode.h"

// A snapshot of the drawings a host pulls in: node 0 the host, one node per external-reference block, an
// edge from a drawing to each reference it makes. Built on demand; findCycles finds drawings that pull
// each other in.
class KA_EXPORT KaDbXrefGraph : public KaDbGraph
{
public:
  // 122 for no host. Unless skipCompleteRead, objects a partial load left on disk are read first.
  static void getFrom(KaDbDatabase* pHost, KaDbXrefGraph& graph, bool skipCompleteRead = false);

  KaDbXrefGraphNode* xrefNode(int index) const { return static_cast<KaDbXrefGraphNode*>(node(index)); }
  // The last node of the block (ids compared as ids are), the name (case-sensitive) or the database.
  KaDbXrefGraphNode* xrefNode(const KaDbObjectId& blockId) const;
  KaDbXrefGraphNode* xrefNode(const KaString& name) const;
  KaDbXrefGraphNode* xrefNode(const KaDbDatabase* pDb) const;
  void markUnresolvedTrees() {}
};

// The part of a path after its last '/'.
KA_EXPORT KaString kaFileNameFromPath(const KaString& path);

#endif
