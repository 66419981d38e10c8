#include "TransChangesFlusher.h"

#include "KaDbDatabase.h"
#include "KaDbTransactionQueue.h"
#include "KaDbObject.h"
#include "KaDbObjectImpl.h"

TransChangesFlusher::~TransChangesFlusher()
{
  if (!m_pDb)
    return;
  m_pDb->removeReactor(this);
  // The database must not destroy a flusher that is already gone.
  const KaDbTransactionQueue queue(m_pDb);
  if (queue.flusher() == this)
    queue.setFlusher(nullptr);
}

void TransChangesFlusher::init()
{
  m_pDb->addReactor(this);
  for (const KaSmartPtr<KaDbObject>& pObject : KaDbTransactionQueue(m_pDb).objects())
    m_queue.push_back(pObject.get());
}

bool TransChangesFlusher::flush()
{
  if (m_queue.empty())
    return false;
  while (!m_queue.empty())
  {
    KaDbObject* pObject = m_queue.back();
    fireEvents(pObject);
    m_queue.pop_back();
  }
  return true;
}

void TransChangesFlusher::fireEvents(KaDbObject* pObject)
{
  pObject->assertReadEnabled();
  if (!pObject->isModified())
    return;
  // Closing the change announces it; the transaction still holds the object open for change.
  pObject->downgradeOpen();
  KaDbObjectImpl::getImpl(pObject)->setFlag(kObjWriteEnabled, true);
}

void TransChangesFlusher::objectOpenedForModify(const KaDbDatabase*, const KaDbObject* pObject)
{
  m_queue.push_front(const_cast<KaDbObject*>(pObject));
}

void TransChangesFlusher::goodbye(const KaDbDatabase*)
{
  delete this;
}
