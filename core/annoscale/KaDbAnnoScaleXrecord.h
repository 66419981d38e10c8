#ifndef KA_DB_ANNO_SCALE_XRECORD_H
#define KA_DB_ANNO_SCALE_XRECORD_H

#include "KaDbObjectId.h"
#include "KaString.h"

class KaDbDatabase;
class KaDbObject;

// An object's annotation scale kept in an xrecord of its extension dictionary: the id (340) of an
// entry of the drawing's scale list, after a count (90) in the form viewports have it.

// Where a viewport keeps its own scale.
inline constexpr const wchar_t* kKaDbViewportAnnoScaleKey = L"ASDK_XREC_ANNOTATION_SCALE_INFO";

// The scale-list entry kept under the key; null when none is kept.
KA_EXPORT KaDbObjectId kadbAnnoScaleEntryOf(const KaDbObject* pObject, const wchar_t* key);
// Keeps the entry under the key (the object open for write); counted: a count of one before it.
KA_EXPORT void kadbSetAnnoScaleEntry(KaDbObject* pObject, const wchar_t* key, const KaDbObjectId& entry, bool counted);
// The entry of the drawing's scale list whose scale has that name (case counts); null when none.
KA_EXPORT KaDbObjectId kadbScaleListEntryNamed(KaDbDatabase* pDb, const KaString& name);

#endif
