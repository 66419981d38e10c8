/*
 * Keeps classes in an array, where the position is the id, beside a map from name to position.
 * Readers share the lock and writers take it alone; iterators walk a copy and need no lock. The
 * map holds one position per name, while the array may also hold holes, unnamed items and earlier
 * items of a repeated name, so the two sizes can differ.
 */
#include "KaRxClassesDictionaryImpl.h"
#include "KaError.h"
#include "KaRxObjectImpl.h"

#include <algorithm>
#include <mutex>

using Lock = std::unique_lock<std::shared_timed_mutex>;
using SharedLock = std::shared_lock<std::shared_timed_mutex>;

KaRxObjectPtr KaRxClassesDictionaryImpl::getAt(const KaString& key) const
{
  SharedLock lock(m_lock);
  auto it = m_index.find(key);
  return it == m_index.end() ? KaRxObjectPtr() : m_items[it->second].value;
}

KaRxObjectPtr KaRxClassesDictionaryImpl::getAt(KaUInt32 id) const
{
  SharedLock lock(m_lock);
  // A hole and an id past the end both give null.
  return id < m_items.size() ? m_items[id].value : KaRxObjectPtr();
}

KaRxObjectPtr KaRxClassesDictionaryImpl::putAt(const KaString& key, KaRxObject* pObject, KaUInt32* pId)
{
  Lock lock(m_lock);
  KaRxObjectPtr previous;
  KaUInt32 id;
  auto it = m_index.find(key);
  if (it != m_index.end())
  {
    // A known name keeps its number and its stored spelling; only the value changes.
    id = it->second;
    previous = m_items[id].value;
    m_items[id].value = pObject;
  }
  else
  {
    // The id is the size before the append: with three items stored, the new one gets 3.
    id = static_cast<KaUInt32>(m_items.size());
    m_items.push_back({key, KaRxObjectPtr(pObject)});
    m_index.emplace(key, id);
  }
  if (pId)
    *pId = id;
  return previous;
}

KaRxObjectPtr KaRxClassesDictionaryImpl::putAt(KaUInt32 id, KaRxObject* pObject)
{
  Lock lock(m_lock);
  if (id >= m_items.size())
    throw KaError(eKeyNotFound);
  KaRxObjectPtr previous = m_items[id].value;
  m_items[id].value = pObject;
  return previous;
}

bool KaRxClassesDictionaryImpl::resetKey(KaUInt32 id, const KaString& newKey)
{
  Lock lock(m_lock);
  if (id >= m_items.size())
    return false;
  auto it = m_index.find(m_items[id].key);
  // After appendAgain the name may belong to a later item. If items 0 and 1 are both "A" and the
  // map says 1, renaming item 0 must leave that entry alone.
  if (it != m_index.end() && it->second == id)
    m_index.erase(it);
  m_items[id].key = newKey;
  // A new name already in use is taken over: it now leads to this item.
  m_index[newKey] = id;
  return true;
}

// The caller must hold the exclusive lock and pass a valid position in the map. The lock is not
// recursive, so no public method may be called from here.
KaRxObjectPtr KaRxClassesDictionaryImpl::removeLocked(std::map<KaString, KaUInt32, KaString::lessnocase>::iterator it)
{
  // Read before the erase, which makes the iterator invalid.
  const KaUInt32 id = it->second;
  m_index.erase(it);
  KaRxObjectPtr value = m_items[id].value;
  // Of three items, removing id 2 shortens the array, so the next class gets 2 again; removing id
  // 1 keeps three items with a null in the middle.
  if (id + 1 == m_items.size())
    m_items.pop_back();
  else
    m_items[id].value.release(); // a hole keeps the numbers of the classes after it
  return value;
}

KaRxObjectPtr KaRxClassesDictionaryImpl::remove(const KaString& key)
{
  Lock lock(m_lock);
  auto it = m_index.find(key);
  return it == m_index.end() ? KaRxObjectPtr() : removeLocked(it);
}

KaRxObjectPtr KaRxClassesDictionaryImpl::remove(KaUInt32 id)
{
  Lock lock(m_lock);
  if (id >= m_items.size())
    return KaRxObjectPtr();
  auto it = m_index.find(m_items[id].key);
  return it == m_index.end() ? KaRxObjectPtr() : removeLocked(it);
}

bool KaRxClassesDictionaryImpl::has(const KaString& key) const
{
  SharedLock lock(m_lock);
  return m_index.count(key) != 0;
}

bool KaRxClassesDictionaryImpl::has(KaUInt32 id) const
{
  SharedLock lock(m_lock);
  // A hole counts as absent here, though keyAt still gives the name it had.
  return id < m_items.size() && !m_items[id].value.isNull();
}

KaUInt32 KaRxClassesDictionaryImpl::idAt(const KaString& key) const
{
  SharedLock lock(m_lock);
  auto it = m_index.find(key);
  return it == m_index.end() ? kNoId : it->second;
}

KaString KaRxClassesDictionaryImpl::keyAt(KaUInt32 id) const
{
  SharedLock lock(m_lock);
  if (id >= m_items.size())
    throw KaError_InvalidIndex();
  return m_items[id].key;
}

KaUInt32 KaRxClassesDictionaryImpl::numEntries() const
{
  SharedLock lock(m_lock);
  // Counts names, not items: after appendAgain on a list of one class this is 1 and itemCount() is
  // 2.
  return static_cast<KaUInt32>(m_index.size());
}

KaUInt32 KaRxClassesDictionaryImpl::itemCount() const
{
  SharedLock lock(m_lock);
  return static_cast<KaUInt32>(m_items.size());
}

KaUInt32 KaRxClassesDictionaryImpl::appendAgain(const KaString& key)
{
  Lock lock(m_lock);
  auto it = m_index.find(key);
  if (it == m_index.end())
    throw KaError(eKeyNotFound);
  const KaUInt32 id = static_cast<KaUInt32>(m_items.size());
  // The new item is built before the array can grow and move its elements. Its key comes from the
  // stored item, so the caller's spelling is not taken over.
  m_items.push_back({m_items[it->second].key, m_items[it->second].value});
  it->second = id;
  return id;
}

void KaRxClassesDictionaryImpl::appendUnnamed(KaRxObject* pObject)
{
  Lock lock(m_lock);
  m_items.push_back({KaString(), KaRxObjectPtr(pObject)});
}

void KaRxClassesDictionaryImpl::removeAll()
{
  Lock lock(m_lock);
  m_index.clear();
  m_items.clear();
}

namespace
{
// Walks a snapshot of (id, key, value) taken when the iterator was made.
class KaRxClassesIterator : public KaRxDictionaryIterator
{
public:
  struct Entry
  {
    KaUInt32 id;
    KaString key;
    KaRxObjectPtr value;
  };
  explicit KaRxClassesIterator(std::vector<Entry> entries) : m_entries(std::move(entries)) {}
  bool done() const override { return m_pos >= m_entries.size(); }
  bool next() override
  {
    if (done())
      return false;
    // True while there is an item to read after the step: with a single entry the first call gives
    // false and done() turns true.
    return ++m_pos < m_entries.size();
  }
  // Past the end this gives null, where getKey() and id() throw.
  KaRxObjectPtr object() const override { return done() ? KaRxObjectPtr() : m_entries[m_pos].value; }
  KaString getKey() const override
  {
    if (done())
      throw KaError_InvalidIndex();
    return m_entries[m_pos].key;
  }
  KaUInt32 id() const override
  {
    if (done())
      throw KaError_InvalidIndex();
    return m_entries[m_pos].id;
  }

private:
  std::vector<Entry> m_entries;
  std::size_t m_pos = 0;
};
} // namespace

KaRxDictionaryIteratorPtr KaRxClassesDictionaryImpl::newIterator(KaRx::DictIterType type)
{
  SharedLock lock(m_lock);
  std::vector<KaRxClassesIterator::Entry> entries;
  if (type == KaRx::kDictSorted)
  {
    // Name order, from the map: unnamed items and the earlier items of a repeated name do not
    // appear.
    for (const auto& [key, id] : m_index)
      entries.push_back({id, m_items[id].key, m_items[id].value});
  }
  else if (type == KaRx::kDictCollated || type == KaRx::kDictReversed)
  {
    // Number order, from the array: unnamed and repeated items appear if they have a value, and
    // holes are passed over.
    for (KaUInt32 id = 0; id < m_items.size(); ++id)
      if (!m_items[id].value.isNull())
        entries.push_back({id, m_items[id].key, m_items[id].value});
    if (type == KaRx::kDictReversed)
      std::reverse(entries.begin(), entries.end());
  }
  else
    return KaRxDictionaryIteratorPtr();
  return KaRxObjectImpl<KaRxClassesIterator, KaRxDictionaryIterator>::createObject(std::move(entries));
}
