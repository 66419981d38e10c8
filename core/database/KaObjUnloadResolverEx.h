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

  // The graphics view link of a viewport table record or viewport entity, read and written without open
  // checks (the object may be closed); null and nothing for any other object. The viewports, which sit
  // above, install it when the core library loads.
  struct ViewLink
  {
    KaRxObject* (*get)(const KaDbObject* pObject);
    void (*set)(KaDbObject* pObject, KaRxObject* pView);
  };
  static void setViewLink(const ViewLink* pLink);
  static const ViewLink* viewLink();

protected:
  // Hands the kept view to the object; without the link installed a view to hand back fails with 3
  // once the object is back in its stub.
  void restoreLoaded(KaDbObject* pObject) const override;

private:
  KaRxObjectPtr m_pGsView;
};

#endif
