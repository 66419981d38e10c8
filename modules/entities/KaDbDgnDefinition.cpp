#include "KaDbDgnDefinition.h"

#include "KaDbEntityMembers.h"

// Filed as every underlay definition is.
KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbDgnDefinition, KaDbUnderlayDefinition, L"AcDbDgnDefinition", L"DGNDEFINITION", KaDb::kDHL_2007, 0, 1153, L"ObjectDBX Classes", 0)

KaDbDgnDefinition::KaDbDgnDefinition() = default;
