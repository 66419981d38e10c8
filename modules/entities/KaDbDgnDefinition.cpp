#include "KaDbDgnDefinition.h"

#include "KaDbRasterClassMembers.h"

// Filed as every underlay definition is.
KA_LISTED_CLASS_DEFINE_MEMBERS(KaDbDgnDefinition, KaDbUnderlayDefinition, L"AcDbDgnDefinition", L"DGNDEFINITION",
                               KaDb::kDHL_2007, 1153, L"ObjectDBX Classes")

KaDbDgnDefinition::KaDbDgnDefinition() = default;
