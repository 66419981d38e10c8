#ifndef KA_DB_PDF_REFERENCE_H
#define KA_DB_PDF_REFERENCE_H

#include "KaDbUnderlayReference.h"

// An underlay showing a page of a PDF file (PDFUNDERLAY), defined by a KaDbPdfDefinition.
class KaDbPdfReference : public KaDbUnderlayReference
{
public:
  KA_DECLARE_MEMBERS(KaDbPdfReference);

  KaDbPdfReference();
};

using KaDbPdfReferencePtr = KaSmartPtr<KaDbPdfReference>;

#endif
