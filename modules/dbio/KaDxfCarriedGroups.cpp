/*
 * Files a list of DXF groups through a DWG filer and rebuilds it on the other side, turning
 * handles held as text into object ids on the way. fileOut marks each group as an id or a plain
 * value; fileIn reads it back by that mark and the group code, and collects the ids with their
 * places. The collected list can go back into fileOut, or into respell, which spells the handles
 * the ids have by then. The writing and reading halves must keep the same order and widths.
 */
#include "KaDxfCarriedGroups.h"

#include "KaDbDatabase.h"
#include "KaDbDwgFiler.h"
#include "KaDxfInFiler.h"
#include "KaRawCopyFiling.h"

#include <cstdio>

namespace
{
// Filed as one byte after each group code, and it decides which form fileIn reads next.
enum : KaUInt8
{
  kValue = 0,
  kReference = 1,
};

void writeValue(KaDbDwgFiler* pFiler, const KaDxfGroupList::Group& g)
{
  switch (g.kind)
  {
  case KaDxfGroupKind::kString:
  case KaDxfGroupKind::kBinary:
    // The length goes first, so an empty text is just a 0 with no bytes after it.
    pFiler->wrInt32(static_cast<KaInt32>(g.text.size()));
    if (!g.text.empty())
      pFiler->wrBytes(g.text.data(), static_cast<KaUInt32>(g.text.size()));
    break;
  case KaDxfGroupKind::kReal:
    pFiler->wrDouble(g.real);
    break;
  default:
    pFiler->wrInt64(g.integer);
  }
}

// The kind is not filed but derived again from the code, so the g.kind that writeValue switched on
// has to agree with KaDxfGroupKind::of for that code.
void readValue(KaDbDwgFiler* pFiler, int code, KaDxfGroupList::Builder& groups, std::string& scratch)
{
  switch (KaDxfGroupKind::of(code))
  {
  case KaDxfGroupKind::kString:
  case KaDxfGroupKind::kBinary:
  {
    const KaInt32 n = pFiler->rdInt32();
    // Tested before the cast, which would turn -1 into an enormous size.
    if (n < 0)
      throw KaError(eInvalidInput, KaString(L"carried groups of an object kept as read"));
    scratch.assign(static_cast<std::size_t>(n), '\0');
    if (n > 0)
      pFiler->rdBytes(scratch.data(), static_cast<KaUInt32>(n));
    groups.addTextOfItsKind(code, scratch);
    break;
  }
  case KaDxfGroupKind::kReal:
    groups.addRealOfItsKind(code, pFiler->rdDouble());
    break;
  default:
    groups.addInteger(code, pFiler->rdInt64());
  }
}
} // namespace

int KaDxfCarriedGroups::referenceType(int code)
{
  if (!KaDxfGroupKind::isReference(code) || (code >= 320 && code <= 329))
    return -1;
  if (code >= 330 && code <= 339)
    return KaDb::kSoftPointerRef;
  if (code >= 350 && code <= 359)
    return KaDb::kSoftOwnershipRef;
  if (code >= 360 && code <= 369)
    return KaDb::kHardOwnershipRef;
  if (code == 1005)
    return KaDb::kSoftPointerRef;
  return KaDb::kHardPointerRef; // 340-349, 390-399, 480, 481
}

std::string KaDxfCarriedGroups::handleText(const KaDbObjectId& id)
{
  // Sixteen hex digits and the terminator are the longest result, so 24 characters are enough.
  char text[24];
  std::snprintf(text, sizeof text, "%llX", id.isNull() ? 0ULL : static_cast<unsigned long long>(KaUInt64(id.getHandle())));
  return text;
}

// Layout: the group count, then for each group its code, a mark byte, and an id or a value. The
// entries of pKnown must be in rising order of place, because they are walked once alongside the
// groups.
void KaDxfCarriedGroups::fileOut(KaDbDwgFiler* pFiler, const KaDxfGroupList& groups, KaDbDatabase* pDb,
                                 const References* pKnown)
{
  pFiler->wrInt32(static_cast<KaInt32>(groups.count()));
  KaDxfGroupList::Cursor c(groups);
  KaDxfGroupList::Group g;
  std::size_t next = 0; // the next entry of pKnown
  for (KaUInt32 at = 0; c.next(g); ++at)
  {
    pFiler->wrInt16(static_cast<KaInt16>(g.code));
    const int type = g.kind == KaDxfGroupKind::kString ? referenceType(g.code) : -1;
    KaDbObjectId id;
    bool reference = false;
    if (pKnown)
    {
      if (next < pKnown->size() && (*pKnown)[next].first == at)
      {
        // The entry is used up even if its group makes no reference, so that the later entries
        // still meet their places.
        id = (*pKnown)[next++].second;
        reference = type >= 0;
      }
    }
    else if (type >= 0 && pDb)
    {
      const KaDbHandle h = KaDxfInFiler::parseHandle(g.text);
      id = h.isNull() ? KaDbObjectId() : pDb->getKaDbObjectId(h, false);
      // A null handle stays null; a handle that names nothing here is kept as the file spelled it.
      reference = h.isNull() || !id.isNull();
    }
    pFiler->wrUInt8(reference ? kReference : kValue);
    if (reference)
      KaRawCopyFiling::writeId(pFiler, type, id);
    else
      writeValue(pFiler, g);
  }
}

void KaDxfCarriedGroups::fileIn(KaDbDwgFiler* pFiler, KaDxfGroupList::Builder& groups, References& references)
{
  groups.clear();
  references.clear();
  const KaInt32 n = pFiler->rdInt32();
  if (n < 0)
    throw KaError(eInvalidInput, KaString(L"carried groups of an object kept as read"));
  std::string scratch;
  for (KaInt32 at = 0; at < n; ++at)
  {
    const int code = pFiler->rdInt16();
    const KaUInt8 how = pFiler->rdUInt8();
    const int type = referenceType(code);
    // The type comes from the code here as in fileOut. A reference mark on a code that makes no
    // reference ends in the throw below.
    if (how == kReference && type >= 0 && KaDxfGroupKind::of(code) == KaDxfGroupKind::kString)
    {
      const KaDbObjectId id = KaRawCopyFiling::readId(pFiler, type);
      references.emplace_back(static_cast<KaUInt32>(at), id);
      groups.addTextOfItsKind(code, handleText(id));
    }
    else if (how == kValue)
      readValue(pFiler, code, groups, scratch);
    else
      throw KaError(eInvalidInput, KaString(L"carried groups of an object kept as read"));
  }
}

void KaDxfCarriedGroups::respell(const KaDxfGroupList& groups, const References& references, const KaDbObjectId* pOwner,
                                 KaDxfGroupList::Builder& out)
{
  out.clear();
  KaDxfGroupList::Cursor c(groups);
  KaDxfGroupList::Group g;
  std::size_t next = 0;
  int depth = 0;
  bool head = pOwner != nullptr;
  for (KaUInt32 at = 0; c.next(g); ++at)
  {
    const bool listed = next < references.size() && references[next].first == at;
    // Taken before the owner test, so a listed owner group uses up its entry although pOwner
    // replaces its id.
    const KaDbObjectId id = listed ? references[next++].second : KaDbObjectId();
    // Depth tells the owner from other 330 groups: a 102 starting with '{' raises it to 1, a 330
    // inside is then passed over, and the closing 102 brings it back to 0. A stray closing 102
    // cannot take it below 0.
    if (g.code == 100)
      head = false;
    else if (g.code == 102 && !g.text.empty())
      depth += g.text[0] == '{' ? 1 : (depth > 0 ? -1 : 0);
    else if (head && depth == 0 && g.code == 330)
    {
      head = false;
      out.addTextOfItsKind(g.code, handleText(*pOwner));
      continue;
    }
    if (listed)
      out.addTextOfItsKind(g.code, handleText(id));
    else
      out.add(g);
  }
}
