/*
 * Manages the list of context data that one object holds, each entry pairing the id of a
 * persistent copy with the working copy in memory. Lookups go through findContextData, which
 * compares context identifiers, so two context objects that stand for the same scale reach the
 * same entry. Removal erases the persistent copy first, while the entry still holds its id.
 */
#include "KaDbContextDataSubManager.h"

#include "KaError.h"

// Entries are appended without a search for one of the same context; with two of them, the lookups
// answer with the first.
void KaDbContextDataSubManager::addContextData(KaDbObject* pObject)
{
  KaDbObjectContextDataPtr pData = KaDbObjectContextData::cast(pObject);
  if (pData.isNull())
    return;
  if (pData->database())
  {
    const KaDbObjectContextPtr pContext = pData->context();
    if (pContext.isNull())
      return;
    KaDbObjectContextDataPtr pCopy = KaDbObjectContextData::cast(pData->clone().get());
    if (pCopy.isNull())
      throw KaError(eNotThatKindOfClass, KaString(L"a copy of context data"));
    // The context is not among the fields that KaDbObjectContextData files, so the copy is given
    // it explicitly; findContextData passes over a copy without one.
    pCopy->setContext(pContext.get());
    m_entries.emplace_back(pData->objectId(), pCopy);
    return;
  }
  m_entries.emplace_back(KaDbObjectId(), pData);
}

int KaDbContextDataSubManager::findContextData(std::intptr_t identifier) const
{
  // Identifiers are the ids of the scale objects, compared as they are (no redirection across
  // external references yet).
  for (std::size_t i = 0; i < m_entries.size(); ++i)
  {
    const KaDbObjectContextDataPtr& pData = m_entries[i].second;
    if (pData.isNull())
      continue;
    const KaDbObjectContextPtr pContext = pData->context();
    if (!pContext.isNull() && pContext->uniqueIdentifier() == identifier)
      return static_cast<int>(i);
  }
  return -1;
}

bool KaDbContextDataSubManager::hasContext(const KaDbObjectContext* pContext) const
{
  return pContext && findContextData(pContext->uniqueIdentifier()) >= 0;
}

KaDbObjectContextDataPtr KaDbContextDataSubManager::getContextData(const KaDbObjectContext* pContext) const
{
  const int at = pContext ? findContextData(pContext->uniqueIdentifier()) : -1;
  return at < 0 ? KaDbObjectContextDataPtr() : m_entries[at].second;
}

KaDbObjectContextDataPtr KaDbContextDataSubManager::getDefaultContextData() const
{
  for (const Entry& entry : m_entries)
    if (!entry.second.isNull() && entry.second->isDefaultContextData())
      return entry.second;
  return KaDbObjectContextDataPtr();
}

KaResult KaDbContextDataSubManager::setDefaultContext(const KaDbObjectContext* pContext)
{
  // Checked before any mark changes, so an unknown context leaves the present default in place.
  if (!hasContext(pContext))
    return eKeyNotFound;
  const std::intptr_t identifier = pContext->uniqueIdentifier();
  for (const Entry& entry : m_entries)
  {
    if (entry.second.isNull())
      continue;
    const KaDbObjectContextPtr pOwn = entry.second->context();
    entry.second->setIsDefault(!pOwn.isNull() && pOwn->uniqueIdentifier() == identifier);
  }
  return eOk;
}

void KaDbContextDataSubManager::erasePersistent(const KaDbObjectId& id)
{
  // Data that was added from outside a database has a null id and no persistent copy to erase.
  if (id.isNull() || id.isErased())
    return;
  if (KaDbObjectPtr pStored = id.openObject(KaDb::kForWrite); !pStored.isNull())
    pStored->erase();
}

KaResult KaDbContextDataSubManager::removeContextData(const KaDbObjectContext* pContext)
{
  const int at = pContext ? findContextData(pContext->uniqueIdentifier()) : -1;
  if (at < 0)
    return eKeyNotFound;
  // Read before the entry goes. With entries A (default), B and C, removing A makes B the front
  // and the new default; removing B leaves the mark on A.
  const bool wasDefault = m_entries[at].second->isDefaultContextData();
  erasePersistent(m_entries[at].first);
  m_entries.erase(m_entries.begin() + at);
  if (wasDefault && !m_entries.empty() && !m_entries.front().second.isNull())
    m_entries.front().second->setIsDefault(true);
  return eOk;
}

void KaDbContextDataSubManager::removeAllContextData(bool eraseAll)
{
  // Stays -1 when everything is to go or no entry is marked default; no index equals it then, so
  // the second loop erases every entry.
  int keep = -1;
  if (!eraseAll)
    for (std::size_t i = 0; i < m_entries.size(); ++i)
      if (!m_entries[i].second.isNull() && m_entries[i].second->isDefaultContextData())
        keep = static_cast<int>(i);
  std::vector<Entry> kept;
  for (std::size_t i = 0; i < m_entries.size(); ++i)
  {
    if (static_cast<int>(i) == keep)
      kept.push_back(m_entries[i]);
    else
      erasePersistent(m_entries[i].first);
  }
  m_entries.swap(kept);
}
