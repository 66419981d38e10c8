#ifndef KA_DB_OBJECT_CONTEXT_H
#define KA_DB_OBJECT_CONTEXT_H

#include "KaRxMembers.h"

#include <cstdint>

// A context that objects may keep data for (an annotation scale): named, one of a collection.
class KA_EXPORT KaDbObjectContext : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbObjectContext);

  virtual KaString getName() const = 0;
  virtual KaResult setName(const KaString& name) = 0;
  // Equal for contexts that stand for the same thing; 0 for none.
  virtual std::intptr_t uniqueIdentifier() const = 0;
  virtual KaString collectionName() const = 0;
};

using KaDbObjectContextPtr = KaSmartPtr<KaDbObjectContext>;

#endif
