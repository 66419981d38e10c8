#ifndef KA_OBJ_UNLOAD_RESOLVER_EX_H
#define KA_OBJ_UNLOAD_RESOLVER_EX_H

#include "KaObjUnloadResolver.h"
#include "KaSmartPtr.h"

// The unload resolver of a viewport table record or viewport entity: it also keeps the viewport's
// graphics view, which the viewport gets back when it is read again.
class KA_EXPORT KaObjUnloadResolverEx : public KaObjUnloadResolver
{
public:
  KaObjUnloadResolverEx(const KaDbObjectId& id, KaUInt32 loadPosition, KaGsCache* pGsNode,
                        const KaRxObjectPtr& pGsView)
      : KaObjUnloadResolver(id, loadPosition, pGsNode), m_pGsView(pGsView)
  {
  }

  const KaRxObjectPtr& gsView() const { return m_pGsView; }

protected:
  KaRxObject* load() const override;

private:
  KaRxObjectPtr m_pGsView;
};

#endif
