#ifndef KA_DB_DICTIONARY_ITERATOR_H
#define KA_DB_DICTIONARY_ITERATOR_H

#include "KaDbObject.h"
#include "KaRxIterator.h"

// Cursor over the live entries of a dictionary in one of its three orders.
class KA_EXPORT KaDbDictionaryIterator : public KaRxIterator
{
public:
  KA_DECLARE_MEMBERS(KaDbDictionaryIterator);

  bool done() const override = 0;
  bool next() override = 0;
  // The current entry opened for read.
  KaRxObjectPtr object() const override;
  virtual KaString name() const = 0;
  virtual KaDbObjectPtr getObject(KaDb::OpenMode mode = KaDb::kForRead) = 0;
  virtual KaDbObjectId objectId() const = 0;
  virtual bool setPosition(const KaDbObjectId& id) = 0;
};

using KaDbDictionaryIteratorPtr = KaSmartPtr<KaDbDictionaryIterator>;

#endif
