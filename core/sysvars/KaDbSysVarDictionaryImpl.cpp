/*
 * Puts a one-time fill in front of the dictionary: each override calls fill() and then hands the
 * call unchanged to KaRxDictionaryImplNoCase. The function given to setFill runs inside the first
 * such call, and its own puts come back through these same overrides, where the thread flag lets
 * them pass.
 */
#include "KaDbSysVarDictionaryImpl.h"

namespace
{
// Set while this thread enters the variables: their own puts and lookups go straight through.
thread_local bool t_bFilling = false;
} // namespace

void KaDbSysVarDictionaryImpl::fill() const
{
  // The acquire load pairs with the release store below, so a thread that sees true also sees the
  // entries. The filling thread must leave here, since entering call_once again on the same flag
  // would deadlock. With no fill function nothing is marked done, so a later setFill still takes
  // effect.
  if (m_bFilled.load(std::memory_order_acquire) || t_bFilling || !m_fill)
    return;
  // Another thread's first use waits here until the dictionary is full.
  std::call_once(m_filling, [this] {
    struct Filling
    {
      Filling() { t_bFilling = true; }
      // The flag is cleared even when m_fill throws; call_once then stays open and the next
      // operation runs the fill again.
      ~Filling() { t_bFilling = false; }
    } filling;
    m_fill();
    m_bFilled.store(true, std::memory_order_release);
  });
}

void KaDbSysVarDictionaryImpl::reserve(KaUInt32 nEntries)
{
  fill();
  KaRxDictionaryImplNoCase::reserve(nEntries);
}

KaRxObjectPtr KaDbSysVarDictionaryImpl::getAt(const KaString& key) const
{
  fill();
  return KaRxDictionaryImplNoCase::getAt(key);
}

KaRxObjectPtr KaDbSysVarDictionaryImpl::getAt(KaUInt32 id) const
{
  fill();
  return KaRxDictionaryImplNoCase::getAt(id);
}

KaRxObjectPtr KaDbSysVarDictionaryImpl::putAt(const KaString& key, KaRxObject* pObject, KaUInt32* pId)
{
  fill();
  return KaRxDictionaryImplNoCase::putAt(key, pObject, pId);
}

KaRxObjectPtr KaDbSysVarDictionaryImpl::putAt(KaUInt32 id, KaRxObject* pObject)
{
  fill();
  return KaRxDictionaryImplNoCase::putAt(id, pObject);
}

bool KaDbSysVarDictionaryImpl::resetKey(KaUInt32 id, const KaString& newKey)
{
  fill();
  return KaRxDictionaryImplNoCase::resetKey(id, newKey);
}

KaRxObjectPtr KaDbSysVarDictionaryImpl::remove(const KaString& key)
{
  fill();
  return KaRxDictionaryImplNoCase::remove(key);
}

KaRxObjectPtr KaDbSysVarDictionaryImpl::remove(KaUInt32 id)
{
  fill();
  return KaRxDictionaryImplNoCase::remove(id);
}

bool KaDbSysVarDictionaryImpl::has(const KaString& key) const
{
  fill();
  return KaRxDictionaryImplNoCase::has(key);
}

bool KaDbSysVarDictionaryImpl::has(KaUInt32 id) const
{
  fill();
  return KaRxDictionaryImplNoCase::has(id);
}

KaUInt32 KaDbSysVarDictionaryImpl::idAt(const KaString& key) const
{
  fill();
  return KaRxDictionaryImplNoCase::idAt(key);
}

KaString KaDbSysVarDictionaryImpl::keyAt(KaUInt32 id) const
{
  fill();
  return KaRxDictionaryImplNoCase::keyAt(id);
}

KaUInt32 KaDbSysVarDictionaryImpl::numEntries() const
{
  fill();
  return KaRxDictionaryImplNoCase::numEntries();
}

KaRxDictionaryIteratorPtr KaDbSysVarDictionaryImpl::newIterator(KaRx::DictIterType type)
{
  fill();
  return KaRxDictionaryImplNoCase::newIterator(type);
}
