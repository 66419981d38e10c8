#ifndef KA_ROUND_TRIP_HOST_H
#define KA_ROUND_TRIP_HOST_H

#include "KaDbHostAppServices.h"

#include <vector>

// Host services whose SAVEROUNDTRIP setting a test switches.
class KaRoundTripHost : public KaDbHostAppServices
{
public:
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return nullptr; }
  bool getSAVEROUNDTRIP() const override { return roundTrip; }
  using KaDbHostAppServices::warning;
  void warning(KaResult result, const KaDbObjectId&) override { warnings.push_back(result); }
  bool roundTrip = false;
  std::vector<KaResult> warnings;
};

#endif
