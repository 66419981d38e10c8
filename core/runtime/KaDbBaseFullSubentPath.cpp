/*
 * Converts a subentity path between raw table entries and the ids it holds, and compares two
 * paths.
 */
#include "KaDbBaseFullSubentPath.h"

KaDbBaseFullSubentPath::KaDbBaseFullSubentPath(const KaDbStubPtrArray& stubs, const KaDbSubentId& subentId)
    : m_subentId(subentId)
{
  m_ids.resize(stubs.size());
  for (KaDbStubPtrArray::size_type i = 0; i < stubs.size(); ++i)
    m_ids[i] = stubs[i];
}

KaDbStubPtrArray KaDbBaseFullSubentPath::stubs() const
{
  KaDbStubPtrArray stubs;
  stubs.resize(m_ids.size());
  for (KaDbObjectIdArray::size_type i = 0; i < m_ids.size(); ++i)
    stubs[i] = m_ids[i];
  return stubs;
}

bool KaDbBaseFullSubentPath::operator==(const KaDbBaseFullSubentPath& other) const
{
  // Sizes are compared first, so that one counter can index both arrays. The order of the ids
  // counts.
  if (m_ids.size() != other.m_ids.size() || m_subentId != other.m_subentId)
    return false;
  for (KaDbObjectIdArray::size_type i = 0; i < m_ids.size(); ++i)
    if (m_ids[i] != other.m_ids[i])
      return false;
  return true;
}
