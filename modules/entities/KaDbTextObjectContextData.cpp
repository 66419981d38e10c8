/*
 * Keeps and files a text's placement at one annotation scale and moves it both ways: copyFrom can
 * take it from a text, copyFromContextData gives it back. The data holds plane points without a z,
 * so the text's own z stays out of the exchange. DWG fields go by order and DXF fields by group
 * code, in both cases after the base class's. Modes read from a file are stored unchecked, and
 * audit brings them back into range when it fixes.
 */
#include "KaDbTextObjectContextData.h"
#include "KaDbTextObjectContextDataImpl.h"

#include "KaDbAuditInfo.h"
#include "KaDbContextDataClassMembers.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbObjectContextDataFiling.h"
#include "KaDbEntityMembers.h"
#include "KaDbText.h"
#include "KaDbTextImpl.h"

#include <limits>

KA_CONTEXT_DATA_DEFINE_MEMBERS(KaDbTextObjectContextData, KaDbAnnotScaleObjectContextData,
                               L"AcDbTextObjectContextData", L"ACDB_TEXTOBJECTCONTEXTDATA_CLASS")

namespace
{
constexpr const wchar_t* kName = L"ACDB_TEXTOBJECTCONTEXTDATA_CLASS";

// The same test guards the setter and the audit, so a mode the setter takes is not a finding
// later.
bool validMode(KaInt16 mode)
{
  return mode >= 0 && mode <= 5;
}

// The shared point check works on 3D points, so the 2D point goes in with z 0 and takes back x and
// y as the check left them.
void auditPoint(KaDbAuditInfo* pAudit, const KaDbObjectId& id, const wchar_t* what, KaGePoint2d& point)
{
  KaGePoint3d p(point.x, point.y, 0.0);
  kaEntityAuditPoint(pAudit, id, kName, what, p, KaGePoint3d());
  point = KaGePoint2d(p.x, p.y);
}
} // namespace

KaDbTextObjectContextDataImpl* KaDbTextObjectContextDataImpl::getImpl(const KaDbTextObjectContextData* pData)
{
  return static_cast<KaDbTextObjectContextDataImpl*>(KaDbObjectImpl::getImpl(pData));
}

// DWG fields carry no codes: the order here must match dwgOutContextData. A failed base read ends
// before any field here is touched.
KaResult KaDbTextObjectContextDataImpl::dwgInContextData(KaDbDwgFiler* pFiler)
{
  if (const KaResult res = KaDbAnnotScaleObjectContextDataImpl::dwgInContextData(pFiler); res != eOk)
    return res;
  m_horizontalMode = pFiler->rdInt16();
  m_rotation = pFiler->rdDouble();
  m_position = pFiler->rdPoint2d();
  m_alignment = pFiler->rdPoint2d();
  return eOk;
}

void KaDbTextObjectContextDataImpl::dwgOutContextData(KaDbDwgFiler* pFiler) const
{
  KaDbAnnotScaleObjectContextDataImpl::dwgOutContextData(pFiler);
  pFiler->wrInt16(m_horizontalMode);
  pFiler->wrDouble(m_rotation);
  pFiler->wrPoint2d(m_position);
  pFiler->wrPoint2d(m_alignment);
}

void KaDbTextObjectContextDataImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbAnnotScaleObjectContextDataImpl::audit(pAudit);
  if (!validMode(m_horizontalMode))
  {
    kaEntityAuditFinding(pAudit, m_id, kName, L"horizontal mode " + kaEntityText(m_horizontalMode),
                         KaString(L"not in [0, 5]"), KaString(L"set to 0 (left)"));
    // The finding is made either way; the mode changes only when the audit fixes.
    if (pAudit->fixErrors())
      m_horizontalMode = 0;
  }
  // With these limits no finite rotation can fall out of range.
  const double big = std::numeric_limits<double>::max();
  kaEntityAuditReal(pAudit, m_id, kName, L"rotation", m_rotation, -big, big, 0.0);
  auditPoint(pAudit, m_id, L"position", m_position);
  auditPoint(pAudit, m_id, L"alignment point", m_alignment);
}

KaDbTextObjectContextData::KaDbTextObjectContextData()
    : KaDbAnnotScaleObjectContextData(new KaDbTextObjectContextDataImpl)
{
}

KaDbTextObjectContextData::KaDbTextObjectContextData(KaDbTextObjectContextDataImpl* pImpl)
    : KaDbAnnotScaleObjectContextData(pImpl)
{
}

using Impl = KaDbTextObjectContextDataImpl;

KA_DEFINE_CHECKED_MEMBER(KaDbTextObjectContextData, KaInt16, horizontalMode, setHorizontalMode, m_horizontalMode,
                         KaInt16, validMode(value))
KA_DEFINE_PLAIN_MEMBER(KaDbTextObjectContextData, double, rotation, setRotation, m_rotation)
KA_DEFINE_PLAIN_MEMBER(KaDbTextObjectContextData, KaGePoint2d, positionInEcs, setPositionInEcs, m_position)
KA_DEFINE_PLAIN_MEMBER(KaDbTextObjectContextData, KaGePoint2d, alignmentPointInEcs, setAlignmentPointInEcs, m_alignment)

void KaDbTextObjectContextData::copyFrom(const KaRxObject* pSource)
{
  copyFromEntity<KaDbText>(pSource, [this](const KaDbText& text) {
    const KaDbTextImpl* pFrom = KaDbTextImpl::getImpl(&text);
    Impl* pImpl = Impl::getImpl(this);
    pImpl->m_horizontalMode = pFrom->m_hAlign;
    pImpl->m_rotation = pFrom->m_rotation;
    pImpl->m_position = KaGePoint2d(pFrom->m_position.x, pFrom->m_position.y);
    pImpl->m_alignment = KaGePoint2d(pFrom->alignmentPoint().x, pFrom->alignmentPoint().y);
  });
}

KaResult KaDbTextObjectContextData::dxfInFields(KaDbDxfFiler* pFiler)
{
  if (const KaResult res = KaDbAnnotScaleObjectContextData::dxfInFields(pFiler); res != eOk)
    return res;
  KaDbTextObjectContextDataImpl* pImpl = KaDbTextObjectContextDataImpl::getImpl(this);
  // Groups may come in any order. A false answer marks a group as not one of these, and the count
  // that comes back goes into the warning.
  const int skipped = kaContextDataReadGroups(pFiler, [&](int code) {
    KaGePoint3d p;
    switch (code)
    {
    case 70:
      pImpl->m_horizontalMode = pFiler->rdInt16();
      return true;
    case 50:
      pImpl->m_rotation = pFiler->rdDouble();
      return true;
    case 10:
      pFiler->rdPoint3d(p);
      pImpl->m_position = KaGePoint2d(p.x, p.y);
      return true;
    case 11:
      pFiler->rdPoint3d(p);
      pImpl->m_alignment = KaGePoint2d(p.x, p.y);
      return true;
    default:
      return false;
    }
  });
  kaContextDataWarnSkipped(this, kName, skipped);
  return eOk;
}

void KaDbTextObjectContextData::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  KaDbAnnotScaleObjectContextData::dxfOutFields(pFiler);
  const KaDbTextObjectContextDataImpl* pImpl = KaDbTextObjectContextDataImpl::getImpl(this);
  pFiler->wrInt16(70, pImpl->m_horizontalMode);
  pFiler->wrDouble(50, pImpl->m_rotation);
  pFiler->wrPoint2d(10, pImpl->m_position);
  pFiler->wrPoint2d(11, pImpl->m_alignment);
}

// The text takes the placement of its data at a scale (none: it keeps its own).
void KaDbTextImpl::copyFromContextData(KaDbObject*, KaDbObjectContextData* pData, KaDbObjectContextData*)
{
  // Data of another class casts to null and leaves the text as it is.
  KaDbTextObjectContextDataPtr pText = KaDbTextObjectContextData::cast(pData);
  if (pText.isNull())
    return;
  const KaDbTextObjectContextDataImpl* pFrom = KaDbTextObjectContextDataImpl::getImpl(pText.get());
  m_hAlign = pFrom->m_horizontalMode;
  m_rotation = pFrom->m_rotation;
  // Only x and y are set, so the text keeps its elevation. m_vAlign stays too, as the data has no
  // vertical mode.
  m_position.x = pFrom->m_position.x;
  m_position.y = pFrom->m_position.y;
  // The z is taken from the present alignment point: (5, 5, 3) with data (7, 8) becomes (7, 8, 3).
  // The setter is needed because the point lives in the rare part, which may not exist yet.
  setAlignmentPoint(KaGePoint3d(pFrom->m_alignment.x, pFrom->m_alignment.y, alignmentPoint().z));
}
