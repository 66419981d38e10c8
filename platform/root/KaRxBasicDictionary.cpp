// The run-time library's own dictionary for its registries: ids stay stable, removed ids are reused.
#include "KaRxDictionary.h"
#include "KaRxObjectImpl.h"

#include <algorithm>
#include <map>
#include <vector>

KaRxClass* KaRxDictionary::g_pDesc = nullptr;
KaRxClass* KaRxIterator::g_pDesc = nullptr;
KaRxClass* KaRxDictionaryIterator::g_pDesc = nullptr;

void KaRxDictionary::reserve(KaUInt32) {}

namespace
{
// An id is a position in m_items, and m_index leads from a key to that position. Removal empties
// the slot and puts its id on m_free instead of moving the other items, which is what keeps their
// ids stable.
class KaRxBasicDictionary : public KaRxDictionary
{
public:
  KaRxObjectPtr getAt(const KaString& key) const override
  {
    auto it = m_index.find(key);
    return it == m_index.end() ? KaRxObjectPtr() : m_items[it->second].value;
  }
  KaRxObjectPtr getAt(KaUInt32 id) const override
  {
    return id < m_items.size() ? m_items[id].value : KaRxObjectPtr();
  }
  // Replaces the object of a known key under its old id, or adds a new entry. Returns the object
  // held before, null for a new key.
  KaRxObjectPtr putAt(const KaString& key, KaRxObject* pObject, KaUInt32* pId) override
  {
    KaRxObjectPtr pPrevious;
    KaUInt32 id;
    // One walk down the tree finds the key or where it goes (a class registered at start is new).
    auto it = m_index.lower_bound(key);
    if (it != m_index.end() && !(key < it->first))
    {
      id = it->second;
      pPrevious = m_items[id].value;
      m_items[id].value = pObject;
    }
    else
    {
      // The id freed last is used first: with slots 0 to 2 filled and 1 removed, the next new key
      // gets 1, not 3.
      if (!m_free.empty())
      {
        id = m_free.back();
        m_free.pop_back();
        m_items[id] = {key, KaRxObjectPtr(pObject)};
      }
      else
      {
        id = static_cast<KaUInt32>(m_items.size());
        m_items.push_back({key, KaRxObjectPtr(pObject)});
      }
      // The search position is still valid as a hint, since the map has not changed since
      // lower_bound.
      m_index.emplace_hint(it, key, id);
    }
    if (pId)
      *pId = id;
    return pPrevious;
  }
  // Only replaces: an id that is out of range or emptied throws, because there is no key to file a
  // new entry under.
  KaRxObjectPtr putAt(KaUInt32 id, KaRxObject* pObject) override
  {
    if (id >= m_items.size() || m_items[id].value.isNull())
      throw KaError(eKeyNotFound);
    KaRxObjectPtr pPrevious = m_items[id].value;
    m_items[id].value = pObject;
    return pPrevious;
  }
  bool resetKey(KaUInt32 id, const KaString& newKey) override
  {
    if (id >= m_items.size() || m_items[id].value.isNull())
      return false;
    // The old key must leave the index before the item's key is overwritten, as the item holds the
    // only copy used to find it.
    m_index.erase(m_items[id].key);
    m_items[id].key = newKey;
    m_index[newKey] = id;
    return true;
  }
  KaRxObjectPtr remove(const KaString& key) override
  {
    auto it = m_index.find(key);
    if (it == m_index.end())
      return KaRxObjectPtr();
    const KaUInt32 id = it->second;
    m_index.erase(it);
    // This reference keeps the object alive for the caller while the slot lets go of it.
    KaRxObjectPtr pPrevious = m_items[id].value;
    m_items[id].value.release();
    m_free.push_back(id);
    return pPrevious;
  }
  KaRxObjectPtr remove(KaUInt32 id) override
  {
    if (id >= m_items.size() || m_items[id].value.isNull())
      return KaRxObjectPtr();
    // Going through the key keeps the index, the slot and the free list in step.
    return remove(KaString(m_items[id].key));
  }
  bool has(const KaString& key) const override { return m_index.count(key) != 0; }
  bool has(KaUInt32 id) const override { return id < m_items.size() && !m_items[id].value.isNull(); }
  KaUInt32 idAt(const KaString& key) const override
  {
    auto it = m_index.find(key);
    return it == m_index.end() ? kNoId : it->second;
  }
  KaString keyAt(KaUInt32 id) const override
  {
    if (id >= m_items.size())
      throw KaError_InvalidIndex();
    // Removal leaves the key in the slot, so a freed id still answers with its old key until the
    // slot is reused.
    return m_items[id].key;
  }
  KaUInt32 numEntries() const override { return static_cast<KaUInt32>(m_index.size()); }
  KaRxDictionaryIteratorPtr newIterator(KaRx::DictIterType type) override;
  bool isCaseSensitive() const override { return true; }

  struct Item
  {
    KaString key;
    KaRxObjectPtr value;
  };
  std::vector<Item> m_items;
  std::map<KaString, KaUInt32> m_index;
  std::vector<KaUInt32> m_free;
};

// Walks a snapshot of the live ids, so that the dictionary may change while it runs.
class KaRxBasicDictionaryIterator : public KaRxDictionaryIterator
{
public:
  KaRxBasicDictionaryIterator(KaRxBasicDictionary* pDict, std::vector<KaUInt32> ids)
      : m_pDict(pDict), m_ids(std::move(ids))
  {
  }
  bool done() const override { return m_pos >= m_ids.size(); }
  bool next() override
  {
    if (done())
      return false;
    // The iterator starts on the first entry, so a loop reads first and then calls next(), which
    // tells whether another entry follows.
    ++m_pos;
    return !done();
  }
  // An entry removed since the snapshot gives null here, while the walk still stops at its id.
  KaRxObjectPtr object() const override { return done() ? KaRxObjectPtr() : m_pDict->getAt(m_ids[m_pos]); }
  KaString getKey() const override
  {
    if (done())
      throw KaError_InvalidIndex();
    return m_pDict->keyAt(m_ids[m_pos]);
  }
  KaUInt32 id() const override
  {
    if (done())
      throw KaError_InvalidIndex();
    return m_ids[m_pos];
  }

private:
  // Holding a smart pointer keeps the dictionary alive as long as the iterator.
  KaSmartPtr<KaRxBasicDictionary> m_pDict;
  std::vector<KaUInt32> m_ids;
  std::size_t m_pos = 0;
};

// Sorted follows the keys, collated the ids upwards and reversed the ids downwards. With "b" put
// first as id 0 and "a" as id 1, these give 1, 0, then 0, 1, then 1, 0. Any other type gives a
// null iterator.
KaRxDictionaryIteratorPtr KaRxBasicDictionary::newIterator(KaRx::DictIterType type)
{
  std::vector<KaUInt32> ids;
  if (type == KaRx::kDictSorted)
  {
    for (const auto& entry : m_index)
      ids.push_back(entry.second);
  }
  else if (type == KaRx::kDictCollated || type == KaRx::kDictReversed)
  {
    for (KaUInt32 i = 0; i < m_items.size(); ++i)
      if (!m_items[i].value.isNull())
        ids.push_back(i);
    if (type == KaRx::kDictReversed)
      std::reverse(ids.begin(), ids.end());
  }
  else
    return KaRxDictionaryIteratorPtr();
  return KaRxObjectImpl<KaRxBasicDictionaryIterator, KaRxDictionaryIterator>::createObject(this, std::move(ids));
}
} // namespace

KaRxDictionaryPtr karxCreateDictionary()
{
  return KaRxObjectImpl<KaRxBasicDictionary, KaRxDictionary>::createObject();
}
