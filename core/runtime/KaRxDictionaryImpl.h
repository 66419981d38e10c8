#ifndef KA_RX_DICTIONARY_IMPL_H
#define KA_RX_DICTIONARY_IMPL_H

#include "KaArray.h"
#include "KaError.h"
#include "KaMutexAux.h"
#include "KaNonCopyable.h"
#include "KaRxDictionary.h"
#include "KaRxDictionaryIterator.h"
#include "KaRxObjectImpl.h"
#include "KaRxObjectPtr.h"
#include "KaString.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <shared_mutex>

// One dictionary item. A null value marks a removed item, which then links the free list.
class KaRxDictionaryItemImpl
{
public:
  static constexpr KaUInt32 kLive = 0xFFFFFFFF;

  KaRxDictionaryItemImpl() = default;
  KaRxDictionaryItemImpl(const KaString& key, KaRxObject* pValue) : m_key(key), m_value(pValue) {}

  const KaString& getKey() const { return m_key; }
  void setKey(const KaString& key) { m_key = key; }
  const KaRxObjectPtr& getVal() const { return m_value; }
  void setVal(KaRxObject* pValue) { m_value = pValue; }
  bool isErased() const { return m_value.isNull(); }
  KaUInt32 nextId() const { return m_nextId; }
  void setNextId(KaUInt32 id) { m_nextId = id; }

private:
  KaString m_key;
  KaRxObjectPtr m_value;
  KaUInt32 m_nextId = kLive;
};

// Items addressed by id (their position in insertion order) plus an index of live ids kept in key
// order; the index is re-sorted lazily after a key change.
template <class TKey, class TVal, class TLess, class TItem>
class KaBaseDictionaryImpl
{
public:
  using ItemArray = KaArray<TItem, KaObjectsAllocator<TItem>>;
  using IdArray = KaArray<KaUInt32, KaMemoryAllocator<KaUInt32>>;

  virtual ~KaBaseDictionaryImpl() = default;

  // Callers hold the lock exclusively when the index may be out of order.
  virtual void sort() const
  {
    if (m_bSorted.load())
      return;
    const TItem* pItems = m_items.getPtr();
    KaUInt32* pFirst = m_sortedItems.asArrayPtr();
    if (pFirst)
    {
      TLess less;
      std::sort(pFirst, pFirst + m_sortedItems.length(),
                [&](KaUInt32 a, KaUInt32 b) { return less(pItems[a].getKey(), pItems[b].getKey()); });
    }
    m_bSorted.store(true, std::memory_order_seq_cst);
  }

protected:
  // Lower-bound search; position receives where the key is or belongs in the index.
  bool find(const TKey& key, KaUInt32& position) const
  {
    const IdArray& index = m_sortedItems;
    if (index.empty())
    {
      position = 0;
      return false;
    }
    sort();
    const TItem* pItems = m_items.getPtr();
    const KaUInt32* pFirst = index.begin();
    const KaUInt32* pLast = index.end();
    TLess less;
    const KaUInt32* pFound =
        std::lower_bound(pFirst, pLast, key, [&](KaUInt32 id, const TKey& k) { return less(pItems[id].getKey(), k); });
    position = static_cast<KaUInt32>(pFound - pFirst);
    return pFound != pLast && !less(key, pItems[*pFound].getKey());
  }

  const TItem& itemAt(KaUInt32 id) const { return m_items.getPtr()[id]; }

  mutable std::atomic<bool> m_bSorted{true};
  ItemArray m_items;
  // Sorting reorders it from readers' code paths, under the exclusive lock.
  mutable IdArray m_sortedItems;
};

// Scoped exclusive hold of a dictionary's lock.
template <class TMutex>
class KaDicAutoLock : KaNonCopyable
{
public:
  explicit KaDicAutoLock(TMutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
  ~KaDicAutoLock() { m_mutex.unlock(); }

private:
  TMutex& m_mutex;
};

// Scoped shared hold of a dictionary's lock.
template <class TMutex>
class KaDicAutoLockShared : KaNonCopyable
{
public:
  explicit KaDicAutoLockShared(TMutex& mutex) : m_mutex(mutex) { m_mutex.lock_shared(); }
  ~KaDicAutoLockShared() { m_mutex.unlock_shared(); }

private:
  TMutex& m_mutex;
};

// Position of a walk over the item array (ids in insertion order) or over the key index.
// Every read is bounds-checked, so a walk stays safe even if its container changed under it.
template <class TItemArray, class TIdArray>
class KaBaseIteratorImpl
{
public:
  KaBaseIteratorImpl(const TItemArray& items, const TIdArray* pIndex, bool backward, bool skipErased)
      : m_pItems(&items), m_pIndex(pIndex), m_step(backward ? -1 : 1), m_bSkipErased(skipErased)
  {
  }

  void start()
  {
    // A backward walk over an empty container starts at 0xFFFFFFFF, already done.
    m_position = m_step > 0 ? 0 : size() - 1;
    skipErased();
  }

  bool done() const { return m_position >= size(); }

  bool next()
  {
    const KaUInt32 n = size();
    if (n != 0)
    {
      if (m_step > 0 && m_position > n)
      {
        m_position = 0;
        skipErased();
      }
      else if (m_step < 0 && m_position == n)
      {
        m_position = n - 1;
        skipErased();
      }
    }
    if (done())
      return false;
    m_position += static_cast<KaUInt32>(m_step);
    skipErased();
    return !done();
  }

  // The item id at the position: the position itself for an id-order walk.
  KaUInt32 id() const
  {
    if (done())
      throw KaError_InvalidIndex();
    const KaUInt32 id = idAt(m_position);
    if (id >= m_pItems->length())
      throw KaError_InvalidIndex();
    return id;
  }

  const typename TItemArray::value_type& item() const { return m_pItems->at(id()); }

private:
  KaUInt32 size() const { return m_pIndex ? m_pIndex->length() : m_pItems->length(); }
  KaUInt32 idAt(KaUInt32 position) const { return m_pIndex ? m_pIndex->at(position) : position; }
  bool erasedAt(KaUInt32 position) const
  {
    const KaUInt32 id = idAt(position);
    return id >= m_pItems->length() || m_pItems->at(id).isErased();
  }
  void skipErased()
  {
    if (!m_bSkipErased)
      return;
    while (!done() && erasedAt(m_position))
      m_position += static_cast<KaUInt32>(m_step);
  }

  const TItemArray* m_pItems;
  const TIdArray* m_pIndex;
  KaUInt32 m_position = 0;
  int m_step;
  bool m_bSkipErased;
};

// Iterator over a dictionary. It keeps the dictionary alive and holds its lock shared for its whole
// life, so writers wait until it is gone; the thread holding it must not modify the dictionary.
template <class TDictionary>
class KaRxDictionaryIteratorImpl : public KaRxDictionaryIterator
{
public:
  using Mutex = typename TDictionary::MutexType;
  using Position = KaBaseIteratorImpl<typename TDictionary::ItemArray, typename TDictionary::IdArray>;

  KaRxDictionaryIteratorImpl(TDictionary* pDictionary, const typename TDictionary::ItemArray& items,
                             const typename TDictionary::IdArray* pIndex, bool backward)
      : m_pDictionary(static_cast<KaRxDictionary*>(pDictionary)), m_pLock(static_cast<Mutex*>(pDictionary)),
        m_position(items, pIndex, backward, true)
  {
    m_pLock->lock_shared();
    m_position.start();
  }
  ~KaRxDictionaryIteratorImpl() override { m_pLock->unlock_shared(); }

  bool done() const override { return m_position.done(); }
  bool next() override { return m_position.next(); }
  // Null once the walk is done.
  KaRxObjectPtr object() const override { return done() ? KaRxObjectPtr() : m_position.item().getVal(); }
  // Invalid index once the walk is done, as for id.
  KaString getKey() const override { return m_position.item().getKey(); }
  KaUInt32 id() const override { return m_position.id(); }

private:
  KaRxDictionaryPtr m_pDictionary;
  Mutex* m_pLock;
  Position m_position;
};

// The core's sorted dictionary of run-time objects; it is its own lock. Readers take the lock shared,
// writers and the lazy sort exclusively. The lock is not taken recursively by any operation.
template <class TLess, class TMutex>
class KaRxDictionaryImpl : public KaBaseDictionaryImpl<KaString, KaRxObjectPtr, TLess, KaRxDictionaryItemImpl>,
                           public KaRxDictionary,
                           public TMutex
{
public:
  using Base = KaBaseDictionaryImpl<KaString, KaRxObjectPtr, TLess, KaRxDictionaryItemImpl>;
  using ItemArray = typename Base::ItemArray;
  using IdArray = typename Base::IdArray;
  using MutexType = TMutex;
  using Iterator = KaRxDictionaryIteratorImpl<KaRxDictionaryImpl>;

  static constexpr KaUInt32 kFreeListEnd = 0xFFFFFFFE;

  KaRxDictionaryImpl() = default;
  KaRxDictionaryImpl(const KaRxDictionaryImpl&) = delete;
  KaRxDictionaryImpl& operator=(const KaRxDictionaryImpl&) = delete;

  KaRxObjectPtr getAt(const KaString& key) const override
  {
    return readSorted([&] {
      KaUInt32 position = 0;
      return this->find(key, position) ? this->itemAt(indexAt(position)).getVal() : KaRxObjectPtr();
    });
  }

  KaRxObjectPtr getAt(KaUInt32 id) const override
  {
    KaDicAutoLockShared<TMutex> lock(mutex());
    return id < this->m_items.length() ? this->itemAt(id).getVal() : KaRxObjectPtr();
  }

  KaRxObjectPtr putAt(const KaString& key, KaRxObject* pObject, KaUInt32* pId = nullptr) override
  {
    KaDicAutoLock<TMutex> lock(mutex());
    KaRxObjectPtr previous;
    KaUInt32 position = 0;
    KaUInt32 id;
    if (this->find(key, position))
    {
      id = indexAt(position);
      KaRxDictionaryItemImpl& item = this->m_items[id];
      previous = item.getVal();
      item.setVal(pObject);
    }
    else if (m_nRemoved > 0)
    {
      // Reuse the hole at the head of the free list.
      id = m_nFreeHead;
      KaRxDictionaryItemImpl& item = this->m_items[id];
      this->m_sortedItems.insertAt(position, id);
      m_nFreeHead = item.nextId();
      item.setNextId(KaRxDictionaryItemImpl::kLive);
      item.setKey(key);
      item.setVal(pObject);
      --m_nRemoved;
    }
    else
    {
      id = this->m_items.length();
      this->m_items.appendMove(KaRxDictionaryItemImpl(key, pObject));
      try
      {
        this->m_sortedItems.insertAt(position, id);
      }
      catch (...)
      {
        this->m_items.removeLast();
        throw;
      }
    }
    if (pId)
      *pId = id;
    return previous;
  }

  KaRxObjectPtr putAt(KaUInt32 id, KaRxObject* pObject) override
  {
    KaDicAutoLock<TMutex> lock(mutex());
    if (id >= this->m_items.length())
      throw KaError(eKeyNotFound);
    KaRxDictionaryItemImpl& item = this->m_items[id];
    KaRxObjectPtr previous = item.getVal();
    item.setVal(pObject);
    return previous;
  }

  bool resetKey(KaUInt32 id, const KaString& newKey) override
  {
    KaDicAutoLock<TMutex> lock(mutex());
    if (id >= this->m_items.length())
      return false;
    this->m_items[id].setKey(newKey);
    this->m_bSorted.store(false, std::memory_order_seq_cst);
    return true;
  }

  KaRxObjectPtr remove(const KaString& key) override
  {
    KaDicAutoLock<TMutex> lock(mutex());
    KaUInt32 position = 0;
    if (!this->find(key, position))
      return KaRxObjectPtr();
    return removeAtIndexPosition(position);
  }

  KaRxObjectPtr remove(KaUInt32 id) override
  {
    KaString key;
    {
      KaDicAutoLockShared<TMutex> lock(mutex());
      if (id >= this->m_items.length() || this->itemAt(id).isErased())
        return KaRxObjectPtr();
      key = this->itemAt(id).getKey();
    }
    KaDicAutoLock<TMutex> lock(mutex());
    // Another writer may have run between the two holds: remove only if the id still carries the key.
    KaUInt32 position = 0;
    if (!this->find(key, position))
      return KaRxObjectPtr();
    TLess less;
    for (KaUInt32 n = this->m_sortedItems.length(); position < n; ++position)
    {
      const KaUInt32 candidate = indexAt(position);
      if (less(key, this->itemAt(candidate).getKey()))
        break;
      if (candidate == id)
        return removeAtIndexPosition(position);
    }
    return KaRxObjectPtr();
  }

  bool has(const KaString& key) const override
  {
    return readSorted([&] {
      KaUInt32 position = 0;
      return this->find(key, position);
    });
  }

  bool has(KaUInt32 id) const override
  {
    KaDicAutoLockShared<TMutex> lock(mutex());
    return id < this->m_items.length() && !this->itemAt(id).isErased();
  }

  KaUInt32 idAt(const KaString& key) const override
  {
    return readSorted([&] {
      KaUInt32 position = 0;
      return this->find(key, position) ? indexAt(position) : kNoId;
    });
  }

  // Also answers for a removed item, whose key stays.
  KaString keyAt(KaUInt32 id) const override
  {
    KaDicAutoLockShared<TMutex> lock(mutex());
    if (id >= this->m_items.length())
      throw KaError_InvalidIndex();
    return this->itemAt(id).getKey();
  }

  KaUInt32 numEntries() const override
  {
    KaDicAutoLockShared<TMutex> lock(mutex());
    return this->m_items.length() - m_nRemoved;
  }

  KaRxDictionaryIteratorPtr newIterator(KaRx::DictIterType type = KaRx::kDictSorted) override
  {
    switch (type)
    {
    case KaRx::kDictSorted:
      for (;;)
      {
        // The iterator's shared hold would block the exclusive hold a sort needs, so sort first and
        // check the order again once the iterator holds the lock; a key change in between means retry.
        if (!this->m_bSorted.load())
        {
          KaDicAutoLock<TMutex> lock(mutex());
          this->sort();
        }
        KaRxDictionaryIteratorPtr pIterator = makeIterator(&this->m_sortedItems, false);
        if (this->m_bSorted.load())
          return pIterator;
      }
    case KaRx::kDictCollated:
      return makeIterator(nullptr, false);
    case KaRx::kDictReversed:
      return makeIterator(nullptr, true);
    }
    return KaRxDictionaryIteratorPtr();
  }

  bool isCaseSensitive() const override { return TLess()(KaString(L"A"), KaString(L"a")); }

protected:
  TMutex& mutex() const { return const_cast<KaRxDictionaryImpl&>(*this); }

  KaUInt32 indexAt(KaUInt32 position) const { return this->m_sortedItems.getPtr()[position]; }

  // Caller holds the lock exclusively. The last item leaves the array; any other becomes a hole
  // at the head of the free list, so ids of the remaining items never change.
  KaRxObjectPtr removeAtIndexPosition(KaUInt32 position)
  {
    const KaUInt32 id = indexAt(position);
    KaRxObjectPtr value = this->itemAt(id).getVal();
    if (id + 1 == this->m_items.length())
    {
      this->m_items.removeLast();
    }
    else
    {
      KaRxDictionaryItemImpl& item = this->m_items[id];
      item.setVal(nullptr);
      item.setNextId(m_nFreeHead);
      m_nFreeHead = id;
      ++m_nRemoved;
    }
    this->m_sortedItems.removeAt(position);
    return value;
  }

  // Runs a lookup under the shared lock on a sorted index; sorting needs the exclusive lock, so it
  // happens before the shared hold, and a key change slipping in between sends the lookup round again.
  template <class F>
  auto readSorted(F lookup) const -> decltype(lookup())
  {
    for (;;)
    {
      if (!this->m_bSorted.load())
      {
        KaDicAutoLock<TMutex> lock(mutex());
        this->sort();
      }
      KaDicAutoLockShared<TMutex> lock(mutex());
      if (this->m_bSorted.load())
        return lookup();
    }
  }

  KaUInt32 m_nFreeHead = kFreeListEnd;
  KaUInt32 m_nRemoved = 0;

private:
  KaRxDictionaryIteratorPtr makeIterator(const IdArray* pIndex, bool backward)
  {
    return KaRxObjectImpl<Iterator, KaRxDictionaryIterator>::createObject(this, this->m_items, pIndex, backward);
  }
};

// Case-insensitive keys, always locked: the system-variable dictionaries and the database class lists.
using KaRxDictionaryImplNoCase = KaRxDictionaryImpl<KaString::lessnocase, std::shared_timed_mutex>;
// Case-sensitive keys, locked only while several threads run.
using KaRxDictionaryImplCase = KaRxDictionaryImpl<std::less<KaString>, KaMutexAux>;

#endif
