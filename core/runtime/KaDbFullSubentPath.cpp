/*
 * Orders paths by their cheapest differences first, so ids are compared only when index, type and
 * list length agree.
 */
#include "KaDbFullSubentPath.h"

bool KaDbFullSubentPath::less(const KaDbFullSubentPath& a, const KaDbFullSubentPath& b)
{
  if (a.m_subentId.index() != b.m_subentId.index())
    return a.m_subentId.index() < b.m_subentId.index();
  if (a.m_subentId.type() != b.m_subentId.type())
    return a.m_subentId.type() < b.m_subentId.type();
  if (a.m_ids.size() != b.m_ids.size())
    return a.m_ids.size() < b.m_ids.size();
  for (KaDbObjectIdArray::size_type i = 0; i < a.m_ids.size(); ++i)
    if (a.m_ids[i] != b.m_ids[i])
      return a.m_ids[i] < b.m_ids[i];
  // Equal paths give false both ways, as a strict ordering needs.
  return false;
}
