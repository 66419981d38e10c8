#ifndef KA_DB_GROUP_H
#define KA_DB_GROUP_H

#include "KaDbObject.h"

#include <vector>

// A named selection of entities, kept in the ACAD_GROUP dictionary under its name: its members in
// order, description, selectable and unnamed flags. Erased members are not written: each is named in
// the log. R12 has no groups: a save to R12 leaves them out.
class KaDbGroup : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbGroup);

  KaDbGroup();

  // The key of the dictionary that owns the group; empty when none does.
  KaString name() const;
  KaString description() const;
  void setDescription(const KaString& description);
  bool isSelectable() const;
  void setSelectable(bool on);
  bool isAnonymous() const;
  void setAnonymous(bool on);

  int numEntities() const;
  std::vector<KaDbObjectId> allEntityIds() const;
  bool has(const KaDbObjectId& id) const;
  // Refused for the null id and for an id already a member.
  KaResult append(const KaDbObjectId& id);
  KaResult remove(const KaDbObjectId& id);
  void clear();

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbGroupPtr = KaSmartPtr<KaDbGroup>;

#endif
