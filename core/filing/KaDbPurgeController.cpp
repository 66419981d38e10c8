#include "KaDbPurgeController.h"

#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbPurgeFiler.h"
#include "KaError.h"

KaDbPurgeController::KaDbPurgeController() = default;

KaDbPurgeController::~KaDbPurgeController() = default;

KaSmartPtr<KaDbObject> KaDbPurgeController::loadObject(KaUInt64)
{
  return KaSmartPtr<KaDbObject>();
}

void KaDbPurgeController::purge(KaDbDatabase* pDb, KaDbPurgeFiler* pFiler)
{
  if (!pDb)
    throw KaError(eNullObjectPointer, KaString(L"database"));
  if (!pFiler)
    throw KaError(eNullObjectPointer, KaString(L"purge filer"));
  // Checked before the database is taken: a controller that had walked nothing would still clear the
  // unchanged-on-disk mark of every stub when it goes.
  KaDbHostAppServices* pHost = pDb->appServices();
  if (!pHost || !pHost->key())
    throw KaError(eNullObjectPointer, KaString(L"header filer"));

  pDb->closeInput();
  setDatabase(pDb);
  // A controller still alive elsewhere may have left marks; a stale ownership mark would keep its
  // object out of the queue and its references unseen.
  clearOwnershipCheckFlags(pDb);
  pFiler->setController(this);
  m_pCurrentNode = nullptr;

  pDb->dwgOutFields(pFiler);
  while (!m_refList.isEmpty())
  {
    const KaDbTypedId next = m_refList.getNextReference();
    m_pCurrentNode = pFiler->hasGraph() ? pFiler->findNode(next.id) : nullptr;
    KaSmartPtr<KaDbObject> pObject;
    if (next.id.openObject(pObject, KaDb::kForRead) == eOk && !pObject.isNull())
      pObject->dwgOut(pFiler);
  }
  m_pCurrentNode = nullptr;
}
