#ifndef KA_DB_ANNOTATION_SCALE_REACTOR_MGR_H
#define KA_DB_ANNOTATION_SCALE_REACTOR_MGR_H

#include "KaRxObject.h"

#include <vector>

class KaDbAnnotationScale;
class KaDbAnnotationScaleReactor;
class KaDbDatabase;
class KaDbViewport;

// Holds the reactors that hear of annotation-scale changes; published in the service dictionary.
class KA_EXPORT KaDbAnnotationScaleReactorMgr : public KaRxObject
{
public:
  const std::vector<KaDbAnnotationScaleReactor*>& reactors() const { return m_reactors; }
  // Once each; not owned.
  void addReactor(KaDbAnnotationScaleReactor* pReactor);
  void removeReactor(KaDbAnnotationScaleReactor* pReactor);

  // Tells the reactors of the list as it stands now, skipping one removed meanwhile. A reactor that throws
  // does not keep the others from hearing it: its error is dropped.
  void fire_AnnotationScaleChanged(const KaDbDatabase* pDb, const KaDbViewport* pViewport,
                                   const KaDbAnnotationScale* pScale, bool first) const;

private:
  std::vector<KaDbAnnotationScaleReactor*> m_reactors;
};

#endif
