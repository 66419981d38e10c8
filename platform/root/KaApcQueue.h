#ifndef KA_APC_QUEUE_H
#define KA_APC_QUEUE_H

#include "KaRxClassList.h"
#include "KaRxObject.h"

class KaApcAtom;

// A set of worker threads, numbered from 0, each running the atoms queued for it in queue order.
// The queue holds a reference to every atom until it has run.
class KA_EXPORT KaApcQueue : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaApcQueue);

  // Queues the atom for the thread of that index; 5 for a null atom, 28 for an index past the threads.
  virtual void addWork(KaApcAtom* pAtom, KaUInt32 threadIndex) = 0;
  // Returns when every atom queued so far has run. When atoms failed, the first failure is thrown
  // here (the others are dropped) and the queue can be used again. Called from one of the queue's own
  // threads it fails with 5 instead of waiting for itself.
  virtual void waitAll() = 0;
  virtual KaUInt32 threadCount() const = 0;
};

#endif
