/*
 * Cross-casts a run-time object to its filing interface; null stays null.
 */
#include "KaDbFilingContext.h"
#include "KaRxObject.h"

KaDbFilingContext* KaDbFilingContext::ofObject(KaRxObject* pObject)
{
  return dynamic_cast<KaDbFilingContext*>(pObject);
}
