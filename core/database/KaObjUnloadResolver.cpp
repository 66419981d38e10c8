#include "KaObjUnloadResolver.h"
#include "KaDbObject.h"

void KaObjUnloadResolver::restoreLoaded(KaDbObject* pObject) const
{
  // The object is closed here: its record takes the node directly.
  KaDbObjectImpl::getImpl(pObject)->setGsNode(m_pGsNode);
}
