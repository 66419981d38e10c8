#ifndef KA_DB_FULL_SUBENT_PATH_H
#define KA_DB_FULL_SUBENT_PATH_H

#include "KaDbBaseFullSubentPath.h"

// The same path seen as object ids.
class KA_EXPORT KaDbFullSubentPath : public KaDbBaseFullSubentPath
{
public:
  KaDbFullSubentPath() = default;
  KaDbFullSubentPath(const KaDbObjectIdArray& ids, const KaDbSubentId& subentId)
      : KaDbBaseFullSubentPath(ids, subentId)
  {
  }
  KaDbFullSubentPath(const KaDbStubPtrArray& stubs, const KaDbSubentId& subentId)
      : KaDbBaseFullSubentPath(stubs, subentId)
  {
  }
  explicit KaDbFullSubentPath(const KaDbBaseFullSubentPath& path) : KaDbBaseFullSubentPath(path) {}

  const KaDbObjectIdArray& objectIds() const { return m_ids; }
  KaDbObjectIdArray& objectIds() { return m_ids; }
  void objectIds(KaDbObjectIdArray& ids) const { ids = m_ids; }

  // Index, then type, then the shorter list, then the first differing id in id order; the subentity
  // text takes no part.
  static bool less(const KaDbFullSubentPath& a, const KaDbFullSubentPath& b);
};

#endif
