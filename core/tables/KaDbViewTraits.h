#ifndef KA_DB_VIEW_TRAITS_H
#define KA_DB_VIEW_TRAITS_H

#include "KaDbRenderSettingsEntries.h"
#include "KaCmColor.h"
#include "KaDbObjectId.h"

class KaDbDatabase;
class KaDbObject;
class KaGiViewportTraits;

// What a view hands the graphics system when a view of it is set up; VIEW and VPORT records and
// viewport entities give the same things in the same order.
struct KaDbViewTraitsValues
{
  KaDbObjectId visualStyle;
  KaDbObjectId sun;
  KaDbObjectId background;
  bool defaultLightingOn = false;
  int defaultLightingType = 0;
  KaCmColor ambientLightColor;
  double brightness = 0.0;
  double contrast = 0.0;
  // A viewport's shade plot: used as render settings when it is some.
  KaDbObjectId shadePlot;
};

// The values of a view record or a viewport entity, which share these getters.
template <class View>
KaDbViewTraitsValues kadbViewTraitsValuesOf(const View* pView)
{
  KaDbViewTraitsValues values;
  values.visualStyle = pView->visualStyle();
  values.sun = pView->sunId();
  values.background = pView->background();
  values.defaultLightingOn = pView->isDefaultLightingOn();
  values.defaultLightingType = pView->defaultLightingType();
  values.ambientLightColor = pView->ambientLightColor();
  values.brightness = pView->brightness();
  values.contrast = pView->contrast();
  return values;
}

// Ids left null are not handed on; the render environment and the active render settings of the
// drawing are looked up, never made; the exposure settings of pView (or the defaults) come last.
KA_EXPORT void kadbSetViewportTraits(const KaDbObject* pView, const KaDbViewTraitsValues& values,
                                     KaGiViewportTraits* pTraits);

#endif
