#ifndef KA_DB_DWF_DEFINITION_H
#define KA_DB_DWF_DEFINITION_H

#include "KaDbUnderlayDefinition.h"

// The definition of a sheet of a DWF file that DWFUNDERLAY entities show, kept in "ACAD_DWFDEFINITIONS".
class KaDbDwfDefinition : public KaDbUnderlayDefinition
{
public:
  KA_DECLARE_MEMBERS(KaDbDwfDefinition);

  static constexpr const wchar_t* kDictionaryKey = L"ACAD_DWFDEFINITIONS";

  KaDbDwfDefinition();
};

using KaDbDwfDefinitionPtr = KaSmartPtr<KaDbDwfDefinition>;

#endif
