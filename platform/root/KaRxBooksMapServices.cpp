/*
 * Queries an object for the colour book interface and adopts the result without adding another
 * reference.
 */
#include "KaRxBooksMapServices.h"

KaSmartPtr<KaRxBooksMapServices> KaRxBooksMapServices::cast(const KaRxObject* pObject)
{
  if (!pObject || !g_pDesc)
    return KaSmartPtr<KaRxBooksMapServices>();
  return KaSmartPtr<KaRxBooksMapServices>(static_cast<KaRxBooksMapServices*>(pObject->queryX(g_pDesc)), kKaRxObjAttach);
}
