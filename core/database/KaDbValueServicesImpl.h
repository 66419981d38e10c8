#ifndef KA_DB_VALUE_SERVICES_IMPL_H
#define KA_DB_VALUE_SERVICES_IMPL_H

#include "KaDbValueServices.h"

// The database's answers to the value types below it.
class KaDbValueServicesImpl : public KaDbValueServices
{
public:
  KaDbObjectId getObjectId(KaDbDatabase* pDb, const KaDbHandle& handle) override;
  KaDbBaseHostAppServices* appServices(KaDbDatabase* pDb) override;
  KaString objectName(const KaDbObject* pObject) override;
};

#endif
