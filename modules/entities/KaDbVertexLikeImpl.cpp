/*
 * Reads, writes and checks what the vertex kinds share: the flags, the location and the DXF groups
 * 50 and 210.
 */
#include "KaDbVertexLikeImpl.h"

#include "KaDbEntityFilingSteps.h"

bool KaDbVertexLikeImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  if (groupCode == 210)
  {
    // Read and dropped, so that the group counts as consumed.
    KaGeVector3d ignored;
    pFiler->rdVector3d(ignored);
    return true;
  }
  return kaEntityReadAngleGroup(pFiler, groupCode, 50, m_tangent);
}

// The flags come before the point, as dwgOutPoint writes them.
KaResult KaDbVertexLikeImpl::dwgInPoint(KaDbDwgFiler* pFiler)
{
  m_flags = pFiler->rdUInt8();
  m_position = pFiler->rdPoint3d();
  return eOk;
}

void KaDbVertexLikeImpl::dwgOutPoint(KaDbDwgFiler* pFiler) const
{
  pFiler->wrUInt8(static_cast<KaUInt8>(m_flags));
  pFiler->wrPoint3d(m_position);
}

void KaDbVertexLikeImpl::auditVertex(KaDbAuditInfo* pAudit, KaInt16 classBits, KaInt16 classMask)
{
  KaDbEntityImpl::audit(pAudit);
  kaEntityAuditPoint(pAudit, m_id, L"VERTEX", L"location", m_position, KaGePoint3d::kOrigin);
  if ((m_flags & classMask) != classBits)
  {
    // Bits outside the mask survive: with mask 96 and class bits 32, flags 65 become 33.
    const auto fixed = static_cast<KaInt16>((m_flags & ~classMask) | classBits);
    kaEntityAuditFinding(pAudit, m_id, L"VERTEX", KaString().format(L"flags %d", m_flags),
                         KaString(L"not those of its kind"), KaString().format(L"set to %d", fixed));
    if (pAudit->fixErrors())
      m_flags = fixed;
  }
}
