#ifndef KA_GEO_DATA_MODULE_H
#define KA_GEO_DATA_MODULE_H

#include "KaRootExport.h"

// Attaches the geographic module's extensions to the core's coordinate-system classes and to the
// geographic data class, and takes them off again. Attaching twice is harmless.
class KA_EXPORT KaGeoDataModule
{
public:
  static void attach();
  static void detach();
};

#endif
