#ifndef KA_AP_LONG_TRANSACTION_MANAGER_IMPL_H
#define KA_AP_LONG_TRANSACTION_MANAGER_IMPL_H

#include "KaApLongTransactionDatabaseReactor.h"
#include "KaApLongTransactionManager.h"
#include "KaDbIdPair.h"
#include "KaStaticRxObject.h"

#include <map>
#include <vector>

class KaApLongTransactionReactor;
class KaDbLongTransaction;

class KA_EXPORT KaApLongTransactionManagerImpl : public KaApLongTransactionManager
{
public:
  // A small id mapping kept by key, used on the stack while a check-in exchanges ids.
  class CombinedIdMapping : public KaDbIdMapping
  {
  public:
    using Pairs = std::map<KaDbObjectId, KaDbIdPair>;
    CombinedIdMapping(KaDbDatabase* pDb, KaDb::DeepCloneType context, KaDb::DuplicateRecordCloning drc)
        : m_pDb(pDb), m_context(context), m_drc(drc)
    {
    }
    void assign(const KaDbIdPair& pair) override { m_pairs[pair.key()] = pair; }
    bool compute(KaDbIdPair& pair) const override;
    bool del(const KaDbObjectId& key) override { return m_pairs.erase(key) != 0; }
    KaDbDatabase* origDb() const override { return m_pDb; }
    void setOrigDb(KaDbDatabase* pDb) override { m_pDb = pDb; }
    KaDbDatabase* destDb() const override { return m_pDb; }
    void setDestDb(KaDbDatabase* pDb) override { m_pDb = pDb; }
    KaDbIdMappingIterPtr newIterator() const override;
    KaDbObjectId insertingXrefBlockId() const override { return KaDbObjectId(); }
    KaDb::DeepCloneType deepCloneContext() const override { return m_context; }
    KaDb::DuplicateRecordCloning duplicateRecordCloning() const override { return m_drc; }
    const Pairs& pairs() const { return m_pairs; }

  private:
    Pairs m_pairs;
    KaDbDatabase* m_pDb;
    KaDb::DeepCloneType m_context;
    KaDb::DuplicateRecordCloning m_drc;
  };

  KaApLongTransactionManagerImpl();
  ~KaApLongTransactionManagerImpl() override;

  KaResult checkOut(KaDbObjectId& transactionId, KaDbObjectIdArray& objList, const KaDbObjectId& toBlock,
                    KaDbIdMapping& errorMap, const KaDbObjectId& lockBlkRef) override;
  KaResult checkIn(const KaDbObjectId& transactionId, KaDbIdMapping& errorMap, bool keepObjs) override;
  KaResult abortLongTransaction(const KaDbObjectId& transactionId, bool keepObjs) override;
  KaDbObjectId currentLongTransactionFor(const KaDbDatabase* pDb) const override;
  void addReactor(KaApLongTransactionReactor* pReactor) override;
  void removeReactor(KaApLongTransactionReactor* pReactor) override;
  KaResult addClassFilter(KaRxClass* pClass) override;
  bool isFiltered(KaRxClass* pClass) const override;

  const std::vector<KaApLongTransactionReactor*>& reactors() const { return m_reactors; }
  const std::vector<KaRxClass*>& classFilter() const { return m_classFilter; }

  // The work set cloned back into the origin block; the long transaction's active id map becomes the
  // check-in map.
  static void cloneWorkSet(KaDbLongTransaction* pTransaction, const KaDbObjectIdArray& ids);
  // Each copy takes the id of the source it replaces, references are translated to match, the old contents
  // are erased and the origin block's draw order follows the destination's.
  static void swapClonedWorkset(const std::vector<KaDbIdPair>& savedPairs, KaDbLongTransaction* pTransaction);

private:
  // Ends a refused or aborted edit: the database watch, the reactors, the current long transaction and the
  // long transaction itself; the code given is answered.
  KaResult abortTransaction(KaResult code, KaDbLongTransaction* pTransaction);
  // Reactors told, the destination's transaction aborted (which takes back everything the check-out did there).
  void failedCheckOut(KaSmartPtr<KaDbLongTransaction>& pTransaction, KaDbDatabase* pDest, KaDbObjectId& transactionId);
  std::vector<KaRxClass*> filters() const;
  template <class F>
  void notify(F&& f) const
  {
    const std::vector<KaApLongTransactionReactor*> reactors = m_reactors;
    for (KaApLongTransactionReactor* pReactor : reactors)
      f(pReactor);
  }

  KaStaticRxObject<KaApLongTransactionDatabaseReactor> m_dbReactor;
  std::vector<KaApLongTransactionReactor*> m_reactors;
  // Classes whose objects a check-out leaves out; each entry holds a reference to its descriptor.
  std::vector<KaRxClass*> m_classFilter;
};

#endif
