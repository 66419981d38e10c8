/*
 * Registers the plane surface class and takes its filing from KaDbSurfaceKindDescription, which
 * needs only the class and its marker.
 */
#include "KaDbPlaneSurface.h"
#include "KaDbPlaneSurfaceImpl.h"

#include "KaDbEntityMembers.h"
#include "KaDbSurfaceKindDescription.h"

namespace
{
// A named array, since a string literal can't itself be a template argument.
constexpr wchar_t kMarker[] = L"AcDbPlaneSurface";
} // namespace

template <>
struct KaDbClassDescription<KaDbPlaneSurface> : KaDbSurfaceKindDescription<KaDbPlaneSurface, kMarker>
{
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbPlaneSurface, KaDbSurface, L"AcDbPlaneSurface", L"PLANESURFACE", KaDb::kDHL_2007, 0, 4095,
                                   L"ObjectDBX Classes", 0)

KaDbPlaneSurface::KaDbPlaneSurface() : KaDbSurface(new KaDbPlaneSurfaceImpl)
{
}

KA_ENTITY_DEFINE_FILING(KaDbPlaneSurface)
