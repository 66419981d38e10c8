/*
 * Keeps two records in step: a multimap from object id to entries, each with one method and the
 * paths it brought, and a list of ids that fixes the order of the walk. An id is listed once, for
 * as long as it has at least one entry. Paths are filed under their first id, so a nested path
 * belongs to the object it starts from. Adding or subtracting another set goes through the
 * single-id and single-path methods, apart from a direct copy into an empty set.
 */
#include "KaDbSelectionSet.h"
#include "KaDbSelectionSetImpl.h"
#include "KaDbSelectionSetIteratorImpl.h"
#include "KaRxObjectImpl.h"

#include <algorithm>
#include <unordered_set>

KA_RX_DEFINE_TABLE_MEMBERS(KaDbSelectionSet, KaSelectionSet, KA_RX_NO_CONSTRUCTOR);

KaDbSelectionSetPtr KaDbSelectionSet::createObject(KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  return KaRxObjectImpl<KaDbSelectionSetImpl, KaDbSelectionSet>::createObject(pDb);
}

bool KaDbSelectionSetImpl::Info::containsFsp(const KaDbFullSubentPath& path) const
{
  // The index narrows the search to paths that less ranks as equivalent; == then decides, so two
  // paths that merely rank alike are not taken for one.
  auto [first, last] = index.equal_range(path);
  return std::any_of(first, last, [&](const KaDbFullSubentPath& p) { return p == path; });
}

void KaDbSelectionSetImpl::Info::appendFsp(const KaDbFullSubentPath& path)
{
  index.insert(path);
  paths.push_back(path);
}

// Takes one occurrence out of the index and one out of the list, so both still hold the same
// paths; the remaining paths keep their order, which getSubentity counts by.
void KaDbSelectionSetImpl::Info::removeFsp(const KaDbFullSubentPath& path)
{
  auto [first, last] = index.equal_range(path);
  for (auto it = first; it != last; ++it)
    if (*it == path)
    {
      index.erase(it);
      break;
    }
  auto at = std::find(paths.begin(), paths.end(), path);
  if (at != paths.end())
    paths.erase(at);
}

KaDbObjectIdArray KaDbSelectionSetImpl::objectIdArray() const
{
  KaDbObjectIdArray out;
  for (const KaDbObjectId& id : m_ids)
    out.append(id);
  return out;
}

KaSmartPtr<KaDbSelectionSetIterator> KaDbSelectionSetImpl::newIterator() const
{
  return KaRxObjectImpl<KaDbSelectionSetIteratorImpl, KaDbSelectionSetIterator>::createObject(this);
}

void KaDbSelectionSetImpl::append(const KaDbObjectId& id, const KaDbSelectionMethod* pMethod)
{
  // An object held for some of its paths is a member too, so appending its id then changes
  // nothing. A whole object is an entry without paths.
  if (id.isNull() || isMember(id))
    return;
  m_entries.emplace(id, Info{KaDbSelectionMethodPtr(const_cast<KaDbSelectionMethod*>(pMethod)), {}, {}});
  m_ids.push_back(id);
}

void KaDbSelectionSetImpl::append(const KaDbObjectIdArray& ids, const KaDbSelectionMethod* pMethod)
{
  for (const KaDbObjectId& id : ids)
    append(id, pMethod);
}

void KaDbSelectionSetImpl::append(const KaDbFullSubentPath& path, const KaDbSelectionMethod* pMethod)
{
  if (path.objectIds().isEmpty())
    return;
  const KaDbObjectId key = path.objectIds().at(0);
  auto [first, last] = m_entries.equal_range(key);
  if (first == last)
  {
    Info info{KaDbSelectionMethodPtr(const_cast<KaDbSelectionMethod*>(pMethod)), {}, {}};
    info.appendFsp(path);
    m_entries.emplace(key, std::move(info));
    m_ids.push_back(key);
    return;
  }
  // Every entry is searched before one is chosen: a path held under one method and appended under
  // another would otherwise be stored, and counted, twice.
  for (auto it = first; it != last; ++it)
    if (it->second.containsFsp(path))
      return;
  for (auto it = first; it != last; ++it)
    if (it->second.method.get() == pMethod)
    {
      it->second.appendFsp(path);
      return;
    }
  Info info{KaDbSelectionMethodPtr(const_cast<KaDbSelectionMethod*>(pMethod)), {}, {}};
  info.appendFsp(path);
  // The hint places the new entry after the id's earlier ones, so the paths already held keep
  // their indexes. The id is listed already and must not be pushed again.
  m_entries.emplace_hint(last, key, std::move(info));
}

void KaDbSelectionSetImpl::append(const KaSelectionSet* pOther)
{
  const auto* pSet = dynamic_cast<const KaDbSelectionSet*>(pOther);
  if (!pSet || pSet == this)
    return;
  if (m_entries.empty() && m_ids.empty())
    if (const auto* pImpl = dynamic_cast<const KaDbSelectionSetImpl*>(pSet))
    {
      m_entries = pImpl->m_entries;
      m_ids = pImpl->m_ids;
      return;
    }
  for (KaDbSelectionSetIteratorPtr it = pSet->newIterator(); !it->done(); it->next())
  {
    const KaDbObjectId id = it->objectId();
    // The id goes in first, which settles its place in the order. Paths with that same method then
    // join its entry; a path with another method gets an entry for that method.
    append(id, it->method().get());
    for (int i = 0, n = pSet->subentCount(id); i < n; ++i)
    {
      KaDbFullSubentPath path;
      if (pSet->getSubentity(id, i, path))
        append(path, pSet->method(path).get());
    }
  }
}

void KaDbSelectionSetImpl::dropId(const KaDbObjectId& id)
{
  auto at = std::find(m_ids.begin(), m_ids.end(), id);
  if (at != m_ids.end())
    m_ids.erase(at);
}

void KaDbSelectionSetImpl::remove(const KaDbObjectId& id)
{
  // Erasing by key takes out all entries of the id, whatever their methods, so the id can leave
  // the list at once.
  if (m_entries.erase(id) != 0)
    dropId(id);
}

void KaDbSelectionSetImpl::remove(const KaDbObjectIdArray& ids)
{
  for (const KaDbObjectId& id : ids)
    remove(id);
}

void KaDbSelectionSetImpl::remove(const KaDbFullSubentPath& path)
{
  if (path.objectIds().isEmpty())
    return;
  const KaDbObjectId key = path.objectIds().at(0);
  auto [first, last] = m_entries.equal_range(key);
  if (first == last)
    return;
  for (auto it = first; it != last;)
  {
    if (!it->second.containsFsp(path))
    {
      ++it;
      continue;
    }
    it->second.removeFsp(path);
    // An entry goes with its last path. Entries that hold no path do not contain the one sought
    // and are passed over above, so an object held whole stays. erase returns the next position,
    // so the loop advances here and not in its header.
    it = it->second.paths.empty() ? m_entries.erase(it) : std::next(it);
  }
  if (m_entries.count(key) == 0)
    dropId(key);
}

void KaDbSelectionSetImpl::remove(const KaSelectionSet* pOther)
{
  const auto* pSet = dynamic_cast<const KaDbSelectionSet*>(pOther);
  if (!pSet)
    return;
  // The ids are copied first, because an iterator's set must not change during the walk.
  std::vector<KaDbObjectId> ids;
  for (KaDbSelectionSetIteratorPtr it = pSet->newIterator(); !it->done(); it->next())
    ids.push_back(it->objectId());
  for (const KaDbObjectId& id : ids)
  {
    for (int i = 0, n = pSet->subentCount(id); i < n; ++i)
    {
      KaDbFullSubentPath path;
      if (pSet->getSubentity(id, i, path))
        remove(path);
    }
    // If this set holds paths p and q of an object and the other holds p, the object stays with q.
    // If this set holds it whole, its count is 0 and it is removed.
    if (isMember(id) && subentCount(id) == 0)
      remove(id);
  }
}

bool KaDbSelectionSetImpl::isMember(const KaDbFullSubentPath& path) const
{
  if (path.objectIds().isEmpty())
    return false;
  auto [first, last] = m_entries.equal_range(path.objectIds().at(0));
  return std::any_of(first, last, [&](const auto& entry) { return entry.second.containsFsp(path); });
}

KaDbSelectionMethodPtr KaDbSelectionSetImpl::method(const KaDbObjectId& id) const
{
  auto it = m_entries.find(id);
  return it == m_entries.end() ? KaDbSelectionMethodPtr() : it->second.method;
}

KaDbSelectionMethodPtr KaDbSelectionSetImpl::method(const KaDbFullSubentPath& path) const
{
  if (path.objectIds().isEmpty())
    return KaDbSelectionMethodPtr();
  auto [first, last] = m_entries.equal_range(path.objectIds().at(0));
  for (auto it = first; it != last; ++it)
    if (it->second.containsFsp(path))
      return it->second.method;
  return KaDbSelectionMethodPtr();
}

int KaDbSelectionSetImpl::subentCount(const KaDbObjectId& id) const
{
  // Entries, not objects: an object whose paths came by two methods counts twice here but once in
  // numEntities.
  if (id.isNull())
    return static_cast<int>(m_entries.size());
  int count = 0;
  auto [first, last] = m_entries.equal_range(id);
  for (auto it = first; it != last; ++it)
    count += static_cast<int>(it->second.paths.size());
  return count;
}

// Numbers the paths of an id across its entries. With entries of 2 and 3 paths, index 3 passes the
// first entry, becomes 1, and gives the second path of the second entry. Past the end the path
// argument is left untouched.
bool KaDbSelectionSetImpl::getSubentity(const KaDbObjectId& id, int index, KaDbFullSubentPath& path) const
{
  if (index < 0)
    return false;
  auto [first, last] = m_entries.equal_range(id);
  for (auto it = first; it != last; ++it)
  {
    const auto& paths = it->second.paths;
    if (static_cast<std::size_t>(index) < paths.size())
    {
      path = paths[static_cast<std::size_t>(index)];
      return true;
    }
    index -= static_cast<int>(paths.size());
  }
  return false;
}

void KaDbSelectionSetImpl::clear()
{
  m_entries.clear();
  m_ids.clear();
}
