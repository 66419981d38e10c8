#include "KaDbDwfReference.h"

#include "KaDbRasterClassMembers.h"

// Filed as every underlay is.
KA_LISTED_CLASS_DEFINE_MEMBERS(KaDbDwfReference, KaDbUnderlayReference, L"AcDbDwfReference", L"DWFUNDERLAY",
                               KaDb::kDHL_2007, 4095, L"ObjectDBX Classes")

KaDbDwfReference::KaDbDwfReference() = default;
