/*
 * Extends the base iterator's walk with the key and id of the current dictionary entry, to be read
 * beside object().
 */
#ifndef KA_RX_DICTIONARY_ITERATOR_H
#define KA_RX_DICTIONARY_ITERATOR_H

#include "KaRxIterator.h"
#include "KaString.h"

class KA_EXPORT KaRxDictionaryIterator : public KaRxIterator
{
public:
  virtual KaString getKey() const = 0;
  virtual KaUInt32 id() const = 0;

  static KaRxClass* desc() { return g_pDesc; }
  static KaRxClass* g_pDesc;
  KaRxClass* isA() const override { return g_pDesc; }
};

using KaRxDictionaryIteratorPtr = KaSmartPtr<KaRxDictionaryIterator>;

#endif
