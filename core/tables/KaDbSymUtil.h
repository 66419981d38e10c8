#ifndef KA_DB_SYM_UTIL_H
#define KA_DB_SYM_UTIL_H

#include "KaDb.h"
#include "KaDbObjectId.h"
#include "KaResult.h"
#include "KaString.h"

class KaDbDatabase;

// Names of symbol table records: the standard names, the character rules of extended (long) and
// pre-extended (R14 and older) names, their check and repair, and lookups of records by name.
namespace KaDbSymUtil
{
KA_EXPORT const KaString& regAppAcadName();      // "ACAD"
KA_EXPORT const KaString& linetypeByLayerName(); // "ByLayer"
KA_EXPORT const KaString& linetypeByBlockName(); // "ByBlock"
KA_EXPORT const KaString& linetypeContinuousName();
KA_EXPORT const KaString& layerZeroName();
KA_EXPORT const KaString& layerDefpointsName();
KA_EXPORT const KaString& textStyleStandardName();
KA_EXPORT const KaString& viewportActiveName();
KA_EXPORT const KaString& dimStyleStandardName(KaDb::MeasurementValue measurement);
// "*Model_Space" / "*Paper_Space" after R12, "$MODEL_SPACE" / "$PAPER_SPACE" up to it.
KA_EXPORT const KaString& blockModelSpaceName(KaDb::DwgVersion version = KaDb::kDHL_CURRENT);
KA_EXPORT const KaString& blockPaperSpaceName(KaDb::DwgVersion version = KaDb::kDHL_CURRENT);

// Each without regard to case.
KA_EXPORT bool isLinetypeByLayerName(const KaString& name);
KA_EXPORT bool isLinetypeByBlockName(const KaString& name);
KA_EXPORT bool isLinetypeContinuousName(const KaString& name);
KA_EXPORT bool isLayerZeroName(const KaString& name);
KA_EXPORT bool isLayerDefpointsName(const KaString& name);
KA_EXPORT bool isViewportActiveName(const KaString& name);
KA_EXPORT bool isBlockModelSpaceName(const KaString& name, KaDb::DwgVersion version = KaDb::kDHL_CURRENT);
KA_EXPORT bool isBlockPaperSpaceName(const KaString& name, KaDb::DwgVersion version = KaDb::kDHL_CURRENT);
// The name begins with the paper-space block name of the version ('*Paper_Space7' qualifies).
KA_EXPORT bool isKindOfBlockPaperSpaceName(const KaString& name, KaDb::DwgVersion version);

// The record's name (erased records too); empty when the id is not a symbol table record.
KA_EXPORT KaString getSymbolName(const KaDbObjectId& id);
// The indexed name of a record read in place, pointing into the record (in memory, and its read open and
// close would do nothing), else null: the caller opens the record.
KA_EXPORT const KaString* residentSymbolName(const KaDbObjectId& id);
// The same (the buffer is no longer used: every name is read in place).
KA_EXPORT const KaString* residentSymbolName(const KaDbObjectId& id, KaString& buffer);
// The live record of that name in the table; null without a database or record.
KA_EXPORT KaDbObjectId getRegAppId(const KaString& name, const KaDbDatabase* pDb);
KA_EXPORT KaDbObjectId getLayerId(const KaString& name, const KaDbDatabase* pDb);
KA_EXPORT KaDbObjectId getLinetypeId(const KaString& name, const KaDbDatabase* pDb);
KA_EXPORT KaDbObjectId getBlockId(const KaString& name, const KaDbDatabase* pDb);

// Character tables: range tables are (low, high) pairs, position tables (mask, low, high) triples; both
// end with a 0 entry. Mask bits: 1 first, 2 middle, 4 last character; 8, 16, 32 the same where the
// caller allows the vertical bar.
KA_EXPORT extern const KaUInt32 ValidRanges_Extended[];
KA_EXPORT extern const KaUInt32 PositionRanges_Extended[];
KA_EXPORT extern const KaUInt32 ValidRanges_PreExtended[];
KA_EXPORT extern const KaUInt32 PositionRanges_PreExtended[];
KA_EXPORT extern const KaUInt32* const ValidRanges_Base;

// The record name rule (a leading '*' only where allowed; blank and '|' only inside the name): position
// of the first bad character or -1. The whole name is judged.
KA_EXPORT int verifyRecordName(const KaString& name, bool allowLeadingStar);
// Position of the first invalid character, -1 when all are valid, 0 for the empty name. The whole name is
// judged, however long. Either table may be null.
KA_EXPORT int verifySymbolName(const KaString& name, bool allowBar, const KaUInt32* rangeTable,
                               const KaUInt32* positionTable);
// 0 when the name is valid, else 5 ("Invalid input").
KA_EXPORT KaResult validateSymbolName(const KaString& name, const KaDbDatabase* pDb, bool allowBar);
KA_EXPORT KaResult validatePreExtendedSymbolName(const KaString& name, const KaDbDatabase* pDb, bool allowBar);
// Each invalid character replaced; with a database and addPrefix the repaired name starts with the
// catalogue's prefix and the database's repair counter. 5 for the empty name or a replacement character
// that is itself invalid where it stands, 106 when nothing is left.
KA_EXPORT KaResult repairSymbolName(KaString& result, const KaString& name, const KaDbDatabase* pDb, bool allowBar,
                                    wchar_t replacement, bool addPrefix);
// The same against the pre-extended rule, upper-cased and cut to 31 characters: 154 for a longer name.
KA_EXPORT KaResult repairPreExtendedSymbolName(KaString& result, const KaString& name, const KaDbDatabase* pDb,
                                               bool allowBar, wchar_t replacement, bool addPrefix);
// 255 characters and 2041 bytes for extended names (answer: flag), else 31 and 249 (answer: true).
KA_EXPORT bool getMaxSymbolNameLength(KaUInt32& maxCharacters, KaUInt32& maxBytes, bool flag, bool extended);
// Drops the per-database repair counters (core shut-down).
KA_EXPORT void preventDbSymUtilMemLeaks();

// "\U+XXXX" escapes of a name decoded to their characters.
KA_EXPORT KaString decodeCifName(const KaString& name);
} // namespace KaDbSymUtil

#endif
