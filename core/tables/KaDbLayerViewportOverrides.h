#ifndef KA_DB_LAYER_VIEWPORT_OVERRIDES_H
#define KA_DB_LAYER_VIEWPORT_OVERRIDES_H

#include "KaDbObject.h"
#include "KaDbXrecord.h"
#include "KaResBuf.h"
#include "KaString.h"

// Per-viewport overrides of a layer's properties: one xrecord per property in the layer's extension
// dictionary, holding a section per viewport: 102 marker, 335 viewport, the value, 102 "}".
KA_EXPORT extern const wchar_t* const XREC_LAYER_COLOR_OVR;
KA_EXPORT extern const wchar_t* const XREC_LAYER_LINETYPE_OVR;
KA_EXPORT extern const wchar_t* const XREC_LAYER_LINEWT_OVR;
KA_EXPORT extern const wchar_t* const XREC_LAYER_PLOTSTYLE_OVR;
KA_EXPORT extern const wchar_t* const XREC_LAYER_ALPHA_OVR;
KA_EXPORT extern const wchar_t* const LYR_COLOR_OVERRIDE;
KA_EXPORT extern const wchar_t* const LYR_LINETYPE_OVERRIDE;
KA_EXPORT extern const wchar_t* const LYR_LINETWT_OVERRIDE;
KA_EXPORT extern const wchar_t* const LYR_PLOTSTYLE_OVERRIDE;
KA_EXPORT extern const wchar_t* const LYR_ALPHA_OVERRIDE;
KA_EXPORT extern const wchar_t* const XREC_LAYER_RECONCILED;

// The xrecord under the key in the object's extension dictionary, open for read; null when there is none.
KA_EXPORT KaSmartPtr<KaDbXrecord> kadbExtensionXrecord(const KaDbObject* pObject, const KaString& key);
// A cursor over that xrecord, or null.
KA_EXPORT KaDbXrecordIteratorPtr kadbExtensionXrecordIter(const KaDbObject* pObject, const KaString& key);

// The value item of the first section of the viewport with the marker in a chain, or null.
KA_EXPORT KaResBuf* kadbSeekOverride(KaResBuf* pChain, const KaDbObjectId& viewportId, const KaString& marker);
// The value of the viewport's section in the object's xrecord under the key, or null (also for a null
// or erased viewport).
KA_EXPORT KaResBufPtr kadbSeekOverride(const KaDbObject* pObject, const KaDbObjectId& viewportId,
                                       const KaString& key, const KaString& marker);
// Writes the viewport's section (over the value of an existing one, only when it differs).
KA_EXPORT void kadbSetOverride(KaDbObject* pObject, const KaDbObjectId& viewportId, const KaString& key,
                               const KaString& marker, const KaResBuf* pValue);
// Removes the viewport's first section; an xrecord left empty is erased. A section without its "}"
// stays.
KA_EXPORT void kadbRemoveOverride(KaDbObject* pObject, const KaDbObjectId& viewportId, const KaString& key,
                                  const KaString& marker);

#endif
