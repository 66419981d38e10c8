#include "KaUCSInfo.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbObject.h"
#include "KaDbObjectNames.h"

#include <cmath>

bool KaUCSInfo::auditAxes(KaDbAuditInfo* pAudit, const KaDbObject* pObject)
{
  const bool fix = !pAudit || pAudit->fixErrors();
  const double lx = m_xAxis.length();
  const double ly = m_yAxis.length();
  bool xFault = false;
  bool yFault = false;
  if (std::fabs(lx) <= 1e-10 || std::fabs(ly) <= 1e-10)
  {
    xFault = yFault = true;
    if (fix)
    {
      m_xAxis = KaGeVector3d::kXAxis;
      m_yAxis = KaGeVector3d::kYAxis;
    }
  }
  else
  {
    // NaN lengths count as faults too.
    xFault = !(std::fabs(lx - 1.0) <= 1e-10);
    yFault = !(std::fabs(ly - 1.0) <= 1e-10);
    if (fix && xFault)
      m_xAxis = m_xAxis / lx;
    if (fix && yFault)
      m_yAxis = m_yAxis / ly;
  }
  const bool perpendicular = m_xAxis.isPerpendicularTo(m_yAxis, KaGeContext::gTol);
  if (!perpendicular && fix)
  {
    KaGeVector3d y = m_xAxis.crossProduct(m_yAxis).crossProduct(m_xAxis);
    const double length = y.length();
    m_yAxis = std::fabs(length) <= 1e-10 ? m_xAxis.perpVector() : y / length;
  }
  if (!xFault && !yFault && perpendicular)
    return true;
  if (!pObject)
    return false;
  KaDbDatabase* pDb = pObject->database();
  KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  const auto text = [&](unsigned id, const wchar_t* fallback) {
    return pHost ? pHost->formatMessage(id) : KaString(fallback);
  };
  const auto report = [&](unsigned value, const wchar_t* valueText, unsigned fixId, const wchar_t* fixText) {
    if (pAudit)
    {
      pAudit->printError(pObject, text(value, valueText), text(563, L"Invalid"), text(fixId, fixText));
      pAudit->errorsFound(1);
      if (fix)
        pAudit->errorsFixed(1);
    }
    else if (pHost)
      pHost->warning(kaDbGetWarningName(pObject->objectId()) + L": " + text(value, valueText) +
                     (fix ? L", " + text(fixId, fixText) : KaString()));
  };
  if (xFault)
    report(669, L"UCS X-Axis non-unit length", 790, L"Normalized");
  if (yFault)
    report(670, L"UCS Y-Axis non-unit length", 790, L"Normalized");
  if (!perpendicular)
    report(671, L"Non-perpendicular UCS X and Y axes", 584, L"Repaired");
  return false;
}
