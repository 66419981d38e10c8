#include "KaDbPdfDefinition.h"

#include "KaDbRasterClassMembers.h"

// Filed as every underlay definition is.
KA_LISTED_CLASS_DEFINE_MEMBERS(KaDbPdfDefinition, KaDbUnderlayDefinition, L"AcDbPdfDefinition", L"PDFDEFINITION",
                               KaDb::kDHL_2010, 1153, L"ObjectDBX Classes")

KaDbPdfDefinition::KaDbPdfDefinition() = default;
