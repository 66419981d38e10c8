#ifndef KA_DB_MATCH_PROPERTIES_H
#define KA_DB_MATCH_PROPERTIES_H

#include "KaRxMembers.h"

// Copies properties from one entity to another; modules attach it to the entity classes they know.
class KA_EXPORT KaDbMatchProperties : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbMatchProperties);

  // The properties of the kinds in flags, from the source to the target.
  virtual void copyProperties(const KaRxObject* pSource, KaRxObject* pTarget, unsigned int flags) const = 0;
};

#endif
