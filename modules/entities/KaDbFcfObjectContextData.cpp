/*
 * Stores a tolerance frame's location and direction for one annotation scale, and moves them both
 * ways between this record and the frame. copyFrom takes them from a frame, and
 * KaDbFcfImpl::copyFromContextData, defined at the end, puts them back. In filing and audit the
 * base class goes first, and this class adds its two values after it. Text, style and normal are
 * not held here.
 */
#include "KaDbFcfObjectContextData.h"
#include "KaDbFcfObjectContextDataImpl.h"

#include "KaDbAuditInfo.h"
#include "KaDbContextDataClassMembers.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDbFcf.h"
#include "KaDbFcfImpl.h"
#include "KaDbObjectContextDataFiling.h"

KA_CONTEXT_DATA_DEFINE_MEMBERS(KaDbFcfObjectContextData, KaDbAnnotScaleObjectContextData,
                               L"AcDbFcfObjectContextData", L"ACDB_FCFOBJECTCONTEXTDATA_CLASS")

namespace
{
constexpr const wchar_t* kName = L"ACDB_FCFOBJECTCONTEXTDATA_CLASS";
using Impl = KaDbFcfObjectContextDataImpl;
} // namespace

Impl* Impl::getImpl(const KaDbFcfObjectContextData* pData)
{
  return static_cast<Impl*>(KaDbObjectImpl::getImpl(pData));
}

KaResult Impl::dwgInContextData(KaDbDwgFiler* pFiler)
{
  // The base part comes first in the stream; if it fails, the position is unreliable and the two
  // values are left as they were.
  if (const KaResult res = KaDbAnnotScaleObjectContextDataImpl::dwgInContextData(pFiler); res != eOk)
    return res;
  m_location = pFiler->rdPoint3d();
  m_direction = pFiler->rdVector3d();
  return eOk;
}

void Impl::dwgOutContextData(KaDbDwgFiler* pFiler) const
{
  // Same order as dwgInContextData: base part, location, direction.
  KaDbAnnotScaleObjectContextDataImpl::dwgOutContextData(pFiler);
  pFiler->wrPoint3d(m_location);
  pFiler->wrVector3d(m_direction);
}

void Impl::audit(KaDbAuditInfo* pAudit)
{
  KaDbAnnotScaleObjectContextDataImpl::audit(pAudit);
  kaEntityAuditPoint(pAudit, m_id, kName, L"location", m_location, KaGePoint3d());
  // No normal is kept here to measure against, so the direction need only be finite and not zero;
  // it may have any length.
  if (!kaEntityFinite(m_direction) || m_direction.isZeroLength())
  {
    kaEntityAuditFinding(pAudit, m_id, kName, L"direction " + kaEntityText(m_direction),
                         KaString(L"zero or not finite"), KaString(L"set to (1, 0, 0)"));
    if (pAudit->fixErrors())
      m_direction = KaGeVector3d(1.0, 0.0, 0.0);
  }
}

KaDbFcfObjectContextData::KaDbFcfObjectContextData() : KaDbAnnotScaleObjectContextData(new Impl)
{
}

KA_DEFINE_PLAIN_MEMBER(KaDbFcfObjectContextData, KaGePoint3d, location, setLocation, m_location)

KaGeVector3d KaDbFcfObjectContextData::direction() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_direction;
}

KaResult KaDbFcfObjectContextData::setDirection(const KaGeVector3d& direction)
{
  // The same condition as in the audit, tested before the record is opened to change. The length
  // is stored as given.
  if (direction.isZeroLength() || !kaEntityFinite(direction))
    return eInvalidInput;
  assertWriteEnabled();
  Impl::getImpl(this)->m_direction = direction;
  return eOk;
}

void KaDbFcfObjectContextData::copyFrom(const KaRxObject* pSource)
{
  copyFromEntity<KaDbFcf>(pSource, [this](const KaDbFcf& frame) {
    const KaDbFcfImpl* pFrom = KaDbFcfImpl::getImpl(&frame);
    Impl::getImpl(this)->m_location = pFrom->m_location;
    Impl::getImpl(this)->m_direction = pFrom->m_direction;
  });
}

KaResult KaDbFcfObjectContextData::dxfInFields(KaDbDxfFiler* pFiler)
{
  if (const KaResult res = KaDbAnnotScaleObjectContextData::dxfInFields(pFiler); res != eOk)
    return res;
  Impl* pImpl = Impl::getImpl(this);
  // Data without this subclass section is accepted, and location and direction keep their present
  // values.
  if (!pFiler->atSubclassData(L"AcDbFcfObjectContextData"))
    return eOk;
  // The reader returns true only for the groups it has consumed; false leaves the group to the
  // helper, whose count goes into the warning below.
  const int skipped = kaContextDataReadGroups(pFiler, [&](int code) {
    if (code == 10)
      pFiler->rdPoint3d(pImpl->m_location);
    else if (code == 11)
      pFiler->rdVector3d(pImpl->m_direction);
    else
      return false;
    return true;
  });
  kaContextDataWarnSkipped(this, kName, skipped);
  return eOk;
}

void KaDbFcfObjectContextData::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  KaDbAnnotScaleObjectContextData::dxfOutFields(pFiler);
  const Impl* pImpl = Impl::getImpl(this);
  pFiler->wrSubclassMarker(L"AcDbFcfObjectContextData");
  // Both groups are written whatever their values, unlike the frame itself, which may omit a
  // default direction.
  pFiler->wrPoint3d(10, pImpl->m_location);
  pFiler->wrVector3d(11, pImpl->m_direction);
}

// The frame takes its placement at a scale.
void KaDbFcfImpl::copyFromContextData(KaDbObject*, KaDbObjectContextData* pData, KaDbObjectContextData*)
{
  KaDbFcfObjectContextDataPtr pFcf = KaDbFcfObjectContextData::cast(pData);
  // Data of another kind leaves the frame unchanged.
  if (pFcf.isNull())
    return;
  const Impl* pFrom = Impl::getImpl(pFcf.get());
  m_location = pFrom->m_location;
  // A zero direction would leave the frame without an X axis, so the frame then keeps its own and
  // takes only the location.
  if (!pFrom->m_direction.isZeroLength())
    m_direction = pFrom->m_direction;
}
