#ifndef KA_AP_LONG_TRANSACTION_MANAGER_H
#define KA_AP_LONG_TRANSACTION_MANAGER_H

#include "KaRxMembers.h"

// The process's manager of long transactions (editing a block's objects in place), published in the
// system registry. Check-out and check-in arrive with deep clone and wblock.
class KA_EXPORT KaApLongTransactionManager : public KaRxObject
{
  KA_DECLARE_MEMBERS(KaApLongTransactionManager);
};

using KaApLongTransactionManagerPtr = KaSmartPtr<KaApLongTransactionManager>;

#endif
