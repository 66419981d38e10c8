#ifndef KA_DB_EVENT_ANNOUNCER_H
#define KA_DB_EVENT_ANNOUNCER_H

#include "KaRxEventImpl.h"

// One announcement to the application's event source, when one is registered. Each announcement
// fetches the source anew: a reactor may have unregistered it meanwhile.
class KaDbEventAnnouncer
{
public:
  template <class F>
  static void announce(const F& f)
  {
    KaSmartPtr<KaRxEventImpl> pEvent = kaEventSource();
    if (!pEvent.isNull())
      f(pEvent.get());
  }

  // For the end of a guard, which runs in a destructor: a reactor that throws there must not end
  // the process, and the other end notifications are still sent.
  template <class F>
  static void announceQuietly(const F& f) noexcept
  {
    try
    {
      announce(f);
    }
    catch (...)
    {
    }
  }
};

#endif
