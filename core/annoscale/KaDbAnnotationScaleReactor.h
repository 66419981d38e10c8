#ifndef KA_DB_ANNOTATION_SCALE_REACTOR_H
#define KA_DB_ANNOTATION_SCALE_REACTOR_H

#include "KaRxObject.h"

class KaDbAnnotationScale;
class KaDbDatabase;
class KaDbViewport;

// Hears that the current annotation scale of a drawing (viewport null) or of a viewport changed; first
// tells whether there was no scale before.
class KA_EXPORT KaDbAnnotationScaleReactor : public KaRxObject
{
public:
  virtual void annotationScaleChanged(const KaDbDatabase* pDb, const KaDbViewport* pViewport,
                                      const KaDbAnnotationScale* pScale, bool first)
  {
  }
};

#endif
