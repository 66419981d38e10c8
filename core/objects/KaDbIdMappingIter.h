#ifndef KA_DB_ID_MAPPING_ITER_H
#define KA_DB_ID_MAPPING_ITER_H

#include "KaDbIdPair.h"
#include "KaRxMembers.h"

// Walks the pairs of an id mapping in the order their keys were first assigned.
class KA_EXPORT KaDbIdMappingIter : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbIdMappingIter);

  virtual void start() = 0;
  virtual bool done() const = 0;
  virtual void next() = 0;
  // False when done.
  virtual bool getMap(KaDbIdPair& pair) const = 0;
};

using KaDbIdMappingIterPtr = KaSmartPtr<KaDbIdMappingIter>;

#endif
