/*
 * Gives plot settings objects the common plot data interface by forwarding to their own getters
 * and setters. Each method first passes its object through settings, which checks the target
 * before the static cast. Two getters answer by model type instead of by the stored value alone,
 * and the shade plot setters turn a failed result into a KaError.
 */
#include "KaDbAbstractPlotDataForDbPlotSettings.h"
#include "KaDbPlotSettings.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAbstractPlotDataForDbPlotSettings, KaDbAbstractPlotData, KA_RX_NO_CONSTRUCTOR);

namespace
{
const KaDbPlotSettings* settings(const KaRxObject* pObject)
{
  // The check has to precede the cast, which itself verifies nothing at run time.
  kaCheckExtensionTarget(pObject, L"KaDbPlotSettings");
  return static_cast<const KaDbPlotSettings*>(pObject);
}

KaDbPlotSettings* settings(KaRxObject* pObject)
{
  kaCheckExtensionTarget(pObject, L"KaDbPlotSettings");
  return static_cast<KaDbPlotSettings*>(pObject);
}
} // namespace

bool KaDbAbstractPlotDataForDbPlotSettings::useStandardScale(const KaRxObject* p) const
{
  return settings(p)->useStandardScale();
}

double KaDbAbstractPlotDataForDbPlotSettings::customScale(const KaRxObject* p) const
{
  // The quotient is drawing scale as one number: 1 to 50 gives 1 / 50 = 0.02.
  double numerator = 1.0;
  double denominator = 1.0;
  settings(p)->getCustomPrintScale(numerator, denominator);
  return numerator / denominator;
}

void KaDbAbstractPlotDataForDbPlotSettings::setCustomScale(KaRxObject* p, double) const
{
  // The call is made for its check of the target; the value is not stored.
  settings(p);
}

int KaDbAbstractPlotDataForDbPlotSettings::standardScale(const KaRxObject* p) const
{
  return settings(p)->stdScaleType();
}

void KaDbAbstractPlotDataForDbPlotSettings::setStandardScale(KaRxObject* p, int) const
{
  settings(p);
}

KaString KaDbAbstractPlotDataForDbPlotSettings::styleSheet(const KaRxObject* p) const
{
  return settings(p)->getCurrentStyleSheet();
}

void KaDbAbstractPlotDataForDbPlotSettings::setStyleSheet(KaRxObject* p, const KaString&) const
{
  settings(p);
}

int KaDbAbstractPlotDataForDbPlotSettings::shadePlot(const KaRxObject* p) const
{
  const KaDbPlotSettings* pSettings = settings(p);
  // On a paper layout the stored mode is hidden behind 0. A mode set there with setShadePlot is
  // kept, but reads as 0 as long as modelType is false.
  return pSettings->modelType() ? pSettings->shadePlot() : 0;
}

void KaDbAbstractPlotDataForDbPlotSettings::setShadePlot(KaRxObject* p, int mode) const
{
  // The mode is cast without a range check here; whatever setShadePlot does not accept comes back
  // as its result and is thrown.
  if (const KaResult res = settings(p)->setShadePlot(static_cast<KaDbPlotSettings::ShadePlotType>(mode)); res != eOk)
    throw KaError(res);
}

KaDbObjectId KaDbAbstractPlotDataForDbPlotSettings::shadePlotId(const KaRxObject* p) const
{
  return settings(p)->shadePlotId();
}

void KaDbAbstractPlotDataForDbPlotSettings::setShadePlot(KaRxObject* p, int mode, const KaDbObjectId& id) const
{
  if (const KaResult res = settings(p)->setShadePlot(static_cast<KaDbPlotSettings::ShadePlotType>(mode), id);
      res != eOk)
    throw KaError(res);
}

bool KaDbAbstractPlotDataForDbPlotSettings::plotHiddenLines(const KaRxObject* p) const
{
  const KaDbPlotSettings* pSettings = settings(p);
  // The reverse of shadePlot: here the model layout answers false whatever plotHidden says, while
  // a paper layout gives its stored value.
  return !pSettings->modelType() && pSettings->plotHidden();
}

void KaDbAbstractPlotDataForDbPlotSettings::setPlotHiddenLines(KaRxObject* p, bool on) const
{
  settings(p)->setPlotHidden(on);
}

bool KaDbAbstractPlotDataForDbPlotSettings::plotWireframe(const KaRxObject* p) const
{
  return settings(p)->plotWireframe();
}

bool KaDbAbstractPlotDataForDbPlotSettings::plotAsRaster(const KaRxObject* p) const
{
  return settings(p)->plotAsRaster();
}

bool KaDbAbstractPlotDataForDbPlotSettings::plotTransparency(const KaRxObject* p) const
{
  return settings(p)->plotTransparency();
}

void KaDbAbstractPlotDataForDbPlotSettings::setPlotTransparency(KaRxObject* p, bool on) const
{
  settings(p)->setPlotTransparency(on);
}

bool KaDbAbstractPlotDataForDbPlotSettings::plotLineweights(const KaRxObject* p) const
{
  return settings(p)->printLineweights();
}

void KaDbAbstractPlotDataForDbPlotSettings::setPlotLineweights(KaRxObject* p, bool on) const
{
  settings(p)->setPrintLineweights(on);
}

bool KaDbAbstractPlotDataForDbPlotSettings::modelType(const KaRxObject* p) const
{
  return settings(p)->modelType();
}

void KaDbAbstractPlotDataForDbPlotSettings::setModelType(KaRxObject* p, bool model) const
{
  settings(p)->setModelType(model);
}
