/*
 * Registers the swept surface and files it through the template shared by the surface kinds,
 * giving it just the marker; the groups themselves are read, kept and written by KaDbSurfaceImpl.
 */
#include "KaDbSweptSurface.h"
#include "KaDbSweptSurfaceImpl.h"

#include "KaDbEntityMembers.h"
#include "KaDbSurfaceKindDescription.h"

namespace
{
// A named array, because a string literal cannot be a template argument.
constexpr wchar_t kMarker[] = L"AcDbSweptSurface";
} // namespace

template <>
struct KaDbClassDescription<KaDbSweptSurface> : KaDbSurfaceKindDescription<KaDbSweptSurface, kMarker>
{
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbSweptSurface, KaDbSurface, L"AcDbSweptSurface", L"SWEPTSURFACE", KaDb::kDHL_2007, 0, 4095,
                                   L"ObjectDBX Classes", 0)

KaDbSweptSurface::KaDbSweptSurface() : KaDbSurface(new KaDbSweptSurfaceImpl)
{
}

KA_ENTITY_DEFINE_FILING(KaDbSweptSurface)
