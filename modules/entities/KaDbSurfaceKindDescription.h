#ifndef KA_DB_SURFACE_KIND_DESCRIPTION_H
#define KA_DB_SURFACE_KIND_DESCRIPTION_H

#include "KaDbEntityFilingSteps.h"
#include "KaDbSurface.h"
#include "KaDbSurfaceImpl.h"

// The filing every kind of surface shares: a surface's form, then the kind's marker and its groups as read
// (DXF), or their count and values (copy filers). The DWG file form waits (KaDbSurface).
template <class Object, const wchar_t* Marker>
struct KaDbSurfaceKindDescription
{
  using Base = KaDbSurface;
  using Impl = typename Object::ImplType;
  using ImplBase = KaDbSurfaceImpl;
  static constexpr bool kDxfReadApart = true;

  static KaResult dwgIn(Object* pObject, KaDbDwgFiler* pFiler) { return Impl::getImpl(pObject)->dwgInKind(pFiler); }
  static void dwgOut(const Object* pObject, KaDbDwgFiler* pFiler) { Impl::getImpl(pObject)->dwgOutKind(pFiler); }
  static KaResult dxfIn(Object* pObject, KaDbDxfFiler* pFiler) { return Impl::getImpl(pObject)->dxfInKind(pFiler); }
  static void dxfOut(const Object* pObject, KaDbDxfFiler* pFiler) { Impl::getImpl(pObject)->dxfOutKind(pFiler); }
  static constexpr auto kSteps =
      std::tuple(kaMarker(Marker), kaCustom<Object>("kind data", dwgIn, dwgOut, dxfIn, dxfOut));
  static_assert(kadbDescriptionIsSound(kSteps));
};

#endif
