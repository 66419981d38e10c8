#ifndef KA_TRANS_CHANGES_FLUSHER_H
#define KA_TRANS_CHANGES_FLUSHER_H

#include "KaDbChangesFlusher.h"
#include "KaDbDatabaseReactor.h"
#include "KaStaticRxObject.h"

#include <deque>

class KaDbDatabase;
class KaDbObject;

// Announces the modifications of transaction-resident objects before the transaction ends. It
// follows the database so that objects opened for change after a flush are announced by the next.
class KA_EXPORT TransChangesFlusher : public KaStaticRxObject<KaDbDatabaseReactor>, public KaDbChangesFlusher
{
public:
  explicit TransChangesFlusher(KaDbDatabase* pDb) : m_pDb(pDb) {}
  ~TransChangesFlusher() override;

  void init() override;
  bool flush() override;
  static void fireEvents(KaDbObject* pObject);

  void objectOpenedForModify(const KaDbDatabase* pDb, const KaDbObject* pObject) override;
  void goodbye(const KaDbDatabase* pDb) override;

  const std::deque<KaDbObject*>& queue() const { return m_queue; }

private:
  KaDbDatabase* m_pDb;
  std::deque<KaDbObject*> m_queue;
};

#endif
