#include "KaDwgR18Container.h"
#include "KaDwgR18Checksum.h"
#include "KaDwgR18Compression.h"
#include "KaError.h"

#include <algorithm>
#include <cstring>

namespace
{
KaUInt32 rl(const KaUInt8* p)
{
  return p[0] | (KaUInt32(p[1]) << 8) | (KaUInt32(p[2]) << 16) | (KaUInt32(p[3]) << 24);
}
KaUInt64 rll(const KaUInt8* p)
{
  return rl(p) | (KaUInt64(rl(p + 4)) << 32);
}
[[noreturn]] void fail(const KaString& text)
{
  throw KaError(eDwgNeedsRecovery, text);
}
KaString hex(KaUInt32 v)
{
  return KaString().format(L"%08X", v);
}
// A decompressed page is at most this many times its compressed data (the longest run an opcode
// can ask for per byte), so a size no data can reach is refused before anything is allocated.
constexpr KaUInt64 kMaxExpansion = 256;
} // namespace

void KaDwgR18Container::crypt(KaUInt8* p, std::size_t n)
{
  KaUInt32 seed = 1;
  for (std::size_t i = 0; i < n; ++i)
  {
    seed = seed * 0x343FD + 0x269EC3;
    p[i] ^= static_cast<KaUInt8>(seed >> 16);
  }
}

std::map<KaUInt32, KaDwgR18Container::PageLocation> KaDwgR18Container::parsePageMap(const std::vector<KaUInt8>& data)
{
  std::map<KaUInt32, PageLocation> pages;
  KaUInt64 address = 0x100;
  std::size_t at = 0;
  while (data.size() - at >= 8)
  {
    const auto number = static_cast<KaInt32>(rl(data.data() + at));
    const KaUInt32 size = rl(data.data() + at + 4);
    at += 8;
    if (number < 0)
    {
      // A gap: its place in the free-page tree follows.
      if (data.size() - at < 16)
        fail(L"Page map: a gap entry ends early");
      at += 16;
    }
    else if (!pages.emplace(static_cast<KaUInt32>(number), PageLocation{address, size}).second)
      fail(KaString().format(L"Page map: page %d is given twice", number));
    address += size;
  }
  return pages;
}

std::vector<KaDwgR18Container::SectionInfo> KaDwgR18Container::parseSectionMap(const std::vector<KaUInt8>& data)
{
  if (data.size() < 20)
    fail(KaString().format(L"Section map: %u bytes, fewer than its head", static_cast<unsigned>(data.size())));
  const KaUInt32 count = rl(data.data());
  constexpr std::size_t kDescription = 8 + 6 * 4 + 64;
  if (count > (data.size() - 20) / kDescription)
    fail(KaString().format(L"Section map: %u sections, more than its %u bytes hold", count,
                           static_cast<unsigned>(data.size())));
  std::vector<SectionInfo> sections;
  std::size_t at = 20;
  for (KaUInt32 i = 0; i < count; ++i)
  {
    if (data.size() - at < kDescription)
      fail(L"Section map: a section description ends early");
    const KaUInt8* q = data.data() + at;
    SectionInfo s;
    s.size = rll(q);
    const KaUInt32 nPages = rl(q + 8);
    s.maxPageSize = rl(q + 12);
    s.compressed = rl(q + 20);
    s.id = rl(q + 24);
    s.encrypted = rl(q + 28);
    const char* pName = reinterpret_cast<const char*>(q + 32);
    s.name.assign(pName, strnlen(pName, 64));
    at += kDescription;
    if (nPages > (data.size() - at) / 16)
      fail(KaString().format(L"Section map: section %u gives %u pages, more than the map holds", s.id, nPages));
    for (KaUInt32 k = 0; k < nPages; ++k)
    {
      const KaUInt8* r = data.data() + at;
      s.pages.push_back({rl(r), rl(r + 4), rll(r + 8)});
      at += 16;
    }
    sections.push_back(std::move(s));
  }
  return sections;
}

void KaDwgR18Container::damage(const KaString& text) const
{
  if (!m_recover)
    fail(text);
  if (m_pNotes)
    m_pNotes->push_back(text + L", read on in recover mode");
}

std::vector<KaUInt8> KaDwgR18Container::systemPage(KaUInt64 address, KaUInt32 type, const wchar_t* what) const
{
  const KaString name(what);
  if (address > m_n || m_n - address < 20)
    fail(name + KaString().format(L": its page at %llu lies outside the file of %u bytes",
                                  static_cast<unsigned long long>(address), static_cast<unsigned>(m_n)));
  const KaUInt8* p = m_p + address;
  if (rl(p) != type)
    fail(name + L": page type " + hex(rl(p)) + L" where " + hex(type) + L" belongs");
  const KaUInt32 size = rl(p + 4);
  const KaUInt32 compressedSize = rl(p + 8);
  const KaUInt32 compression = rl(p + 12);
  const KaUInt32 stored = rl(p + 16);
  if (compressedSize > m_n - address - 20)
    fail(name + KaString().format(L": its %u bytes of data run past the end of the file", compressedSize));
  KaUInt8 head[20];
  std::memcpy(head, p, 20);
  std::memset(head + 16, 0, 4);
  const KaUInt32 computed = KaDwgR18Checksum::page(KaDwgR18Checksum::page(0, head, 20), p + 20, compressedSize);
  if (stored != computed)
    damage(name + L": check sum does not match (stored " + hex(stored) + L", computed " + hex(computed) + L")");
  if (compression != 2)
    return std::vector<KaUInt8>(p + 20, p + 20 + std::min(size, compressedSize));
  if (size > KaUInt64(compressedSize) * kMaxExpansion + 64)
    fail(name + KaString().format(L": %u bytes declared, more than its %u bytes of data can hold", size, compressedSize));
  try
  {
    return KaDwgR18Compression::decompress(p + 20, compressedSize, size);
  }
  catch (const KaError& e)
  {
    fail(name + L": " + e.description());
  }
}

void KaDwgR18Container::read(const KaUInt8* p, std::size_t n, bool recover, std::vector<KaString>* pNotes)
{
  m_p = p;
  m_n = n;
  m_recover = recover;
  m_pNotes = pNotes;
  if (n < 0x100)
    fail(KaString().format(L"File header: the file has %u bytes, fewer than its head", static_cast<unsigned>(n)));
  m_maintRelease = p[0x0B];
  m_imageSeeker = rl(p + 0x0D);
  m_codePage = static_cast<KaUInt16>(p[0x13] | (p[0x14] << 8));
  KaUInt8 head[kEncryptedSize];
  std::memcpy(head, p + kEncryptedAt, kEncryptedSize);
  crypt(head, kEncryptedSize);
  if (std::memcmp(head, "AcFssFcAJMB", 12) != 0)
    fail(KaString(L"File header: its encrypted part does not decrypt to the file's mark"));
  const KaUInt32 stored = rl(head + 0x68);
  std::memset(head + 0x68, 0, 4);
  const KaUInt32 computed = KaDwgR18Checksum::crc32(head, kEncryptedSize);
  if (stored != computed)
    damage(L"File header: CRC does not match (stored " + hex(stored) + L", computed " + hex(computed) + L")");
  const KaUInt64 pageMapAddress = rll(head + 0x54) + 0x100;
  const KaUInt32 sectionMapId = rl(head + 0x5C);
  m_pages = parsePageMap(systemPage(pageMapAddress, kPageMapType, L"Page map"));
  const auto at = m_pages.find(sectionMapId);
  if (at == m_pages.end())
    fail(KaString().format(L"Section map: page %u is not in the page map", sectionMapId));
  m_sections = parseSectionMap(systemPage(at->second.address, kSectionMapType, L"Section map"));
}

const KaDwgR18Container::SectionInfo* KaDwgR18Container::info(const char* name) const
{
  for (const SectionInfo& s : m_sections)
    if (s.name == name)
      return &s;
  return nullptr;
}

std::vector<KaUInt8> KaDwgR18Container::section(const char* name) const
{
  const SectionInfo* pInfo = info(name);
  if (!pInfo)
    return {};
  const KaString where = KaString(L"Section ") + KaString(name) + L": ";
  if (pInfo->encrypted == 1)
    throw KaError(eNotImplementedYet, where + L"encrypted sections (a password's) are not read yet");
  if (pInfo->compressed != 1 && pInfo->compressed != 2)
    fail(where + KaString().format(L"compression %u, which is no kind a file has", pInfo->compressed));
  // Every page is checked against the file before the section's room is made.
  KaUInt64 reachable = 0;
  for (const PageRef& page : pInfo->pages)
  {
    const auto at = m_pages.find(page.number);
    if (at == m_pages.end())
      fail(where + KaString().format(L"page %u is not in the page map", page.number));
    const KaUInt64 address = at->second.address;
    if (address > m_n || m_n - address < 32 || page.dataSize > m_n - address - 32)
      fail(where + KaString().format(L"page %u lies outside the file", page.number));
    if (page.start > pInfo->size)
      fail(where + KaString().format(L"page %u starts at %llu, past the section's %llu bytes", page.number,
                                     static_cast<unsigned long long>(page.start), static_cast<unsigned long long>(pInfo->size)));
    reachable += std::min<KaUInt64>(pInfo->maxPageSize,
                                    pInfo->compressed == 2 ? KaUInt64(page.dataSize) * kMaxExpansion + 64 : page.dataSize);
  }
  if (pInfo->size > reachable)
    fail(where + KaString().format(L"%llu bytes declared, more than its pages can hold",
                                   static_cast<unsigned long long>(pInfo->size)));
  std::vector<KaUInt8> out(static_cast<std::size_t>(pInfo->size), 0);
  for (const PageRef& page : pInfo->pages)
  {
    const KaUInt64 address = m_pages.find(page.number)->second.address;
    const KaUInt32 mask = 0x4164536B ^ static_cast<KaUInt32>(address);
    KaUInt32 head[8];
    for (int i = 0; i < 8; ++i)
      head[i] = rl(m_p + address + 4 * i) ^ mask;
    const KaString pageName = where + KaString().format(L"page %u: ", page.number);
    if (head[0] != kDataPageType)
      fail(pageName + L"page type " + hex(head[0]) + L" where " + hex(kDataPageType) + L" belongs");
    if (head[1] != pInfo->id)
      fail(pageName + KaString().format(L"it belongs to section %u, not %u", head[1], pInfo->id));
    const KaUInt32 dataSize = head[2];
    if (dataSize > m_n - address - 32)
      fail(pageName + KaString().format(L"its %u bytes of data run past the end of the file", dataSize));
    const KaUInt8* pData = m_p + address + 32;
    const KaUInt32 dataSum = KaDwgR18Checksum::page(0, pData, dataSize);
    if (dataSum != head[7])
      damage(pageName + L"data check sum does not match (stored " + hex(head[7]) + L", computed " + hex(dataSum) + L")");
    KaUInt8 bytes[32];
    for (int i = 0; i < 8; ++i)
    {
      const KaUInt32 v = i == 6 ? 0 : head[i];
      for (int k = 0; k < 4; ++k)
        bytes[4 * i + k] = static_cast<KaUInt8>(v >> (8 * k));
    }
    const KaUInt32 headSum = KaDwgR18Checksum::page(dataSum, bytes, 32);
    if (headSum != head[6])
      damage(pageName + L"head check sum does not match (stored " + hex(head[6]) + L", computed " + hex(headSum) + L")");
    const std::size_t room = static_cast<std::size_t>(std::min<KaUInt64>(pInfo->maxPageSize, pInfo->size - page.start));
    if (pInfo->compressed == 1)
    {
      std::memcpy(out.data() + page.start, pData, std::min<std::size_t>(room, dataSize));
      continue;
    }
    // A page decompresses to its whole size, the section's last one too: what lies past the section's
    // end is padding.
    std::vector<KaUInt8> plain;
    try
    {
      plain = KaDwgR18Compression::decompress(
          pData, dataSize,
          static_cast<std::size_t>(std::min<KaUInt64>(pInfo->maxPageSize, KaUInt64(dataSize) * kMaxExpansion + 64)));
    }
    catch (const KaError& e)
    {
      fail(pageName + e.description());
    }
    std::memcpy(out.data() + page.start, plain.data(), std::min(room, plain.size()));
  }
  return out;
}
