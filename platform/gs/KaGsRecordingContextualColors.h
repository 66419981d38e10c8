#ifndef KA_GS_RECORDING_CONTEXTUAL_COLORS_H
#define KA_GS_RECORDING_CONTEXTUAL_COLORS_H

#include "KaGiContextualColors.h"

// The stand-in's contextual colours: a kind (none at first) and the number of times they were filled.
// Installed, they are what the graphics system makes under the name "KaGiContextualColorsImpl".
class KA_EXPORT KaGsRecordingContextualColors : public KaGiContextualColors
{
public:
  int contextualColorsType() const override { return m_type; }
  void setContextualColorsType(int type) override { m_type = type; }
  void update() override { ++m_updates; }
  int updates() const { return m_updates; }

  static void install();
  static void uninstall();

private:
  int m_type = -1;
  int m_updates = 0;
};

#endif
