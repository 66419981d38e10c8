#ifndef KA_DB_ABSTRACT_VIEWPORT_DATA_FOR_DB_VIEWPORT_H
#define KA_DB_ABSTRACT_VIEWPORT_DATA_FOR_DB_VIEWPORT_H

#include "KaDbAbstractViewportData.h"
#include "KaRxMembers.h"

// View data of viewport entities.
class KA_EXPORT KaDbAbstractViewportDataForDbViewport : public KaDbAbstractViewportData
{
public:
  KA_DECLARE_MEMBERS(KaDbAbstractViewportDataForDbViewport);

  KaGsView* gsView(const KaRxObject* pViewport) const override;
};

#endif
