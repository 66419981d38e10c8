/*
 * Reads and replaces the long transaction id kept in the database's implementation object; both
 * calls throw eNoDatabase for a null database.
 */
#include "KaDbLongTransactionForDatabase.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbUndoFiler.h"

KaDbObjectId kadbLongTransactionForDatabase(const KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  return KaDbDatabaseImpl::getImpl(pDb)->m_longTransactionId;
}

void kadbSetLongTransactionForDatabase(KaDbDatabase* pDb, const KaDbObjectId& id)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb);
  // Copied before the assignment below, because the undo record must carry the old id.
  const KaDbObjectId previous = pImpl->m_longTransactionId;
  pDb->assertWriteEnabled(false, true);
  if (KaDbUndoFiler* pFiler = pDb->undoFiler())
  {
    pFiler->wrClass(KaDbDatabase::desc());
    pFiler->wrInt16(kKaDbLongTransactionOpcode);
    pFiler->wrSoftPointerId(previous);
  }
  pImpl->m_longTransactionId = id;
}
