#ifndef KA_OBJ_UNLOAD_RESOLVER_H
#define KA_OBJ_UNLOAD_RESOLVER_H

#include "KaObjLoadResolver.h"

class KaGsCache;

// Stands in the stub of an object the pager unloaded: the object is read again from the still open
// file by its load key, and gets back the graphics cache node it had.
class KA_EXPORT KaObjUnloadResolver : public KaObjLoadResolver
{
public:
  KaObjUnloadResolver(const KaDbObjectId& id, KaUInt32 loadKey, KaGsCache* pGsNode)
      : KaObjLoadResolver(id, loadKey), m_pGsNode(pGsNode)
  {
  }

  KaGsCache* gsNode() const { return m_pGsNode; }

protected:
  void restoreLoaded(KaDbObject* pObject) const override;

private:
  KaGsCache* m_pGsNode;
};

#endif
