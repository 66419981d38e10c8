#ifndef KA_DB_RUNTIME_SCALES_H
#define KA_DB_RUNTIME_SCALES_H

#include "KaDbObjectId.h"
#include "KaResult.h"
#include "KaRootExport.h"

class KaDbAnnotationScale;
class KaDbAnnotationScaleCollection;
class KaDbAnnotationScaleViewCollection;
class KaString;

// A context for the scale object, unless the collection files one of its name; KaError 63 for an id of
// another object.
KA_EXPORT void kadbAddRuntimeScale(KaDbAnnotationScaleCollection* pCollection, const KaDbObjectId& scaleId);
KA_EXPORT void kadbAddRuntimeScale(KaDbAnnotationScaleViewCollection* pCollection, const KaDbObjectId& scaleId);

// Renames a scale through its context: 5 for no collection or an empty name, 27 when the new name is
// taken, 26 when the old one is unknown, 21 when the context has no scale object.
KA_EXPORT KaResult kadbChangeNameRuntimeScale(KaDbAnnotationScaleCollection* pCollection, const KaString& oldName,
                                              const KaString& newName);

// Makes the context the drawing's unit scale: every scale of the list loses the mark, then the context's
// scale (made when new) has it.
KA_EXPORT void kadbAddUnitScale(KaDbAnnotationScaleCollection* pCollection, KaDbAnnotationScale* pContext);

#endif
