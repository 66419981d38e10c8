#ifndef KA_BASE_DICTIONARY_IMPL_H
#define KA_BASE_DICTIONARY_IMPL_H

#include "KaArray.h"
#include "KaMemoryAllocator.h"
#include "KaObjectsAllocator.h"

#include <algorithm>
#include <atomic>
#include <mutex>

// Keyed container: slots in insertion order (removed ones stay as blanks, so slot numbers never move)
// and an index of slot numbers kept in key order, sorted again only when a lookup finds it stale.
template <class Key, class Value, class Less, class Item>
class KaBaseDictionaryImpl
{
public:
  using ItemArray = KaArray<Item, KaObjectsAllocator<Item>>;
  using IndexArray = KaArray<KaUInt32, KaMemoryAllocator<KaUInt32>>;

  KaBaseDictionaryImpl() = default;
  virtual ~KaBaseDictionaryImpl() = default;

  virtual void sort()
  {
    if (m_sorted.load())
      return;
    // Readers of a drawing loaded by several threads may find the index stale together.
    std::lock_guard<std::mutex> lock(m_sortMutex);
    if (m_sorted.load())
      return;
    const Item* pItems = m_items.begin();
    KaUInt32* pFirst = m_index.empty() ? nullptr : &m_index[0];
    if (pFirst)
      std::sort(pFirst, pFirst + m_index.size(),
                [&](KaUInt32 a, KaUInt32 b) { return Less()(pItems[a].key, pItems[b].key); });
    m_sorted.store(true, std::memory_order_seq_cst);
  }

  // The first index position whose key is not less than the key; true when the key is there.
  bool find(const Key& key, KaUInt32& position)
  {
    position = 0;
    if (m_index.empty())
      return false;
    sort();
    const Item* pItems = m_items.begin();
    const KaUInt32* pFirst = m_index.begin();
    const KaUInt32* pLast = pFirst + m_index.size();
    const KaUInt32* p =
        std::lower_bound(pFirst, pLast, key, [&](KaUInt32 slot, const Key& k) { return Less()(pItems[slot].key, k); });
    position = static_cast<KaUInt32>(p - pFirst);
    return p != pLast && !Less()(key, pItems[*p].key);
  }

  // The first index position (from the start) whose slot holds the value.
  bool findValue(const Value& value, KaUInt32& position) const
  {
    for (KaUInt32 i = 0; i < m_index.size(); ++i)
      if (m_items[m_index[i]].id == value)
      {
        position = i;
        return true;
      }
    return false;
  }

  void insert(const Item& item, KaUInt32 position)
  {
    const KaUInt32 slot = m_items.size();
    m_items.append(item);
    m_index.insertAt(position, slot);
  }

  void push_back(const Item& item)
  {
    const KaUInt32 slot = m_items.size();
    m_items.append(item);
    m_index.append(slot);
    // Appending behind other entries leaves the index out of key order.
    m_sorted.store(slot == 0);
  }

  void set(const Key& key, const Value& value)
  {
    KaUInt32 position = 0;
    if (find(key, position))
      m_items[m_index[position]].id = value;
    else
      insert(Item(key, value), position);
  }

  bool resetKey(const Key& oldKey, const Key& newKey)
  {
    KaUInt32 oldPosition = 0;
    if (!find(oldKey, oldPosition))
      return false;
    const KaUInt32 slot = m_index[oldPosition];
    m_index.removeAt(oldPosition);
    KaUInt32 newPosition = 0;
    if (find(newKey, newPosition))
    {
      m_index.insertAt(oldPosition, slot);
      return false;
    }
    m_index.insertAt(newPosition, slot);
    m_items[slot].key = newKey;
    return true;
  }

  void clear()
  {
    m_items.clear();
    m_index.clear();
    m_sorted.store(true);
  }

  ItemArray& items() { return m_items; }
  const ItemArray& items() const { return m_items; }
  IndexArray& index() { return m_index; }
  const IndexArray& index() const { return m_index; }
  bool isSorted() const { return m_sorted.load(); }
  void setSorted(bool sorted) { m_sorted.store(sorted); }

protected:
  std::atomic<bool> m_sorted{true};
  std::mutex m_sortMutex;
  ItemArray m_items;
  IndexArray m_index;
};

#endif
