/*
 * Registers the extruded surface class and files it through the description shared by surface
 * kinds, adding only its own marker, names and class-list values.
 */
#include "KaDbExtrudedSurface.h"
#include "KaDbExtrudedSurfaceImpl.h"

#include "KaDbEntityMembers.h"
#include "KaDbSurfaceKindDescription.h"

namespace
{
// A named array because a template argument cannot be a string literal; the description below
// takes it as a parameter.
constexpr wchar_t kMarker[] = L"AcDbExtrudedSurface";
} // namespace

template <>
struct KaDbClassDescription<KaDbExtrudedSurface> : KaDbSurfaceKindDescription<KaDbExtrudedSurface, kMarker>
{
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbExtrudedSurface, KaDbSurface, L"AcDbExtrudedSurface", L"EXTRUDEDSURFACE", KaDb::kDHL_2007, 0, 4095,
                                   L"ObjectDBX Classes", 0)

KaDbExtrudedSurface::KaDbExtrudedSurface() : KaDbSurface(new KaDbExtrudedSurfaceImpl)
{
}

KA_ENTITY_DEFINE_FILING(KaDbExtrudedSurface)
