#ifndef KA_DB_ABSTRACT_VIEWPORT_DATA_FOR_DB_VP_TAB_REC_H
#define KA_DB_ABSTRACT_VIEWPORT_DATA_FOR_DB_VP_TAB_REC_H

#include "KaDbAbstractViewportDataForAbstractViewTabRec.h"
#include "KaRxMembers.h"

// View data of viewport table records.
class KA_EXPORT KaDbAbstractViewportDataForDbVpTabRec : public KaDbAbstractViewportDataForAbstractViewTabRec
{
public:
  KA_DECLARE_MEMBERS(KaDbAbstractViewportDataForDbVpTabRec);

  KaGsView* gsView(const KaRxObject* pViewport) const override;
};

#endif
