#ifndef KA_GEO_DATA_MODULE_H
#define KA_GEO_DATA_MODULE_H

#include "KaRxNamedModule.h"

// The geographic module, loaded by its bare name "KaGeoData": while it is loaded, the core's
// coordinate-system classes and the geographic data class carry its extensions.
class KaGeoDataModule : public KaRxNamedModule<KaRxModule>
{
public:
  static constexpr const wchar_t* kModuleName = L"KaGeoData";

  using KaRxNamedModule::KaRxNamedModule;

  void initApp() override;
  void uninitApp() override;

  // Attaching twice is harmless.
  static void attach();
  static void detach();
};

#endif
