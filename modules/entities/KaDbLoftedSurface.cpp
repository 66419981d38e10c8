/*
 * Defines a lofted surface entirely from the shared surface-kind description, adding only its
 * marker, class registration and record type.
 */
#include "KaDbLoftedSurface.h"
#include "KaDbLoftedSurfaceImpl.h"

#include "KaDbEntityMembers.h"
#include "KaDbSurfaceKindDescription.h"

namespace
{
// A named array because a string literal cannot be a template argument.
constexpr wchar_t kMarker[] = L"AcDbLoftedSurface";
} // namespace

template <>
struct KaDbClassDescription<KaDbLoftedSurface> : KaDbSurfaceKindDescription<KaDbLoftedSurface, kMarker>
{
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbLoftedSurface, KaDbSurface, L"AcDbLoftedSurface", L"LOFTEDSURFACE", KaDb::kDHL_2007, 0, 4095,
                                   L"ObjectDBX Classes", 0)

KaDbLoftedSurface::KaDbLoftedSurface() : KaDbSurface(new KaDbLoftedSurfaceImpl)
{
}

KA_ENTITY_DEFINE_FILING(KaDbLoftedSurface)
