#ifndef KA_APC_ATOM_H
#define KA_APC_ATOM_H

#include "KaRxClassList.h"
#include "KaRxObject.h"

// One unit of work handed to a worker queue. The same atom may be queued for several threads; each
// run gets the index of the thread it was queued for. A failure thrown out of run is carried back to
// the thread that waits for the queue.
class KA_EXPORT KaApcAtom : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaApcAtom);

  virtual void run(KaUInt32 threadIndex) = 0;
};

#endif
