#ifndef KA_AP_LONG_TRANSACTION_MANAGER_H
#define KA_AP_LONG_TRANSACTION_MANAGER_H

#include "KaDbIdMapping.h"
#include "KaArray.h"
#include "KaClrMemAllocator.h"
#include "KaRxMembers.h"

using KaDbObjectIdArray = KaArray<KaDbObjectId, KaClrMemAllocator<KaDbObjectId>>;

class KaApLongTransactionReactor;

// The process's manager of in-place block edits, published in the system registry under
// "KaApLongTransactionManager": check-out clones entities of one block into another and opens a long
// transaction, check-in carries the edits back, abort drops them.
class KA_EXPORT KaApLongTransactionManager : public KaRxObject
{
  KA_DECLARE_MEMBERS(KaApLongTransactionManager);

public:
  // Objects listed after a null id are edited in place instead of cloned. An empty list checks out the model
  // space of the referenced drawing of the block reference. Filtered objects go into errorMap as keys.
  virtual KaResult checkOut(KaDbObjectId& transactionId, KaDbObjectIdArray& objList, const KaDbObjectId& toBlock,
                            KaDbIdMapping& errorMap, const KaDbObjectId& lockBlkRef = KaDbObjectId()) = 0;
  virtual KaResult checkIn(const KaDbObjectId& transactionId, KaDbIdMapping& errorMap, bool keepObjs = false) = 0;
  virtual KaResult abortLongTransaction(const KaDbObjectId& transactionId, bool keepObjs = false) = 0;
  virtual KaDbObjectId currentLongTransactionFor(const KaDbDatabase* pDb) const = 0;
  // The manager does not own its reactors.
  virtual void addReactor(KaApLongTransactionReactor* pReactor) = 0;
  virtual void removeReactor(KaApLongTransactionReactor* pReactor) = 0;
  // Objects of the class (and of classes derived from it) are refused by check-out.
  virtual KaResult addClassFilter(KaRxClass* pClass) = 0;
  // Only the exact class counts.
  virtual bool isFiltered(KaRxClass* pClass) const = 0;
};

using KaApLongTransactionManagerPtr = KaSmartPtr<KaApLongTransactionManager>;

// The manager registered in the system registry, or null; no reference is added.
KA_EXPORT KaApLongTransactionManager* kaapLongTransactionManager();

#endif
