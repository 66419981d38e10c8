#ifndef KA_ABSTRACT_VIEW_P_E_H
#define KA_ABSTRACT_VIEW_P_E_H

#include "KaRxClassList.h"

// Viewing protocol extension of views, viewports and view records.
class KA_EXPORT KaAbstractViewPE : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaAbstractViewPE);
};

#endif
