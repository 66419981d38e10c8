#include "KaDbDxfLoader.h"

#include "KaDbDxfFiler.h"
#include "KaDbFilerController.h"
#include "KaDbSymbolTable.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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
// Names are short: a word a step (the last one overlapping), inline; a byte a step cost a multiply each, and
// every entity's layer is looked up.
inline std::size_t hashOf(std::string_view bytes)
{
  constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ull;
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  std::uint64_t h = n * kMix;
  const auto mix = [&h](std::uint64_t word) { h = (h ^ word) * kMix; };
  if (n >= 8)
  {
    std::uint64_t word;
    for (std::size_t at = 0; at + 8 < n; at += 8)
    {
      std::memcpy(&word, p + at, 8);
      mix(word);
    }
    std::memcpy(&word, p + n - 8, 8);
    mix(word);
  }
  else if (n >= 4)
  {
    std::uint32_t head, tail;
    std::memcpy(&head, p, 4);
    std::memcpy(&tail, p + n - 4, 4);
    mix(head | std::uint64_t(tail) << 32);
  }
  else
  {
    std::uint64_t word = 0;
    for (std::size_t at = 0; at < n; ++at)
      word |= std::uint64_t(static_cast<unsigned char>(p[at])) << (8 * at);
    mix(word);
  }
  // The high bits brought down: the table takes the low ones, which a product draws from low bits only.
  h ^= h >> 32;
  h *= kMix;
  return static_cast<std::size_t>(h ^ h >> 29);
}

// Whether two names are the same bytes, short ones compared a word at a time without a call.
inline bool sameBytes(std::string_view a, std::string_view b)
{
  const std::size_t n = a.size();
  if (n != b.size())
    return false;
  const auto same = [&](auto word) {
    decltype(word) x0, x1, y0, y1;
    std::memcpy(&x0, a.data(), sizeof word);
    std::memcpy(&x1, a.data() + n - sizeof word, sizeof word);
    std::memcpy(&y0, b.data(), sizeof word);
    std::memcpy(&y1, b.data() + n - sizeof word, sizeof word);
    return ((x0 ^ y0) | (x1 ^ y1)) == 0;
  };
  if (n >= 8 && n <= 16)
    return same(std::uint64_t());
  if (n >= 4 && n < 8)
    return same(std::uint32_t());
  return a == b;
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
    if (sameBytes(named.bytes, utf8))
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
