#ifndef KA_DB_DGN_REFERENCE_H
#define KA_DB_DGN_REFERENCE_H

#include "KaDbUnderlayReference.h"

// An underlay showing a model of a DGN file (DGNUNDERLAY), defined by a KaDbDgnDefinition.
class KaDbDgnReference : public KaDbUnderlayReference
{
public:
  KA_DECLARE_MEMBERS(KaDbDgnReference);

  KaDbDgnReference();
};

using KaDbDgnReferencePtr = KaSmartPtr<KaDbDgnReference>;

#endif
