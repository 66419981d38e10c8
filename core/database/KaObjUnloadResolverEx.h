#ifndef KA_OBJ_UNLOAD_RESOLVER_EX_H
#define KA_OBJ_UNLOAD_RESOLVER_EX_H

#include "KaObjUnloadResolver.h"
#include "KaSmartPtr.h"

// The unload resolver of a viewport table record or viewport entity: it also keeps the viewport's
// graphics view, which the viewport gets back when it is read again.
class KA_EXPORT KaObjUnloadResolverEx : public KaObjUnloadResolver
{
public:
  KaObjUnloadResolverEx(const KaDbObjectId& id, KaUInt32 loadKey, KaGsCache* pGsNode, const KaRxObjectPtr& pGsView)
      : KaObjUnloadResolver(id, loadKey, pGsNode), m_pGsView(pGsView)
  {
  }

  const KaRxObjectPtr& gsView() const { return m_pGsView; }

protected:
  // A view to hand back needs the viewport classes: until they exist such a reload fails with 3 once
  // the object is back in its stub.
  void restoreLoaded(KaDbObject* pObject) const override;

private:
  KaRxObjectPtr m_pGsView;
};

#endif
