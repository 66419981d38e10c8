#ifndef KA_DB_CLONE_H
#define KA_DB_CLONE_H

#include "KaArray.h"
#include "KaDbObject.h"

class KaDbIdMapping;

// The steps of a clone from one drawing into another that no single object can take: the containers
// every drawing has map onto the destination's, and copies are hooked under their owners' counterparts.
class KA_EXPORT KaDbClone
{
public:
  // The standard tables, their standard records, the named-objects dictionary and the standard
  // dictionaries of the source map onto the destination's (made there when the source has them and the
  // destination does not, for those a drawing makes on demand). Nothing within one drawing, nor when the
  // source database itself is cloned whole; 122 without a source.
  static void wblockCloneTables(KaDbIdMapping& mapping);
  // Every copy whose owner is not yet translated asks its owner's counterpart to take it; copies with no
  // owner there, and copies the owner refused or merged into an existing object, go to pRemoved. 187 when
  // the counterpart of an owner is in another drawing.
  static void xlateOwners(KaDbIdMapping& mapping, KaArray<KaDbObjectPtr>* pRemoved = nullptr);
  // Erases the copies xlateOwners refused, last first; a failure of one does not stop the others.
  static void removeRefused(KaArray<KaDbObjectPtr>& removed);
};

#endif
