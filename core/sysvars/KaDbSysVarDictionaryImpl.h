#ifndef KA_DB_SYS_VAR_DICTIONARY_IMPL_H
#define KA_DB_SYS_VAR_DICTIONARY_IMPL_H

#include "KaRxDictionaryImpl.h"

#include <atomic>
#include <mutex>

// The system-variable dictionary. Its variables are entered on its first use rather than when the core
// starts: most runs (a file conversion among them) never ask for one, and entering the five hundred
// was a sixth of the start. Every operation sees the dictionary full.
class KA_EXPORT KaDbSysVarDictionaryImpl : public KaRxDictionaryImplNoCase
{
public:
  using Fill = void (*)();

  // Enters the variables (through kadbRegisterSysVar, on this same dictionary) on the first operation.
  void setFill(Fill fill) { m_fill = fill; }

  void reserve(KaUInt32 nEntries) override;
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

private:
  void fill() const;

  Fill m_fill = nullptr;
  mutable std::once_flag m_filling;
  mutable std::atomic<bool> m_bFilled{false};
};

#endif
