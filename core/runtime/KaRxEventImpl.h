#ifndef KA_RX_EVENT_IMPL_H
#define KA_RX_EVENT_IMPL_H

#include "DaRodudo.h"
#include "DaRodudoReactor.h"
#include "KaMutex.h"

// The event source: its reactor list and the delivery of every announced notification.
//
// Delivery holds the event mutex throughout and walks a snapshot of the list, telling each reactor
// that is still registered when its turn comes: a reactor added during a delivery is told from the
// next one on, one removed is not told any more. The snapshot keeps every reactor alive until the
// delivery ends. Editor notifications go to DaRodudoReactor objects only.
//
// When a reactor throws from a plain notification the others are still told, then the first
// exception reaches the announcer: a reactor that missed "database destroyed" or "clone ended"
// would keep stale state. When a reactor throws from a notification with a rollback, the delivery
// stops there and every reactor told so far, the thrower included, gets the rollback notification;
// a rollback that throws does not stop the others, and the announcer gets the first exception.
class KaRxEventImpl : public DaRodudo
{
public:
  KA_DECLARE_MEMBERS(KaRxEventImpl);

  void addReactor(KaRxEventReactor* pReactor) override;
  void removeReactor(KaRxEventReactor* pReactor) override;

#define KA_DECLARE_FIRE_NOT_FIRED(Name, Params)
#define KA_DECLARE_FIRE_PLAIN(Name, Params) void fire_##Name Params;
#define KA_DECLARE_FIRE_ROLLBACK(Name, Params) void fire_##Name Params;
#define KA_DECLARE_FIRE(Tag, Name, Params, Args, Delivery, ...) KA_DECLARE_FIRE_##Delivery(Name, Params)
  KA_RX_EVENT_NOTIFICATIONS(KA_DECLARE_FIRE)
  KA_RX_EDITOR_NOTIFICATIONS(KA_DECLARE_FIRE)
#undef KA_DECLARE_FIRE
#undef KA_DECLARE_FIRE_ROLLBACK
#undef KA_DECLARE_FIRE_PLAIN
#undef KA_DECLARE_FIRE_NOT_FIRED

private:
  using ReactorArray = KaArray<KaSmartPtr<KaRxEventReactor>>;

  bool isRegistered(const KaRxEventReactor* pReactor) const;
  template <class Audience, class Notify>
  void deliver(const Notify& notify);
  template <class Audience, class Notify, class Rollback>
  void deliverWithRollback(const Notify& notify, const Rollback& rollback);

  ReactorArray m_reactors;
  KaMutex m_mutex;
};

// The application's event source as announcers use it: null when none is registered.
KA_EXPORT KaSmartPtr<KaRxEventImpl> kaEventSource();

#endif
