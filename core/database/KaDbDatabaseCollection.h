#ifndef KA_DB_DATABASE_COLLECTION_H
#define KA_DB_DATABASE_COLLECTION_H

#include "KaRxIterator.h"
#include "KaRxObject.h"

// The drawings alive in the process, as the event source announces them. The core neither registers
// the class nor makes a collection: a host that wants one registers the class, creates an instance
// and places it in the system registry under the class name.
class KA_EXPORT KaDbDatabaseCollection : public KaRxObject
{
public:
  static KaRxClass* g_pDesc;
  static KaRxClass* desc() { return g_pDesc; }
  KaRxClass* isA() const override { return g_pDesc; }
  KaRxObject* queryX(const KaRxClass* pClass) const override;
  // 314 when registered already.
  static void rxInit();
  static void rxUninit();
  static KaRxObjectPtr pseudoConstructor();

  // Holds the collection locked until the iterator goes.
  virtual KaRxIteratorPtr newIterator() = 0;
  virtual int count() = 0;
};

// The collection in the system registry, or null; no reference is added.
KA_EXPORT KaDbDatabaseCollection* kadbDatabaseCollection();

#endif
