#ifndef KA_DB_BASE_HOST_APP_SERVICES_H
#define KA_DB_BASE_HOST_APP_SERVICES_H

#include "KaRxClassList.h"

// Host-application services common to every database kind; the database core derives its own.
class KA_EXPORT KaDbBaseHostAppServices : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaDbBaseHostAppServices);
};

#endif
