/*
 * Builds, copies and compares the exposure settings field by field, with the derived photographic
 * class reusing the base copy before adding its own two values. The constructor does just one
 * thing, because the remaining defaults sit on the fields in the class.
 */
#include "KaGiToneOperatorParameters.h"

KaGiToneOperatorParameters::KaGiToneOperatorParameters()
{
  m_whiteColor.setRGB(255, 255, 255);
}

KaGiToneOperatorParameters& KaGiToneOperatorParameters::operator=(const KaGiToneOperatorParameters& other)
{
  // These nine fields are the same ones operator== reads, so a new setting has to be added to both
  // lists.
  m_active = other.m_active;
  m_chromaticAdaptation = other.m_chromaticAdaptation;
  m_colorDifferentiation = other.m_colorDifferentiation;
  m_whiteColor = other.m_whiteColor;
  m_processBackground = other.m_processBackground;
  m_brightness = other.m_brightness;
  m_contrast = other.m_contrast;
  m_midTones = other.m_midTones;
  m_exteriorDaylight = other.m_exteriorDaylight;
  return *this;
}

bool KaGiToneOperatorParameters::operator==(const KaGiToneOperatorParameters& other) const
{
  return m_active == other.m_active && m_chromaticAdaptation == other.m_chromaticAdaptation &&
         m_colorDifferentiation == other.m_colorDifferentiation && m_whiteColor == other.m_whiteColor &&
         m_processBackground == other.m_processBackground && m_brightness == other.m_brightness &&
         m_contrast == other.m_contrast && m_midTones == other.m_midTones &&
         m_exteriorDaylight == other.m_exteriorDaylight;
}

KaGiPhotographicExposureParameters&
KaGiPhotographicExposureParameters::operator=(const KaGiPhotographicExposureParameters& other)
{
  // Without this call the nine inherited settings would keep their old values.
  KaGiToneOperatorParameters::operator=(other);
  m_exposure = other.m_exposure;
  m_whitePoint = other.m_whitePoint;
  return *this;
}
