#ifndef KA_DB_ABSTRACT_VIEWPORT_DATA_H
#define KA_DB_ABSTRACT_VIEWPORT_DATA_H

#include "KaAbstractViewPE.h"
#include "KaRxMembers.h"

class KaGsView;

// View data of viewports and view records as the graphics system needs it.
class KA_EXPORT KaDbAbstractViewportData : public KaAbstractViewPE
{
public:
  KA_DECLARE_MEMBERS(KaDbAbstractViewportData);

  // The graphics view showing the object, or null.
  virtual KaGsView* gsView(const KaRxObject* pViewport) const = 0;
};

#endif
