/*
 * Files an aligned dimension and gives access to its two extension line origins, rotation and
 * oblique angle. DXF takes each value from its own described group, while DWG uses the dwgIn and
 * dwgOut pair, which must agree on order. The definition point belongs to the base record but is
 * filed here in DWG. The accessors check the open mode and then read or write the record directly.
 */
#include "KaDbAlignedDimension.h"
#include "KaDbAlignedDimensionImpl.h"

#include "KaDbDimensionFiling.h"
#include "KaDbEntityMembers.h"

namespace
{
KaResult dwgIn(KaDbAlignedDimension* pObject, KaDbDwgFiler* pFiler);
void dwgOut(const KaDbAlignedDimension* pObject, KaDbDwgFiler* pFiler);
} // namespace

// DXF: the kind's groups after the dimension's. DWG: its points in the files' order.
template <>
struct KaDbClassDescription<KaDbAlignedDimension>
{
  using Base = KaDbDimension;
  using Impl = KaDbAlignedDimensionImpl;
  using ImplBase = KaDbDimensionImpl;
  static constexpr bool kDxfReadApart = true;
  // The origins are plain fields and the angles go through the angle step, none with a DWG
  // operation here. The custom step at the end supplies the DWG side and has no DXF functions.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbAlignedDimension"),
                 kaField<&Impl::m_xLine1, 13, KaDbDwgOp::kNone>("xLine1Point"),
                 kaField<&Impl::m_xLine2, 14, KaDbDwgOp::kNone>("xLine2Point"),
                 kaAngleDxfStep<KaDbAlignedDimension, &Impl::m_rotation, 50, true>("rotation"),
                 kaAngleDxfStep<KaDbAlignedDimension, &Impl::m_oblique, 52, true>("oblique"),
                 kaCustom<KaDbAlignedDimension>("kind data", dwgIn, dwgOut, nullptr, nullptr));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_FIXED_TYPE_DEFINE_MEMBERS(KaDbAlignedDimension, KaDbDimension, 22, L"AcDbAlignedDimension", L"DIMENSION")
KA_DIMENSION_DEFINE_FILING(KaDbAlignedDimension)

namespace
{
KaResult dwgIn(KaDbAlignedDimension* pObject, KaDbDwgFiler* pFiler)
{
  KaDbAlignedDimensionImpl* p = KaDbAlignedDimensionImpl::getImpl(pObject);
  p->m_xLine1 = pFiler->rdPoint3d();
  p->m_xLine2 = pFiler->rdPoint3d();
  // The definition point follows the origins here, whereas KaDb3PointAngularDimension reads it
  // first; the two bodies cannot be exchanged.
  p->m_defPoint = pFiler->rdPoint3d();
  // The oblique angle ends the data. The rotation is not among them, so m_rotation keeps what it
  // held before the read.
  p->m_oblique = pFiler->rdDouble();
  return eOk;
}

void dwgOut(const KaDbAlignedDimension* pObject, KaDbDwgFiler* pFiler)
{
  const KaDbAlignedDimensionImpl* p = KaDbAlignedDimensionImpl::getImpl(pObject);
  // Any change of order here needs the same change in dwgIn, as the values carry no group codes to
  // tell them apart.
  pFiler->wrPoint3d(p->m_xLine1);
  pFiler->wrPoint3d(p->m_xLine2);
  pFiler->wrPoint3d(p->m_defPoint);
  pFiler->wrDouble(p->m_oblique);
}
} // namespace

KaDbAlignedDimension::KaDbAlignedDimension() : KaDbDimension(new KaDbAlignedDimensionImpl)
{
  // Runs in the body because the record has to exist before the description can fill in its
  // defaults.
  kadbDescribedDefaults<KaDbAlignedDimension>(*KaDbAlignedDimensionImpl::getImpl(this));
}

KaGePoint3d KaDbAlignedDimension::xLine1Point() const
{
  assertReadEnabled();
  return KaDbAlignedDimensionImpl::getImpl(this)->m_xLine1;
}

void KaDbAlignedDimension::setXLine1Point(const KaGePoint3d& value)
{
  assertWriteEnabled();
  KaDbAlignedDimensionImpl::getImpl(this)->m_xLine1 = value;
}

KaGePoint3d KaDbAlignedDimension::xLine2Point() const
{
  assertReadEnabled();
  return KaDbAlignedDimensionImpl::getImpl(this)->m_xLine2;
}

void KaDbAlignedDimension::setXLine2Point(const KaGePoint3d& value)
{
  assertWriteEnabled();
  KaDbAlignedDimensionImpl::getImpl(this)->m_xLine2 = value;
}

double KaDbAlignedDimension::rotation() const
{
  assertReadEnabled();
  return KaDbAlignedDimensionImpl::getImpl(this)->m_rotation;
}

void KaDbAlignedDimension::setRotation(double value)
{
  assertWriteEnabled();
  // Stored as given, with no range check or reduction to one turn; the value is filed by the DXF
  // step of group 50.
  KaDbAlignedDimensionImpl::getImpl(this)->m_rotation = value;
}

double KaDbAlignedDimension::oblique() const
{
  assertReadEnabled();
  return KaDbAlignedDimensionImpl::getImpl(this)->m_oblique;
}

void KaDbAlignedDimension::setOblique(double value)
{
  assertWriteEnabled();
  // Also stored as given, but filed in both formats: group 52 in DXF and the last double in DWG.
  KaDbAlignedDimensionImpl::getImpl(this)->m_oblique = value;
}
