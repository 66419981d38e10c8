#ifndef KA_DB_DATABASE_ITERATOR_IMPL_H
#define KA_DB_DATABASE_ITERATOR_IMPL_H

#include "KaDbDatabaseCollectionImpl.h"

// Walks the collection while holding it locked: other threads that make or destroy drawings wait.
class KaDbDatabaseIteratorImpl : public KaRxIterator
{
public:
  KaDbDatabaseIteratorImpl(const KaDbDatabasePointerArray* pDatabases, KaMutex* pMutex);
  ~KaDbDatabaseIteratorImpl() override;

  bool done() const override;
  bool next() override;
  KaRxObjectPtr object() const override;

private:
  KaUInt32 m_position = 0;
  const KaDbDatabasePointerArray* m_pDatabases;
  KaMutex* m_pMutex;
};

#endif
