#ifndef KA_DB_ANNOTATION_DRAWING_H
#define KA_DB_ANNOTATION_DRAWING_H

#include "KaDbAnnotScaleObjectContextData.h"
#include "KaDbAnnotationScale.h"

class KaDbObject;
class KaGiWorldDraw;

// What drawing code of annotative objects asks. The scale that applies to a drawing call: in a layout
// the scale of the viewport being drawn, else the drawing's current annotation scale; null without a
// database. 63 for a viewport scale that is no scale.
KA_EXPORT KaSmartPtr<KaDbAnnotationScale> kadbGetCurrentContext(const KaGiWorldDraw* pDraw, const KaDbObject* pObject);
// The data to draw the object with (its data for that scale, else its default data when annotative
// objects of every scale are shown) and, when asked, the ratio of its default scale to the data's scale.
// False when the object is not to be drawn. 63 for an object without the full context extension.
KA_EXPORT bool kadbGetContextDataAndScale(const KaGiWorldDraw* pDraw, const KaDbObject* pObject,
                                          KaSmartPtr<KaDbAnnotScaleObjectContextData>& pData, double* pRatio,
                                          bool ratioForDefault = false);
// Whether the object's extended data of "AcadAnnoPO" marks it paper-oriented (1070 with 1 first).
KA_EXPORT bool kadbIsPaperOriented(const KaDbObject* pObject);

#endif
