/*
 * Registers the NURBS surface entity and gives it its filing, both through the description the
 * surface kinds share; the constructor supplies a record of its own kind.
 */
#include "KaDbNurbSurface.h"
#include "KaDbNurbSurfaceImpl.h"

#include "KaDbEntityMembers.h"
#include "KaDbSurfaceKindDescription.h"

namespace
{
// A named array, because a string literal cannot be a template argument.
constexpr wchar_t kMarker[] = L"AcDbNurbSurface";
} // namespace

template <>
struct KaDbClassDescription<KaDbNurbSurface> : KaDbSurfaceKindDescription<KaDbNurbSurface, kMarker>
{
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbNurbSurface, KaDbSurface, L"AcDbNurbSurface", L"NURBSURFACE", KaDb::kDHL_2010, 0, 4095,
                                   L"ObjectDBX Classes", 0)

KaDbNurbSurface::KaDbNurbSurface() : KaDbSurface(new KaDbNurbSurfaceImpl)
{
}

KA_ENTITY_DEFINE_FILING(KaDbNurbSurface)
