#include "KaDbPdfReference.h"

#include "KaDbEntityMembers.h"

// Filed as every underlay is.
KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbPdfReference, KaDbUnderlayReference, L"AcDbPdfReference", L"PDFUNDERLAY", KaDb::kDHL_2010, 0, 4095, L"ObjectDBX Classes", 0)

KaDbPdfReference::KaDbPdfReference() = default;
