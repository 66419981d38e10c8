/*
 * Files, audits and edits the frame of an OLE object. One list of steps drives both the DWG and
 * the DXF filing, and the filing methods only check the open state before they hand over to it.
 * The version and the data sit in the inherited OLEFRAME record, while this kind's record adds the
 * application, corners, kind and space. The setters of kind and space refuse values out of range,
 * and audit checks the same ranges again for records that were filled some other way.
 */
#include "KaDbOle2Frame.h"
#include "KaDbOle2FrameImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"

namespace
{
// Declared ahead of their bodies because the step list below takes their addresses.
KaResult dwgInFrame(KaDbOle2Frame* pFrame, KaDbDwgFiler* pFiler);
void dwgOutFrame(const KaDbOle2Frame* pFrame, KaDbDwgFiler* pFiler);
void dxfOutData(const KaDbOle2Frame* pFrame, KaDbDxfFiler* pFiler);
} // namespace

// DXF: version (70), the application (3, 2000 on), corners (10, 11), kind (71), space (72), the data's size
// (90) and chunks (310), the end mark "OLE" (1). DWG: every field in the copy filers; a file's form waits.
template <>
struct KaDbClassDescription<KaDbOle2Frame>
{
  using Base = KaDbEntity;
  using Impl = KaDbOle2FrameImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // The steps run in filing order. The data takes two of them because its place differs: "frame"
  // puts its size and bytes ahead of the fields in a copy filer, while "data" writes them after
  // the fields in DXF. The version is a described field with a DWG operation of its own, so the
  // frame functions must not file it too.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbOle2Frame"), kaCustom<KaDbOle2Frame>("frame", dwgInFrame, dwgOutFrame, nullptr, nullptr),
      kaField<&Impl::m_version, 70, KaDbDwgOp::kInt16>("version", 2),
      kaField<&Impl::m_userType, 3, KaDbDwgOp::kString>("application", L"", kaFrom(KaDb::kDHL_2000)),
      kaField<&Impl::m_upperLeft, 10, KaDbDwgOp::kPoint3d>("upper left"),
      kaField<&Impl::m_lowerRight, 11, KaDbDwgOp::kPoint3d>("lower right"),
      kaField<&Impl::m_oleType, 71, KaDbDwgOp::kInt16>("kind", 2),
      kaField<&Impl::m_tileMode, 72, KaDbDwgOp::kInt16>("space", 0),
      kaCustom<KaDbOle2Frame>("data", nullptr, nullptr, nullptr, dxfOutData));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_FIXED_TYPE_DEFINE_MEMBERS(KaDbOle2Frame, KaDbOleFrame, 74, L"AcDbOle2Frame", L"OLE2FRAME")

KaResult KaDbOle2Frame::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbOle2Frame::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbOle2Frame::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbOle2Frame::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

KaResult KaDbOle2Frame::dxfInFields_R12(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kaEntityDxfInR12(this, pFiler);
}

void KaDbOle2Frame::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kaEntityDxfOutR12(this, pFiler);
}

KaDbOle2FrameImpl* KaDbOle2FrameImpl::getImpl(const KaDbOle2Frame* pObject)
{
  return static_cast<KaDbOle2FrameImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbOle2FrameImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbOle2Frame>(this, pFiler, groupCode, pData);
}

namespace
{
// The frame's fields come first in the copy filers (the described fields after them), and the data last.
KaResult dwgInFrame(KaDbOle2Frame* pFrame, KaDbDwgFiler* pFiler)
{
  // A file stream is refused before anything is read from it, so only the copy filers reach the
  // data.
  if (pFiler->filerType() == KaDb::kFileFiler)
    return eNotImplementedYet;
  KaDbOle2FrameImpl::getImpl(pFrame)->dwgInData(pFiler);
  return eOk;
}

void dwgOutFrame(const KaDbOle2Frame* pFrame, KaDbDwgFiler* pFiler)
{
  // This function returns nothing, so the refusal is thrown here where the reading side returns a
  // code.
  if (pFiler->filerType() == KaDb::kFileFiler)
    throw KaError(eNotImplementedYet, KaString(L"the DWG file form of OLE frames"));
  KaDbOle2FrameImpl::getImpl(pFrame)->dwgOutData(pFiler);
}

void dxfOutData(const KaDbOle2Frame* pFrame, KaDbDxfFiler* pFiler)
{
  KaDbOle2FrameImpl::getImpl(pFrame)->dxfOutData(pFiler);
}
} // namespace

void KaDbOle2FrameImpl::audit(KaDbAuditInfo* pAudit)
{
  // The entity's audit is called directly, passing over KaDbOleFrameImpl::audit, which would
  // report the frame's findings under the name OLEFRAME; auditFrame then runs once, with this
  // kind's name.
  KaDbEntityImpl::audit(pAudit);
  auditFrame(pAudit, L"OLE2FRAME");
  if (m_oleType < KaDbOle2Frame::kLink || m_oleType > KaDbOle2Frame::kStatic)
  {
    // The finding is reported whether or not errors are being fixed; the value changes only when
    // they are. A kind of 0 or 4 is reported and then becomes 2 (embedded).
    kaEntityAuditFinding(pAudit, m_id, L"OLE2FRAME", KaString().format(L"kind %d", int(m_oleType)),
                         KaString(L"not link, embedded or static"), KaString(L"set to embedded"));
    if (pAudit->fixErrors())
      m_oleType = KaDbOle2Frame::kEmbedded;
  }
  if (m_tileMode != 0 && m_tileMode != 1)
  {
    kaEntityAuditFinding(pAudit, m_id, L"OLE2FRAME", KaString().format(L"space %d", int(m_tileMode)),
                         KaString(L"not model (0) or paper (1)"), KaString(L"set to model"));
    if (pAudit->fixErrors())
      m_tileMode = 0;
  }
  kaEntityAuditPoint(pAudit, m_id, L"OLE2FRAME", L"upper left", m_upperLeft, KaGePoint3d::kOrigin);
  kaEntityAuditPoint(pAudit, m_id, L"OLE2FRAME", L"lower right", m_lowerRight, KaGePoint3d::kOrigin);
}

KaDbOle2Frame::KaDbOle2Frame() : KaDbOleFrame(new KaDbOle2FrameImpl)
{
  kadbDescribedDefaults<KaDbOle2Frame>(*KaDbOle2FrameImpl::getImpl(this));
}

KaString KaDbOle2Frame::userType() const
{
  assertReadEnabled();
  return KaDbOle2FrameImpl::getImpl(this)->m_userType;
}

void KaDbOle2Frame::setUserType(const KaString& type)
{
  assertWriteEnabled();
  KaDbOle2FrameImpl::getImpl(this)->m_userType = type;
}

KaGePoint3d KaDbOle2Frame::upperLeft() const
{
  assertReadEnabled();
  return KaDbOle2FrameImpl::getImpl(this)->m_upperLeft;
}

KaGePoint3d KaDbOle2Frame::lowerRight() const
{
  assertReadEnabled();
  return KaDbOle2FrameImpl::getImpl(this)->m_lowerRight;
}

// The points are stored as given, without sorting them or checking that the first lies above and
// to the left of the second.
void KaDbOle2Frame::setCorners(const KaGePoint3d& upperLeft, const KaGePoint3d& lowerRight)
{
  assertWriteEnabled();
  KaDbOle2FrameImpl* p = KaDbOle2FrameImpl::getImpl(this);
  p->m_upperLeft = upperLeft;
  p->m_lowerRight = lowerRight;
}

KaInt16 KaDbOle2Frame::oleType() const
{
  assertReadEnabled();
  return KaDbOle2FrameImpl::getImpl(this)->m_oleType;
}

KaResult KaDbOle2Frame::setOleType(KaInt16 type)
{
  // Checked before the write assertion, so a refused kind leaves the object untouched and not
  // marked as changed.
  if (type < kLink || type > kStatic)
    return eInvalidInput;
  assertWriteEnabled();
  KaDbOle2FrameImpl::getImpl(this)->m_oleType = type;
  return eOk;
}

KaInt16 KaDbOle2Frame::tileMode() const
{
  assertReadEnabled();
  return KaDbOle2FrameImpl::getImpl(this)->m_tileMode;
}

KaResult KaDbOle2Frame::setTileMode(KaInt16 mode)
{
  if (mode != 0 && mode != 1)
    return eInvalidInput;
  assertWriteEnabled();
  KaDbOle2FrameImpl::getImpl(this)->m_tileMode = mode;
  return eOk;
}

KaResult KaDbOle2Frame::subTransformBy(const KaGeMatrix3d& xform)
{
  // A singular matrix would collapse the frame beyond recovery, so it is refused before either
  // corner moves.
  if (xform.isSingular())
    return eInvalidInput;
  assertWriteEnabled();
  KaDbOle2FrameImpl* p = KaDbOle2FrameImpl::getImpl(this);
  // Only the two stored corners move, and the rectangle is spanned from them again along the
  // drawing's axes. A quarter turn about the origin takes (0,2) and (4,0) to (-2,0) and (0,4), so
  // a frame 4 wide and 2 high becomes 2 wide and 4 high, and the first corner is then the lower
  // left one.
  p->m_upperLeft.transformBy(xform);
  p->m_lowerRight.transformBy(xform);
  return eOk;
}

KaResult KaDbOle2Frame::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const KaDbOle2FrameImpl* p = KaDbOle2FrameImpl::getImpl(this);
  // Collected in a fresh box and then assigned, so what the caller's box held is replaced and not
  // enlarged. The order of the corners does not matter: (0,5) and (4,1) give 0 to 4 by 1 to 5.
  KaGeExtents3d box;
  box.addPoint(p->m_upperLeft);
  box.addPoint(p->m_lowerRight);
  extents = box;
  return eOk;
}
