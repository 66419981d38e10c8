/*
 * Defines how run-time collections are walked: a caller tests done(), reads object() and calls
 * next() until no item remains.
 */
#ifndef KA_RX_ITERATOR_H
#define KA_RX_ITERATOR_H

#include "KaRxObjectPtr.h"
#include "KaSmartPtr.h"

class KA_EXPORT KaRxIterator : public KaRxObject
{
public:
  virtual bool done() const = 0;
  // Advances; returns whether an item remains.
  virtual bool next() = 0;
  virtual KaRxObjectPtr object() const = 0;

  static KaRxClass* desc() { return g_pDesc; }
  static KaRxClass* g_pDesc;
  KaRxClass* isA() const override { return g_pDesc; }
};

using KaRxIteratorPtr = KaSmartPtr<KaRxIterator>;

#endif
