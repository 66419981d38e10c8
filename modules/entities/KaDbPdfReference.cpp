#include "KaDbPdfReference.h"

#include "KaDbRasterClassMembers.h"

// Filed as every underlay is.
KA_LISTED_CLASS_DEFINE_MEMBERS(KaDbPdfReference, KaDbUnderlayReference, L"AcDbPdfReference", L"PDFUNDERLAY",
                               KaDb::kDHL_2010, 4095, L"ObjectDBX Classes")

KaDbPdfReference::KaDbPdfReference() = default;
