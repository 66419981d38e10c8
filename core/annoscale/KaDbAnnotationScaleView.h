#ifndef KA_DB_ANNOTATION_SCALE_VIEW_H
#define KA_DB_ANNOTATION_SCALE_VIEW_H

#include "KaDbAnnotationScale.h"

// The same scale as a context of the view collection "ACDB_ANNOTATIONSCALE_VIEW_COLLECTION".
class KA_EXPORT KaDbAnnotationScaleView : public KaDbAnnotationScale
{
public:
  KA_DECLARE_MEMBERS(KaDbAnnotationScaleView);

  KaString collectionName() const override;
};

#endif
