#ifndef KA_DB_MODELER_GEOMETRY_DESCRIPTION_H
#define KA_DB_MODELER_GEOMETRY_DESCRIPTION_H

#include "KaDbEntityFilingSteps.h"
#include "KaDbModelerGeometryImpl.h"

// The filing REGION, 3DSOLID and BODY share. DXF: modeler format (70) and the text lines up to 2010,
// from 2007 whether it has a revision GUID (290) and the GUID (2); a 3DSOLID adds its history (350)
// from 2007. DWG: a file's form bit for bit, every field in the other filers.
template <class Object, const wchar_t* DxfName, bool History>
struct KaDbModelerGeometryDescription
{
  using Base = KaDbEntity;
  using Impl = typename Object::ImplType;
  using ImplBase = KaDbEntityImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_read;

  static KaResult dwgIn(Object* pObject, KaDbDwgFiler* pFiler) { return Impl::getImpl(pObject)->dwgInData(pFiler, History); }
  static void dwgOut(const Object* pObject, KaDbDwgFiler* pFiler) { Impl::getImpl(pObject)->dwgOutData(pFiler, History); }
  static void dxfOut(const Object* pObject, KaDbDxfFiler* pFiler)
  {
    Impl::getImpl(pObject)->dxfOutData(pObject, DxfName, pFiler);
  }
  static void dxfOutHistory(const Object* pObject, KaDbDxfFiler* pFiler)
  {
    pFiler->wrObjectId(350, Impl::getImpl(pObject)->m_history);
  }
  static constexpr auto steps()
  {
    if constexpr (History)
      return std::tuple(kaMarker(L"AcDbModelerGeometry"), kaCustom<Object>("modeler data", dwgIn, dwgOut, nullptr, dxfOut),
                        kaMarker(L"AcDb3dSolid", kaFrom(KaDb::kDHL_2007)),
                        kaCustom<Object>("history", nullptr, nullptr, nullptr, dxfOutHistory, kaFrom(KaDb::kDHL_2007)));
    else
      return std::tuple(kaMarker(L"AcDbModelerGeometry"), kaCustom<Object>("modeler data", dwgIn, dwgOut, nullptr, dxfOut));
  }
  static constexpr auto kSteps = steps();
  static_assert(kadbDescriptionIsSound(kSteps));
};

#endif
