#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbTransactionReactor.h"
#include "KaDbUndoFiler.h"
#include "KaDbChangesFlusher.h"
#include "KaDbDatabaseInternal.h"
#include "KaDbObjectImpl.h"
#include "KaGsModel.h"

#include <cstdint>
#include <memory>
#include <utility>

using KaDbDatabaseInternal::filerImpl;

void KaDbDatabase::startTransaction()
{
  KaDbDatabaseImpl* pImpl = m_pDbImpl;
  pImpl->fire_transactionAboutToStart(this);
  ++pImpl->m_nActiveTransactions;
  if (KaDbUndoFiler* pFiler = pImpl->getDbUndoFiler(true))
    filerImpl(pFiler)->startUndoRecord(static_cast<KaUInt32>(pImpl->m_nActiveTransactions));
  pImpl->fire_transactionStarted(this);
}

int KaDbDatabase::endTransaction()
{
  KaDbDatabaseImpl* pImpl = m_pDbImpl;
  if (pImpl->m_nActiveTransactions <= 0)
    return 0;
  pImpl->fire_transactionAboutToEnd(this);
  const KaInt32 t = pImpl->m_nActiveTransactions - 1;
  auto& resident = pImpl->graphicsFlushQueue();
  if (t > 0)
  {
    // Every resident object is brought down to the outer level: an object modified again at a
    // deeper level need not stand at the front of the list, and levels left too high would keep
    // the next transaction at that depth from recording it.
    for (const KaSmartPtr<KaDbObject>& pObject : resident)
      if (!pObject->objectId().isNull())
        KaDbDatabaseImpl::updateTransactionLevels(pObject.get(), t);
  }
  else
  {
    pImpl->fire_endCalledOnOutermostTransaction(this);
    pImpl->setGraphicsFlushEnabled(true);
    while (!resident.empty())
    {
      // Not copied while released: a copy would count as a holder, and every object would be closed
      // twice, once by the release from the transaction and once as the list lets go of it.
      KaDbObject* pObject = resident.back().get();
      KaDbObjectImpl* pObjImpl = KaDbObjectImpl::getImpl(pObject);
      if (!pObject->objectId().isNull() && pObjImpl->isFlagSet(kObjTransactionResident))
      {
        KaDbDatabaseImpl::updateTransactionLevels(pObject, 0);
        KaDbDatabaseImpl::releaseFromTransaction(pObject);
      }
      // Closed off the list: the close may open the owner for write, which joins the list.
      const KaSmartPtr<KaDbObject> pLast = std::move(resident.back());
      resident.pop_back();
    }
    pImpl->destroyChangesFlusher();
  }
  --pImpl->m_nActiveTransactions;
  pImpl->fire_transactionEnded(this);
  return 0;
}

int KaDbDatabase::abortTransaction()
{
  KaDbDatabaseImpl* pImpl = m_pDbImpl;
  const KaInt32 depth = pImpl->m_nActiveTransactions;
  if (depth <= 0)
    return 0;
  pImpl->fire_transactionAboutToAbort(this);
  auto& resident = pImpl->graphicsFlushQueue();
  if (!resident.empty())
  {
    if (KaDbUndoFiler* pFiler = pImpl->getDbUndoFiler(false))
    {
      KaSmartPtr<KaDbUndoFiler> pUndo(filerImpl(pFiler));
      // Nothing of the replay is recorded: an aborted level cannot be redone. A failed replay
      // leaves recording disabled and the transaction as it was.
      disableUndoRecording(true);
      pUndo->undo(static_cast<KaUInt32>(depth));
      disableUndoRecording(false);
    }
    if (depth == 1)
    {
      pImpl->setGraphicsFlushEnabled(true);
      while (!resident.empty())
      {
        // As at the end: no copy while released, and the close made off the list.
        KaDbObject* pObject = resident.back().get();
        if (!pObject->objectId().isNull() && KaDbObjectImpl::getImpl(pObject)->isFlagSet(kObjTransactionResident))
          KaDbDatabaseImpl::releaseFromTransaction(pObject);
        const KaSmartPtr<KaDbObject> pLast = std::move(resident.back());
        resident.pop_back();
      }
    }
  }
  if (depth == 1)
    pImpl->destroyChangesFlusher();
  --pImpl->m_nActiveTransactions;
  pImpl->fire_transactionAborted(this);
  return 0;
}

int KaDbDatabase::numActiveTransactions()
{
  return m_pDbImpl->numActiveTransactions();
}

void KaDbDatabase::addTransactionReactor(KaDbTransactionReactor* pReactor)
{
  m_pDbImpl->addTransactionReactor(pReactor);
}

void KaDbDatabase::removeTransactionReactor(KaDbTransactionReactor* pReactor)
{
  m_pDbImpl->removeTransactionReactor(pReactor);
}

void KaDbDatabase::enableGraphicsFlush(bool enable)
{
  m_pDbImpl->setGraphicsFlushEnabled(enable);
}

void KaDbDatabase::flushGraphics()
{
  KaDbDatabaseImpl* pImpl = m_pDbImpl;
  KaGsCache* pNode = gsNode();
  KaGsModel* pModel = pNode ? pNode->model() : nullptr;
  if (!pImpl->isGraphicsFlushEnabled() || !pModel || pImpl->numActiveTransactions() == 0)
    return;
  for (const KaSmartPtr<KaDbObject>& pObject : pImpl->graphicsFlushQueue())
  {
    if (!pObject->isModifiedGraphics())
      continue;
    // The parent travels as the graphics system's persistent id: the owner's stub.
    pModel->onModified(pObject.get(), reinterpret_cast<std::intptr_t>(static_cast<KaDbStub*>(pObject->ownerId())));
    KaDbObjectImpl::getImpl(pObject.get())->setFlag(kObjModifiedGraphics, false);
  }
}

bool KaDbDatabase::flushAllTransactedChanges()
{
  KaDbDatabaseImpl* pImpl = m_pDbImpl;
  if (pImpl->numActiveTransactions() == 0 || pImpl->graphicsFlushQueue().empty())
    return false;
  if (!pImpl->changesFlusher())
  {
    std::unique_ptr<KaDbChangesFlusher> pFlusher(KaDbChangesFlusher::create(this));
    pImpl->setChangesFlusher(pFlusher.get());
    pFlusher->init();
    pFlusher.release();
  }
  return pImpl->changesFlusher()->flush();
}
