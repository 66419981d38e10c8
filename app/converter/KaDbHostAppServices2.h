#ifndef KA_DB_HOST_APP_SERVICES2_H
#define KA_DB_HOST_APP_SERVICES2_H

#include "KaDbHostAppServices.h"

#include <mutex>

// Host services that hand out the program's drawing-header filer.
class KaDbHostAppServices2 : public KaDbHostAppServices
{
public:
  // The one constant header filer of the program; waits while another thread holds the header lock.
  KaDbKey* key() override;

protected:
  std::recursive_mutex m_headerMutex;
};

#endif
