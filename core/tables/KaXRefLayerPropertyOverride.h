#ifndef KA_XREF_LAYER_PROPERTY_OVERRIDE_H
#define KA_XREF_LAYER_PROPERTY_OVERRIDE_H

#include "KaDbObject.h"

// The properties a host changed on a layer that depends on an external reference, so that reloading
// the reference keeps them: a mask (bit n for property n) in the layer's extended data.
class KA_EXPORT KaXRefLayerPropertyOverride
{
public:
  // 0 on/off, 1 frozen, 2 locked, 3 plottable, 4 colour, 5 linetype, 6 lineweight, 7 transparency,
  // 8 plot style, 9 frozen in new viewports, 10 description.
  static void addXRefLayerOverride(KaDbObject* pLayer, int kind);
  static bool hasXRefLayerOverride(const KaDbObject* pLayer, int kind);
  // Process-wide; on at start.
  static void enableRecording(bool on);
  static bool isRecording();
};

// Registers the application name in the database's application-id table (nothing when it is there).
KA_EXPORT void kadbRegisterApplication(KaDbDatabase* pDb, const KaString& name);

#endif
