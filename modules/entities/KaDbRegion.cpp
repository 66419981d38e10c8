/*
 * Defines the region as a modeler entity that uses the common modeler record.
 */
#include "KaDbRegion.h"
#include "KaDbModelerGeometryImpl.h"

#include "KaDbEntityMembers.h"

KA_FIXED_TYPE_DEFINE_MEMBERS(KaDbRegion, KaDbModelerGeometry, 37, L"AcDbRegion", L"REGION")

KaDbRegion::KaDbRegion() : KaDbModelerGeometry(new KaDbModelerGeometryImpl)
{
}
