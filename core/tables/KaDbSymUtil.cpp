/*
 * Holds the rules for symbol names: the reserved names and the tests for them, the lookups between
 * names and ids, and the checking and repair of names. Validation and repair both rest on
 * verifySymbolName, which walks a name against one table of characters allowed anywhere and
 * another of characters allowed at certain positions; the extended and pre-extended forms differ
 * in the tables they pass. Repair runs that check again after each replacement. The repair
 * counters are the one piece of changing shared state, guarded by a mutex and released by
 * preventDbSymUtilMemLeaks.
 */
#include "KaDbSymUtil.h"
#include "KaDbDwgClassMap.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableImpl.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbViewTableRecord.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbOpenObject.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaError.h"

#include <cwctype>
#include <mutex>
#include <unordered_map>

namespace KaDbSymUtil
{
// Pairs of first and last code, both inclusive, ended by a single 0. A pair starting at 0 would
// therefore end the table early, and a new range must be added as a full pair before the 0.
const KaUInt32 ValidRanges_Extended[] = {
    0x0021, 0x0021, 0x0023, 0x0029, 0x002B, 0x002B, 0x002D, 0x002E, 0x0030, 0x0039, 0x0040, 0x005B,
    0x005D, 0x005F, 0x0061, 0x007B, 0x007D, 0x007E, 0x00A0, 0x05FF, 0x0604, 0x06DC, 0x06DE, 0x070E,
    0x0710, 0x17B3, 0x17B6, 0x200A, 0x2010, 0x2029, 0x202F, 0x205F, 0x2065, 0x2069, 0x2070, 0x2070,
    0x2072, 0x207E, 0x2080, 0x208F, 0x2095, 0x2101, 0x2103, 0x2106, 0x2108, 0x2109, 0x2114, 0x2114,
    0x2116, 0x2118, 0x211E, 0x2123, 0x2125, 0x2125, 0x2127, 0x2127, 0x2129, 0x2129, 0x212E, 0x212E,
    0x213A, 0x213B, 0x2140, 0x2144, 0x214A, 0x214D, 0x214F, 0x217F, 0x2189, 0x2BFF, 0x2C2F, 0x2C2F,
    0x2C5F, 0x2C5F, 0x2C70, 0x2C70, 0x2C7E, 0x2C7F, 0x2CE5, 0x2CFF, 0x2D26, 0x2D2F, 0x2D66, 0x2D6E,
    0x2D70, 0x2D7F, 0x2D97, 0x2D9F, 0x2DA7, 0x2DA7, 0x2DAF, 0x2DAF, 0x2DB7, 0x2DB7, 0x2DBF, 0x2DBF,
    0x2DC7, 0x2DC7, 0x2DCF, 0x2DCF, 0x2DD7, 0x2DD7, 0x2DDF, 0xD7FF, 0xE000, 0xFEFE, 0xFF00, 0xFFF8,
    0xFFFC, 0xFFFF,
    0
};
// Triples of position mask, first code and last code, ended by a 0 mask. The masks are those of
// verifySymbolName: 2 admits the space inside a name with or without allowBar, while 16 admits the
// bar inside a name only with allowBar.
const KaUInt32 PositionRanges_Extended[] = {2, 0x0020, 0x0020, 16, 0x007C, 0x007C, 0};
// Laid out like ValidRanges_Extended, in inclusive pairs up to a single 0.
const KaUInt32 ValidRanges_PreExtended[] = {
    0x0024, 0x0024, 0x002D, 0x002D, 0x0030, 0x0039, 0x0041, 0x005A, 0x005F, 0x005F, 0x0061, 0x007A,
    0x00AA, 0x00AA, 0x00B2, 0x00B3, 0x00B5, 0x00B5, 0x00B9, 0x00BA, 0x00C0, 0x00D6, 0x00D8, 0x00F6,
    0x00F8, 0x02B8, 0x02BB, 0x02C1, 0x02D0, 0x02D1, 0x02E0, 0x02E4, 0x02EE, 0x02EE, 0x0370, 0x0373,
    0x0376, 0x0377, 0x037A, 0x037D, 0x0386, 0x0386, 0x0388, 0x038A, 0x038C, 0x038C, 0x038E, 0x03A1,
    0x03A3, 0x03F5, 0x03F7, 0x0481, 0x048A, 0x0523, 0x0531, 0x0556, 0x0559, 0x0559, 0x0561, 0x0587,
    0x05D0, 0x05EA, 0x05F0, 0x05F2, 0x0621, 0x064A, 0x0660, 0x0669, 0x066E, 0x066F, 0x0671, 0x06D3,
    0x06D5, 0x06D5, 0x06E5, 0x06E6, 0x06EE, 0x06FC, 0x06FF, 0x06FF, 0x0710, 0x0710, 0x0712, 0x072F,
    0x074D, 0x07A5, 0x07B1, 0x07B1, 0x07C0, 0x07EA, 0x07F4, 0x07F5, 0x07FA, 0x07FA, 0x0904, 0x0939,
    0x093D, 0x093D, 0x0950, 0x0950, 0x0958, 0x0961, 0x0966, 0x096F, 0x0971, 0x0972, 0x097B, 0x097F,
    0x0985, 0x098C, 0x098F, 0x0990, 0x0993, 0x09A8, 0x09AA, 0x09B0, 0x09B2, 0x09B2, 0x09B6, 0x09B9,
    0x09BD, 0x09BD, 0x09CE, 0x09CE, 0x09DC, 0x09DD, 0x09DF, 0x09E1, 0x09E6, 0x09F1, 0x0A05, 0x0A0A,
    0x0A0F, 0x0A10, 0x0A13, 0x0A28, 0x0A2A, 0x0A30, 0x0A32, 0x0A33, 0x0A35, 0x0A36, 0x0A38, 0x0A39,
    0x0A59, 0x0A5C, 0x0A5E, 0x0A5E, 0x0A66, 0x0A6F, 0x0A72, 0x0A74, 0x0A85, 0x0A8D, 0x0A8F, 0x0A91,
    0x0A93, 0x0AA8, 0x0AAA, 0x0AB0, 0x0AB2, 0x0AB3, 0x0AB5, 0x0AB9, 0x0ABD, 0x0ABD, 0x0AD0, 0x0AD0,
    0x0AE0, 0x0AE1, 0x0AE6, 0x0AEF, 0x0B05, 0x0B0C, 0x0B0F, 0x0B10, 0x0B13, 0x0B28, 0x0B2A, 0x0B30,
    0x0B32, 0x0B33, 0x0B35, 0x0B39, 0x0B3D, 0x0B3D, 0x0B5C, 0x0B5D, 0x0B5F, 0x0B61, 0x0B66, 0x0B6F,
    0x0B71, 0x0B71, 0x0B83, 0x0B83, 0x0B85, 0x0B8A, 0x0B8E, 0x0B90, 0x0B92, 0x0B95, 0x0B99, 0x0B9A,
    0x0B9C, 0x0B9C, 0x0B9E, 0x0B9F, 0x0BA3, 0x0BA4, 0x0BA8, 0x0BAA, 0x0BAE, 0x0BB9, 0x0BD0, 0x0BD0,
    0x0BE6, 0x0BEF, 0x0C05, 0x0C0C, 0x0C0E, 0x0C10, 0x0C12, 0x0C28, 0x0C2A, 0x0C33, 0x0C35, 0x0C39,
    0x0C3D, 0x0C3D, 0x0C58, 0x0C59, 0x0C60, 0x0C61, 0x0C66, 0x0C6F, 0x0C85, 0x0C8C, 0x0C8E, 0x0C90,
    0x0C92, 0x0CA8, 0x0CAA, 0x0CB3, 0x0CB5, 0x0CB9, 0x0CBD, 0x0CBD, 0x0CDE, 0x0CDE, 0x0CE0, 0x0CE1,
    0x0CE6, 0x0CEF, 0x0D05, 0x0D0C, 0x0D0E, 0x0D10, 0x0D12, 0x0D28, 0x0D2A, 0x0D39, 0x0D3D, 0x0D3D,
    0x0D60, 0x0D61, 0x0D66, 0x0D6F, 0x0D7A, 0x0D7F, 0x0D85, 0x0D96, 0x0D9A, 0x0DB1, 0x0DB3, 0x0DBB,
    0x0DBD, 0x0DBD, 0x0DC0, 0x0DC6, 0x0E01, 0x0E3A, 0x0E40, 0x0E4E, 0x0E50, 0x0E59, 0x0E81, 0x0E82,
    0x0E84, 0x0E84, 0x0E87, 0x0E88, 0x0E8A, 0x0E8A, 0x0E8D, 0x0E8D, 0x0E94, 0x0E97, 0x0E99, 0x0E9F,
    0x0EA1, 0x0EA3, 0x0EA5, 0x0EA5, 0x0EA7, 0x0EA7, 0x0EAA, 0x0EAB, 0x0EAD, 0x0EB0, 0x0EB2, 0x0EB3,
    0x0EBD, 0x0EBD, 0x0EC0, 0x0EC4, 0x0EC6, 0x0EC6, 0x0ED0, 0x0ED9, 0x0EDC, 0x0EDD, 0x0F00, 0x0F00,
    0x0F20, 0x0F29, 0x0F40, 0x0F47, 0x0F49, 0x0F6C, 0x0F88, 0x0F8B, 0x1000, 0x102A, 0x103F, 0x1049,
    0x1050, 0x1055, 0x105A, 0x105D, 0x1061, 0x1061, 0x1065, 0x1066, 0x106E, 0x1070, 0x1075, 0x1081,
    0x108E, 0x108E, 0x1090, 0x1099, 0x10A0, 0x10C5, 0x10D0, 0x10FA, 0x10FC, 0x10FC, 0x1100, 0x1159,
    0x115F, 0x11A2, 0x11A8, 0x11F9, 0x1200, 0x1248, 0x124A, 0x124D, 0x1250, 0x1256, 0x1258, 0x1258,
    0x125A, 0x125D, 0x1260, 0x1288, 0x128A, 0x128D, 0x1290, 0x12B0, 0x12B2, 0x12B5, 0x12B8, 0x12BE,
    0x12C0, 0x12C0, 0x12C2, 0x12C5, 0x12C8, 0x12D6, 0x12D8, 0x1310, 0x1312, 0x1315, 0x1318, 0x135A,
    0x1380, 0x138F, 0x13A0, 0x13F4, 0x1401, 0x166C, 0x166F, 0x1676, 0x1681, 0x169A, 0x16A0, 0x16EA,
    0x16EE, 0x16F0, 0x1700, 0x170C, 0x170E, 0x1711, 0x1720, 0x1731, 0x1740, 0x1751, 0x1760, 0x176C,
    0x176E, 0x1770, 0x1780, 0x17B3, 0x17D7, 0x17D7, 0x17DC, 0x17DC, 0x17E0, 0x17E9, 0x1810, 0x1819,
    0x1820, 0x1877, 0x1880, 0x18A8, 0x18AA, 0x18AA, 0x1900, 0x191C, 0x1946, 0x196D, 0x1970, 0x1974,
    0x1980, 0x19A9, 0x19C1, 0x19C7, 0x19D0, 0x19D9, 0x1A00, 0x1A16, 0x1B05, 0x1B33, 0x1B45, 0x1B4B,
    0x1B50, 0x1B59, 0x1B83, 0x1BA0, 0x1BAE, 0x1BB9, 0x1C00, 0x1C23, 0x1C40, 0x1C49, 0x1C4D, 0x1C7D,
    0x1D00, 0x1DBF, 0x1E00, 0x1F15, 0x1F18, 0x1F1D, 0x1F20, 0x1F45, 0x1F48, 0x1F4D, 0x1F50, 0x1F57,
    0x1F59, 0x1F59, 0x1F5B, 0x1F5B, 0x1F5D, 0x1F5D, 0x1F5F, 0x1F7D, 0x1F80, 0x1FB4, 0x1FB6, 0x1FBC,
    0x1FBE, 0x1FBE, 0x1FC2, 0x1FC4, 0x1FC6, 0x1FCC, 0x1FD0, 0x1FD3, 0x1FD6, 0x1FDB, 0x1FE0, 0x1FEC,
    0x1FF2, 0x1FF4, 0x1FF6, 0x1FFC, 0x2160, 0x217F, 0x3005, 0x3007, 0x3021, 0x3029, 0x3031, 0x3035,
    0x3038, 0x303C, 0x3041, 0x3096, 0x309B, 0x309F, 0x30A1, 0x30FA, 0x30FC, 0x30FF, 0x3105, 0x312D,
    0x3131, 0x318E, 0x31A0, 0x31B7, 0x31F0, 0x31FF, 0x3400, 0x4DB5, 0x4E00, 0x9FC3, 0xA000, 0xA48C,
    0xA500, 0xA60C, 0xA610, 0xA62B, 0xA640, 0xA65F, 0xA662, 0xA66E, 0xA680, 0xA697, 0xA722, 0xA787,
    0xA78B, 0xA78C, 0xA7FB, 0xA801, 0xA803, 0xA805, 0xA807, 0xA80A, 0xA80C, 0xA822, 0xA840, 0xA873,
    0xA882, 0xA8B3, 0xA8D0, 0xA8D9, 0xA900, 0xA925, 0xA930, 0xA946, 0xAA00, 0xAA28, 0xAA40, 0xAA42,
    0xAA44, 0xAA4B, 0xAA50, 0xAA59, 0xAC00, 0xD7A3, 0xF900, 0xFA2D, 0xFA30, 0xFA6A, 0xFA70, 0xFAD9,
    0xFB00, 0xFB06, 0xFB13, 0xFB17, 0xFB1D, 0xFB1D, 0xFB1F, 0xFB28, 0xFB2A, 0xFB36, 0xFB38, 0xFB3C,
    0xFB3E, 0xFB3E, 0xFB40, 0xFB41, 0xFB43, 0xFB44, 0xFB46, 0xFBB1, 0xFBD3, 0xFD3D, 0xFD50, 0xFD8F,
    0xFD92, 0xFDC7, 0xFDF0, 0xFDFB, 0xFE70, 0xFE74, 0xFE76, 0xFEFC, 0xFF10, 0xFF19, 0xFF21, 0xFF3A,
    0xFF41, 0xFF5A, 0xFF66, 0xFFBE, 0xFFC2, 0xFFC7, 0xFFCA, 0xFFCF, 0xFFD2, 0xFFD7, 0xFFDA, 0xFFDC,
    0
};
// Has no entry for the space, which is therefore refused at every position of a pre-extended name;
// the bar follows the same rule as in extended names.
const KaUInt32 PositionRanges_PreExtended[] = {16, 0x007C, 0x007C, 0};
// A pointer to the extended table and not a copy, so a change there shows here too.
const KaUInt32* const ValidRanges_Base = ValidRanges_Extended;
} // namespace KaDbSymUtil

namespace
{
// The length is passed because a single character has no terminator after it.
KaString charText(wchar_t c)
{
  return KaString(&c, 1);
}

// A null table matches nothing. The scan is linear, so the order of the pairs does not affect the
// result.
bool inRanges(const KaUInt32* pTable, KaUInt32 c)
{
  if (!pTable)
    return false;
  for (; pTable[0] != 0; pTable += 2)
    if (c >= pTable[0] && c <= pTable[1])
      return true;
  return false;
}

bool inPositions(const KaUInt32* pTable, KaUInt32 c, KaUInt32 mask)
{
  if (!pTable)
    return false;
  // An entry applies when its mask shares at least one bit with the mask of the current position.
  for (; pTable[0] != 0; pTable += 3)
    if ((pTable[0] & mask) != 0 && c >= pTable[1] && c <= pTable[2])
      return true;
  return false;
}

// A text of white space alone moves first up to last and gives an empty string.
KaString trimmed(const KaString& s)
{
  int first = 0;
  int last = s.getLength();
  while (first < last && std::iswspace(static_cast<wint_t>(s[first])))
    ++first;
  while (last > first && std::iswspace(static_cast<wint_t>(s[last - 1])))
    --last;
  return s.mid(first, last - first);
}

// The repair counters of the generated prefixes, per database.
std::mutex g_counterMutex;
// Made on first use and held by pointer, so that it can be released on request. The key is the
// address of the database, which is never dereferenced here.
std::unordered_map<const KaDbDatabase*, int>* g_pCounters = nullptr;

int nextRepairNumber(const KaDbDatabase* pDb)
{
  std::lock_guard<std::mutex> lock(g_counterMutex);
  if (!g_pCounters)
    g_pCounters = new std::unordered_map<const KaDbDatabase*, int>;
  // The first call for a database inserts 1 and returns it, the next returns 2; a number is not
  // handed out again until the map is released.
  int& n = g_pCounters->try_emplace(pDb, 1).first->second;
  return n++;
}

// Replaces each invalid character by the replacement, trimming white space after each; 5 when the
// replacement is itself invalid where it stands (it would be found again for ever), 106 when nothing is left.
KaResult replaceInvalid(KaString& text, bool allowBar, const KaUInt32* pRanges, const KaUInt32* pPositions,
                        wchar_t replacement)
{
  int at = KaDbSymUtil::verifySymbolName(text, allowBar, pRanges, pPositions);
  // The emptiness test is needed because the check answers 0 for an empty text, which would
  // otherwise look like an invalid first character.
  while (!text.isEmpty() && at >= 0)
  {
    const KaString before = text;
    // Trimming can drop the replacement itself. With "_" the name "a/b" becomes "a_b"; with a
    // space "*ab" becomes " ab" and then "ab".
    text = trimmed(text.left(at) + charText(replacement) + text.mid(at + 1));
    const int next = KaDbSymUtil::verifySymbolName(text, allowBar, pRanges, pPositions);
    if (next >= 0 && text == before)
      return eInvalidInput;
    // The length test guards the character access: once trimming has emptied the text, the check
    // returns 0 with no character there.
    if (next == at && next < text.getLength() && text[next] == replacement)
      return eInvalidInput;
    at = next;
  }
  return text.isEmpty() ? static_cast<KaResult>(106) : eOk;
}

// The database must not be null; both callers test it first. Without a host, the first repair of
// "abc" gives "$XV_SYMUTILREPAIR_GENERATED(1)_abc". Each call uses up a number, even when the
// repair fails afterwards.
KaString prefixed(const KaString& name, const KaDbDatabase* pDb)
{
  KaDbHostAppServices* pHost = pDb->appServices();
  const KaString prefix = pHost ? pHost->formatMessage(550) : KaString(L"$XV_SYMUTILREPAIR_GENERATED");
  return prefix + KaString().format(L"(%d)_", nextRepairNumber(pDb)) + name;
}

// Gives the null id when the table does not open. A name that getAt does not find gets a second
// try through renamedBySave.
KaDbObjectId recordIn(const KaDbObjectId& tableId, const KaString& name)
{
  KaDbSymbolTablePtr pTable = KaDbSymbolTable::cast(tableId.safeOpenObject(KaDb::kForRead).get());
  if (pTable.isNull())
    return KaDbObjectId();
  const KaDbObjectId id = pTable->getAt(name, false);
  return id.isNull() ? KaDbSymbolTableImpl::getImpl(pTable.get())->renamedBySave(name) : id;
}

} // namespace

// Each use defines a function around a static string, built on the first call, so the returned
// reference stays good for later calls.
#define KA_SYM_NAME(function, text)                \
  const KaString& KaDbSymUtil::function()          \
  {                                                \
    static const KaString s(text);                 \
    return s;                                      \
  }
KA_SYM_NAME(regAppAcadName, L"ACAD")
KA_SYM_NAME(linetypeByLayerName, L"ByLayer")
KA_SYM_NAME(linetypeByBlockName, L"ByBlock")
KA_SYM_NAME(linetypeContinuousName, L"Continuous")
KA_SYM_NAME(layerZeroName, L"0")
KA_SYM_NAME(layerDefpointsName, L"Defpoints")
KA_SYM_NAME(textStyleStandardName, L"Standard")
KA_SYM_NAME(viewportActiveName, L"*Active")
#undef KA_SYM_NAME

const KaString& KaDbSymUtil::dimStyleStandardName(KaDb::MeasurementValue measurement)
{
  static const KaString iso(L"ISO-25");
  // Every measurement value other than kEnglish gets the ISO name; English shares the string of
  // the text style "Standard".
  return measurement != KaDb::kEnglish ? iso : textStyleStandardName();
}

const KaString& KaDbSymUtil::blockModelSpaceName(KaDb::DwgVersion version)
{
  static const KaString current(L"*Model_Space");
  static const KaString r12(L"$MODEL_SPACE");
  // The comparison is strict, so kDHL_R12 itself still takes the "$" form; the paper space name
  // below follows the same rule.
  return version > KaDb::kDHL_R12 ? current : r12;
}

const KaString& KaDbSymUtil::blockPaperSpaceName(KaDb::DwgVersion version)
{
  static const KaString current(L"*Paper_Space");
  static const KaString r12(L"$PAPER_SPACE");
  return version > KaDb::kDHL_R12 ? current : r12;
}

// Case is ignored here and in the other name tests below, so "BYLAYER" matches as well.
bool KaDbSymUtil::isLinetypeByLayerName(const KaString& name)
{
  return name.iCompare(linetypeByLayerName().c_str()) == 0;
}

bool KaDbSymUtil::isLinetypeByBlockName(const KaString& name)
{
  return name.iCompare(linetypeByBlockName().c_str()) == 0;
}

bool KaDbSymUtil::isLinetypeContinuousName(const KaString& name)
{
  return name.iCompare(linetypeContinuousName().c_str()) == 0;
}

bool KaDbSymUtil::isLayerZeroName(const KaString& name)
{
  return name.iCompare(layerZeroName().c_str()) == 0;
}

bool KaDbSymUtil::isLayerDefpointsName(const KaString& name)
{
  return name.iCompare(layerDefpointsName().c_str()) == 0;
}

bool KaDbSymUtil::isViewportActiveName(const KaString& name)
{
  return name.iCompare(viewportActiveName().c_str()) == 0;
}

// Only the form belonging to the version matches: "*Model_Space" is not recognised when the
// version is kDHL_R12 or older, nor "$MODEL_SPACE" for a later one.
bool KaDbSymUtil::isBlockModelSpaceName(const KaString& name, KaDb::DwgVersion version)
{
  return name.iCompare(blockModelSpaceName(version).c_str()) == 0;
}

bool KaDbSymUtil::isBlockPaperSpaceName(const KaString& name, KaDb::DwgVersion version)
{
  return name.iCompare(blockPaperSpaceName(version).c_str()) == 0;
}

bool KaDbSymUtil::isKindOfBlockPaperSpaceName(const KaString& name, KaDb::DwgVersion version)
{
  const KaString& paper = blockPaperSpaceName(version);
  // A prefix test: "*Paper_Space" and "*Paper_Space12" both pass, and whatever follows the prefix
  // is not looked at.
  return name.getLength() >= paper.getLength() && name.left(paper.getLength()).iCompare(paper.c_str()) == 0;
}

// Tries to read the name in place first and opens the record only when that is refused. The name
// is returned by value, so the caller does not depend on the record staying in memory.
KaString KaDbSymUtil::getSymbolName(const KaDbObjectId& id)
{
  if (id.isNull())
    return KaString();
  if (const KaString* pName = residentSymbolName(id))
    return *pName;
  KaDbSymbolTableRecordPtr pRecord = KaDbSymbolTableRecord::cast(id.openObject(KaDb::kForRead, true).get());
  return pRecord.isNull() ? KaString() : KaDbSymbolTableRecordImpl::getImpl(pRecord.get())->getName();
}

// The string argument is ignored, as the name is returned as a pointer into the record and needs
// no buffer.
const KaString* KaDbSymUtil::residentSymbolName(const KaDbObjectId& id, KaString&)
{
  return residentSymbolName(id);
}

// The pointer leads to the name held by the record itself, so use it at once or copy it: it is
// good only while the record stays in memory. Null does not mean that the record has no name, only
// that it must be opened to read it.
const KaString* KaDbSymUtil::residentSymbolName(const KaDbObjectId& id)
{
  // Names are looked up per entity while reading and writing: a record whose read open and close do
  // nothing is read in place, without them (a block's indexed name too, held by the record). Views and
  // viewports act on their close, a text style on the close of a new or changed one.
  KaDbObject* pResident = id.isNull() ? nullptr : kaResidentObject(id);
  if (!pResident)
    return nullptr;
  // Cast before the class is known; the result is used only after the class tests below have
  // passed.
  auto* pRecord = static_cast<KaDbSymbolTableRecord*>(pResident);
  const KaRxClass* pClass = pResident->isA();
  // The block record's descriptor is its fixed DWG type's entry (its class lives above this folder).
  constexpr int kBlockRecordDwgType = 49;
  // The frequent classes are compared exactly, which spares them the isKindOf calls. A class
  // derived from one of them falls through to those slower tests.
  if (pClass == KaDbLayerTableRecord::desc() || pClass == KaDbLinetypeTableRecord::desc() ||
      (pClass && pClass == g_kaDbRegistredDwgClasses[kBlockRecordDwgType]))
    return &KaDbSymbolTableRecordImpl::getImpl(pRecord)->nameRef();
  // The null answer sends getSymbolName on to a regular open of the record.
  if (!pResident->isKindOf(KaDbSymbolTableRecord::desc()) || pResident->isKindOf(KaDbViewTableRecord::desc()) ||
      pResident->isKindOf(KaDbViewportTableRecord::desc()))
    return nullptr;
  if (pResident->isKindOf(KaDbTextStyleTableRecord::desc()))
  {
    const KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pResident);
    // A style that is already open is turned away too, besides new and modified ones.
    if (pImpl->getOpenMode() != KaDb::kNotOpen || pResident->isNewObject() || pResident->isModified())
      return nullptr;
  }
  // Reached by the remaining record kinds, registered applications among them.
  return &KaDbSymbolTableRecordImpl::getImpl(pRecord)->nameRef();
}

// This and the three lookups below differ only in the table they search, and a null database gives
// the null id.
KaDbObjectId KaDbSymUtil::getRegAppId(const KaString& name, const KaDbDatabase* pDb)
{
  return pDb ? recordIn(pDb->getRegAppTableId(), name) : KaDbObjectId();
}

KaDbObjectId KaDbSymUtil::getLayerId(const KaString& name, const KaDbDatabase* pDb)
{
  return pDb ? recordIn(pDb->getLayerTableId(), name) : KaDbObjectId();
}

KaDbObjectId KaDbSymUtil::getLinetypeId(const KaString& name, const KaDbDatabase* pDb)
{
  return pDb ? recordIn(pDb->getLinetypeTableId(), name) : KaDbObjectId();
}

KaDbObjectId KaDbSymUtil::getBlockId(const KaString& name, const KaDbDatabase* pDb)
{
  return pDb ? recordIn(pDb->getBlockTableId(), name) : KaDbObjectId();
}

// Gives the index of the first character that is not allowed, or -1 when there is none. An empty
// name passes here, whereas verifySymbolName refuses it.
int KaDbSymUtil::verifyRecordName(const KaString& name, bool allowLeadingStar)
{
  const int length = name.getLength();
  if (length == 0)
    return -1;
  int i = 0;
  if (name[0] == L'*')
  {
    // A star alone is refused even when a leading star is allowed, because a name must follow it.
    if (!allowLeadingStar || length == 1)
      return 0;
    i = 1;
  }
  for (; i < length; ++i)
  {
    const auto c = static_cast<KaUInt32>(name[i]);
    // Neither the space nor the bar is in ValidRanges_Extended, so they are handled here: allowed
    // inside a name but not at its ends. "A B" passes, " AB" gives 0 and "AB " gives 2.
    if (c == L' ' || c == L'|')
    {
      if (i == 0 || i == length - 1)
        return i;
      continue;
    }
    if (!inRanges(ValidRanges_Extended, c))
      return i;
  }
  return -1;
}

// Gives the index of the first character refused, -1 for a valid name and 0 for an empty one.
// Callers that use the result as an index must therefore rule out the empty name first.
int KaDbSymUtil::verifySymbolName(const KaString& name, bool allowBar, const KaUInt32* pRanges,
                                  const KaUInt32* pPositions)
{
  const int length = name.getLength();
  if (length == 0)
    return 0;
  // The position bits are 1 for the first character, 2 for an inner one and 4 for the last;
  // allowBar adds 8, 16 and 32 to them, which makes 9, 18 and 36.
  const KaUInt32 first = allowBar ? 9 : 1;
  KaUInt32 mask = first;
  for (int i = 0; i < length; ++i)
  {
    // A name of one character is judged as a first character and not as a last one, since the mask
    // still equals first.
    if (mask != first && i == length - 1)
      mask = allowBar ? 36 : 4;
    const auto c = static_cast<KaUInt32>(name[i]);
    // In "A|B" the bar has mask 18 with allowBar, shares bit 16 with its entry and passes; without
    // it the mask is 2 and the result is 1. A space at the end meets mask 4 or 36, shares no bit
    // with its entry of 2 and is refused.
    if (!inRanges(pRanges, c) && !inPositions(pPositions, c, mask))
      return i;
    mask = allowBar ? 18 : 2;
  }
  return -1;
}

// The database has no influence on the answer. The position of the bad character is lost here;
// call verifySymbolName to get it.
KaResult KaDbSymUtil::validateSymbolName(const KaString& name, const KaDbDatabase*, bool allowBar)
{
  return verifySymbolName(name, allowBar, ValidRanges_Extended, PositionRanges_Extended) < 0 ? eOk : eInvalidInput;
}

// Checks characters but not length: a name of 40 allowed characters passes, and the limit of 31 is
// applied only by repairPreExtendedSymbolName.
KaResult KaDbSymUtil::validatePreExtendedSymbolName(const KaString& name, const KaDbDatabase*, bool allowBar)
{
  return verifySymbolName(name, allowBar, ValidRanges_PreExtended, PositionRanges_PreExtended) < 0 ? eOk
                                                                                                   : eInvalidInput;
}

KaResult KaDbSymUtil::repairSymbolName(KaString& result, const KaString& name, const KaDbDatabase* pDb, bool allowBar,
                                       wchar_t replacement, bool addPrefix)
{
  result = name;
  if (name.isEmpty())
    return eInvalidInput;
  // A valid name comes back unchanged, without a prefix and without using up a repair number.
  if (verifySymbolName(name, allowBar, ValidRanges_Extended, PositionRanges_Extended) < 0)
    return eOk;
  result = pDb && addPrefix ? prefixed(name, pDb) : name;
  // Works on result in place, so after an error it may hold a half-repaired name; check the code
  // before using it.
  return replaceInvalid(result, allowBar, ValidRanges_Extended, PositionRanges_Extended, replacement);
}

KaResult KaDbSymUtil::repairPreExtendedSymbolName(KaString& result, const KaString& name, const KaDbDatabase* pDb,
                                                  bool allowBar, wchar_t replacement, bool addPrefix)
{
  result = KaString();
  if (name.isEmpty())
    return eInvalidInput;
  KaResult code = eOk;
  // The error is remembered rather than returned, so that the caller still gets a shortened name.
  // Leaving result empty marks that it is yet to be filled.
  if (name.getLength() > 31)
    code = eStringTooLong;
  else
    result = name;
  if (verifySymbolName(name, allowBar, ValidRanges_PreExtended, PositionRanges_PreExtended) >= 0)
  {
    // Upper case is applied only on the way to a repair; a valid name in lower case keeps its
    // letters.
    KaString upper = name;
    upper.makeUpper();
    // The prefix is checked together with the name, so its parentheses, which the pre-extended
    // table does not hold, are replaced as well.
    KaString text = pDb && addPrefix ? prefixed(upper, pDb) : upper;
    const KaResult res = replaceInvalid(text, allowBar, ValidRanges_PreExtended, PositionRanges_PreExtended, replacement);
    // Leaves result as set above: the unrepaired name or, when that was too long, an empty string.
    if (res == eInvalidInput)
      return res;
    result = text;
  }
  // The usual case is a name that is too long but otherwise valid, which skipped the repair. With
  // 40 characters it gives its first 31 together with eStringTooLong.
  if (result.isEmpty() && code == eStringTooLong)
    result = name;
  result = result.left(31);
  return code;
}

// Both byte limits are eight times the character limit plus one: 255 gives 2041 and 31 gives 249.
// The flag is merely handed back for extended names; the short limits always answer true.
bool KaDbSymUtil::getMaxSymbolNameLength(KaUInt32& maxCharacters, KaUInt32& maxBytes, bool flag, bool extended)
{
  if (extended)
  {
    maxCharacters = 255;
    maxBytes = 2041;
    return flag;
  }
  maxCharacters = 31;
  maxBytes = 249;
  return true;
}

// Calling it again does no harm, as deleting a null pointer does nothing. A later repair makes a
// new map, and its numbers start at 1 again.
void KaDbSymUtil::preventDbSymUtilMemLeaks()
{
  std::lock_guard<std::mutex> lock(g_counterMutex);
  delete g_pCounters;
  g_pCounters = nullptr;
}

KaString KaDbSymUtil::decodeCifName(const KaString& name)
{
  // Most of the work is avoided for a name without an escape, which is returned as it is.
  if (name.find(L"\\U+") < 0 && name.find(L"\\u+") < 0)
    return name;
  KaString out;
  const int length = name.getLength();
  for (int i = 0; i < length; ++i)
  {
    // An escape takes seven characters, from i to i + 6, so the last of them must still lie inside
    // the name before the digits are read.
    if (name[i] == L'\\' && i + 6 < length && (name[i + 1] == L'U' || name[i + 1] == L'u') && name[i + 2] == L'+')
    {
      KaUInt32 value = 0;
      bool hex = true;
      for (int k = 3; k < 7 && hex; ++k)
      {
        const wchar_t c = name[i + k];
        hex = std::iswxdigit(static_cast<wint_t>(c)) != 0;
        // Setting bit 0x20 turns an upper-case letter into lower case, so "E" gives 14. In
        // "\U+00E9" the value runs 0, 0, 14, 233. For a character that is not a hex digit the sum
        // is meaningless, but hex is then false and it is not used.
        value = value * 16 + static_cast<KaUInt32>(c <= L'9' ? c - L'0' : (c | 0x20) - L'a' + 10);
      }
      if (hex)
      {
        // Four hex digits give at most 0xFFFF, which also fits a 16-bit wchar_t.
        out += charText(static_cast<wchar_t>(value));
        // Skips six characters, and the loop's own step skips the seventh.
        i += 6;
        continue;
      }
    }
    // A broken escape such as "\U+00G0" falls through to here and is copied character by
    // character, so it stays as written.
    out += charText(name[i]);
  }
  return out;
}
