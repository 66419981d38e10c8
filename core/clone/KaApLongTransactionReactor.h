#ifndef KA_AP_LONG_TRANSACTION_REACTOR_H
#define KA_AP_LONG_TRANSACTION_REACTOR_H

#include "KaDbObjectId.h"
#include "KaArray.h"
#include "KaClrMemAllocator.h"
#include "KaRxMembers.h"

using KaDbObjectIdArray = KaArray<KaDbObjectId, KaClrMemAllocator<KaDbObjectId>>;

class KaDbLongTransaction;

// Told of every phase of a long transaction; beginCheckOut may change the list, or veto the check-out.
class KA_EXPORT KaApLongTransactionReactor : public KaRxObject
{
  KA_DECLARE_MEMBERS(KaApLongTransactionReactor);

public:
  virtual void beginCheckOut(KaDbLongTransaction& transaction, KaDbObjectIdArray& originList) {}
  virtual void endCheckOut(KaDbLongTransaction& transaction) {}
  virtual void beginCheckIn(KaDbLongTransaction& transaction) {}
  virtual void endCheckIn(KaDbLongTransaction& transaction) {}
  virtual void abortLongTransaction(KaDbLongTransaction& transaction) {}

  // Called from beginCheckOut: the check-out ends with "Vetoed" once every reactor was told.
  void veto() { m_veto = true; }
  // For the manager: whether vetoed, the flag cleared.
  bool takeVeto()
  {
    const bool vetoed = m_veto;
    m_veto = false;
    return vetoed;
  }

private:
  bool m_veto = false;
};

#endif
