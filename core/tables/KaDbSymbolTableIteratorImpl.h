#ifndef KA_DB_SYMBOL_TABLE_ITERATOR_IMPL_H
#define KA_DB_SYMBOL_TABLE_ITERATOR_IMPL_H

#include "KaDbObjectId.h"

#include <vector>

// The state of a table iterator: a copy of the table's items, the position and the direction.
class KA_EXPORT KaDbSymbolTableIteratorImpl
{
public:
  explicit KaDbSymbolTableIteratorImpl(std::vector<KaDbObjectId> items) : m_items(std::move(items)) {}
  virtual ~KaDbSymbolTableIteratorImpl() = default;

  virtual void start(bool atBeginning, bool skipDeleted);
  virtual bool done() const;
  virtual KaDbObjectId getRecordId() const;
  virtual void step(bool forward, bool skipDeleted);
  virtual bool seek(const KaDbObjectId& id);

private:
  void skip();
  static bool isErased(const KaDbObjectId& id);

  std::vector<KaDbObjectId> m_items;
  int m_position = 0;
  int m_direction = 1;
  bool m_skipErased = true;
};

#endif
