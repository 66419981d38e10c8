/*
 * Holds the exposure settings of a view as plain values behind setters and getters, in a tone
 * operator class and a photographic class derived from it. A new object is usable at once: field
 * initialisers and the constructor fill in the defaults, and a caller then overrides what it
 * knows. The setters store what they are given without a range check, so limits are the caller's
 * business. The static aliases at the end give both classes a form that can live on the stack.
 */
#ifndef KA_GI_TONE_OPERATOR_PARAMETERS_H
#define KA_GI_TONE_OPERATOR_PARAMETERS_H

#include "KaCmEntityColor.h"
#include "KaRxClassList.h"
#include "KaStaticRxObject.h"

// Exposure settings of a view: how rendered light values map to screen colours.
class KA_EXPORT KaGiToneOperatorParameters : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaGiToneOperatorParameters);

public:
  enum ExteriorDaylightMode
  {
    kDaylightOff = 0,
    kDaylightOn = 1,
    kDaylightAuto = 2
  };

  // Values a stored setting lacks keep these.
  KaGiToneOperatorParameters();
  // Copies the settings but does not assign the KaRxObject base.
  KaGiToneOperatorParameters& operator=(const KaGiToneOperatorParameters& other);
  // Doubles are compared exactly, so brightness 50.0 and 50.0000001 count as different.
  bool operator==(const KaGiToneOperatorParameters& other) const;

  void setIsActive(bool active) { m_active = active; }
  bool isActive() const { return m_active; }
  void setChromaticAdaptation(bool on) { m_chromaticAdaptation = on; }
  bool chromaticAdaptation() const { return m_chromaticAdaptation; }
  void setColorDifferentiation(bool on) { m_colorDifferentiation = on; }
  bool colorDifferentiation() const { return m_colorDifferentiation; }
  void setWhiteColor(const KaCmEntityColor& color) { m_whiteColor = color; }
  // Returns a copy, so changing the result leaves the settings alone; use setWhiteColor to store a
  // colour.
  KaCmEntityColor whiteColor() const { return m_whiteColor; }
  void setProcessBackground(bool on) { m_processBackground = on; }
  bool processBackground() const { return m_processBackground; }
  void setBrightness(double value) { m_brightness = value; }
  double brightness() const { return m_brightness; }
  void setContrast(double value) { m_contrast = value; }
  double contrast() const { return m_contrast; }
  void setMidTones(double value) { m_midTones = value; }
  double midTones() const { return m_midTones; }
  void setExteriorDaylight(ExteriorDaylightMode mode) { m_exteriorDaylight = mode; }
  ExteriorDaylightMode exteriorDaylight() const { return m_exteriorDaylight; }

private:
  bool m_active = true;
  bool m_chromaticAdaptation = false;
  bool m_colorDifferentiation = false;
  // Has no initialiser here because the constructor sets it to 255, 255, 255.
  KaCmEntityColor m_whiteColor;
  bool m_processBackground = false;
  double m_brightness = 50.0;
  double m_contrast = 50.0;
  double m_midTones = 1.0;
  ExteriorDaylightMode m_exteriorDaylight = kDaylightAuto;
};

// Photographic exposure: an exposure value and a white point on top of the tone operator's.
class KA_EXPORT KaGiPhotographicExposureParameters : public KaGiToneOperatorParameters
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaGiPhotographicExposureParameters);

public:
  // Hides the base operator=, so a plain tone operator object cannot be assigned directly to a
  // photographic one.
  KaGiPhotographicExposureParameters& operator=(const KaGiPhotographicExposureParameters& other);

  void setExposure(double value) { m_exposure = value; }
  double exposure() const { return m_exposure; }
  void setWhitePoint(double kelvin) { m_whitePoint = kelvin; }
  double whitePoint() const { return m_whitePoint; }

private:
  double m_exposure = 8.8;
  double m_whitePoint = 6500.0;
};

// Settings on the stack, with the defaults: counting references does nothing.
using KaGiToneOperatorParametersStatic = KaStaticRxObject<KaGiToneOperatorParameters>;
using KaGiPhotographicExposureParametersStatic = KaStaticRxObject<KaGiPhotographicExposureParameters>;

#endif
