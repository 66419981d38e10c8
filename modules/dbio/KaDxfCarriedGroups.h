#ifndef KA_DXF_CARRIED_GROUPS_H
#define KA_DXF_CARRIED_GROUPS_H

#include "KaDbObjectId.h"
#include "KaDxfGroupList.h"

#include <string>
#include <utility>
#include <vector>

class KaDbDatabase;
class KaDbDwgFiler;

// The groups of an object kept as read, filed for a copy in memory (clones, undo): each group that
// names another object goes through the filer as the id it names, so that a clone's id map translates
// it like any built object's reference; every other group goes as its value.
class KaDxfCarriedGroups
{
public:
  // Group place (counted from 0) and the id its reference group names.
  using References = std::vector<std::pair<KaUInt32, KaDbObjectId>>;

  // The kind of reference a group code makes (KaDb::ReferenceType), or -1 for a group that names no
  // object a copy translates (320-329 are handles kept as they are).
  static int referenceType(int code);
  // With pKnown the reference groups are those it lists; without, the handle texts are looked up in
  // pDb (a text naming no object there goes as its value).
  static void fileOut(KaDbDwgFiler* pFiler, const KaDxfGroupList& groups, KaDbDatabase* pDb, const References* pKnown);
  // What fileOut wrote: the groups, reference groups spelled as the handles of the ids read.
  static void fileIn(KaDbDwgFiler* pFiler, KaDxfGroupList::Builder& groups, References& references);
  // The groups with each listed reference spelled as its id's handle now; and, when pOwner is given,
  // the owner group of the head (the first 330 outside the 102 groups, before the first 100) as that owner.
  static void respell(const KaDxfGroupList& groups, const References& references, const KaDbObjectId* pOwner,
                      KaDxfGroupList::Builder& out);
  // The DXF spelling of an id's handle: "0" for null.
  static std::string handleText(const KaDbObjectId& id);
};

#endif
