#include "KaDbDgnReference.h"

#include "KaDbEntityMembers.h"

// Filed as every underlay is.
KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbDgnReference, KaDbUnderlayReference, L"AcDbDgnReference", L"DGNUNDERLAY", KaDb::kDHL_2007, 0, 4095, L"ObjectDBX Classes", 0)

KaDbDgnReference::KaDbDgnReference() = default;
