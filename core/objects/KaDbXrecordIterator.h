#ifndef KA_DB_XRECORD_ITERATOR_H
#define KA_DB_XRECORD_ITERATOR_H

#include "KaResBuf.h"

#include <memory>

class KaDbDatabase;
class KaDbXrecordIteratorImpl;

// Cursor over the items of an xrecord's block; it owns its cursor implementation, not the block.
class KA_EXPORT KaDbXrecordIterator : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbXrecordIterator);

  explicit KaDbXrecordIterator(KaDbXrecordIteratorImpl* pImpl = nullptr);
  ~KaDbXrecordIterator() override;

  void start();
  bool done() const;
  // The current item's group code; 67 when done.
  int curRestype() const;
  // False when done; else moves past the current item and answers whether an item follows.
  bool next();
  // The current item as a new buffer; null for a code without value type. The database is not used.
  KaResBufPtr getCurResbuf(KaDbDatabase* pDb = nullptr) const;

private:
  std::unique_ptr<KaDbXrecordIteratorImpl> m_pImpl;
};

using KaDbXrecordIteratorPtr = KaSmartPtr<KaDbXrecordIterator>;

#endif
