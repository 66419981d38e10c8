/*
 * Turns each trait call into a short text and appends it to one list, so a test can compare
 * content and order together. Ids go to a second list that only the calls carrying an id extend,
 * and the tone parameters leave two values read from the object passed in.
 */
#ifndef KA_GI_RECORDING_VIEWPORT_TRAITS_H
#define KA_GI_RECORDING_VIEWPORT_TRAITS_H

// Viewport traits that keep each call as one line, in order, so a test can check what a view hands on.

#include "KaCmEntityColor.h"
#include "KaDbObjectId.h"
#include "KaGiToneOperatorParameters.h"
#include "KaGiViewportTraits.h"

#include <string>
#include <vector>

class KaGiRecordingViewportTraits : public KaGiViewportTraits
{
public:
  std::vector<std::string> calls;
  // Not parallel to calls: after a visual style, lighting on and a sun, calls has three entries
  // and ids two, the sun's id being ids[1].
  std::vector<KaDbObjectId> ids;
  // Stays at -1.0 until tone parameters are set.
  double toneBrightness = -1.0;
  bool photographic = false;

  void setVisualStyle(const KaDbObjectId& id) override { idCall("visualStyle", id); }
  void setSun(const KaDbObjectId& id) override { idCall("sun", id); }
  void setBackground(const KaDbObjectId& id) override { idCall("background", id); }
  void setDefaultLightingOn(bool on) override { calls.push_back(on ? "lighting on" : "lighting off"); }
  void setDefaultLightingType(int type) override { calls.push_back("lighting type " + std::to_string(type)); }
  void setAmbientLightColor(const KaCmEntityColor& c) override
  {
    calls.push_back("ambient " + std::to_string(c.colorIndex()));
  }
  // The cast drops the fraction, so 49.9 is logged as "brightness 49"; the contrast is cut
  // likewise.
  void setBrightness(double v) override { calls.push_back("brightness " + std::to_string(static_cast<int>(v))); }
  void setContrast(double v) override { calls.push_back("contrast " + std::to_string(static_cast<int>(v))); }
  void setRenderEnvironment(const KaDbObjectId& id) override { idCall("environment", id); }
  void setRenderSettings(const KaDbObjectId& id) override { idCall("settings", id); }
  void setToneOperatorParameters(const KaGiToneOperatorParameters& p) override
  {
    calls.push_back("tone");
    toneBrightness = p.brightness();
    // True only if the object's run-time class is the photographic one or derives from it.
    photographic = dynamic_cast<const KaGiPhotographicExposureParameters*>(&p) != nullptr;
  }

private:
  void idCall(const char* what, const KaDbObjectId& id)
  {
    calls.push_back(what);
    ids.push_back(id);
  }
};

#endif
