#include "KaObjUnloadResolverEx.h"
#include "KaDbObject.h"
#include "KaError.h"
#include "KaViVezaClassTable.h"

void KaObjUnloadResolverEx::restoreLoaded(KaDbObject* pObject) const
{
  KaObjUnloadResolver::restoreLoaded(pObject);
  if (m_pGsView.isNull())
    return;
  for (const wchar_t* name : {L"KaDbViewportTableRecord", L"KaDbViewport"})
    if (KaRxClass* pClass = KaViVezaClassTable::desc(name); pClass && pObject->isKindOf(pClass))
      throw KaError(eNotImplementedYet, KaString(name) + L"::setGsView");
}
