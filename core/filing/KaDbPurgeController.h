#ifndef KA_DB_PURGE_CONTROLLER_H
#define KA_DB_PURGE_CONTROLLER_H

#include "KaDbFilerController.h"

class KaDbObjectIdGraphNode;
class KaDbPurgeFiler;

// The controller of one purge or reference count: it walks every object reachable from the database
// through the filer given, which reports the references each object makes. The marks it leaves on the
// stubs (0x20 reached through ownership, 0x40 hard-referenced) are read before it goes; its destruction
// clears them.
class KA_EXPORT KaDbPurgeController : public KaDbFilerController
{
public:
  KaDbPurgeController();
  ~KaDbPurgeController() override;

  // Nothing is left on disk behind a purge: null.
  KaSmartPtr<KaDbObject> loadObject(KaUInt64 loadKey) override;
  using KaDbFilerController::loadObject;

  // The graph node of the object being filed, or null.
  KaDbObjectIdGraphNode* currentNode() const { return m_pCurrentNode; }
  void setCurrentNode(KaDbObjectIdGraphNode* pNode) { m_pCurrentNode = pNode; }

  // The traversal: finishes a partial load, files the header through the filer, then every object the
  // queue of ownership references brings, once each. 20 without a database, a filer or a header filer
  // (the header's references cannot be known without it), before anything is marked.
  void purge(KaDbDatabase* pDb, KaDbPurgeFiler* pFiler);

private:
  KaDbObjectIdGraphNode* m_pCurrentNode = nullptr;
};

#endif
