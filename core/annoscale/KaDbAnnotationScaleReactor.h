#ifndef KA_DB_ANNOTATION_SCALE_REACTOR_H
#define KA_DB_ANNOTATION_SCALE_REACTOR_H

#include "KaRxMembers.h"

class KaDbDatabase;
class KaDbViewport;
class KaDbAnnotationScale;

// Hears that the current annotation scale of a drawing (no viewport) or of a viewport changed.
class KA_EXPORT KaDbAnnotationScaleReactor : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbAnnotationScaleReactor);

  // initial: there was no annotation scale before.
  virtual void annotationScaleChanged(const KaDbDatabase* pDb, const KaDbViewport* pViewport,
                                      const KaDbAnnotationScale* pScale, bool initial);
};

#endif
