/*
 * Makes view contexts, which differ from their base class in the collection they name as their
 * own.
 */
#include "KaDbAnnotationScaleView.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAnnotationScaleView, KaDbAnnotationScale, {
  KaSmartPtr<KaDbAnnotationScaleView> p = KaRxObjectImpl<KaDbAnnotationScaleView>::createObject();
  return KaRxObjectPtr(p.get());
});

KaString KaDbAnnotationScaleView::collectionName() const
{
  return KaString(L"ACDB_ANNOTATIONSCALE_VIEW_COLLECTION");
}
