#ifndef KA_DB_SYMBOL_TABLE_ITERATOR_WRAPPER_H
#define KA_DB_SYMBOL_TABLE_ITERATOR_WRAPPER_H

#include "KaDbSymbolTableIterator.h"
#include "KaRxIterator.h"

// A table's records as a run-time iterator for code that knows no symbol tables: each object is the
// record opened for read.
class KA_EXPORT KaDbSymbolTableIteratorWrapper : public KaRxIterator
{
public:
  static KaRxIteratorPtr createObject(const KaSmartPtr<KaDbSymbolTableIterator>& pIterator);

  bool done() const override;
  bool next() override;
  KaRxObjectPtr object() const override;

protected:
  explicit KaDbSymbolTableIteratorWrapper(const KaSmartPtr<KaDbSymbolTableIterator>& pIterator)
      : m_pIterator(pIterator)
  {
  }

private:
  KaSmartPtr<KaDbSymbolTableIterator> m_pIterator;
};

#endif
