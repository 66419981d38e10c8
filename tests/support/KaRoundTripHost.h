/*
 * Gives a test a host whose round-trip setting it can flip at will, and whose warnings it can
 * check afterwards, because both overloads append what they receive to public vectors.
 */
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
  // Keeps the code alone; the object id is dropped.
  void warning(KaResult result, const KaDbObjectId&) override { warnings.push_back(result); }
  void warning(const char*, const KaString& text) override { texts.push_back(text); }
  bool roundTrip = false;
  std::vector<KaResult> warnings;
  std::vector<KaString> texts;
};

#endif
