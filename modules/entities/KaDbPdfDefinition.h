#ifndef KA_DB_PDF_DEFINITION_H
#define KA_DB_PDF_DEFINITION_H

#include "KaDbUnderlayDefinition.h"

// The definition of a page of a PDF file that PDFUNDERLAY entities show, kept in "ACAD_PDFDEFINITIONS".
class KaDbPdfDefinition : public KaDbUnderlayDefinition
{
public:
  KA_DECLARE_MEMBERS(KaDbPdfDefinition);

  static constexpr const wchar_t* kDictionaryKey = L"ACAD_PDFDEFINITIONS";

  KaDbPdfDefinition();
};

using KaDbPdfDefinitionPtr = KaSmartPtr<KaDbPdfDefinition>;

#endif
