#include "KaDbPdfDefinition.h"

#include "KaDbEntityMembers.h"

// Filed as every underlay definition is.
KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbPdfDefinition, KaDbUnderlayDefinition, L"AcDbPdfDefinition", L"PDFDEFINITION", KaDb::kDHL_2010, 0, 1153, L"ObjectDBX Classes", 0)

KaDbPdfDefinition::KaDbPdfDefinition() = default;
