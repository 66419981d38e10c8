#ifndef KA_PROXY_STUFF_H
#define KA_PROXY_STUFF_H

#include "KaDb.h"

// The stored data record of a proxy object or entity, as far as filing its data needs it: the file
// version and maintenance release the data was written for. The proxy classes supply it.
class KaProxyStuff
{
public:
  virtual ~KaProxyStuff() = default;
  virtual KaDb::DwgVersion drawingFormat(KaDb::MaintReleaseVer* pMaintReleaseVer = nullptr) const = 0;
};

#endif
