#ifndef KA_GI_VIEWPORT_TRAITS_H
#define KA_GI_VIEWPORT_TRAITS_H

#include "KaGiDrawableTraits.h"

class KaCmEntityColor;
class KaDbObjectId;
class KaGiToneOperatorParameters;

// What a view (a viewport or a view record) hands the graphics system before a view of it is set up:
// its scene, lighting and rendering.
class KaGiViewportTraits : public KaGiDrawableTraits
{
public:
  static KaGiViewportTraits* cast(KaGiDrawableTraits* pTraits) { return dynamic_cast<KaGiViewportTraits*>(pTraits); }

  virtual void setVisualStyle(const KaDbObjectId& visualStyleId) = 0;
  virtual void setSun(const KaDbObjectId& sunId) = 0;
  virtual void setBackground(const KaDbObjectId& backgroundId) = 0;
  virtual void setDefaultLightingOn(bool on) = 0;
  virtual void setDefaultLightingType(int type) = 0;
  virtual void setAmbientLightColor(const KaCmEntityColor& color) = 0;
  virtual void setBrightness(double brightness) = 0;
  virtual void setContrast(double contrast) = 0;
  virtual void setRenderEnvironment(const KaDbObjectId& environmentId) = 0;
  virtual void setRenderSettings(const KaDbObjectId& settingsId) = 0;
  virtual void setToneOperatorParameters(const KaGiToneOperatorParameters& parameters) = 0;
};

#endif
