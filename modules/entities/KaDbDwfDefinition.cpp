#include "KaDbDwfDefinition.h"

#include "KaDbEntityMembers.h"

// Filed as every underlay definition is.
KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbDwfDefinition, KaDbUnderlayDefinition, L"AcDbDwfDefinition", L"DWFDEFINITION", KaDb::kDHL_2007, 0, 1153, L"ObjectDBX Classes", 0)

KaDbDwfDefinition::KaDbDwfDefinition() = default;
