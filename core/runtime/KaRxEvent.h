#ifndef KA_RX_EVENT_H
#define KA_RX_EVENT_H

#include "KaRxMembers.h"

class KaRxEventReactor;

// The application-wide source of database events: reactors register here.
class KaRxEvent : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaRxEvent);

  // Registering a registered reactor, or removing one that is not, changes nothing.
  virtual void addReactor(KaRxEventReactor* pReactor) = 0;
  virtual void removeReactor(KaRxEventReactor* pReactor) = 0;
};

// The event source published in the system registry, or null before the core starts and after it ends.
KaSmartPtr<KaRxEvent> karxEvent();

#endif
