#ifndef KA_DB_DWF_REFERENCE_H
#define KA_DB_DWF_REFERENCE_H

#include "KaDbUnderlayReference.h"

// An underlay showing a sheet of a DWF file (DWFUNDERLAY), defined by a KaDbDwfDefinition.
class KaDbDwfReference : public KaDbUnderlayReference
{
public:
  KA_DECLARE_MEMBERS(KaDbDwfReference);

  KaDbDwfReference();
};

using KaDbDwfReferencePtr = KaSmartPtr<KaDbDwfReference>;

#endif
