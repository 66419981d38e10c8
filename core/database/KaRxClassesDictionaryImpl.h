#ifndef KA_RX_CLASSES_DICTIONARY_IMPL_H
#define KA_RX_CLASSES_DICTIONARY_IMPL_H

#include "KaRxDictionary.h"

#include <map>
#include <shared_mutex>
#include <vector>

// The drawing's class list: item i is class number 500 + i. Removing a class leaves a hole (a null
// value) so that the numbers of the classes after it stay; names are compared without case.
class KA_EXPORT KaRxClassesDictionaryImpl : public KaRxDictionary
{
public:
  KaRxObjectPtr getAt(const KaString& key) const override;
  KaRxObjectPtr getAt(KaUInt32 id) const override;
  KaRxObjectPtr putAt(const KaString& key, KaRxObject* pObject, KaUInt32* pId = nullptr) override;
  KaRxObjectPtr putAt(KaUInt32 id, KaRxObject* pObject) override;
  bool resetKey(KaUInt32 id, const KaString& newKey) override;
  KaRxObjectPtr remove(const KaString& key) override;
  KaRxObjectPtr remove(KaUInt32 id) override;
  bool has(const KaString& key) const override;
  bool has(KaUInt32 id) const override;
  KaUInt32 idAt(const KaString& key) const override;
  KaString keyAt(KaUInt32 id) const override;
  KaUInt32 numEntries() const override;
  KaRxDictionaryIteratorPtr newIterator(KaRx::DictIterType type = KaRx::kDictSorted) override;
  bool isCaseSensitive() const override { return false; }

  // Items, holes included.
  KaUInt32 itemCount() const;
  // A new last item holding the same value as the name's current item; the name then points at it.
  KaUInt32 appendAgain(const KaString& key);
  // A new last item that no name finds: fills the numbers a file skips.
  void appendUnnamed(KaRxObject* pObject);
  void removeAll();

private:
  struct Item
  {
    KaString key;
    KaRxObjectPtr value;
  };
  KaRxObjectPtr removeLocked(std::map<KaString, KaUInt32, KaString::lessnocase>::iterator it);

  mutable std::shared_timed_mutex m_lock;
  std::vector<Item> m_items;
  std::map<KaString, KaUInt32, KaString::lessnocase> m_index;
};

#endif
