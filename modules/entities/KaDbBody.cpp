/*
 * Defines the body entity, whose record is the shared modeler geometry record.
 */
#include "KaDbBody.h"
#include "KaDbModelerGeometryImpl.h"

#include "KaDbEntityMembers.h"

KA_FIXED_TYPE_DEFINE_MEMBERS(KaDbBody, KaDbModelerGeometry, 39, L"AcDbBody", L"BODY")

KaDbBody::KaDbBody() : KaDbModelerGeometry(new KaDbModelerGeometryImpl)
{
}
