#ifndef KA_DB_DGN_DEFINITION_H
#define KA_DB_DGN_DEFINITION_H

#include "KaDbUnderlayDefinition.h"

// The definition of a model of a DGN file that DGNUNDERLAY entities show, kept in "ACAD_DGNDEFINITIONS".
class KaDbDgnDefinition : public KaDbUnderlayDefinition
{
public:
  KA_DECLARE_MEMBERS(KaDbDgnDefinition);

  static constexpr const wchar_t* kDictionaryKey = L"ACAD_DGNDEFINITIONS";

  KaDbDgnDefinition();
};

using KaDbDgnDefinitionPtr = KaSmartPtr<KaDbDgnDefinition>;

#endif
