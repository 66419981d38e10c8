#ifndef KA_DB_ANNOTATION_SCALE_ACCESS_H
#define KA_DB_ANNOTATION_SCALE_ACCESS_H

#include "KaRxObjectPtr.h"
#include "KaString.h"

class KaDbDatabase;

// What the current annotation scale (CANNOSCALE) asks of the annotation scales, layouts and viewports,
// which sit above the database: they install it when the core starts. A scale is a KaDbAnnotationScale
// context of the collection "ACDB_ANNOTATIONSCALES", held as a run-time object here.
struct KaDbAnnotationScaleAccess
{
  // Fills the run-time collection from the scale list while it is empty (the list gets the default
  // scales when it has none).
  void (*initializeRuntime)(KaDbDatabase* pDb);
  KaString (*nameOf)(const KaRxObject* pScale);
  // The collection's context of that name; null when none.
  KaRxObjectPtr (*contextNamed)(KaDbDatabase* pDb, const KaString& name);
  // The model-space scale when none is stored: the variable dictionary's "CANNOSCALE", else "1:1", else
  // the collection's first context; null when the collection is empty.
  KaRxObjectPtr (*resolve)(KaDbDatabase* pDb);
  // Tells the annotation-scale reactors that the model-space scale changed.
  void (*fireChanged)(KaDbDatabase* pDb, KaRxObject* pScale, bool first);
  // In a layout (TILEMODE off): true with the scale the layout answers for, false when the model-space
  // scale answers (no active viewport opened).
  bool (*layoutScale)(const KaDbDatabase* pDb, KaRxObjectPtr& scale);
  // In a layout: true when the active viewport took the scale, false when the model-space scale is to
  // change; the invalid-value error for the sheet itself.
  bool (*setLayoutScale)(KaDbDatabase* pDb, KaRxObject* pScale);
  // Whether the object's class has the annotative-object extension and it calls the object annotative.
  bool (*isAnnotative)(const KaRxObject* pObject);
  // The stored scale became the current one: the collection's context of its name becomes current (a
  // scale it does not hold, or none, leaves the collection's as it was).
  void (*followCurrent)(KaDbDatabase* pDb, KaRxObject* pScale);
};

KA_EXPORT void kadbSetAnnotationScaleAccess(const KaDbAnnotationScaleAccess* pAccess);
// Null until the annotation scales are installed.
KA_EXPORT const KaDbAnnotationScaleAccess* kadbAnnotationScaleAccess();

// The model-space current scale (any scale, also none): announced, recorded for undo (141, the old name)
// and told to the scale reactors unless a scale of the same name is stored, which is then stored quietly.
// Nothing is validated.
KA_EXPORT void kadbSetCannoscale(KaDbDatabase* pDb, KaRxObject* pScale);
// The model-space current scale, resolved and stored (quietly) on first use.
KA_EXPORT KaRxObjectPtr kadbCannoscale(const KaDbDatabase* pDb);

#endif
