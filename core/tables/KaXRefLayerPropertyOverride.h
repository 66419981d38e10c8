#ifndef KA_XREF_LAYER_PROPERTY_OVERRIDE_H
#define KA_XREF_LAYER_PROPERTY_OVERRIDE_H

#include "KaDbObject.h"

class KaDbBlockReference;

// The properties a host changed on a layer that depends on an external reference, so that reloading
// the reference keeps them: a mask (bit n for property n) in the layer's extended data.
class KA_EXPORT KaXRefLayerPropertyOverride
{
public:
  // 0 on/off, 1 frozen, 2 locked, 3 plottable, 4 colour, 5 linetype, 6 lineweight, 7 transparency,
  // 8 plot style, 9 frozen in new viewports, 10 description.
  enum XRefLayerPropertyOverrideType
  {
    kOn = 0,
    kFrozen,
    kLocked,
    kPlotable,
    kColor,
    kLinetype,
    kLineweight,
    kTransparency,
    kPlotStyle,
    kNewViewportFrozen,
    kDescription,
    kTypeCount
  };

  // Nothing while recording is off or the drawing loads or converts.
  static void addXRefLayerOverride(KaDbObject* pLayer, int type);
  static void addXRefLayerOverride(const KaDbObjectId& layerId, int type);
  // With a recorded mask, its bit; without one, whether the layer differs from its source layer in the
  // loaded referenced drawing (false when there is none).
  static bool hasXRefLayerOverride(const KaDbObjectId& layerId, int type);
  static bool hasAnyXRefLayerOverrides(const KaDbObjectId& layerId);
  static bool hasAnyXRefLayerOverrides(KaDbDatabase* pDb);
  // Whether a layer of the reference's loaded drawing, as the host lists it, has any override; false when
  // the referenced block has no loaded drawing. (Defined with the external references, above the blocks.)
  static bool hasXRefLayerOverride(const KaDbBlockReference* pReference);
  // The bit cleared in a recorded mask.
  static void removeXRefLayerOverride(const KaDbObjectId& layerId, int type);
  static void removeXRefLayerOverride(KaDbDatabase* pDb, int type);
  // A mask of 0 recorded: every test answers false from then on.
  static void removeXRefLayerOverrides(const KaDbObjectId& layerId);
  static void removeXRefLayerOverrides(KaDbDatabase* pDb);
  // Process-wide; on at start.
  static bool isXRefLayerPropertyOverrideRecordingEnabled();
  static void enableXRefLayerPropertyOverrideRecording();
  static void disableXRefLayerPropertyOverrideRecording();

  // The loaded drawing of a reference block, answered by the block records once installed.
  using XrefDatabaseQuery = KaDbDatabase* (*)(const KaDbObjectId& blockId);
  static void setXrefDatabaseQuery(XrefDatabaseQuery pQuery);
};

// Registers the application name in the database's application-id table (nothing when it is there).
KA_EXPORT void kadbRegisterApplication(KaDbDatabase* pDb, const KaString& name);

#endif
