/*
 * Checks the database and lets its implementation object supply the block.
 */
#include "KaDbXrefDeadEnd.h"

#include "KaDbDatabaseImpl.h"
#include "KaError.h"

KaDbObjectId KaDbXrefDeadEnd::blockOf(KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  return KaDbDatabaseImpl::getImpl(pDb)->deadendXrefBlock(pDb);
}
