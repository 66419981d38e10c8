#ifndef KA_DB_SELECTION_METHOD_H
#define KA_DB_SELECTION_METHOD_H

#include "KaRxObject.h"
#include "KaRootExport.h"

// How an object came into a selection set (a pick, a window, a filter); sets hold it by reference and
// compare it by identity.
class KA_EXPORT KaDbSelectionMethod : public KaRxObject
{
};

using KaDbSelectionMethodPtr = KaSmartPtr<KaDbSelectionMethod>;

#endif
