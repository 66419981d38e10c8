#include "KaDbDxfLoader.h"

#include "KaDbDxfFiler.h"
#include "KaDbFilerController.h"
#include "KaDbSymbolTable.h"

KaDbDxfLoader::~KaDbDxfLoader() = default;

KaDbDxfLoader* KaDbDxfLoader::of(KaDbDxfFiler* pFiler)
{
  KaDbFilerController* pController = pFiler ? pFiler->controller() : nullptr;
  return pController ? static_cast<KaDbDxfLoader*>(pController->castToDxfLoader()) : nullptr;
}

void KaDbDxfLoader::addResolver(KaDbDxfLoadResolver* pResolver, KaDbDxfFiler* pFiler)
{
  if (pFiler && pFiler->controller())
  {
    if (KaDbDxfLoader* pLoader = of(pFiler))
      pLoader->keepResolver(pResolver);
    return;
  }
  pResolver->setFiler(pFiler);
  pResolver->resolve();
}

void KaDbDxfLoader::keepResolver(KaDbDxfLoadResolver* pResolver)
{
  m_resolvers.emplace_back(pResolver);
}

KaDbDxfLoadResolver* KaDbDxfLoader::sharedResolver(const std::wstring& key) const
{
  const auto at = m_shared.find(key);
  return at == m_shared.end() ? nullptr : at->second;
}

void KaDbDxfLoader::keepSharedResolver(const std::wstring& key, KaDbDxfLoadResolver* pResolver)
{
  keepResolver(pResolver);
  m_shared[key] = pResolver;
}

void KaDbDxfLoader::setTableRead(TableRead kind, KaDbSymbolTable* pTable)
{
  m_read[kind].pTable = pTable;
  m_read[kind].found.clear();
  m_read[kind].foundAsBytes.clear();
}

KaDbObjectId KaDbDxfLoader::recordRead(TableRead kind, const KaString& name)
{
  Read& read = m_read[kind];
  if (read.pTable.isNull() || name.isEmpty())
    return KaDbObjectId();
  const auto [at, added] = read.found.try_emplace(name.str());
  if (added)
    at->second = read.pTable->getAt(name.c_str(), false); // the table's own search (a linetype's ByLayer)
  return at->second;
}

bool KaDbDxfLoader::recordReadAsBytes(TableRead kind, std::string_view utf8, KaDbObjectId& id) const
{
  const Read& read = m_read[kind];
  const auto at = read.foundAsBytes.find(utf8);
  if (at == read.foundAsBytes.end())
    return false;
  id = at->second;
  return true;
}

void KaDbDxfLoader::keepRecordRead(TableRead kind, std::string_view utf8, const KaDbObjectId& id)
{
  // Only while a table is read: without one the name waits for the end of the load.
  Read& read = m_read[kind];
  if (!read.pTable.isNull() && !utf8.empty())
    read.foundAsBytes.emplace(utf8, id);
}

void KaDbDxfLoader::runResolvers()
{
  for (int kind = 0; kind < kTablesRead; ++kind)
    setTableRead(static_cast<TableRead>(kind), nullptr);
  // A resolver may hand over another: those run too, after the ones before them, each on its own.
  m_shared.clear();
  for (std::size_t i = 0; i < m_resolvers.size(); ++i)
  {
    KaSmartPtr<KaDbDxfLoadResolver> pResolver = m_resolvers[i];
    pResolver->resolve();
  }
  m_resolvers.clear();
  m_shared.clear();
}
