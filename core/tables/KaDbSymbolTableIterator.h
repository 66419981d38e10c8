#ifndef KA_DB_SYMBOL_TABLE_ITERATOR_H
#define KA_DB_SYMBOL_TABLE_ITERATOR_H

#include "KaDbSymbolTableRecord.h"

#include <memory>

class KaDbSymbolTableIteratorImpl;

// A cursor over a table's records in stored order, optionally past erased ones (holes count as erased).
class KA_EXPORT KaDbSymbolTableIterator : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbSymbolTableIterator);

  explicit KaDbSymbolTableIterator(KaDbSymbolTableIteratorImpl* pImpl = nullptr);
  ~KaDbSymbolTableIterator() override;

  virtual void start(bool atBeginning = true, bool skipDeleted = true);
  virtual bool done() const;
  virtual KaDbObjectId getRecordId() const;
  // Null when the record does not open.
  virtual KaSmartPtr<KaDbSymbolTableRecord> getRecord(KaDb::OpenMode mode = KaDb::kForRead,
                                                      bool openErasedRecord = false) const;
  virtual void step(bool forward = true, bool skipDeleted = true);
  // False, with the position unchanged, when the table does not hold the id.
  virtual bool seek(const KaDbObjectId& id);
  virtual bool seek(const KaDbSymbolTableRecord* pRecord);

protected:
  std::unique_ptr<KaDbSymbolTableIteratorImpl> m_pImpl;
};

using KaDbSymbolTableIteratorPtr = KaSmartPtr<KaDbSymbolTableIterator>;

#endif
