/*
 * Passes a view's display properties to a graphics traits object and fills the gaps from settings
 * of the drawing. Render settings come from the first source that yields an id: the view's shade
 * plot when its class qualifies, then the active RapidRT settings, then the other active render
 * settings. A null traits pointer ends the call at once, and a null view means the lookups run
 * with a null database and no tone operator parameters are sent.
 */
#include "KaDbViewTraits.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbRenderSettingsEntries.h"
#include "KaDbToneOperatorParameters.h"
#include "KaGiViewportTraits.h"
#include "KaRxClass.h"

namespace
{
// Render settings of every renderer derive from one class of that name, or are named after it.
bool isRenderSettings(const KaDbObjectId& id)
{
  KaDbObjectPtr pObject = id.openObject(KaDb::kForRead);
  if (pObject.isNull())
    return false;
  // The class and then its ancestors are tried, so a derived class qualifies through a parent even
  // when its own name ends differently.
  for (const KaRxClass* pClass = pObject->isA(); pClass; pClass = pClass->myParent())
  {
    const KaString& name = pClass->name();
    const KaString tail(L"RenderSettings");
    if (name.getLength() >= tail.getLength() && name.right(tail.getLength()) == tail)
      return true;
  }
  return false;
}
} // namespace

void kadbSetViewportTraits(const KaDbObject* pView, const KaDbViewTraitsValues& values, KaGiViewportTraits* pTraits)
{
  if (!pTraits)
    return;
  if (!values.visualStyle.isNull())
    pTraits->setVisualStyle(values.visualStyle);
  if (!values.sun.isNull())
    pTraits->setSun(values.sun);
  if (!values.background.isNull())
    pTraits->setBackground(values.background);
  pTraits->setDefaultLightingOn(values.defaultLightingOn);
  if (values.defaultLightingOn)
    pTraits->setDefaultLightingType(values.defaultLightingType);
  pTraits->setAmbientLightColor(values.ambientLightColor.entityColor());
  pTraits->setBrightness(values.brightness);
  pTraits->setContrast(values.contrast);
  KaDbDatabase* pDb = pView ? pView->database() : nullptr;
  if (const KaDbObjectId environment = kadbGetRenderEnvironmentObjectId(pDb); !environment.isNull())
    pTraits->setRenderEnvironment(environment);
  KaDbObjectId settings;
  // A shade plot may refer to another kind of object; settings then stays null and the lookups
  // below decide.
  if (values.shadePlot.isValid() && isRenderSettings(values.shadePlot))
    settings = values.shadePlot;
  if (settings.isNull())
    settings = kadbGetActiveRenderRapidRTSettingsObjectId(pDb);
  if (settings.isNull())
    settings = kadbGetActiveRenderSettingsObjectId(pDb);
  if (!settings.isNull())
    pTraits->setRenderSettings(settings);
  if (pView)
    kadbTransmitToneOperatorParameters(pView, pTraits);
}
