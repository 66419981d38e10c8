#ifndef KA_DB_PURGE_FILER_H
#define KA_DB_PURGE_FILER_H

#include "KaIdFiler.h"

#include <unordered_map>
#include <unordered_set>

class KaDbObjectIdGraph;
class KaDbObjectIdGraphNode;
class KaDbPurgeController;
class KaDbStub;

// The filer of a purge: it sees only the references objects report and marks on the stubs what is
// needed (0x40 for a hard pointer or hard ownership), queueing what is owned so that the traversal
// reaches it. Soft pointers keep nothing alive. With a graph of candidates, references from one
// candidate to another become edges of the graph instead of marks, so that candidates that only
// need each other can go together.
class KA_EXPORT KaDbPurgeFiler : public KaIdFiler
{
public:
  KaDbPurgeFiler();
  ~KaDbPurgeFiler() override;

  KaDb::FilerType filerType() const override;

  void wrSoftOwnershipId(const KaDbObjectId& id) override;
  void wrHardOwnershipId(const KaDbObjectId& id) override;
  void wrHardPointerId(const KaDbObjectId& id) override;
  void wrSoftPointerId(const KaDbObjectId& id) override;

  void addReference(const KaDbObjectId& id, KaDb::ReferenceType type) override;

  // Remembers the graph and the node of each id in it (the first node when an id comes twice); a null
  // graph is the array form. Nodes that stand for no object are left out of the lookup.
  void setGraph(KaDbObjectIdGraph* pGraph);
  bool hasGraph() const { return m_pGraph != nullptr; }
  KaDbObjectIdGraph* graph() const { return m_pGraph; }
  // The node of the id, or null (always null without a graph).
  KaDbObjectIdGraphNode* findNode(const KaDbObjectId& id) const;

protected:
  // The controller when it is a purge controller, else null.
  KaDbPurgeController* purgeController() const;
  // Queues an owned object of another database for the traversal, once: objects of another database
  // carry no marks of this traversal, and two of them owning each other must not loop for ever.
  void queueForeign(const KaDbObjectId& id, KaDb::ReferenceType type);

private:
  void ownReference(const KaDbObjectId& id, KaDb::ReferenceType type);
  void internalReference(KaDb::ReferenceType type, KaDbObjectIdGraphNode* pNode, const KaDbObjectId& id);

  KaDbObjectIdGraph* m_pGraph = nullptr;
  std::unordered_map<const KaDbStub*, KaDbObjectIdGraphNode*> m_nodes;
  std::unordered_set<const KaDbStub*> m_queuedForeign;
};

#endif
