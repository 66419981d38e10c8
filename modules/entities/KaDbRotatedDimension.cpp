/*
 * Files a rotated dimension and gives access to its extension line points and two angles. DXF is
 * handled field by field through the steps of the class description, while DWG goes through one
 * pair of functions that read and write the kind's data in a fixed order. The accessors check the
 * open mode and then work directly on the record, which the constructor creates and fills with the
 * described defaults.
 */
#include "KaDbRotatedDimension.h"
#include "KaDbRotatedDimensionImpl.h"

#include "KaDbDimensionFiling.h"
#include "KaDbEntityMembers.h"

namespace
{
// Declared ahead because kSteps takes the addresses of both functions, while their bodies follow
// the description.
KaResult dwgIn(KaDbRotatedDimension* pObject, KaDbDwgFiler* pFiler);
void dwgOut(const KaDbRotatedDimension* pObject, KaDbDwgFiler* pFiler);
} // namespace

// DXF: the kind's groups after the dimension's. DWG: its points in the files' order.
template <>
struct KaDbClassDescription<KaDbRotatedDimension>
{
  using Base = KaDbDimension;
  using Impl = KaDbRotatedDimensionImpl;
  using ImplBase = KaDbDimensionImpl;
  static constexpr bool kDxfReadApart = true;
  // The kind's groups sit under the marker of the aligned dimension, and the marker of the rotated
  // one closes the section with no groups after it. The point and angle steps serve DXF; for DWG
  // the "kind data" step does all the work.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbAlignedDimension"),
                 kaField<&Impl::m_xLine1, 13, KaDbDwgOp::kNone>("xLine1Point"),
                 kaField<&Impl::m_xLine2, 14, KaDbDwgOp::kNone>("xLine2Point"),
                 kaAngleDxfStep<KaDbRotatedDimension, &Impl::m_rotation, 50, false>("rotation"),
                 kaAngleDxfStep<KaDbRotatedDimension, &Impl::m_oblique, 52, true>("oblique"),
                 kaCustom<KaDbRotatedDimension>("kind data", dwgIn, dwgOut, nullptr, nullptr),
                 kaMarker(L"AcDbRotatedDimension"));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_FIXED_TYPE_DEFINE_MEMBERS(KaDbRotatedDimension, KaDbDimension, 21, L"AcDbRotatedDimension", L"DIMENSION")
KA_DIMENSION_DEFINE_FILING(KaDbRotatedDimension)

namespace
{
// The order is that of the file and differs from DXF: the oblique angle comes before the rotation
// here, after it there. Both are doubles, so a swap would go unnoticed. The definition point is
// read here too, although the DXF steps of this kind do not list it.
KaResult dwgIn(KaDbRotatedDimension* pObject, KaDbDwgFiler* pFiler)
{
  KaDbRotatedDimensionImpl* p = KaDbRotatedDimensionImpl::getImpl(pObject);
  p->m_xLine1 = pFiler->rdPoint3d();
  p->m_xLine2 = pFiler->rdPoint3d();
  p->m_defPoint = pFiler->rdPoint3d();
  p->m_oblique = pFiler->rdDouble();
  p->m_rotation = pFiler->rdDouble();
  return eOk;
}

// Must mirror dwgIn() call for call, since the values carry no tags that would let a reader find
// its place again.
void dwgOut(const KaDbRotatedDimension* pObject, KaDbDwgFiler* pFiler)
{
  const KaDbRotatedDimensionImpl* p = KaDbRotatedDimensionImpl::getImpl(pObject);
  pFiler->wrPoint3d(p->m_xLine1);
  pFiler->wrPoint3d(p->m_xLine2);
  pFiler->wrPoint3d(p->m_defPoint);
  pFiler->wrDouble(p->m_oblique);
  pFiler->wrDouble(p->m_rotation);
}
} // namespace

KaDbRotatedDimension::KaDbRotatedDimension() : KaDbDimension(new KaDbRotatedDimensionImpl)
{
  // Runs after the base constructor has taken the record, because getImpl() needs it in place.
  kadbDescribedDefaults<KaDbRotatedDimension>(*KaDbRotatedDimensionImpl::getImpl(this));
}

KaGePoint3d KaDbRotatedDimension::xLine1Point() const
{
  assertReadEnabled();
  return KaDbRotatedDimensionImpl::getImpl(this)->m_xLine1;
}

void KaDbRotatedDimension::setXLine1Point(const KaGePoint3d& value)
{
  assertWriteEnabled();
  KaDbRotatedDimensionImpl::getImpl(this)->m_xLine1 = value;
}

KaGePoint3d KaDbRotatedDimension::xLine2Point() const
{
  assertReadEnabled();
  return KaDbRotatedDimensionImpl::getImpl(this)->m_xLine2;
}

void KaDbRotatedDimension::setXLine2Point(const KaGePoint3d& value)
{
  assertWriteEnabled();
  KaDbRotatedDimensionImpl::getImpl(this)->m_xLine2 = value;
}

double KaDbRotatedDimension::rotation() const
{
  assertReadEnabled();
  return KaDbRotatedDimensionImpl::getImpl(this)->m_rotation;
}

void KaDbRotatedDimension::setRotation(double value)
{
  assertWriteEnabled();
  KaDbRotatedDimensionImpl::getImpl(this)->m_rotation = value;
}

double KaDbRotatedDimension::oblique() const
{
  assertReadEnabled();
  return KaDbRotatedDimensionImpl::getImpl(this)->m_oblique;
}

void KaDbRotatedDimension::setOblique(double value)
{
  assertWriteEnabled();
  KaDbRotatedDimensionImpl::getImpl(this)->m_oblique = value;
}
