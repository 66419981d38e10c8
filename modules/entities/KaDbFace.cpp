/*
 * Stores, files, audits and edits a 3DFACE: four corners and a mask of hidden edges. DXF goes
 * through the field steps of the class description, while DWG goes through one custom step,
 * because its layout depends on the version and packs each corner against the one before. In the
 * mask, bit i set means edge i is hidden, so 0 shows all four edges. The vertex and edge methods
 * take an index from 0 to 3 and answer eInvalidIndex above that, leaving the face and any output
 * argument untouched.
 */
#include "KaDbFace.h"
#include "KaDbFaceImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

namespace
{
// Declared ahead because the description's step tuple takes their addresses before the bodies
// appear.
KaResult dwgInCorners(KaDbFace* pObject, KaDbDwgFiler* pFiler);
void dwgOutCorners(const KaDbFace* pObject, KaDbDwgFiler* pFiler);
} // namespace

// DXF: the four corners, the invisible edges where there are any. DWG up to R14: the corners and the
// flags; from 2000 a flag for "no invisible edges", one for "z zero", the first corner raw and each
// other a default of the one before, and the flags where there are any.
template <>
struct KaDbClassDescription<KaDbFace>
{
  using Base = KaDbEntity;
  using Impl = KaDbFaceImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // The corner and edge fields are marked kNone for DWG and the custom step has null DXF
  // functions, so each value is filed once per format. Giving a field a DWG operation as well
  // would file it twice and shift all that follows.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbFace"), kaField<&Impl::m_p0, 10, KaDbDwgOp::kNone>("first corner"),
                 kaField<&Impl::m_p1, 11, KaDbDwgOp::kNone>("second corner"),
                 kaField<&Impl::m_p2, 12, KaDbDwgOp::kNone>("third corner"),
                 kaField<&Impl::m_p3, 13, KaDbDwgOp::kNone>("fourth corner"),
                 kaCustom<KaDbFace>("corners and edges", dwgInCorners, dwgOutCorners, nullptr, nullptr),
                 kaField<&Impl::m_invisibleEdges, 70, KaDbDwgOp::kNone>("invisible edges", 0, {}, kKaDbFieldSkipDefault));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDbFace, 28, L"AcDbFace", L"3DFACE")
KA_ENTITY_DEFINE_FILING(KaDbFace)

namespace
{
KaResult dwgInCorners(KaDbFace* pObject, KaDbDwgFiler* pFiler)
{
  KaDbFaceImpl* p = KaDbFaceImpl::getImpl(pObject);
  KaGePoint3d* c = p->corners();
  if (pFiler->dwgVersion() <= KaDb::kDHL_R14)
  {
    for (int i = 0; i < 4; ++i)
      c[i] = pFiler->rdPoint3d();
    p->m_invisibleEdges = pFiler->rdInt16();
    return eOk;
  }
  // Both flags come before any coordinate and decide what follows: the first drops the edge mask
  // at the end, the second the z of the first corner.
  const bool noFlags = pFiler->rdBool();
  const bool flat = pFiler->rdBool();
  c[0].x = kaEntityRdRawDouble(pFiler);
  c[0].y = kaEntityRdRawDouble(pFiler);
  c[0].z = flat ? 0.0 : kaEntityRdRawDouble(pFiler);
  for (int i = 1; i < 4; ++i)
  {
    // Each coordinate defaults to the same one of the previous corner, already decoded, so the
    // corners must be read in order. With x values 0, 10, 10, 0, the third corner's x equals its
    // default of 10, while the fourth has to differ from it.
    c[i].x = kaEntityRdDefaulted(pFiler, c[i - 1].x);
    c[i].y = kaEntityRdDefaulted(pFiler, c[i - 1].y);
    c[i].z = kaEntityRdDefaulted(pFiler, c[i - 1].z);
  }
  p->m_invisibleEdges = noFlags ? 0 : pFiler->rdInt16();
  return eOk;
}

void dwgOutCorners(const KaDbFace* pObject, KaDbDwgFiler* pFiler)
{
  KaDbFaceImpl* p = KaDbFaceImpl::getImpl(pObject);
  const KaGePoint3d* c = p->corners();
  if (pFiler->dwgVersion() <= KaDb::kDHL_R14)
  {
    for (int i = 0; i < 4; ++i)
      pFiler->wrPoint3d(c[i]);
    pFiler->wrInt16(p->m_invisibleEdges);
    return;
  }
  const bool noFlags = p->m_invisibleEdges == 0;
  // Looks at the first corner only. The others still file their z against the corner before, so a
  // face that starts at z 0 and rises to 5 keeps its height.
  const bool flat = c[0].z == 0.0;
  pFiler->wrBool(noFlags);
  pFiler->wrBool(flat);
  kaEntityWrRawDouble(pFiler, c[0].x);
  kaEntityWrRawDouble(pFiler, c[0].y);
  if (!flat)
    kaEntityWrRawDouble(pFiler, c[0].z);
  for (int i = 1; i < 4; ++i)
  {
    kaEntityWrDefaulted(pFiler, c[i].x, c[i - 1].x);
    kaEntityWrDefaulted(pFiler, c[i].y, c[i - 1].y);
    kaEntityWrDefaulted(pFiler, c[i].z, c[i - 1].z);
  }
  if (!noFlags)
    pFiler->wrInt16(p->m_invisibleEdges);
}
} // namespace

void KaDbFaceImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  static const wchar_t* const kNames[] = {L"first corner", L"second corner", L"third corner", L"fourth corner"};
  // The replacement offered for a bad corner is the previous corner if that is finite, else the
  // origin; the first corner has only the origin. This keeps a mended corner near the face where
  // possible.
  for (int i = 0; i < 4; ++i)
    kaEntityAuditPoint(pAudit, m_id, L"3DFACE", kNames[i], corners()[i],
                       i > 0 && kaEntityFinite(corners()[i - 1]) ? corners()[i - 1] : KaGePoint3d::kOrigin);
  // Only the low four bits name edges. A mask of 19 (0x13) is reported with "set to 3", and it
  // changes to 3 only when the audit is fixing; otherwise the finding alone is made.
  if (m_invisibleEdges & ~0x0F)
  {
    kaEntityAuditFinding(pAudit, m_id, L"3DFACE", KaString().format(L"invisible edges %d", m_invisibleEdges),
                         KaString(L"bits above the four edges"),
                         KaString().format(L"set to %d", m_invisibleEdges & 0x0F));
    if (pAudit->fixErrors())
      m_invisibleEdges &= 0x0F;
  }
}

KaDbFace::KaDbFace() : KaDbEntity(new KaDbFaceImpl)
{
  // Takes the starting values from the field steps, so defaults stay in one place with the filing;
  // the edge mask starts at 0.
  kadbDescribedDefaults<KaDbFace>(*KaDbFaceImpl::getImpl(this));
}

KaResult KaDbFace::getVertexAt(KaUInt16 index, KaGePoint3d& point) const
{
  assertReadEnabled();
  if (index > 3)
    return eInvalidIndex;
  point = KaDbFaceImpl::getImpl(this)->corners()[index];
  return eOk;
}

KaResult KaDbFace::setVertexAt(KaUInt16 index, const KaGePoint3d& point)
{
  // Checked before assertWriteEnabled, so a refused index never reaches the write check. The index
  // is unsigned, so the upper bound is enough.
  if (index > 3)
    return eInvalidIndex;
  assertWriteEnabled();
  KaDbFaceImpl::getImpl(this)->corners()[index] = point;
  return eOk;
}

KaResult KaDbFace::isEdgeVisibleAt(KaUInt16 index, bool& visible) const
{
  assertReadEnabled();
  if (index > 3)
    return eInvalidIndex;
  // With a mask of 5 (binary 0101), edges 0 and 2 are hidden and edges 1 and 3 visible.
  visible = (KaDbFaceImpl::getImpl(this)->m_invisibleEdges & (1 << index)) == 0;
  return eOk;
}

KaResult KaDbFace::makeEdgeVisibleAt(KaUInt16 index)
{
  if (index > 3)
    return eInvalidIndex;
  assertWriteEnabled();
  // Clears one bit and keeps the rest: a mask of 5 with index 2 becomes 1. An edge already visible
  // stays as it is.
  KaDbFaceImpl::getImpl(this)->m_invisibleEdges &= static_cast<KaInt16>(~(1 << index));
  return eOk;
}

KaResult KaDbFace::makeEdgeInvisibleAt(KaUInt16 index)
{
  if (index > 3)
    return eInvalidIndex;
  assertWriteEnabled();
  // Sets one bit, so hiding a hidden edge changes nothing: a mask of 1 with index 2 becomes 5.
  KaDbFaceImpl::getImpl(this)->m_invisibleEdges |= static_cast<KaInt16>(1 << index);
  return eOk;
}

KaResult KaDbFace::subTransformBy(const KaGeMatrix3d& xform)
{
  assertWriteEnabled();
  // Only the corners move. The edge mask goes by corner order, which a transform, even a mirroring
  // one, leaves alone.
  for (int i = 0; i < 4; ++i)
    KaDbFaceImpl::getImpl(this)->corners()[i].transformBy(xform);
  return eOk;
}

KaResult KaDbFace::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  // Gathered in a local box and then assigned, so the caller's earlier extents are replaced, not
  // enlarged. Hidden edges make no difference to the result.
  KaGeExtents3d box;
  for (int i = 0; i < 4; ++i)
    box.addPoint(KaDbFaceImpl::getImpl(this)->corners()[i]);
  extents = box;
  return eOk;
}
