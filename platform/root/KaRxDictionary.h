#ifndef KA_RX_DICTIONARY_H
#define KA_RX_DICTIONARY_H

#include "KaRxDictionaryIterator.h"
#include "KaRxObjectPtr.h"
#include "KaSmartPtr.h"
#include "KaString.h"

namespace KaRx
{
enum DictIterType
{
  kDictSorted = 0,
  kDictCollated = 1,
  kDictReversed = 2
};
}

// String-keyed dictionary of run-time objects whose items keep a stable id.
class KA_EXPORT KaRxDictionary : public KaRxObject
{
public:
  static constexpr KaUInt32 kNoId = 0xFFFFFFFF;

  virtual void reserve(KaUInt32 nEntries);
  virtual KaRxObjectPtr getAt(const KaString& key) const = 0;
  virtual KaRxObjectPtr getAt(KaUInt32 id) const = 0;
  // Returns the previous value stored under the key, or null.
  virtual KaRxObjectPtr putAt(const KaString& key, KaRxObject* pObject, KaUInt32* pId = nullptr) = 0;
  virtual KaRxObjectPtr putAt(KaUInt32 id, KaRxObject* pObject) = 0;
  virtual bool resetKey(KaUInt32 id, const KaString& newKey) = 0;
  virtual KaRxObjectPtr remove(const KaString& key) = 0;
  virtual KaRxObjectPtr remove(KaUInt32 id) = 0;
  virtual bool has(const KaString& key) const = 0;
  virtual bool has(KaUInt32 id) const = 0;
  virtual KaUInt32 idAt(const KaString& key) const = 0;
  virtual KaString keyAt(KaUInt32 id) const = 0;
  virtual KaUInt32 numEntries() const = 0;
  virtual KaRxDictionaryIteratorPtr newIterator(KaRx::DictIterType type = KaRx::kDictSorted) = 0;
  virtual bool isCaseSensitive() const = 0;

  static KaRxClass* desc() { return g_pDesc; }
  static KaRxClass* g_pDesc;
  KaRxClass* isA() const override { return g_pDesc; }
};

using KaRxDictionaryPtr = KaSmartPtr<KaRxDictionary>;

// A plain dictionary of the run-time library, for its own registries; case-sensitive.
KA_EXPORT KaRxDictionaryPtr karxCreateDictionary();

#endif
