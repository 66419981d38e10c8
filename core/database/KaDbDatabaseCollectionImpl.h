/*
 * Declares the concrete collection: an array of drawing pointers, the mutex guarding it, and a
 * nested reactor that updates both through its owner. The pointers are not owned; an entry goes
 * when its drawing announces its destruction.
 */
#ifndef KA_DB_DATABASE_COLLECTION_IMPL_H
#define KA_DB_DATABASE_COLLECTION_IMPL_H

#include "KaArray.h"
#include "KaDbDatabaseCollection.h"
#include "KaMutex.h"
#include "KaRxEventReactor.h"
#include "KaStaticRxObject.h"

class KaDbDatabase;
using KaDbDatabasePointerArray = KaArray<KaDbDatabase*, KaMemoryAllocator<KaDbDatabase*>>;

// The collection, kept current by a reactor of the event source for as long as it lives.
class KaDbDatabaseCollectionImpl : public KaDbDatabaseCollection
{
public:
  KaDbDatabaseCollectionImpl();
  ~KaDbDatabaseCollectionImpl() override;

  KaRxIteratorPtr newIterator() override;
  int count() override;

private:
  class Reactor : public KaStaticRxObject<KaRxEventReactor>
  {
  public:
    explicit Reactor(KaDbDatabaseCollectionImpl* pOwner) : m_pOwner(pOwner) {}
    void databaseConstructed(KaDbDatabase* pDb) override;
    void databaseToBeDestroyed(KaDbDatabase* pDb) override;

  private:
    KaDbDatabaseCollectionImpl* m_pOwner;
  };

  KaDbDatabasePointerArray m_databases;
  KaMutex m_mutex;
  // Declared last, so it is built after the array and mutex it works on and destroyed before them.
  Reactor m_reactor{this};
};

#endif
