/*
 * Describes a revolved surface for filing by giving the shared surface description its class and
 * marker; the filing methods come from a macro.
 */
#include "KaDbRevolvedSurface.h"
#include "KaDbRevolvedSurfaceImpl.h"

#include "KaDbEntityMembers.h"
#include "KaDbSurfaceKindDescription.h"

namespace
{
// A string literal cannot be a template argument, so the marker needs a named array.
constexpr wchar_t kMarker[] = L"AcDbRevolvedSurface";
} // namespace

template <>
struct KaDbClassDescription<KaDbRevolvedSurface> : KaDbSurfaceKindDescription<KaDbRevolvedSurface, kMarker>
{
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbRevolvedSurface, KaDbSurface, L"AcDbRevolvedSurface", L"REVOLVEDSURFACE", KaDb::kDHL_2007, 0, 4095,
                                   L"ObjectDBX Classes", 0)

KaDbRevolvedSurface::KaDbRevolvedSurface() : KaDbSurface(new KaDbRevolvedSurfaceImpl)
{
}

KA_ENTITY_DEFINE_FILING(KaDbRevolvedSurface)
