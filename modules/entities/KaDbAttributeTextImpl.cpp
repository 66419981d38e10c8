#include "KaDbAttributeTextImpl.h"

#include "KaDbText.h"
#include "KaDbEntityFilingSteps.h"

#include <algorithm>
#include <cmath>

namespace
{
KaDbAttributeTextImpl* attrImpl(const KaDbEntity* pEntity)
{
  return static_cast<KaDbAttributeTextImpl*>(KaDbObjectImpl::getImpl(pEntity));
}

bool isFileFiler(KaDbDxfFiler* pFiler)
{
  return pFiler->filerType() == KaDb::kFileFiler;
}
} // namespace

bool KaDbAttributeTextImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  switch (groupCode)
  {
  case 2:
    m_tag = pFiler->rdString();
    m_tagRead = true;
    return true;
  case 70:
    m_flags = static_cast<KaUInt8>(pFiler->rdInt16());
    return true;
  case 73:
    m_fieldLength = pFiler->rdInt16();
    return true;
  case 74:
    m_vAlign = pFiler->rdInt16();
    return true;
  case 280:
    if (m_tagRead)
      m_lockPosition = pFiler->rdInt8() != 0;
    else
      m_version = static_cast<KaUInt8>(pFiler->rdInt8());
    return true;
  case 71:
  case 72:
    if (m_r12Read)
      break;
    // Newer writers give the kind here, not the text's generation or alignment.
    (groupCode == 71 ? m_kindGroup : m_kindGroup72) = pFiler->rdInt16();
    return true;
  case 101:
  {
    // The multiline part: every group up to the object's end (or its extended data) is its own.
    pFiler->rdString();
    m_embedded.clear();
    while (!pFiler->atEOF() && !pFiler->atEndOfObject() && !pFiler->atExtendedData())
      m_embedded.push_back(pFiler->nextRb());
    return true;
  }
  default:
    break;
  }
  // Writers that keep the text's groups after our marker (and the R12 form) give them here.
  return KaDbTextImpl::dxfReadOwn(pFiler, groupCode) || dxfReadDescribed(pFiler, groupCode);
}

void KaDbAttributeTextImpl::dxfOutVersion(const KaDbEntity* pEntity, KaDbDxfFiler* pFiler)
{
  pFiler->wrInt8(280, static_cast<KaInt8>(attrImpl(pEntity)->m_version));
}

void KaDbAttributeTextImpl::dxfOutTagFlags(const KaDbEntity* pEntity, KaDbDxfFiler* pFiler)
{
  const KaDbAttributeTextImpl* p = attrImpl(pEntity);
  pFiler->wrString(2, p->m_tag);
  pFiler->wrInt16(70, static_cast<KaInt16>(p->m_flags));
  if (p->m_fieldLength != 0 || pFiler->includesDefaultValues())
    pFiler->wrInt16(73, p->m_fieldLength);
}

// Vertical mode, the position lock (2007 on) and the multiline part (2007 on; older versions keep the
// single-line text, named).
void KaDbAttributeTextImpl::dxfOutTail(const KaDbEntity* pEntity, KaDbDxfFiler* pFiler)
{
  const KaDbAttributeTextImpl* p = attrImpl(pEntity);
  if (p->m_vAlign != 0 || pFiler->includesDefaultValues())
    pFiler->wrInt16(74, p->m_vAlign);
  const int version = pFiler->dwgVersion();
  if (version >= KaDb::kDHL_2007)
    pFiler->wrInt8(280, p->m_lockPosition ? 1 : 0);
  else if (p->m_lockPosition && isFileFiler(pFiler))
    kaEntityWarn(pEntity, p->auditName(), KaString(L"position lock left out, this version cannot hold it"));
  if (version >= KaDb::kDHL_2018 && p->m_kindGroup != 0)
    pFiler->wrInt16(71, p->m_kindGroup);
  if (version >= KaDb::kDHL_2018 && p->m_kindGroup72 >= 0)
    pFiler->wrInt16(72, p->m_kindGroup72);
  if (!p->isMultiline())
    return;
  if (version >= KaDb::kDHL_2007)
  {
    pFiler->wrEmbeddedObjectStart();
    for (const KaResBufPtr& pRb : p->m_embedded)
      pFiler->writeRb(pRb.get());
  }
  else if (isFileFiler(pFiler))
    kaEntityWarn(pEntity, p->auditName(),
                 KaString(L"multiline text written as its single line, its formatting and line breaks lost"));
}

KaResult KaDbAttributeTextImpl::dwgInAttribute(KaDbEntity* pEntity, KaDbDwgFiler* pFiler)
{
  KaDbAttributeTextImpl* p = attrImpl(pEntity);
  const int version = pFiler->dwgVersion();
  if (version >= KaDb::kDHL_2010)
    p->m_version = pFiler->rdUInt8();
  if (version >= KaDb::kDHL_2018)
  {
    const KaUInt8 type = pFiler->rdUInt8();
    if (type != 1)
      throw KaError(eNotImplementedYet, KaString(L"multiline attribute text of DWG files"));
  }
  p->m_tag = pFiler->rdString();
  p->m_fieldLength = pFiler->rdInt16();
  p->m_flags = pFiler->rdUInt8();
  if (version >= KaDb::kDHL_2007)
    p->m_lockPosition = pFiler->rdBool();
  return eOk;
}

void KaDbAttributeTextImpl::dwgOutAttribute(const KaDbEntity* pEntity, KaDbDwgFiler* pFiler)
{
  const KaDbAttributeTextImpl* p = attrImpl(pEntity);
  const int version = pFiler->dwgVersion();
  if (version >= KaDb::kDHL_2010)
    pFiler->wrUInt8(p->m_version);
  if (version >= KaDb::kDHL_2018)
    pFiler->wrUInt8(1); // single line: the multiline part has no DWG form here yet
  if (p->isMultiline() && pFiler->filerType() == KaDb::kFileFiler)
    kaEntityWarn(pEntity, p->auditName(),
                 KaString(L"multiline text written as its single line, its formatting and line breaks lost"));
  pFiler->wrString(p->m_tag);
  pFiler->wrInt16(p->m_fieldLength);
  pFiler->wrUInt8(p->m_flags);
  if (version >= KaDb::kDHL_2007)
    pFiler->wrBool(p->m_lockPosition);
}

// Points (10), directions (11, 210) and lengths (40 to 46) of the embedded text.
void KaDbAttributeTextImpl::transformEmbedded(const KaGeMatrix3d& xform)
{
  const double scale = std::cbrt(std::fabs(xform.det()));
  for (const KaResBufPtr& pRb : m_embedded)
  {
    const int code = pRb->restype();
    if (code == 10)
    {
      KaGePoint3d point = pRb->getPoint3d();
      pRb->setPoint3d(point.transformBy(xform));
    }
    else if (code == 11 || code == 210)
    {
      KaGeVector3d v = pRb->getVector3d();
      v.transformBy(xform);
      if (!v.isZeroLength())
        pRb->setVector3d(v.normal());
    }
    else if (code >= 40 && code <= 46 && code != 44 && code != 45)
      pRb->setDouble(pRb->getDouble() * scale);
  }
}

void KaDbAttributeTextImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbTextImpl::audit(pAudit);
  const wchar_t* name = auditName();
  if (m_tag.isEmpty())
  {
    kaEntityAuditFinding(pAudit, m_id, name, KaString(L"tag \"\""), KaString(L"empty"), KaString(L"set to \"TAG\""));
    if (pAudit->fixErrors())
      m_tag = KaString(L"TAG");
  }
  else if (m_tag.find(L' ') >= 0)
  {
    KaString fixed = m_tag;
    std::replace(fixed.str().begin(), fixed.str().end(), L' ', L'_');
    kaEntityAuditFinding(pAudit, m_id, name, L"tag \"" + m_tag + L"\"", KaString(L"holds spaces"),
                         L"set to \"" + fixed + L"\"");
    if (pAudit->fixErrors())
      m_tag = fixed;
  }
  if (m_flags & ~0x0F)
  {
    kaEntityAuditFinding(pAudit, m_id, name, KaString().format(L"flags %d", m_flags),
                         KaString(L"bits other than invisible, constant, verify and preset"),
                         KaString().format(L"set to %d", m_flags & 0x0F));
    if (pAudit->fixErrors())
      m_flags &= 0x0F;
  }
  if (m_fieldLength < 0)
  {
    kaEntityAuditFinding(pAudit, m_id, name, KaString().format(L"field length %d", m_fieldLength),
                         KaString(L"negative"), KaString(L"set to 0"));
    if (pAudit->fixErrors())
      m_fieldLength = 0;
  }
}
