#ifndef KA_DB_ANNOTATION_SCALE_REACTOR_MGR_H
#define KA_DB_ANNOTATION_SCALE_REACTOR_MGR_H

#include "KaRxObject.h"

#include <vector>

class KaDbAnnotationScale;
class KaDbAnnotationScaleReactor;
class KaDbDatabase;
class KaDbViewport;

// Holds the reactors that hear of annotation-scale changes, in registration order and without repeats;
// published in the service dictionary. It does not keep them alive: a reactor is removed before it goes.
class KA_EXPORT KaDbAnnotationScaleReactorMgr : public KaRxObject
{
public:
  const std::vector<KaDbAnnotationScaleReactor*>& reactors() const { return m_reactors; }

  // Puts the reactor last; true when it was there already.
  bool addReactor(KaDbAnnotationScaleReactor* pReactor);
  // True when it was not there.
  bool removeReactor(KaDbAnnotationScaleReactor* pReactor);
  void fire_AnnotationScaleChanged(const KaDbDatabase* pDb, const KaDbViewport* pViewport,
                                   const KaDbAnnotationScale* pScale, bool initial);

private:
  std::vector<KaDbAnnotationScaleReactor*> m_reactors;
};

// The manager of the service dictionary (not referenced), or null when the core has none.
KA_EXPORT KaDbAnnotationScaleReactorMgr* kadbGetAnnotationScaleReactorMgr();
// False without a manager.
KA_EXPORT bool kadbAddAnnotationScaleReactor(KaDbAnnotationScaleReactor* pReactor);
KA_EXPORT bool kadbRemoveAnnotationScaleReactor(KaDbAnnotationScaleReactor* pReactor);

#endif
