#include "KaDbDgnReference.h"

#include "KaDbRasterClassMembers.h"

// Filed as every underlay is.
KA_LISTED_CLASS_DEFINE_MEMBERS(KaDbDgnReference, KaDbUnderlayReference, L"AcDbDgnReference", L"DGNUNDERLAY",
                               KaDb::kDHL_2007, 4095, L"ObjectDBX Classes")

KaDbDgnReference::KaDbDgnReference() = default;
