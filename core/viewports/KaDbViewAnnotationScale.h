#ifndef KA_DB_VIEW_ANNOTATION_SCALE_H
#define KA_DB_VIEW_ANNOTATION_SCALE_H

#include "KaDbAnnotationScale.h"

class KaDbObject;
class KaDbViewTableRecord;

// The annotation scale of a named view (xrecord "ZUZO_XREC_VTR_ANNOSCALE_DATA": the id of its entry in
// the scale list). Scales are looked up in the drawing's annotation-scale collection.

// The scale kept in the object's xrecord under the key (the id of a scale-list entry): the collection's
// context of that entry's name; null when none is kept.
KA_EXPORT KaSmartPtr<KaDbAnnotationScale> kadbStoredAnnoScale(const KaDbObject* pObject, const wchar_t* key);
// Keeps the scale under the key; counted: the xrecord holds a count (90) before the id, as viewports
// have it. 5 for a scale without identity or one the scale list does not name (case counts).
KA_EXPORT KaResult kadbStoreAnnoScale(KaDbObject* pObject, const wchar_t* key, const KaDbAnnotationScale* pScale,
                                      bool counted);
// The scale kept under the key: the collection's context of the stored scale's name (null when it has
// none); with no scale stored, that of the unit scale, else a 1:1 scale that belongs to nothing.
KA_EXPORT KaSmartPtr<KaDbAnnotationScale> kadbGetViewportAnnoScale(const KaDbObject* pObject, const wchar_t* key);
// The view's scale; the collection's current one when it keeps none or a temporary one. Null outside
// a database.
KA_EXPORT KaSmartPtr<KaDbAnnotationScale> kadbViewAnnotationScale(const KaDbViewTableRecord* pView);
// 5 for a scale without identity or one the scale list does not name (case counts).
KA_EXPORT KaResult kadbSetViewAnnotationScale(KaDbViewTableRecord* pView, const KaDbAnnotationScale* pScale);

#endif
