#ifndef KA_DB_SOLID_LIKE_DESCRIPTION_H
#define KA_DB_SOLID_LIKE_DESCRIPTION_H

#include "KaDbEntityFilingSteps.h"
#include "KaDbSolidLikeImpl.h"

// The filing SOLID and TRACE share; KaDbClassDescription<KaDbSolid> and <KaDbTrace> derive from it.
// DXF (marker AcDbTrace, as files name it for both kinds): thickness, the four corners, the normal.
// DWG: thickness, elevation, the corners as raw 2D points, extrusion.
template <class Object, class ObjectImpl>
struct KaDbSolidLikeDescription
{
  using Base = KaDbEntity;
  using Impl = ObjectImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbTrace"),
                 kaField<&Impl::m_thickness, 39, KaDbDwgOp::kNone>("thickness", 0.0, {}, kKaDbFieldSkipDefault),
                 kaField<&Impl::m_p0, 10, KaDbDwgOp::kNone>("first corner"),
                 kaField<&Impl::m_p1, 11, KaDbDwgOp::kNone>("second corner"),
                 kaField<&Impl::m_p2, 12, KaDbDwgOp::kNone>("third corner"),
                 kaField<&Impl::m_p3, 13, KaDbDwgOp::kNone>("fourth corner"), kaThicknessDwgStep<Object>(),
                 kaCustom<Object>("elevation and corners", kaSolidLikeDwgInCorners<Object>,
                                  kaSolidLikeDwgOutCorners<Object>, nullptr, nullptr),
                 kaNormalStep<Object>());
  static_assert(kadbDescriptionIsSound(kSteps));
};

#endif
