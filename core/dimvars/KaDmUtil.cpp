/*
 * Translates the legacy dimension codes to their replacement pairs and back, and turns arrow names
 * into block ids. The conversions are pure: each checks its range and then indexes a constant
 * table. The arrow functions reach the drawing through the function pointers in s_lookup, so
 * setArrowLookup has to run before a real name or id can be resolved. _getArrowIdFromResBuf builds
 * on getArrowId, which builds on findArrowId.
 */
#include "KaDmUtil.h"
#include "KaError.h"
#include "KaError_InvalidResBuf.h"
#include "KaResBuf.h"

namespace
{
// DIMFIT by DIMTMOVE (rows) and DIMATFIT (columns).
const int kDimfit[3][4] = {{0, 1, 2, 3}, {4, 4, 4, 4}, {5, 5, 5, 5}};
// DIMATFIT and DIMTMOVE by DIMFIT 0 to 5.
const int kDimatfit[6] = {0, 1, 2, 3, 3, 3};
// Splitting and joining gives back each DIMFIT from 0 to 5: 4 splits into DIMATFIT 3 and DIMTMOVE
// 1, and kDimfit[1][3] is 4. The other way loses detail, as DIMATFIT 0 with DIMTMOVE 1 also joins
// to 4 and comes back as 3.
const int kDimtmove[6] = {0, 0, 0, 0, 1, 2};
// DIMUNIT by DIMFRAC (rows) and DIMLUNIT 1 to 6 (columns).
const int kDimunit[3][6] = {{1, 2, 3, 4, 5, 8}, {1, 2, 3, 4, 5, 8}, {1, 2, 3, 6, 7, 8}};
// DIMLUNIT and DIMFRAC by DIMUNIT 1 to 8.
const int kDimlunit[8] = {1, 2, 3, 4, 5, 4, 5, 6};
// DIMUNIT 6 splits into DIMLUNIT 4 and DIMFRAC 2, and kDimunit[2][3] is 6 again. DIMFRAC 1 does
// not survive the trip: with DIMLUNIT 4 it joins to 4, which splits to DIMFRAC 0.
const int kDimfrac[8] = {0, 0, 0, 0, 0, 2, 2, 0};

const wchar_t* const kBuiltInArrows[] = {L"_None",     L"_Closed",      L"_Dot",         L"_ClosedBlank", L"_Oblique",
                                         L"_ArchTick", L"_Open",        L"_Origin",      L"_Origin2",     L"_Open90",
                                         L"_Open30",   L"_DotBlank",    L"_DotSmall",    L"_BoxFilled",   L"_BoxBlank",
                                         L"_DatumFilled", L"_DatumBlank", L"_Integral",  L"_Small"};
KaDmUtil::ArrowLookup s_lookup{nullptr, nullptr, nullptr};

const KaDmUtil::ArrowLookup& lookup()
{
  // makeBlock is left out of this test because finding and naming blocks work without it;
  // getArrowId checks it just before use.
  if (!s_lookup.blockId || !s_lookup.recordName)
    throw KaError(eNotImplementedYet, KaString(L"arrow blocks by name need the symbol tables of the core library, not installed"));
  return s_lookup;
}

const wchar_t* const kZeroLengthArrows[] = {L"None", L"Oblique", L"ArchTick", L"DotSmall", L"Integral", L"Small"};
} // namespace

int KaDmUtil::dimfit(int dimatfit, int dimtmove)
{
  if (dimatfit < 0 || dimatfit > 3 || dimtmove < 0 || dimtmove > 2)
    return 3;
  return kDimfit[dimtmove][dimatfit];
}

int KaDmUtil::dimatfit(int dimfit)
{
  return dimfit >= 0 && dimfit <= 5 ? kDimatfit[dimfit] : 3;
}

int KaDmUtil::dimtmove(int dimfit)
{
  return dimfit >= 0 && dimfit <= 5 ? kDimtmove[dimfit] : 0;
}

int KaDmUtil::dimunit(int dimlunit, int dimfrac)
{
  if (dimlunit < 1 || dimlunit > 6 || dimfrac < 0 || dimfrac > 2)
    return 2;
  return kDimunit[dimfrac][dimlunit - 1];
}

int KaDmUtil::dimlunit(int dimunit)
{
  return dimunit >= 1 && dimunit <= 8 ? kDimlunit[dimunit - 1] : 2;
}

int KaDmUtil::dimfrac(int dimunit)
{
  return dimunit >= 1 && dimunit <= 8 ? kDimfrac[dimunit - 1] : 2;
}

KaDbObjectId KaDmUtil::findArrowId(const KaString& name, const KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  if (name.isEmpty() || name == L".")
    return KaDbObjectId();
  KaDbObjectId id = lookup().blockId(name, pDb);
  // The name is known not to be empty here, so its first character can be read. "Dot" is tried as
  // "Dot" and then as "_Dot"; "_Dot" is tried once.
  if (id.isNull() && name[0] != L'_')
    id = lookup().blockId(KaString(L"_") + name, pDb);
  return id;
}

KaDbObjectId KaDmUtil::getArrowId(const KaString& name, KaDbDatabase* pDb)
{
  const KaDbObjectId id = findArrowId(name, pDb);
  if (!id.isNull())
    return id;
  if (!lookup().makeBlock)
    throw KaError(eNotImplementedYet, KaString(L"arrow block \"") + name + L"\": no maker of arrow blocks installed");
  return lookup().makeBlock(name, pDb);
}

bool KaDmUtil::isBuiltInArrow(const KaString& name)
{
  for (const wchar_t* arrow : kBuiltInArrows)
    if (name.iCompare(arrow) == 0 || name.iCompare(arrow + 1) == 0)
      return true;
  return false;
}

bool KaDmUtil::isZeroLengthArrow(const KaString& name)
{
  // Prefixes come off in a fixed order: up to the last bar, up to the last dollar sign, then one
  // underscore. "Plan|_Oblique" and "Plan$0$_Oblique" both end as "Oblique".
  KaString rest = name;
  if (const int bar = rest.reverseFind(L'|'); bar >= 0)
    rest = rest.mid(bar + 1);
  if (const int dollar = rest.reverseFind(L'$'); dollar >= 0)
    rest = rest.mid(dollar + 1);
  if (!rest.isEmpty() && rest[0] == L'_')
    rest = rest.mid(1);
  for (const wchar_t* arrow : kZeroLengthArrows)
    if (rest.iCompare(arrow) == 0)
      return true;
  return false;
}

KaString KaDmUtil::arrowName(const KaDbObjectId& id)
{
  if (id.isNull())
    return KaString();
  KaString name = lookup().recordName(id);
  if (!name.isEmpty() && name[0] == L'_')
    name = name.mid(1);
  return name;
}

KaDbHardPointerId _getArrowIdFromResBuf(const KaResBuf* pValue, KaDbDatabase* pDb)
{
  if (!pValue)
    throw KaError_InvalidResBuf();
  const KaString name = pValue->getString();
  if (!pDb)
    throw KaError(eNoDatabase);
  return KaDmUtil::getArrowId(name, pDb);
}

void KaDmUtil::setArrowLookup(const ArrowLookup& lookup)
{
  s_lookup = lookup;
}
