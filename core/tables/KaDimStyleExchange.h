#ifndef KA_DIM_STYLE_EXCHANGE_H
#define KA_DIM_STYLE_EXCHANGE_H

#include "KaDbObjectId.h"
#include "KaResult.h"
#include "KaRootExport.h"

class KaDbDatabase;
class KaDbDimStyleTableRecord;
class KaRxClass;

// Between the header's dimension variables and a dimension style. The record takes all of them at once
// (62 unless open for write); the header takes the record's through its setters, in table order, the
// first refused value ending the run (no rollback). DIMSTYLE itself is left alone.
KA_EXPORT void kadbGetDimstyleData(const KaDbDatabase* pDb, KaDbDimStyleTableRecord* pRecord);
KA_EXPORT void kadbSetDimstyleData(KaDbDatabase* pDb, const KaDbDimStyleTableRecord* pRecord);
KA_EXPORT void kadbSetDimstyleData(KaDbDatabase* pDb, KaDbObjectId styleId);
// The child style of a parent for a kind of dimension ("Standard$0" for linear and arc dimensions, $2
// angular, $3 diametric, $4 radial, $6 ordinate, $7 leader and tolerance); null without one.
KA_EXPORT KaDbObjectId kadbGetDimstyleChildId(const KaRxClass* pDimClass, const KaDbObjectId& parentStyle);
// The style whose child the given one is, by the name before its first "$"; null without one.
KA_EXPORT KaDbObjectId kadbGetDimstyleParentId(const KaDbObjectId& childStyle);
// The values that hold for a kind of dimension under the current style: a header value that differs
// from the current style's wins, the others come from the child style. The id names the style used.
KA_EXPORT KaResult kadbGetDimstyleChildData(const KaDbDatabase* pDb, const KaRxClass* pDimClass,
                                            KaDbDimStyleTableRecord* pRecord, KaDbObjectId& style);

#endif
