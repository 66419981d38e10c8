/*
 * Reads and changes the plot settings of a viewport entity that is handed in as a plain runtime
 * object. The accessors first cast that object and throw when it is no viewport, so a wrong object
 * fails before a value is read or written. Custom scale, style sheet, shade plot and hidden lines
 * then go straight to the viewport, standard scales pass through one table read in both
 * directions, and transparency and lineweights go through the viewport's layout, opened for that
 * call. The code here keeps no state between calls.
 */
#include "KaDbAbstractPlotDataForDbViewport.h"
#include "KaDbLayout.h"
#include "KaDbViewport.h"
#include "KaDbViewportImpl.h"
#include "KaError.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAbstractPlotDataForDbViewport, KaDbAbstractPlotData, KA_RX_NO_CONSTRUCTOR);

namespace
{
// Viewport standard scale type of each plot-settings type 0..34; 33 (1000:1) has none.
constexpr int kViewportTypeOf[35] = {0,  19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 32, 33, 34, 2, 3,
                                     4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, -1, 31};

// The result is not counted: the smart pointer from the cast ends with the statement, so the
// caller's own hold on the object has to outlast the use of the pointer. Callers need no null
// test, because a failed cast throws.
const KaDbViewport* viewport(const KaRxObject* pObject)
{
  const KaDbViewport* p = KaDbViewport::cast(pObject).get();
  if (!p)
    throw KaError(eNotThatKindOfClass, KaString(L"not a viewport"));
  return p;
}

KaDbViewport* viewport(KaRxObject* pObject)
{
  KaDbViewport* p = KaDbViewport::cast(pObject).get();
  if (!p)
    throw KaError(eNotThatKindOfClass, KaString(L"not a viewport"));
  return p;
}

// Null stands for three cases alike: a viewport without a layout id, an id that opens as something
// other than a layout, and an open that fails with a KaError. Other exceptions pass through.
KaDbLayoutPtr layoutOf(const KaDbViewport* pViewport, KaDb::OpenMode mode)
{
  const KaDbObjectId id = KaDbViewportImpl::layoutId(pViewport);
  if (id.isNull())
    return KaDbLayoutPtr();
  try
  {
    return KaDbLayout::cast(id.openObject(mode).get());
  }
  catch (const KaError&)
  {
    return KaDbLayoutPtr();
  }
}
} // namespace

int KaDbAbstractPlotDataForDbViewport::plotSettingsScaleOf(int viewportType)
{
  // Searches the table from value to index: viewport type 2 is found at index 16 and type 31 at
  // index 34. A type that is not in the table falls back to 16, which maps to 2 again.
  for (int i = 0; i < 35; ++i)
    if (kViewportTypeOf[i] == viewportType && viewportType != 1)
      return i;
  return 16;
}

int KaDbAbstractPlotDataForDbViewport::viewportScaleOf(int plotSettingsType)
{
  // The range test has to come before the table is read. Type 1 gives 19 and type 34 gives 31,
  // while 33, held as -1, ends at 1:1 like the types out of range.
  if (plotSettingsType < 0 || plotSettingsType > 34 || kViewportTypeOf[plotSettingsType] < 0)
    return KaDbViewport::k1_1;
  return kViewportTypeOf[plotSettingsType];
}

bool KaDbAbstractPlotDataForDbViewport::useStandardScale(const KaRxObject* p) const
{
  // Custom is one of the viewport's standard scale values, not a separate flag.
  return viewport(p)->standardScale() != KaDbViewport::kCustomScale;
}

double KaDbAbstractPlotDataForDbViewport::customScale(const KaRxObject* p) const
{
  return viewport(p)->customScale();
}

void KaDbAbstractPlotDataForDbViewport::setCustomScale(KaRxObject* p, double scale) const
{
  viewport(p)->setCustomScale(scale);
}

int KaDbAbstractPlotDataForDbViewport::standardScale(const KaRxObject* p) const
{
  return plotSettingsScaleOf(viewport(p)->standardScale());
}

void KaDbAbstractPlotDataForDbViewport::setStandardScale(KaRxObject* p, int type) const
{
  // A type without a viewport counterpart does not fail: 33 or 40 sets 1:1.
  viewport(p)->setStandardScale(static_cast<KaDbViewport::StandardScaleType>(viewportScaleOf(type)));
}

KaString KaDbAbstractPlotDataForDbViewport::styleSheet(const KaRxObject* p) const
{
  return viewport(p)->plotStyleSheet();
}

void KaDbAbstractPlotDataForDbViewport::setStyleSheet(KaRxObject* p, const KaString& name) const
{
  viewport(p)->setPlotStyleSheet(name);
}

int KaDbAbstractPlotDataForDbViewport::shadePlot(const KaRxObject* p) const
{
  return viewport(p)->shadePlot();
}

void KaDbAbstractPlotDataForDbViewport::setShadePlot(KaRxObject* p, int mode) const
{
  viewport(p)->setShadePlot(static_cast<KaDbViewport::ShadePlotType>(mode));
}

KaDbObjectId KaDbAbstractPlotDataForDbViewport::shadePlotId(const KaRxObject* p) const
{
  return viewport(p)->shadePlotId();
}

void KaDbAbstractPlotDataForDbViewport::setShadePlot(KaRxObject* p, int mode, const KaDbObjectId& id) const
{
  viewport(p)->setShadePlot(static_cast<KaDbViewport::ShadePlotType>(mode), id);
}

bool KaDbAbstractPlotDataForDbViewport::plotHiddenLines(const KaRxObject* p) const
{
  return viewport(p)->hiddenLinesRemoved();
}

void KaDbAbstractPlotDataForDbViewport::setPlotHiddenLines(KaRxObject* p, bool on) const
{
  if (on)
    viewport(p)->removeHiddenLines();
  else
    viewport(p)->showHiddenLines();
}

bool KaDbAbstractPlotDataForDbViewport::plotWireframe(const KaRxObject* p) const
{
  return viewport(p)->plotWireframe();
}

bool KaDbAbstractPlotDataForDbViewport::plotAsRaster(const KaRxObject* p) const
{
  return viewport(p)->plotAsRaster();
}

bool KaDbAbstractPlotDataForDbViewport::plotTransparency(const KaRxObject* p) const
{
  KaDbLayoutPtr pLayout = layoutOf(viewport(p), KaDb::kForRead);
  // A viewport whose layout cannot be had reads the same as one whose layout has transparency off.
  return !pLayout.isNull() && pLayout->plotTransparency();
}

void KaDbAbstractPlotDataForDbViewport::setPlotTransparency(KaRxObject* p, bool on) const
{
  // Without a layout that opens for write nothing is changed, and the caller is not told.
  if (KaDbLayoutPtr pLayout = layoutOf(viewport(p), KaDb::kForWrite); !pLayout.isNull())
    pLayout->setPlotTransparency(on);
}

bool KaDbAbstractPlotDataForDbViewport::plotLineweights(const KaRxObject* p) const
{
  KaDbLayoutPtr pLayout = layoutOf(viewport(p), KaDb::kForRead);
  return !pLayout.isNull() && pLayout->printLineweights();
}

void KaDbAbstractPlotDataForDbViewport::setPlotLineweights(KaRxObject* p, bool on) const
{
  if (KaDbLayoutPtr pLayout = layoutOf(viewport(p), KaDb::kForWrite); !pLayout.isNull())
    pLayout->setPrintLineweights(on);
}

bool KaDbAbstractPlotDataForDbViewport::modelType(const KaRxObject* p) const
{
  // Called only for its exception on a wrong object; for a viewport the answer is fixed.
  viewport(p);
  return true;
}

void KaDbAbstractPlotDataForDbViewport::setModelType(KaRxObject* p, bool) const
{
  // The value is ignored, in line with the fixed answer of modelType, but a wrong object still
  // throws.
  viewport(p);
}
