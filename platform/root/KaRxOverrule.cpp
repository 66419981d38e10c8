/*
 * Keeps ordered lists of overrules per class and type, and finds those that apply to an object. A
 * search starts at the object's own class and goes on through its ancestors, asking each overrule
 * in turn. The one found stores where the walk continues, and getNextOverrule picks up from there.
 * The registry is shared by all threads and guarded by a mutex, and it holds one reference for
 * each registration.
 */
#include "KaRxOverrule.h"

#include <algorithm>
#include <climits>
#include <map>
#include <mutex>
#include <vector>

bool KaRxOverrule::s_bIsOverruling = false;

namespace
{
using Key = std::pair<const KaRxClass*, int>;

struct Registry
{
  std::mutex mutex;
  std::map<Key, std::vector<KaRxOverrule*>> lists;
  std::size_t count = 0; // registrations in all lists, so that an empty registry is skipped at once
};

Registry& registry()
{
  static Registry* p = new Registry;
  return *p;
}

// The overrule at the position of the class's list, or null past its end.
KaRxOverrule* at(const KaRxClass* pClass, int type, unsigned index)
{
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // The lock covers one lookup only, so each step of a walk sees the list as it is at that moment.
  auto it = r.lists.find(Key(pClass, type));
  if (it == r.lists.end() || index >= it->second.size())
    return nullptr;
  return it->second[index];
}

bool isEmpty()
{
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.count == 0;
}
} // namespace

KaRxOverrule::~KaRxOverrule() = default;

bool KaRxOverrule::addOverrule(KaRxClass* pClass, KaRxOverrule* pOverrule, int type, bool addAtLast)
{
  if (!pClass || !pOverrule)
    return false;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::vector<KaRxOverrule*>& list = r.lists[Key(pClass, type)];
  // An overrule can stand only once in a list, but it may be registered again for another class or
  // type, with a further reference.
  if (std::find(list.begin(), list.end(), pOverrule) != list.end())
    return false;
  pOverrule->addRef();
  list.insert(addAtLast ? list.end() : list.begin(), pOverrule);
  ++r.count;
  return true;
}

bool KaRxOverrule::removeOverrule(KaRxClass* pClass, KaRxOverrule* pOverrule, int type)
{
  Registry& r = registry();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.lists.find(Key(pClass, type));
    if (it == r.lists.end())
      return false;
    auto pos = std::find(it->second.begin(), it->second.end(), pOverrule);
    if (pos == it->second.end())
      return false;
    it->second.erase(pos);
    // Emptied lists are dropped, so the map does not keep keys without overrules.
    if (it->second.empty())
      r.lists.erase(it);
    --r.count;
  }
  // Released after the lock is gone: this may destroy the overrule, and a destructor that used the
  // registry would deadlock on the non-recursive mutex.
  pOverrule->release();
  return true;
}

void KaRxOverrule::removeAllOverrules(const KaRxClass* pClass)
{
  std::vector<KaRxOverrule*> dropped;
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Keys sort by class and then by type, so all lists of one class lie together and INT_MIN
    // finds the first.
    for (auto it = r.lists.lower_bound(Key(pClass, INT_MIN)); it != r.lists.end() && it->first.first == pClass;)
    {
      dropped.insert(dropped.end(), it->second.begin(), it->second.end());
      r.count -= it->second.size();
      it = r.lists.erase(it);
    }
  }
  for (KaRxOverrule* pOverrule : dropped)
    pOverrule->release();
}

bool KaRxOverrule::hasOverrule(const KaRxClass* pClass, int type)
{
  // Looks only at whether a list has an entry; appliesTo is not asked, so a true result does not
  // promise that findFirst finds one.
  for (; pClass; pClass = pClass->myParent())
    if (at(pClass, type, 0))
      return true;
  return false;
}

// Walks the lists of the class and then of its ancestors from the position, and stores in the
// overrule found where the walk goes on.
KaRxOverrule* KaRxOverruleInternals::walk(const KaRxObject* pSubject, int type, const KaRxClass* pClass,
                                          unsigned index)
{
  // The given index counts only for the first class; each ancestor's list is read from 0.
  for (; pClass; pClass = pClass->myParent(), index = 0)
  {
    for (;; ++index)
    {
      KaRxOverrule* pOverrule = at(pClass, type, index);
      if (!pOverrule)
        break;
      // The mutex is free here, so appliesTo may itself use the registry.
      if (pOverrule->appliesTo(pSubject))
      {
        // With A and B on the class and C on its parent, finding A stores index 1, which leads to
        // B; B stores 2, past the end, so the walk moves to the parent and finds C.
        pOverrule->m_continuation = {pClass, index + 1, type};
        return pOverrule;
      }
    }
  }
  return nullptr;
}

KaRxOverrule* KaRxOverruleInternals::findFirst(const KaRxObject* pSubject, int type)
{
  if (isEmpty())
    return nullptr;
  return walk(pSubject, type, pSubject->isA(), 0);
}

KaRxOverrule* KaRxOverruleInternals::getNextOverrule(KaRxOverrule* pOverrule, const KaRxObject* pSubject)
{
  // Without a stored class there is no walk to continue.
  if (!pOverrule || !pOverrule->m_continuation.pClass)
    return nullptr;
  const KaRxOverrule::Continuation c = pOverrule->m_continuation;
  return walk(pSubject, c.type, c.pClass, c.index);
}
