/*
 * Answers the value types' questions by passing each one to the database or to the object naming
 * function, keeping no state.
 */
#include "KaDbValueServicesImpl.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectNames.h"

// The false asks for a lookup only: a handle the database does not know is not given a new id.
KaDbObjectId KaDbValueServicesImpl::getObjectId(KaDbDatabase* pDb, const KaDbHandle& handle)
{
  return pDb->getKaDbObjectId(handle, false, 0);
}

KaDbBaseHostAppServices* KaDbValueServicesImpl::appServices(KaDbDatabase* pDb)
{
  return pDb->appServices();
}

KaString KaDbValueServicesImpl::objectName(const KaDbObject* pObject)
{
  return kaDbGetObjectName(pObject);
}
