#include "KaDbDxfLoader.h"

#include "KaDbDxfFiler.h"
#include "KaDbFilerController.h"
#include "KaDbSymbolTable.h"

#include <algorithm>
#include <cstdint>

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
  m_read[kind].numFoundAsBytes = 0;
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

namespace
{
// Names are short: a byte a step, inline.
std::size_t hashOf(std::string_view bytes)
{
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const char c : bytes)
    h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  return static_cast<std::size_t>(h ^ h >> 29);
}
} // namespace

bool KaDbDxfLoader::recordReadAsBytes(TableRead kind, std::string_view utf8, KaDbObjectId& id) const
{
  const std::vector<Read::Named>& table = m_read[kind].foundAsBytes;
  if (table.empty())
    return false;
  const std::size_t mask = table.size() - 1;
  for (std::size_t i = hashOf(utf8) & mask;; i = (i + 1) & mask)
  {
    const Read::Named& named = table[i];
    if (!named.used)
      return false;
    if (named.bytes == utf8)
    {
      id = named.id;
      return true;
    }
  }
}

void KaDbDxfLoader::keepRecordRead(TableRead kind, std::string_view utf8, const KaDbObjectId& id)
{
  // Only while a table is read: without one the name waits for the end of the load.
  Read& read = m_read[kind];
  if (read.pTable.isNull() || utf8.empty())
    return;
  KaDbObjectId kept;
  if (recordReadAsBytes(kind, utf8, kept))
    return;
  std::vector<Read::Named>& table = read.foundAsBytes;
  // At most half the places taken: a search ends soon at a free one.
  if (2 * (read.numFoundAsBytes + 1) > table.size())
  {
    std::vector<Read::Named> old(std::max<std::size_t>(16, 2 * table.size()));
    old.swap(table);
    read.numFoundAsBytes = 0;
    for (Read::Named& named : old)
      if (named.used)
        keepRecordRead(kind, named.bytes, named.id);
  }
  const std::size_t mask = table.size() - 1;
  std::size_t i = hashOf(utf8) & mask;
  while (table[i].used)
    i = (i + 1) & mask;
  table[i] = {std::string(utf8), id, true};
  ++read.numFoundAsBytes;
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
