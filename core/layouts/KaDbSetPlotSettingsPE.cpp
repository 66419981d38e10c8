/*
 * Writes plot-settings values straight into the record behind a KaDbPlotSettings object. The
 * setters that return a result hand a small lambda to store, which looks at null, class and write
 * access before it runs the change. Values are not compared with one another, so a caller who
 * changes one must set the related ones to match. The two void setters at the end differ: one
 * looks a view up by name, the other turns a result code into an exception.
 */
#include "KaDbSetPlotSettingsPE.h"
#include "KaDbPlotSettings.h"
#include "KaDbPlotSettingsImpl.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbSetPlotSettingsPE, KaRxObject, KA_RX_NO_CONSTRUCTOR);

namespace
{
constexpr KaResult kNullPtr = static_cast<KaResult>(420);

// Null: 420; another class: 63; else the settings open for write, their record changed as given.
template <class Store> KaResult store(KaRxObject* pObject, Store&& change)
{
  if (!pObject)
    return kNullPtr;
  // The static cast below tests nothing at run time, so the class has to be settled first.
  kaCheckExtensionTarget(pObject, L"KaDbPlotSettings");
  auto* pSettings = static_cast<KaDbPlotSettings*>(pObject);
  pSettings->assertWriteEnabled();
  change(*KaDbPlotSettingsImpl::getImpl(pSettings));
  return eOk;
}
} // namespace

KaResult KaDbSetPlotSettingsPE::setPlotCfgName(KaRxObject* p, const KaString& name) const
{
  return store(p, [&](KaDbPlotSettingsImpl& s) {
    s.m_deviceName = name;
    // The dependency takes the same name as the record, so the two stay in step; a change to one
    // alone would leave them naming different devices.
    s.m_deviceDependency.setFileName(name, s.database(), true);
  });
}

KaResult KaDbSetPlotSettingsPE::setPlotLayoutFlags(KaRxObject* p, KaInt16 flags) const
{
  return store(p, [&](KaDbPlotSettingsImpl& s) { s.m_flags = flags; });
}

KaResult KaDbSetPlotSettingsPE::setMargins(KaRxObject* p, double left, double bottom, double right, double top) const
{
  // The order is left, bottom, right, top, while KaDbPlotPaperInfo lists left, top, right, bottom;
  // as all are doubles, the compiler does not notice a mix-up.
  return store(p, [&](KaDbPlotSettingsImpl& s) {
    s.m_leftMargin = left;
    s.m_bottomMargin = bottom;
    s.m_rightMargin = right;
    s.m_topMargin = top;
  });
}

KaResult KaDbSetPlotSettingsPE::setPlotPaperSize(KaRxObject* p, double width, double height) const
{
  return store(p, [&](KaDbPlotSettingsImpl& s) {
    s.m_paperWidth = width;
    s.m_paperHeight = height;
  });
}

KaResult KaDbSetPlotSettingsPE::setMediaName(KaRxObject* p, const KaString& name) const
{
  return store(p, [&](KaDbPlotSettingsImpl& s) { s.m_mediaName = name; });
}

KaResult KaDbSetPlotSettingsPE::setOrigin(KaRxObject* p, const KaGePoint2d& origin) const
{
  return store(p, [&](KaDbPlotSettingsImpl& s) {
    s.m_originX = origin.x;
    s.m_originY = origin.y;
  });
}

KaResult KaDbSetPlotSettingsPE::setPlotPaperUnits(KaRxObject* p, int units) const
{
  // The record holds 16 bits: values from -32768 to 32767 survive the cast, while 65537 would be
  // stored as 1. Rotation, plot type and scale type are narrowed the same way.
  return store(p, [&](KaDbPlotSettingsImpl& s) { s.m_paperUnits = static_cast<KaInt16>(units); });
}

KaResult KaDbSetPlotSettingsPE::setPlotRotation(KaRxObject* p, int rotation) const
{
  return store(p, [&](KaDbPlotSettingsImpl& s) { s.m_rotation = static_cast<KaInt16>(rotation); });
}

KaResult KaDbSetPlotSettingsPE::setPlotType(KaRxObject* p, int type) const
{
  return store(p, [&](KaDbPlotSettingsImpl& s) { s.m_plotType = static_cast<KaInt16>(type); });
}

KaResult KaDbSetPlotSettingsPE::setPlotWindowArea(KaRxObject* p, double xmin, double ymin, double xmax,
                                                  double ymax) const
{
  return store(p, [&](KaDbPlotSettingsImpl& s) {
    s.m_windowMinX = xmin;
    s.m_windowMinY = ymin;
    s.m_windowMaxX = xmax;
    s.m_windowMaxY = ymax;
  });
}

KaResult KaDbSetPlotSettingsPE::setPlotView(KaRxObject* p, const KaDbObjectId& viewId) const
{
  return store(p, [&](KaDbPlotSettingsImpl& s) { s.m_plotViewId = viewId; });
}

KaResult KaDbSetPlotSettingsPE::setPrintScale(KaRxObject* p, double numerator, double denominator) const
{
  // Both parts are kept and nothing is divided here: 1 and 50 stay 1 and 50, and a denominator of
  // 0 is stored too. The standard scale and its type are left alone.
  return store(p, [&](KaDbPlotSettingsImpl& s) {
    s.m_customNumerator = numerator;
    s.m_customDenominator = denominator;
  });
}

KaResult KaDbSetPlotSettingsPE::setStyleSheet(KaRxObject* p, const KaString& name) const
{
  return store(p, [&](KaDbPlotSettingsImpl& s) {
    s.m_styleSheet = name;
    s.m_styleDependency.setFileName(name, s.database(), true);
  });
}

KaResult KaDbSetPlotSettingsPE::setScaleType(KaRxObject* p, int type) const
{
  return store(p, [&](KaDbPlotSettingsImpl& s) { s.m_stdScaleType = static_cast<KaInt16>(type); });
}

KaResult KaDbSetPlotSettingsPE::setScaleFactor(KaRxObject* p, double factor) const
{
  return store(p, [&](KaDbPlotSettingsImpl& s) { s.m_stdScale = factor; });
}

void KaDbSetPlotSettingsPE::setPlotViewName(KaRxObject* p, const KaString& viewName) const
{
  kaCheckExtensionTarget(p, L"KaDbPlotSettings");
  auto* pSettings = static_cast<KaDbPlotSettings*>(p);
  pSettings->assertWriteEnabled();
  // The lookup needs the drawing as well as the name, unlike setPlotView, which stores an id it is
  // handed.
  KaDbPlotSettingsImpl::getImpl(pSettings)->setPlotViewName(pSettings->database(), viewName);
}

void KaDbSetPlotSettingsPE::setCanonicalMediaName(KaRxObject* p, const KaString& mediaName) const
{
  kaCheckExtensionTarget(p, L"KaDbPlotSettings");
  // With no return value to carry the code, a failure has to leave as a KaError.
  if (const KaResult res = setMediaName(p, mediaName); res != eOk)
    throw KaError(res);
}
