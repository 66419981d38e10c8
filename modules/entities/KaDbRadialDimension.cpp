/*
 * Describes how a radial dimension is filed and gives checked access to its chord point and leader
 * length. DXF goes field by field through the step list, and DWG through one custom step. Both
 * fill the same record, which the accessors read and write after their access assertion.
 */
#include "KaDbRadialDimension.h"
#include "KaDbRadialDimensionImpl.h"

#include "KaDbDimensionFiling.h"
#include "KaDbEntityMembers.h"

// DXF: the kind's groups after the dimension's. DWG: its points in the files' order.
template <>
struct KaDbClassDescription<KaDbRadialDimension>
{
  using Base = KaDbDimension;
  using Impl = KaDbRadialDimensionImpl;
  using ImplBase = KaDbDimensionImpl;
  static constexpr bool kDxfReadApart = true;
  // Both fields are marked kNone for DWG because the "kind data" step files them there; giving
  // them a DWG operation as well would file them twice. The record's own body is empty, so dwgIn
  // and dwgOut are inherited.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbRadialDimension"),
                 kaField<&Impl::m_chordPoint, 15, KaDbDwgOp::kNone>("chordPoint"),
                 kaField<&Impl::m_leaderLength, 40, KaDbDwgOp::kNone>("leaderLength"),
                 kaCustom<KaDbRadialDimension>("kind data", Impl::dwgIn, Impl::dwgOut, nullptr, nullptr));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_FIXED_TYPE_DEFINE_MEMBERS(KaDbRadialDimension, KaDbDimension, 25, L"AcDbRadialDimension", L"DIMENSION")
KA_DIMENSION_DEFINE_FILING(KaDbRadialDimension)

KaDbRadialDimension::KaDbRadialDimension() : KaDbDimension(new KaDbRadialDimensionImpl)
{
  kadbDescribedDefaults<KaDbRadialDimension>(*KaDbRadialDimensionImpl::getImpl(this));
}

KaGePoint3d KaDbRadialDimension::chordPoint() const
{
  assertReadEnabled();
  return KaDbRadialDimensionImpl::getImpl(this)->m_chordPoint;
}

void KaDbRadialDimension::setChordPoint(const KaGePoint3d& value)
{
  assertWriteEnabled();
  KaDbRadialDimensionImpl::getImpl(this)->m_chordPoint = value;
}

double KaDbRadialDimension::leaderLength() const
{
  assertReadEnabled();
  return KaDbRadialDimensionImpl::getImpl(this)->m_leaderLength;
}

void KaDbRadialDimension::setLeaderLength(double value)
{
  assertWriteEnabled();
  // Stored without a range check, so zero and negative lengths are kept too.
  KaDbRadialDimensionImpl::getImpl(this)->m_leaderLength = value;
}
