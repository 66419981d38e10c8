#ifndef KA_ERROR_DWG_OBJECT_IMPROPERLY_READ_H
#define KA_ERROR_DWG_OBJECT_IMPROPERLY_READ_H

#include "KaError.h"

// Bit-coded object data ran out, or held a code that is never written.
class KaError_DwgObjectImproperlyRead : public KaError
{
public:
  KaError_DwgObjectImproperlyRead() : KaError(eDwgObjectImproperlyRead) {}
  explicit KaError_DwgObjectImproperlyRead(const KaString& detail) : KaError(eDwgObjectImproperlyRead, detail) {}
};

#endif
