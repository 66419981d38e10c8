#include "KaDwgR18Container.h"
#include "KaDwgR18Checksum.h"
#include "KaDwgR18Compression.h"
#include "KaError.h"
#include "KaDwgPageBytes.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

namespace
{
using namespace KaDwgPageBytes;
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

namespace
{
// The number a file's version text stands for in its head.
KaUInt8 versionNumber(const char* pVersion)
{
  static const std::pair<const char*, KaUInt8> kNumbers[] = {{"AC1018", 25}, {"AC1024", 29}, {"AC1027", 31}, {"AC1032", 33}};
  for (const auto& [pText, number] : kNumbers)
    if (std::strncmp(pVersion, pText, 6) == 0)
      return number;
  return 25;
}

// Compressed where the data has a compressed form (4 bytes or more, or none), else as it is.
std::string compressed(const std::string& data, KaUInt32& compression)
{
  if (!data.empty() && data.size() < 4)
  {
    compression = 1;
    return data;
  }
  compression = 2;
  return KaDwgR18Compression::compress(reinterpret_cast<const KaUInt8*>(data.data()), data.size());
}
} // namespace

std::string KaDwgR18Container::systemPageBytes(KaUInt32 type, const std::string& data)
{
  KaUInt32 compression = 2;
  const std::string packed = compressed(data, compression);
  std::string out;
  putRl(out, type);
  putRl(out, static_cast<KaUInt32>(data.size()));
  putRl(out, static_cast<KaUInt32>(packed.size()));
  putRl(out, compression);
  putRl(out, 0);
  const KaUInt32 sum = KaDwgR18Checksum::page(KaDwgR18Checksum::page(0, out.data(), out.size()), packed.data(), packed.size());
  setRl(out, 16, sum);
  out += packed;
  out.resize(padded(out.size()), '\0');
  return out;
}

std::string KaDwgR18Container::dataPageBytes(KaUInt32 sectionId, KaUInt64 start, const std::string& packed,
                                             KaUInt64 address)
{
  std::string out(32, '\0');
  out += packed;
  closeDataPage(out, 0, sectionId, start, address);
  return out;
}

void KaDwgR18Container::closeDataPage(std::string& out, std::size_t at, KaUInt32 sectionId, KaUInt64 start,
                                      KaUInt64 address)
{
  closeDataPage(out, at, sectionId, start, address, KaDwgR18Checksum::page(0, out.data() + at + 32, out.size() - at - 32));
}

void KaDwgR18Container::closeDataPage(std::string& out, std::size_t at, KaUInt32 sectionId, KaUInt64 start,
                                      KaUInt64 address, KaUInt32 dataSum)
{
  const std::size_t packedSize = out.size() - at - 32;
  const auto pageSize = static_cast<KaUInt32>(padded(32 + packedSize));
  KaUInt32 head[8] = {kDataPageType, sectionId, static_cast<KaUInt32>(packedSize), pageSize,
                      static_cast<KaUInt32>(start), 0, 0, dataSum};
  std::string headBytes;
  for (KaUInt32 v : head)
    putRl(headBytes, v);
  head[6] = KaDwgR18Checksum::page(dataSum, headBytes.data(), headBytes.size());
  const KaUInt32 mask = 0x4164536B ^ static_cast<KaUInt32>(address);
  for (int k = 0; k < 8; ++k)
    setRl(out, at + 4 * k, head[k] ^ mask);
  out.resize(at + pageSize, '\0');
}

std::size_t KaDwgR18Container::plainPage(std::size_t size)
{
  // Files give it in steps of 0x80; readers hold the small sections' pages to their sizes.
  return std::max<std::size_t>((size + 0x7F) & ~std::size_t(0x7F), 0x80);
}

std::size_t KaDwgR18Container::SectionData::maxPage() const
{
  return plain ? plainPage(size()) : kPageSize;
}

void KaDwgR18Container::appendPackedPage(std::string& out, const KaUInt8* p, std::size_t n, bool plain)
{
  if (plain)
  {
    // Its one page whole, as files store it.
    out.append(reinterpret_cast<const char*>(p), n);
    out.append(plainPage(n) - n, '\0');
  }
  // A page holds its whole size: the last one is filled up with zeros; a full one is compressed where it lies.
  else if (n == kPageSize)
    KaDwgR18Compression::compress(p, n, out);
  else
  {
    std::vector<KaUInt8> data(kPageSize, 0);
    std::copy(p, p + n, data.begin());
    KaDwgR18Compression::compress(data.data(), data.size(), out);
  }
}

std::string KaDwgR18Container::sectionMapHead(KaUInt32 nSections)
{
  std::string map;
  putRl(map, nSections);
  putRl(map, 2);
  putRl(map, kPageSize);
  putRl(map, 0);
  putRl(map, nSections);
  return map;
}

void KaDwgR18Container::putSectionRecord(std::string& map, KaUInt64 size, KaUInt32 nPages, KaUInt32 maxPage,
                                         KaUInt32 compression, KaUInt32 id, KaUInt32 encrypted, const std::string& name)
{
  putRll(map, size);
  putRl(map, nPages);
  putRl(map, maxPage);
  putRl(map, 1);
  putRl(map, compression);
  putRl(map, id);
  putRl(map, encrypted);
  std::string padded = name;
  padded.resize(64, '\0');
  map += padded;
}

void KaDwgR18Container::putPageRecord(std::string& pages, KaUInt32 id, KaUInt32 storedSize, KaUInt64 start)
{
  putRl(pages, id);
  putRl(pages, storedSize);
  putRll(pages, start);
}

std::string KaDwgR18Container::encryptedHead(KaDwgR18IncrementalInfo::FileHeader& h)
{
  std::string secret("AcFssFcAJMB", 12);
  putRl(secret, 0);
  putRl(secret, static_cast<KaUInt32>(kEncryptedSize));
  putRl(secret, 4);
  putRl(secret, static_cast<KaUInt32>(h.rootTreeNodeGap));
  putRl(secret, static_cast<KaUInt32>(h.lowermostLeftTreeNodeGap));
  putRl(secret, static_cast<KaUInt32>(h.lowermostRightTreeNodeGap));
  putRl(secret, 1);
  putRl(secret, static_cast<KaUInt32>(h.lastSectionPageId));
  putRll(secret, h.lastSectionPageEndAddress);
  putRll(secret, h.secondHeaderAddress);
  putRl(secret, h.gapsAmount);
  putRl(secret, h.sectionPagesAmount);
  putRl(secret, 0x20);
  putRl(secret, 0x80);
  putRl(secret, 0x40);
  putRl(secret, static_cast<KaUInt32>(h.sectionPageMapId));
  putRll(secret, h.sectionPageMapAddress);
  putRl(secret, static_cast<KaUInt32>(h.sectionMapId));
  putRl(secret, h.sectionPageArraySize);
  putRl(secret, h.gapArraySize);
  putRl(secret, 0);
  h.crc = KaDwgR18Checksum::crc32(secret.data(), secret.size());
  setRl(secret, 0x68, h.crc);
  crypt(reinterpret_cast<KaUInt8*>(secret.data()), secret.size());
  return secret;
}

std::string KaDwgR18Container::closingPageHead()
{
  std::string tail;
  putRl(tail, kPageMapType);
  putRl(tail, 0);
  putRl(tail, 0);
  putRl(tail, 2);
  putRl(tail, 0);
  return tail;
}

std::string KaDwgR18Container::build(const char* pVersion, KaUInt8 maintRelease, KaUInt32 imageSeeker,
                                     KaUInt16 codePage, const std::vector<SectionData>& sections)
{
  std::string file;
  write(outputTo(file), pVersion, maintRelease, imageSeeker, codePage, sections);
  return file;
}

void KaDwgR18Container::write(const Output& out, const char* pVersion, KaUInt8 maintRelease, KaUInt32 imageSeeker,
                              KaUInt16 codePage, const std::vector<SectionData>& sections, const Spread& spread)
{
  // Each page goes out as it is made: the file is never held whole. The 0x100 bytes of its head are put last,
  // over the zeros that keep their room.
  KaUInt64 fileSize = 0;
  auto put = [&](const std::string& bytes) {
    out.put(bytes.data(), bytes.size());
    fileSize += bytes.size();
  };
  put(std::string(0x100, '\0'));
  struct Entry
  {
    KaUInt32 number;
    KaUInt32 size;
  };
  std::vector<Entry> pageMap;
  std::string sectionMap = sectionMapHead(static_cast<KaUInt32>(sections.size()));
  KaUInt32 nextPage = 1;
  KaUInt32 sectionId = 1;
  KaUInt64 summaryAt = 0; // where the summary's data lies, which the head names
  // Pages compressed side by side: a group of them at a time (its data given in order is held for it), then
  // put out in order, as the head of each is masked by its file address.
  const std::size_t group = spread ? kSpreadGroup : 1;
  struct Packed
  {
    std::string page; // its head's room, then its packed data
    KaUInt32 sum = 0;  // of the packed data
    std::exception_ptr error;
  };
  std::vector<Packed> packed(group);
  std::vector<KaUInt8> room; // the group's data of a section given in order
  for (const SectionData& section : sections)
  {
    std::string pages;
    KaUInt32 nPages = 0;
    const std::size_t size = section.size();
    const std::size_t maxPage = section.maxPage();
    for (std::size_t first = 0; first < size; first += group * maxPage)
    {
      const std::size_t count = std::min(group, (size - first + maxPage - 1) / maxPage);
      const auto startOf = [&](std::size_t k) { return first + k * maxPage; };
      const auto sizeOf = [&](std::size_t k) { return std::min<std::size_t>(maxPage, size - startOf(k)); };
      // A streamed section has no bytes of its own to point into.
      if (section.next)
      {
        room.resize(std::min(size - first, count * maxPage));
        for (std::size_t k = 0; k < count; ++k)
          section.next(room.data() + k * maxPage, sizeOf(k));
      }
      const auto pack = [&](std::size_t k) {
        Packed& one = packed[k];
        try
        {
          const KaUInt8* p = section.next ? room.data() + k * maxPage : section.data.data() + startOf(k);
          one.page.assign(32, '\0');
          appendPackedPage(one.page, p, sizeOf(k), section.plain);
          one.sum = KaDwgR18Checksum::page(0, one.page.data() + 32, one.page.size() - 32);
        }
        catch (...)
        {
          one.error = std::current_exception();
        }
      };
      if (count > 1)
        spread(count, pack);
      else
        pack(0);
      for (std::size_t k = 0; k < count; ++k)
      {
        Packed& one = packed[k];
        if (one.error)
          std::rethrow_exception(std::exchange(one.error, nullptr));
        const std::size_t start = startOf(k);
        if (start == 0 && section.name == kSummaryName)
          summaryAt = fileSize + 32;
        const std::size_t packedSize = one.page.size() - 32;
        closeDataPage(one.page, 0, sectionId, start, fileSize, one.sum);
        pageMap.push_back({nextPage, static_cast<KaUInt32>(one.page.size())});
        putPageRecord(pages, nextPage, static_cast<KaUInt32>(packedSize), start);
        put(one.page);
        ++nextPage;
        ++nPages;
      }
    }
    putSectionRecord(sectionMap, size, nPages, static_cast<KaUInt32>(maxPage), section.plain ? 1 : 2, sectionId++, 0,
                     section.name);
    sectionMap += pages;
  }
  const KaUInt32 sectionMapId = nextPage++;
  const std::string sectionMapPage = systemPageBytes(kSectionMapType, sectionMap);
  put(sectionMapPage);
  pageMap.push_back({sectionMapId, static_cast<KaUInt32>(sectionMapPage.size())});
  // The page map names its own page too, whose size depends on the map: the size named only grows until the
  // page fits in it (named exactly, a size could give a page of the other size, and that one the first), and
  // the page is filled up to it.
  const KaUInt32 pageMapId = nextPage++;
  const KaUInt64 pageMapAddress = fileSize;
  std::string pageMapPage;
  KaUInt32 ownSize = 0;
  while (true)
  {
    std::string map;
    for (const Entry& e : pageMap)
    {
      putRl(map, e.number);
      putRl(map, e.size);
    }
    putRl(map, pageMapId);
    putRl(map, ownSize);
    pageMapPage = systemPageBytes(kPageMapType, map);
    if (pageMapPage.size() <= ownSize)
      break;
    ownSize = static_cast<KaUInt32>(pageMapPage.size());
  }
  pageMapPage.resize(ownSize, '\0');
  put(pageMapPage);

  // The second copy of the head closes the file, after a page head of no data.
  const std::string tail = closingPageHead();
  KaDwgR18IncrementalInfo::FileHeader h; // no free pages: the tree's root, left and right are none
  h.lastSectionPageId = static_cast<KaInt32>(pageMapId);
  h.lastSectionPageEndAddress = fileSize - 0x100;
  h.secondHeaderAddress = fileSize + tail.size();
  h.sectionPagesAmount = nextPage - 1;
  h.sectionPageMapId = static_cast<KaInt32>(pageMapId);
  h.sectionPageMapAddress = pageMapAddress - 0x100;
  h.sectionMapId = static_cast<KaInt32>(sectionMapId);
  h.sectionPageArraySize = nextPage - 1;
  const std::string secret = encryptedHead(h);
  put(tail);
  put(secret);

  std::string head(pVersion, 6);
  head.append(5, '\0');
  head.push_back(static_cast<char>(maintRelease));
  head.push_back('\3');
  putRl(head, imageSeeker);
  // The version of what wrote it and its release: the file's own, as files give them (readers take the
  // release from here for what it gates).
  head.push_back(static_cast<char>(versionNumber(pVersion)));
  head.push_back(static_cast<char>(maintRelease));
  head.push_back(static_cast<char>(codePage & 0xFF));
  head.push_back(static_cast<char>(codePage >> 8));
  head.append(3, '\0');
  putRl(head, 0); // no security
  putRl(head, 0);
  putRl(head, static_cast<KaUInt32>(summaryAt));
  putRl(head, 0); // no VBA project
  putRl(head, 0x80);
  head.resize(kEncryptedAt, '\0');
  head += secret;
  head.resize(0x100, '\0');
  out.putAt(0, head.data(), head.size());
}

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
    fail(name + L": " + e.detail());
  }
}

void KaDwgR18Container::read(const KaUInt8* p, std::size_t n, bool recover, std::vector<KaString>* pNotes)
{
  begin(p, n, recover, pNotes);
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

std::vector<KaUInt8> KaDwgR18Container::section(const char* name) const
{
  std::vector<KaUInt8> out;
  sectionInto(name, [&out](std::size_t n) {
    out.assign(n, 0);
    return out.data();
  });
  return out;
}

// What reading one data page found, told in page order once every page is read.
struct KaDwgR18Container::PageOutcome
{
  KaString pageName;
  std::vector<KaString> damage; // check sums that do not match
  KaString skipWhy;             // set: the page is left out
  bool headRead = false;        // its head passed: it counts as written
  std::exception_ptr error;
};

void KaDwgR18Container::readPage(const SectionInfo& info, const PageRef& page, const KaString& where, KaUInt8* pRoom,
                                 std::size_t room, bool fresh, bool clearRest, std::vector<KaUInt8>& plain,
                                 PageOutcome& outcome) const
{
  const KaUInt64 address = m_pages.find(page.number)->second.address;
  const KaUInt32 mask = 0x4164536B ^ static_cast<KaUInt32>(address);
  KaUInt32 head[8];
  for (int i = 0; i < 8; ++i)
    head[i] = rl(m_p + address + 4 * i) ^ mask;
  outcome.pageName = where + KaString().format(L"page %u: ", page.number);
  if (head[0] != kDataPageType)
  {
    outcome.skipWhy = L"page type " + hex(head[0]) + L" where " + hex(kDataPageType) + L" belongs";
    return;
  }
  if (head[1] != info.id)
  {
    outcome.skipWhy = KaString().format(L"it belongs to section %u, not %u", head[1], info.id);
    return;
  }
  const KaUInt32 dataSize = head[2];
  if (dataSize > m_n - address - 32)
  {
    outcome.skipWhy = KaString().format(L"its %u bytes of data run past the end of the file", dataSize);
    return;
  }
  outcome.headRead = true;
  const KaUInt8* pData = m_p + address + 32;
  const KaUInt32 dataSum = KaDwgR18Checksum::page(0, pData, dataSize);
  if (dataSum != head[7])
    outcome.damage.push_back(outcome.pageName + L"data check sum does not match (stored " + hex(head[7]) + L", computed " +
                             hex(dataSum) + L")");
  KaUInt8 bytes[32];
  for (int i = 0; i < 8; ++i)
  {
    const KaUInt32 v = i == 6 ? 0 : head[i];
    for (int k = 0; k < 4; ++k)
      bytes[4 * i + k] = static_cast<KaUInt8>(v >> (8 * k));
  }
  const KaUInt32 headSum = KaDwgR18Checksum::page(dataSum, bytes, 32);
  if (headSum != head[6])
    outcome.damage.push_back(outcome.pageName + L"head check sum does not match (stored " + hex(head[6]) + L", computed " +
                             hex(headSum) + L")");
  if (info.compressed == 1)
  {
    const std::size_t n = std::min<std::size_t>(room, dataSize);
    std::memcpy(pRoom, pData, n);
    if (clearRest)
      std::memset(pRoom + n, 0, room - n);
    return;
  }
  // A page decompresses to its whole size, the section's last one too: what lies past the section's
  // end is padding.
  const auto expected =
      static_cast<std::size_t>(std::min<KaUInt64>(info.maxPageSize, KaUInt64(dataSize) * kMaxExpansion + 64));
  // A page with room in the section for all it may give decodes there, not through a copy.
  const bool inPlace = room >= expected && fresh;
  std::size_t decoded = 0;
  try
  {
    decoded = inPlace ? KaDwgR18Compression::decompress(pData, dataSize, expected, pRoom, room)
                      : KaDwgR18Compression::decompress(pData, dataSize, expected, plain);
  }
  catch (const KaError& e)
  {
    if (inPlace)
      std::memset(pRoom, 0, room);
    outcome.skipWhy = e.detail();
    return;
  }
  if (inPlace)
    std::memset(pRoom + decoded, 0, room - decoded);
  else
  {
    const std::size_t n = std::min(room, decoded);
    if (n)
      std::memcpy(pRoom, plain.data(), n);
    if (clearRest)
      std::memset(pRoom + n, 0, room - n);
  }
}

void KaDwgR18Container::tell(const PageOutcome& outcome) const
{
  if (outcome.error)
    std::rethrow_exception(outcome.error);
  for (const KaString& text : outcome.damage)
    damage(text);
  // A page that cannot be read: recover mode leaves its part of the section empty (the objects there
  // are then left out, each named) and reads on.
  if (!outcome.skipWhy.isEmpty())
    skipPage(outcome.pageName, outcome.skipWhy);
}

void KaDwgR18Container::sectionInto(const char* name, const std::function<KaUInt8*(std::size_t)>& roomFor) const
{
  const SectionInfo* pInfo = info(name);
  if (!pInfo)
    return;
  const KaString where = KaString(L"Section ") + KaString(name) + L": ";
  if (std::vector<KaUInt8> zeros; pagelessSection(*pInfo, where, zeros))
  {
    KaUInt8* p = roomFor(zeros.size());
    if (!zeros.empty())
      std::memset(p, 0, zeros.size());
    return;
  }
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
  const auto size = static_cast<std::size_t>(pInfo->size);
  // A section of no bytes may have no room to point at: its pages still pass their checks, over a byte no
  // one reads.
  KaUInt8 none = 0;
  KaUInt8* pOut = roomFor(size);
  if (!pOut)
    pOut = &none;
  const std::vector<PageRef>& pages = pInfo->pages;
  const auto roomOf = [&](const PageRef& page) {
    return static_cast<std::size_t>(std::min<KaUInt64>(pInfo->maxPageSize, pInfo->size - page.start));
  };
  // Pages that each start past the room of the one before (a sound file's) are read side by side, each
  // into its own place; the bytes between them are cleared.
  bool apart = true;
  std::size_t end = 0;
  for (const PageRef& page : pages)
  {
    if (page.start < end)
    {
      apart = false;
      break;
    }
    if (page.start > end)
      std::memset(pOut + end, 0, static_cast<std::size_t>(page.start) - end);
    end = static_cast<std::size_t>(page.start) + roomOf(page);
  }
  if (apart)
  {
    if (size > end)
      std::memset(pOut + end, 0, size - end);
    std::vector<PageOutcome> outcomes(pages.size());
    const auto readOne = [&](std::size_t i) {
      PageOutcome& outcome = outcomes[i];
      KaUInt8* const pRoom = pOut + pages[i].start;
      const std::size_t room = roomOf(pages[i]);
      try
      {
        std::vector<KaUInt8> plain;
        readPage(*pInfo, pages[i], where, pRoom, room, true, true, plain, outcome);
      }
      catch (...)
      {
        outcome.error = std::current_exception();
      }
      if (!outcome.skipWhy.isEmpty())
        std::memset(pRoom, 0, room);
    };
    if (m_spread && pages.size() > 1)
      m_spread(pages.size(), readOne);
    else
      for (std::size_t i = 0; i < pages.size(); ++i)
        readOne(i);
    for (const PageOutcome& outcome : outcomes)
      tell(outcome);
    return;
  }
  // Pages that overlap (a damaged file's): one after the other over cleared room; a later page keeps what
  // it does not write.
  if (size)
    std::memset(pOut, 0, size);
  std::vector<KaUInt8> plain; // one page's room, kept from page to page
  // The end of what the pages so far may have written: past it the section holds zeros yet, where a page may
  // decode in place.
  KaUInt64 written = 0;
  for (const PageRef& page : pages)
  {
    const std::size_t room = roomOf(page);
    PageOutcome outcome;
    readPage(*pInfo, page, where, pOut + page.start, room, page.start >= written, false, plain, outcome);
    if (outcome.headRead)
      written = std::max<KaUInt64>(written, page.start + room);
    tell(outcome);
  }
}
