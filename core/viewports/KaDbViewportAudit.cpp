/*
 * Checks one viewport for values it cannot work with, reports what it finds and, when fixing is
 * on, puts usable values in place. The base entity audit runs first, then sizes, snap spacing,
 * layer, UCS axes and the clip flag are tested in turn. One counter runs through these tests and
 * goes to the audit at the end, as found and, when fixing, as fixed too.
 */
#include "KaDbViewport.h"
#include "KaDbViewportImpl.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectNames.h"
#include "KaGeContext.h"

// A damaged viewport: no size, no snap spacing, the sheet's own viewport off layer "0", a saved UCS without
// axes, clipping switched on without a clip entity.
void KaDbViewportImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  if (!pAudit)
    return;
  const bool fix = pAudit->fixErrors();
  KaDbObjectPtr pSelfObject = m_id.openObject(KaDb::kForRead, true);
  const KaDbViewport* pSelf = KaDbViewport::cast(pSelfObject.get()).get();
  KaDbDatabase* pDb = database();
  KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  const auto text = [&](unsigned id, auto... args) { return pHost ? pHost->formatMessage(id, args...) : KaString(); };
  int errors = 0;
  const auto report = [&](const KaString& value, const KaString& validation, const KaString& fixText) {
    ++errors;
    pAudit->printError(pSelfObject.get(), value, validation, fixText);
  };
  // Written as a negated greater-than so that NaN fails as well: 0.0, -3.0 and NaN all become 1.0.
  for (auto [size, message] : {std::pair<double*, unsigned>{&m_paperWidth, 667}, {&m_paperHeight, 666}})
    if (!(*size > 1e-10))
    {
      report(text(message, *size), text(553), text(568, 1.0));
      if (fix)
        *size = 1.0;
    }
  const double snap = pDb && pDb->getMEASUREMENT() == KaDb::kMetric ? 10.0 : 0.5;
  // The order matters when fixing: with x 0 and y 5, x takes the 5; with both 0 in a metric
  // drawing, x becomes 10 and the y test below copies it.
  if (m_snapIncrement.x < 1e-13)
  {
    report(text(655, m_snapIncrement.x), text(553), text(568, snap));
    if (fix)
      m_snapIncrement.x = m_snapIncrement.y >= 1e-13 ? m_snapIncrement.y : snap;
  }
  if (m_snapIncrement.y < 1e-13)
  {
    report(text(656, m_snapIncrement.y), text(553), text(568, snap));
    if (fix)
      m_snapIncrement.y = m_snapIncrement.x;
  }
  if (pSelf && pDb && isOverallVport(pSelf))
  {
    const KaDbObjectId layer0 = pDb->getLayerZeroId();
    if (layerId() != layer0)
    {
      const KaString toZero = text(573, L"0");
      report(text(598, kaDbGetObjectIdName(layerId()).c_str()), toZero, toZero);
      if (fix)
        setLayer(layer0);
    }
  }
  const KaGeTol& tol = KaGeContext::gTol;
  if (m_ucsPerViewport && (m_xAxis.isZeroLength(tol) || m_yAxis.isZeroLength(tol)))
  {
    report(text(668), text(563), KaString());
    if (fix)
    {
      // A lost axis is rebuilt from the one that survives, so its direction is kept; the world
      // axes come in only when both are gone.
      if (!m_xAxis.isZeroLength(tol))
        m_yAxis = m_xAxis.perpVector();
      else if (!m_yAxis.isZeroLength(tol))
        m_xAxis = m_yAxis.perpVector();
      else
      {
        m_xAxis = KaGeVector3d::kXAxis;
        m_yAxis = KaGeVector3d::kYAxis;
      }
    }
  }
  if (statusBit(KaDbViewport::kNonRectClip) && !KaDbObjectId(m_clipEntityId).isValid())
  {
    // Counted, not printed: the viewport simply is not clipped.
    ++errors;
    if (fix)
      setStatusBit(KaDbViewport::kNonRectClip, false);
  }
  if (errors == 0)
    return;
  pAudit->errorsFound(errors);
  if (fix)
    pAudit->errorsFixed(errors);
}
