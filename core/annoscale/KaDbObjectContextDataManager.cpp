#include "KaDbObjectContextDataManager.h"

#include "KaError.h"

namespace
{
[[noreturn]] void waits(const wchar_t* what)
{
  throw KaError(eNotImplementedYet,
                KaString(what) + L" waits for the context data classes of the annotative entities");
}
} // namespace

KaDbContextDataSubManager* KaDbObjectContextDataManager::getSubManager(const KaString& collectionName) const
{
  const auto it = m_subManagers.find(collectionName);
  return it == m_subManagers.end() ? nullptr : it->second.get();
}

KaResult KaDbObjectContextDataManager::addSubManager(std::unique_ptr<KaDbContextDataSubManager> pSubManager)
{
  if (!pSubManager)
    return eInvalidInput;
  const KaString name = pSubManager->collectionName();
  if (m_subManagers.count(name))
    return eDuplicateKey;
  m_subManagers.emplace(name, std::move(pSubManager));
  return eOk;
}

void KaDbObjectContextDataManager::updateFromExtensionDictionary(const KaDbObject*)
{
  waits(L"Reading context data from an extension dictionary");
}

KaResult KaDbObjectContextDataManager::saveToExtensionDictionary(const KaDbObject* pObject)
{
  if (!pObject || !pObject->database())
    return eNotInDatabase;
  waits(L"Writing context data into an extension dictionary");
}

KaResult KaDbObjectContextDataManager::dwgOutFields(KaDbDwgFiler*) const
{
  waits(L"The inline form of context data");
}

KaResult KaDbObjectContextDataManager::dwgInFields(const KaDbObject*, KaDbDwgFiler*)
{
  waits(L"The inline form of context data");
}

bool KaDbObjectContextDataIterator::next()
{
  if (done())
    return false;
  ++m_at;
  return !done();
}

KaDbObjectContextDataPtr KaDbObjectContextDataIterator::contextData() const
{
  return done() ? KaDbObjectContextDataPtr() : m_pSubManager->entries()[m_at].second;
}
