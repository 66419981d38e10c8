#include "KaDbDwfDefinition.h"

#include "KaDbRasterClassMembers.h"

// Filed as every underlay definition is.
KA_LISTED_CLASS_DEFINE_MEMBERS(KaDbDwfDefinition, KaDbUnderlayDefinition, L"AcDbDwfDefinition", L"DWFDEFINITION",
                               KaDb::kDHL_2007, 1153, L"ObjectDBX Classes")

KaDbDwfDefinition::KaDbDwfDefinition() = default;
