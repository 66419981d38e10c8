#ifndef KA_DB_CURRENT_ANNOTATION_SCALE_H
#define KA_DB_CURRENT_ANNOTATION_SCALE_H

#include "KaDbObjectId.h"
#include "KaRootExport.h"

class KaDbDatabase;

// What CANNOSCALE asks of the annotation scales and layouts (KaDbAnnotationScaleAccess): the run-time
// collection filled from the scale list, scales by name, the model-space scale resolved on first use, the
// scale reactors told of a change, and the scale of the current layout.
class KA_EXPORT KaDbCurrentAnnotationScale
{
public:
  static void install();
  static void uninstall();
};

// Fills the annotation-scale collections of the database from the scale list while they are empty.
KA_EXPORT void kadbInitializeRuntimeAnnotationCollection(KaDbDatabase* pDb, const KaDbObjectId& scaleListId);

#endif
