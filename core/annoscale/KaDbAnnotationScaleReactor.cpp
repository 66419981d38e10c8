/*
 * Registers the reactor class without a constructor; the base reaction to a scale change does
 * nothing.
 */
#include "KaDbAnnotationScaleReactor.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAnnotationScaleReactor, KaRxObject, KA_RX_NO_CONSTRUCTOR);

void KaDbAnnotationScaleReactor::annotationScaleChanged(const KaDbDatabase*, const KaDbViewport*,
                                                        const KaDbAnnotationScale*, bool)
{
}
