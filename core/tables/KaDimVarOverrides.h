#ifndef KA_DIM_VAR_OVERRIDES_H
#define KA_DIM_VAR_OVERRIDES_H

#include "KaDimensionInfo.h"
#include "KaResBuf.h"

class KaDbAuditInfo;
class KaDbObject;
class KaDbObjectId;

// Per-object dimension overrides: in the object's "ACAD" extended data, after 1000 "DSTYLE", a braced
// list of pairs (1070 DXF group code of the variable, then its value in the kinds of
// KaDimInfoResBufValidator::xdata_codes). The list is the first 1002 "{" of the chain.

// The list-opening item from the item given on; null when there is none.
KA_EXPORT KaResBufPtr findDimOverrides(const KaResBuf* pChain);
// The value item of the first pair of the code after a list opening; null for no pair, a chain that
// is no list, or a pair that does not begin with a 1070.
KA_EXPORT KaResBufPtr findDimOverride(const KaResBuf* pOpening, int code);
// The object's override of the code, null when it has none.
KA_EXPORT KaResBufPtr getDimVar(const KaDbObject* pObject, int code);
KA_EXPORT KaResBufPtr getVarFromDbDimension(int code, const KaDbObject* pObject);
// The value of a dimension style (else the database's standard style) in its override form.
KA_EXPORT KaResBufPtr getDimVarFromStyle(const KaDbObjectId& styleId, int code, const KaDbDatabase* pDb);
// The effective value: the object's override, else its style's, else the standard style's.
KA_EXPORT KaResBufPtr getDimVar(const KaDbObjectId& styleId, int code, const KaDbObject* pObject);
// The item (its first item only) becomes the override of the code; a new pair goes first in the list.
KA_EXPORT void setDimVar(KaDbObject* pObject, int code, const KaResBuf* pValue);
// The first pair of the code removed; 69 for a pair that does not begin with a 1070 before it.
KA_EXPORT void removeDimVar(KaDbObject* pObject, int code);

// The overrides of an object audited: a value its variable's rule refuses is told and, when fixing,
// set to the default of the drawing's measurement; a list that cannot be read is told and, when fixing,
// all the object's "ACAD" data is removed. The object must be open for write in the caller when the
// audit fixes.
KA_EXPORT void auditDimOverrides(KaDbAuditInfo* pAudit, KaDbObjectId objectId);

// An item read as a value type; false (the value untouched) when the item is of another kind.
template <class T>
bool safeGetDimVarValue(T& value, KaResBufPtr pItem, KaDbDatabase* pDb);

// Per variable: kadbGetDimasz (the effective value; the default of the drawing's measurement with
// warning 313 for an unreadable one), kadbSetDimasz (an override, checked on request unless undoing)
// and kadbOverrideFlag_Dimasz. The arrow blocks DIMBLK, DIMBLK1, DIMBLK2 also follow the names of
// groups 5, 6, 7 and have no override flag.
#define KA_DIM_VAR_ACCESSOR_DECL(Name, name, Type, ...)                                              \
  KA_EXPORT Type kadbGet##Name(const KaDbObjectId& styleId, const KaDbObject* pObject);              \
  KA_EXPORT void kadbSet##Name(KaDbObject* pObject, Type value, bool validate);                      \
  KA_EXPORT bool kadbOverrideFlag_##Name(const KaDbObject* pObject);
KA_DIMENSION_VARIABLES(KA_DIM_VAR_ACCESSOR_DECL)
#undef KA_DIM_VAR_ACCESSOR_DECL

KA_EXPORT KaDbHardPointerId _kadbGetDimArrowBlock(const KaDbObjectId& styleId, const KaDbObject* pObject, int code);

#endif
