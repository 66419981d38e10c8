#ifndef KA_SELECTION_SET_ITERATOR_H
#define KA_SELECTION_SET_ITERATOR_H

#include "KaRxClassList.h"

// Interface of the run-time library; its operations arrive with the subsystem that first uses them.
class KA_EXPORT KaSelectionSetIterator : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaSelectionSetIterator);
};

#endif
