#include "KaObjPageResolver.h"
#include "KaDbObject.h"
#include "KaDbPager.h"
#include "KaError.h"

KaRxObject* KaObjPageResolver::queryX(const KaRxClass* pClass) const
{
  KaRxClass* pObjectClass = KaDbObject::desc();
  if (!pClass || !pObjectClass || (pClass != pObjectClass && !pClass->isDerivedFrom(pObjectClass)))
    return KaRxObject::queryX(pClass);
  if (!m_pPager)
    throw KaError(eInvalidInput, KaString(L"page of an ended pager"));
  // The stub drops this resolver when the object is bound again; stay alive until the answer is made.
  const KaRxObjectPtr keep(this);
  KaDbObjectPtr pObject = m_pPager->unpage(m_pageKey, const_cast<KaObjPageResolver*>(this));
  // The object is back either way; a caller asking for another class gets none.
  if (pObject.isNull() || !pObject->isKindOf(pClass))
    return nullptr;
  return pObject.detach();
}
