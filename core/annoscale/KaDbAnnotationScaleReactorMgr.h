#ifndef KA_DB_ANNOTATION_SCALE_REACTOR_MGR_H
#define KA_DB_ANNOTATION_SCALE_REACTOR_MGR_H

#include "KaRxObject.h"

#include <vector>

class KaDbAnnotationScaleReactor;

// Holds the reactors that hear of annotation-scale changes; published in the service dictionary.
class KaDbAnnotationScaleReactorMgr : public KaRxObject
{
public:
  const std::vector<KaDbAnnotationScaleReactor*>& reactors() const { return m_reactors; }

private:
  std::vector<KaDbAnnotationScaleReactor*> m_reactors;
};

#endif
