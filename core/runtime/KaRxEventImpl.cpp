/*
 * Keeps the list of registered reactors and turns each fired notification into a walk over it. The
 * macros at the end expand the two notification lists into fire_ methods, each wrapping its
 * reactor call in a lambda for deliver or deliverWithRollback; audienceOf narrows a reactor to the
 * type that lambda expects. Registration and delivery share m_reactors under m_mutex, and
 * announcers reach the object through kaEventSource.
 */
#include "KaRxEventImpl.h"
#include "KaMutexAutoLock.h"

#include <exception>
#include <type_traits>

KA_RX_DEFINE_TABLE_MEMBERS(KaRxEventImpl, DaRodudo, KA_RX_NO_CONSTRUCTOR);

namespace
{
// The reactor as a member of the audience, or null when it is not one.
template <class Audience>
KaSmartPtr<Audience> audienceOf(KaRxEventReactor* pReactor)
{
  // The list already holds KaRxEventReactor pointers, so that audience needs no query; for the
  // other, cast gives null when the reactor's queryX finds no match.
  if constexpr (std::is_same_v<Audience, KaRxEventReactor>)
    return KaSmartPtr<Audience>(pReactor);
  else
    return Audience::cast(pReactor);
}
} // namespace

void KaRxEventImpl::addReactor(KaRxEventReactor* pReactor)
{
  if (!pReactor)
    throw KaError(eNullObjectPointer, KaString(L"null event reactor"));
  KaMutexAutoLock lock(m_mutex);
  // This check keeps entries unique, which is why removeReactor may stop at its first match.
  if (!isRegistered(pReactor))
    m_reactors.append(KaSmartPtr<KaRxEventReactor>(pReactor));
}

void KaRxEventImpl::removeReactor(KaRxEventReactor* pReactor)
{
  KaMutexAutoLock lock(m_mutex);
  const ReactorArray& reactors = m_reactors;
  for (ReactorArray::size_type i = 0; i < reactors.size(); ++i)
  {
    if (reactors[i].get() == pReactor)
    {
      m_reactors.removeAt(i);
      return;
    }
  }
}

// Takes no lock itself: its callers already hold m_mutex.
bool KaRxEventImpl::isRegistered(const KaRxEventReactor* pReactor) const
{
  for (const auto& p : m_reactors)
    if (p.get() == pReactor)
      return true;
  return false;
}

template <class Audience, class Notify>
void KaRxEventImpl::deliver(const Notify& notify)
{
  KaMutexAutoLock lock(m_mutex);
  const ReactorArray snapshot(m_reactors);
  std::exception_ptr firstFailure;
  for (ReactorArray::size_type i = 0; i < snapshot.size(); ++i)
  {
    KaRxEventReactor* pReactor = snapshot[i].get();
    // Asks the live list, not the snapshot: with [A, B, C], if A removes B during its own call, B
    // is skipped and C is still told.
    if (!isRegistered(pReactor))
      continue;
    KaSmartPtr<Audience> pMember = audienceOf<Audience>(pReactor);
    if (!pMember.get())
      continue;
    try
    {
      notify(pMember.get());
    }
    catch (...)
    {
      // Later exceptions are dropped: if A and C throw, the announcer gets A's, after C was told.
      if (!firstFailure)
        firstFailure = std::current_exception();
    }
  }
  if (firstFailure)
    std::rethrow_exception(firstFailure);
}

template <class Audience, class Notify, class Rollback>
void KaRxEventImpl::deliverWithRollback(const Notify& notify, const Rollback& rollback)
{
  KaMutexAutoLock lock(m_mutex);
  const ReactorArray snapshot(m_reactors);
  KaArray<KaSmartPtr<Audience>> told(snapshot.size(), 8);
  try
  {
    for (ReactorArray::size_type i = 0; i < snapshot.size(); ++i)
    {
      KaRxEventReactor* pReactor = snapshot[i].get();
      if (!isRegistered(pReactor))
        continue;
      KaSmartPtr<Audience> pMember = audienceOf<Audience>(pReactor);
      if (!pMember.get())
        continue;
      // Recorded before the call, so a reactor that throws is already in the list: if B of [A, B,
      // C] throws, told is [A, B] and C hears neither notification.
      told.append(pMember);
      notify(pMember.get());
    }
  }
  catch (...)
  {
    std::exception_ptr failure = std::current_exception();
    const auto& toldReactors = told;
    for (const auto& pMember : toldReactors)
    {
      // A reactor removed since it was told gets no rollback.
      if (!isRegistered(pMember.get()))
        continue;
      try
      {
        rollback(pMember.get());
      }
      catch (...)
      {
        // The announcer needs the failure that started the rollback, not a later one.
      }
    }
    std::rethrow_exception(failure);
  }
}

// The Delivery column of a notification picks one of these three macros by token pasting;
// NOT_FIRED expands to nothing, so such a notification has no fire_ method.
#define KA_DEFINE_FIRE_NOT_FIRED(Audience, Name, Params, Args, ...)
#define KA_DEFINE_FIRE_PLAIN(Audience, Name, Params, Args, ...) \
  void KaRxEventImpl::fire_##Name Params                        \
  {                                                             \
    deliver<Audience>([&](Audience* pReactor) { pReactor->Name Args; }); \
  }
#define KA_DEFINE_FIRE_ROLLBACK(Audience, Name, Params, Args, RollbackName, RollbackArgs) \
  void KaRxEventImpl::fire_##Name Params                                                   \
  {                                                                                        \
    deliverWithRollback<Audience>([&](Audience* pReactor) { pReactor->Name Args; },        \
                                  [&](Audience* pReactor) { pReactor->RollbackName RollbackArgs; }); \
  }
#define KA_DEFINE_EVENT_FIRE(Tag, Name, Params, Args, Delivery, ...) \
  KA_DEFINE_FIRE_##Delivery(KaRxEventReactor, Name, Params, Args, __VA_ARGS__)
#define KA_DEFINE_EDITOR_FIRE(Tag, Name, Params, Args, Delivery, ...) \
  KA_DEFINE_FIRE_##Delivery(DaRodudoReactor, Name, Params, Args, __VA_ARGS__)

KA_RX_EVENT_NOTIFICATIONS(KA_DEFINE_EVENT_FIRE)
KA_RX_EDITOR_NOTIFICATIONS(KA_DEFINE_EDITOR_FIRE)

KaSmartPtr<KaRxEventImpl> kaEventSource()
{
  // A KaError from the lookup or the cast becomes null, as does a registered object that is not a
  // KaRxEventImpl; other exceptions pass through.
  try
  {
    KaSmartPtr<KaRxEvent> pEvent = karxEvent();
    if (pEvent.isNull())
      return KaSmartPtr<KaRxEventImpl>();
    return KaRxEventImpl::cast(pEvent.get());
  }
  catch (const KaError&)
  {
    return KaSmartPtr<KaRxEventImpl>();
  }
}
