/*
 * Keeps a leader's path, hook line side, horizontal direction and offsets for one annotation
 * scale, and files and audits them. Values travel both ways: copyFrom takes them from a leader,
 * and KaDbLeaderImpl::copyFromContextData, defined at the end, puts them back into one. The DWG
 * and DXF functions let the base class file its part first and then add the same five values.
 */
#include "KaDbLeaderObjectContextData.h"
#include "KaDbLeaderObjectContextDataImpl.h"

#include "KaDbAuditInfo.h"
#include "KaDbContextDataClassMembers.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDbLeader.h"
#include "KaDbLeaderImpl.h"
#include "KaDbObjectContextDataFiling.h"

KA_CONTEXT_DATA_DEFINE_MEMBERS(KaDbLeaderObjectContextData, KaDbAnnotScaleObjectContextData,
                               L"AcDbLeaderObjectContextData", L"ACDB_LEADEROBJECTCONTEXTDATA_CLASS")

namespace
{
constexpr const wchar_t* kName = L"ACDB_LEADEROBJECTCONTEXTDATA_CLASS";
using Impl = KaDbLeaderObjectContextDataImpl;
} // namespace

Impl* Impl::getImpl(const KaDbLeaderObjectContextData* pData)
{
  // The cast holds because the constructor gives its base class a new Impl.
  return static_cast<Impl*>(KaDbObjectImpl::getImpl(pData));
}

KaResult Impl::dwgInContextData(KaDbDwgFiler* pFiler)
{
  if (const KaResult res = KaDbAnnotScaleObjectContextDataImpl::dwgInContextData(pFiler); res != eOk)
    return res;
  // The count is tested before the old vertices are cleared, so a refused count leaves the path in
  // place.
  const KaInt32 count = pFiler->rdInt32();
  if (!kaContextDataCountOk(count))
    return eInvalidInput;
  m_vertices.clear();
  for (KaInt32 i = 0; i < count; ++i)
    m_vertices.push_back(pFiler->rdPoint3d());
  // The order must match dwgOutContextData. It is not that of the leader's own DWG body, where the
  // annotation offset comes ahead of the normal and the horizontal direction.
  m_hookLineOnXDir = pFiler->rdBool();
  m_horizontal = pFiler->rdVector3d();
  m_blockOffset = pFiler->rdVector3d();
  m_annoOffset = pFiler->rdVector3d();
  return eOk;
}

void Impl::dwgOutContextData(KaDbDwgFiler* pFiler) const
{
  KaDbAnnotScaleObjectContextDataImpl::dwgOutContextData(pFiler);
  pFiler->wrInt32(static_cast<KaInt32>(m_vertices.size()));
  for (const KaGePoint3d& p : m_vertices)
    pFiler->wrPoint3d(p);
  pFiler->wrBool(m_hookLineOnXDir);
  pFiler->wrVector3d(m_horizontal);
  pFiler->wrVector3d(m_blockOffset);
  pFiler->wrVector3d(m_annoOffset);
}

void Impl::audit(KaDbAuditInfo* pAudit)
{
  KaDbAnnotScaleObjectContextDataImpl::audit(pAudit);
  for (KaGePoint3d& p : m_vertices)
    kaEntityAuditPoint(pAudit, m_id, kName, L"vertex", p, KaGePoint3d());
  // The same condition setHorizontalDirection refuses; values that came in through filing or
  // copyFrom have not passed that test.
  if (!kaEntityFinite(m_horizontal) || m_horizontal.isZeroLength())
  {
    kaEntityAuditFinding(pAudit, m_id, kName, L"horizontal direction " + kaEntityText(m_horizontal),
                         KaString(L"zero or not finite"), KaString(L"set to (1, 0, 0)"));
    if (pAudit->fixErrors())
      m_horizontal = KaGeVector3d(1.0, 0.0, 0.0);
  }
  // Goes through pointers so that a fix reaches the members themselves. A zero offset is valid
  // here, unlike a zero direction, so only values that are not finite are reported.
  for (KaGeVector3d* pOffset : {&m_blockOffset, &m_annoOffset})
    if (!kaEntityFinite(*pOffset))
    {
      kaEntityAuditFinding(pAudit, m_id, kName, L"offset " + kaEntityText(*pOffset), KaString(L"not finite"),
                           KaString(L"set to (0, 0, 0)"));
      if (pAudit->fixErrors())
        *pOffset = KaGeVector3d();
    }
}

KaDbLeaderObjectContextData::KaDbLeaderObjectContextData() : KaDbAnnotScaleObjectContextData(new Impl)
{
}

KA_DEFINE_PLAIN_MEMBER(KaDbLeaderObjectContextData, bool, hookLineOnXDir, setHookLineOnXDir, m_hookLineOnXDir)
KA_DEFINE_PLAIN_MEMBER(KaDbLeaderObjectContextData, KaGeVector3d, blockOffset, setBlockOffset, m_blockOffset)
KA_DEFINE_PLAIN_MEMBER(KaDbLeaderObjectContextData, KaGeVector3d, annotationOffset, setAnnotationOffset, m_annoOffset)

std::vector<KaGePoint3d> KaDbLeaderObjectContextData::vertices() const
{
  // The caller gets a copy, so changes to it take effect only through setVertices.
  assertReadEnabled();
  return Impl::getImpl(this)->m_vertices;
}

// A single bad point refuses the whole list, and the old one stays. An empty list is accepted;
// copyFromContextData then leaves the leader's path alone.
KaResult KaDbLeaderObjectContextData::setVertices(const std::vector<KaGePoint3d>& vertices)
{
  for (const KaGePoint3d& p : vertices)
    if (!kaEntityFinite(p))
      return eInvalidInput;
  assertWriteEnabled();
  Impl::getImpl(this)->m_vertices = vertices;
  return eOk;
}

KaGeVector3d KaDbLeaderObjectContextData::horizontalDirection() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_horizontal;
}

KaResult KaDbLeaderObjectContextData::setHorizontalDirection(const KaGeVector3d& direction)
{
  if (direction.isZeroLength() || !kaEntityFinite(direction))
    return eInvalidInput;
  assertWriteEnabled();
  // Stored as given, without being brought to unit length: (2, 0, 0) stays (2, 0, 0).
  Impl::getImpl(this)->m_horizontal = direction;
  return eOk;
}

void KaDbLeaderObjectContextData::copyFrom(const KaRxObject* pSource)
{
  // The lambda handles a source that is a leader. It reads the leader's record directly, turning
  // the 16-bit hook line flag into a bool.
  copyFromEntity<KaDbLeader>(pSource, [this](const KaDbLeader& leader) {
    const KaDbLeaderImpl* pFrom = KaDbLeaderImpl::getImpl(&leader);
    Impl* pImpl = Impl::getImpl(this);
    pImpl->m_vertices = pFrom->m_vertices;
    pImpl->m_hookLineOnXDir = pFrom->m_hookLineOnXDir != 0;
    pImpl->m_horizontal = pFrom->m_horizontal;
    pImpl->m_blockOffset = pFrom->m_blockOffset;
    pImpl->m_annoOffset = pFrom->m_annoOffset;
  });
}

KaResult KaDbLeaderObjectContextData::dxfInFields(KaDbDxfFiler* pFiler)
{
  if (const KaResult res = KaDbAnnotScaleObjectContextData::dxfInFields(pFiler); res != eOk)
    return res;
  Impl* pImpl = Impl::getImpl(this);
  // Without this class's marker the reading ends well, and the values held so far stay.
  if (!pFiler->atSubclassData(L"AcDbLeaderObjectContextData"))
    return eOk;
  // Cleared here and not at group 70, whose count is read and dropped, so reading again does not
  // add to an old path.
  pImpl->m_vertices.clear();
  // The count comes before the vertices; the vertices read are what counts.
  const int skipped = kaContextDataReadGroups(pFiler, [&](int code) {
    KaGePoint3d p;
    switch (code)
    {
    case 70:
      pFiler->rdInt16();
      return true;
    case 10:
      // Once the list is full, further points are answered with false, like a code that is not
      // known here.
      if (pImpl->m_vertices.size() >= static_cast<std::size_t>(kContextDataMaxCount))
        return false;
      pFiler->rdPoint3d(p);
      pImpl->m_vertices.push_back(p);
      return true;
    case 290:
      pImpl->m_hookLineOnXDir = pFiler->rdBool();
      return true;
    // Codes 11, 12 and 13 hold what the leader itself files under 211, 212 and 213.
    case 11:
      pFiler->rdVector3d(pImpl->m_horizontal);
      return true;
    case 12:
      pFiler->rdVector3d(pImpl->m_blockOffset);
      return true;
    case 13:
      pFiler->rdVector3d(pImpl->m_annoOffset);
      return true;
    default:
      return false;
    }
  });
  kaContextDataWarnSkipped(this, kName, skipped);
  return eOk;
}

void KaDbLeaderObjectContextData::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  KaDbAnnotScaleObjectContextData::dxfOutFields(pFiler);
  const Impl* pImpl = Impl::getImpl(this);
  // dxfInFields looks for this marker before it reads any of the groups below.
  pFiler->wrSubclassMarker(L"AcDbLeaderObjectContextData");
  pFiler->wrInt16(70, static_cast<KaInt16>(pImpl->m_vertices.size()));
  for (const KaGePoint3d& p : pImpl->m_vertices)
    pFiler->wrPoint3d(10, p);
  pFiler->wrBool(290, pImpl->m_hookLineOnXDir);
  pFiler->wrVector3d(11, pImpl->m_horizontal);
  pFiler->wrVector3d(12, pImpl->m_blockOffset);
  pFiler->wrVector3d(13, pImpl->m_annoOffset);
}

// The leader takes its path at a scale; data without vertices leaves its own.
void KaDbLeaderImpl::copyFromContextData(KaDbObject*, KaDbObjectContextData* pData, KaDbObjectContextData*)
{
  // Data of another class gives a null pointer here, and the leader keeps its values.
  KaDbLeaderObjectContextDataPtr pLeader = KaDbLeaderObjectContextData::cast(pData);
  if (pLeader.isNull())
    return;
  const Impl* pFrom = Impl::getImpl(pLeader.get());
  if (!pFrom->m_vertices.empty())
    m_vertices = pFrom->m_vertices;
  m_hookLineOnXDir = pFrom->m_hookLineOnXDir ? 1 : 0;
  // A zero direction must not reach the leader, since subTransformBy refuses to transform a leader
  // that has one.
  if (!pFrom->m_horizontal.isZeroLength())
    m_horizontal = pFrom->m_horizontal;
  // Copied even when zero, because no offset is a valid state.
  m_blockOffset = pFrom->m_blockOffset;
  m_annoOffset = pFrom->m_annoOffset;
}
