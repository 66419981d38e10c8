#ifndef KA_DB_ABSTRACT_VIEWPORT_DATA_FOR_DB_VIEW_TAB_REC_H
#define KA_DB_ABSTRACT_VIEWPORT_DATA_FOR_DB_VIEW_TAB_REC_H

#include "KaDbAbstractViewportDataForAbstractViewTabRec.h"
#include "KaRxMembers.h"

// View data of view table records (named views).
class KA_EXPORT KaDbAbstractViewportDataForDbViewTabRec : public KaDbAbstractViewportDataForAbstractViewTabRec
{
public:
  KA_DECLARE_MEMBERS(KaDbAbstractViewportDataForDbViewTabRec);

  KaGsView* gsView(const KaRxObject* pViewport) const override;
};

#endif
