/*
 * Stores a diametric dimension's chord point and leader length and says how they are filed. DXF
 * writes them as groups 15 and 40 after the marker, while for DWG both are marked kNone and the
 * custom "kind data" step does the work. The accessors check read or write access and then go
 * straight to the record.
 */
#include "KaDbDiametricDimension.h"
#include "KaDbDiametricDimensionImpl.h"

#include "KaDbDimensionFiling.h"
#include "KaDbEntityMembers.h"

// DXF: the kind's groups after the dimension's. DWG: its points in the files' order.
template <>
struct KaDbClassDescription<KaDbDiametricDimension>
{
  using Base = KaDbDimension;
  using Impl = KaDbDiametricDimensionImpl;
  using ImplBase = KaDbDimensionImpl;
  static constexpr bool kDxfReadApart = true;
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbDiametricDimension"),
                 kaField<&Impl::m_chordPoint, 15, KaDbDwgOp::kNone>("chordPoint"),
                 kaField<&Impl::m_leaderLength, 40, KaDbDwgOp::kNone>("leaderLength"),
                 kaCustom<KaDbDiametricDimension>("kind data", Impl::dwgIn, Impl::dwgOut, nullptr, nullptr));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_FIXED_TYPE_DEFINE_MEMBERS(KaDbDiametricDimension, KaDbDimension, 26, L"AcDbDiametricDimension", L"DIMENSION")
KA_DIMENSION_DEFINE_FILING(KaDbDiametricDimension)

KaDbDiametricDimension::KaDbDiametricDimension() : KaDbDimension(new KaDbDiametricDimensionImpl)
{
  // The base constructor already holds the new record at this point, so the defaults named in
  // kSteps can be written into it.
  kadbDescribedDefaults<KaDbDiametricDimension>(*KaDbDiametricDimensionImpl::getImpl(this));
}

KaGePoint3d KaDbDiametricDimension::chordPoint() const
{
  assertReadEnabled();
  return KaDbDiametricDimensionImpl::getImpl(this)->m_chordPoint;
}

void KaDbDiametricDimension::setChordPoint(const KaGePoint3d& value)
{
  assertWriteEnabled();
  KaDbDiametricDimensionImpl::getImpl(this)->m_chordPoint = value;
}

double KaDbDiametricDimension::leaderLength() const
{
  assertReadEnabled();
  return KaDbDiametricDimensionImpl::getImpl(this)->m_leaderLength;
}

void KaDbDiametricDimension::setLeaderLength(double value)
{
  assertWriteEnabled();
  KaDbDiametricDimensionImpl::getImpl(this)->m_leaderLength = value;
}
