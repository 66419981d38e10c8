#ifndef KA_DB_XREF_DEAD_END_H
#define KA_DB_XREF_DEAD_END_H

#include "KaDbObjectId.h"
#include "KaRootExport.h"

class KaDbDatabase;

// The one anonymous block a drawing keeps for the overlays nested in external references it takes in:
// an overlay is not followed through another reference, so every such one stands for this empty block.
class KA_EXPORT KaDbXrefDeadEnd
{
public:
  // Made in the drawing's block table the first time it is asked for (again once erased); 122 for null.
  static KaDbObjectId blockOf(KaDbDatabase* pDb);
};

#endif
