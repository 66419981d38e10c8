#ifndef KA_DB_ABSTRACT_VIEWPORT_DATA_FOR_ABSTRACT_VIEW_TAB_REC_H
#define KA_DB_ABSTRACT_VIEWPORT_DATA_FOR_ABSTRACT_VIEW_TAB_REC_H

#include "KaDbAbstractViewportData.h"
#include "KaRxMembers.h"

// View data shared by the view and viewport table records.
class KA_EXPORT KaDbAbstractViewportDataForAbstractViewTabRec : public KaDbAbstractViewportData
{
public:
  KA_DECLARE_MEMBERS(KaDbAbstractViewportDataForAbstractViewTabRec);

};

#endif
