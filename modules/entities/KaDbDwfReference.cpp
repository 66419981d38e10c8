#include "KaDbDwfReference.h"

#include "KaDbEntityMembers.h"

// Filed as every underlay is.
KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbDwfReference, KaDbUnderlayReference, L"AcDbDwfReference", L"DWFUNDERLAY", KaDb::kDHL_2007, 0, 4095, L"ObjectDBX Classes", 0)

KaDbDwfReference::KaDbDwfReference() = default;
