/*
 * Reads and writes the page container of 2007 DWG files. Reading runs from the fixed head to the
 * coded file header, whose fields locate the page map; that map gives each page number an address,
 * and through it the section map is found. read() leaves both maps in m_pages and m_sections, and
 * section() then checks, decodes and joins the pages of one section on demand, so read() has to
 * come first. Writing goes the other way: pages stream out first, then the section map, the page
 * map and last the header, since each of these describes what was written before it.
 */
#include "KaDwgR21Container.h"
#include "KaDwgCrc64.h"
#include "KaDwgR21Checksum.h"
#include "KaDwgR21Compression.h"
#include "KaDwgR21ReedSolomon.h"
#include "KaError.h"
#include "KaDwgPageBytes.h"

#include <algorithm>
#include <cstring>

namespace
{
using namespace KaDwgPageBytes;
// Throws in recover mode too, for errors that leave nothing to go on with. Mismatches that can be
// read past go to damage() instead, and unreadable pages of a section to skipPage().
[[noreturn]] void fail(const KaString& text)
{
  throw KaError(eDwgNeedsRecovery, text);
}
// The format codes %llu and %llx take an unsigned long long, which need not be the type behind
// KaUInt64.
unsigned long long ull(KaUInt64 v)
{
  return static_cast<unsigned long long>(v);
}
// No page of these files holds more than this (the writers' pages are 0xF800 and a little beyond):
// sizes past it are refused before anything is allocated.
constexpr KaUInt64 kMaxPage = 0x1000000;
// Nor a section more than this many bytes for each byte of the file.
constexpr KaUInt64 kMaxSectionPerFileByte = 1024;
// Nor does a system page repeat its data more often than this.
constexpr KaUInt64 kMaxCorrection = 64;
} // namespace

// Decodes a run of Reed-Solomon blocks and reports on it. Blocks beyond mending go to damage(); if
// that returns, the data is still handed back as decoded, so callers go on to their CRC checks
// with it. Mended bytes only leave a note.
std::vector<KaUInt8> KaDwgR21Container::uncoded(const KaUInt8* p, std::size_t blocks, bool system,
                                                const KaString& what) const
{
  std::size_t bad = 0, mended = 0;
  std::vector<KaUInt8> data = KaDwgR21ReedSolomon::decode(
      system ? KaDwgR21ReedSolomon::kSystem : KaDwgR21ReedSolomon::kData, p, blocks, &bad, &mended);
  if (bad)
    damage(what + KaString().format(L": %u of its %u Reed-Solomon blocks have more errors than the code mends",
                                    static_cast<unsigned>(bad), static_cast<unsigned>(blocks)));
  else if (mended)
    note(what + KaString().format(L": %u damaged bytes mended by its Reed-Solomon code", static_cast<unsigned>(mended)));
  return data;
}

// A stored value of 0 means that no CRC was given, so nothing is computed or compared.
void KaDwgR21Container::checkCrc(const KaString& what, KaUInt64 stored, const KaUInt8* p, std::size_t n) const
{
  if (stored == 0)
    return;
  const KaUInt64 computed = KaDwgCrc64::page(p, n);
  if (stored != computed)
    damage(what + KaString().format(L" does not match (stored %016llx, computed %016llx)", ull(stored), ull(computed)));
}

// Gets the data of a map page from its sizes in the file header. The page holds its data
// `correction` times over, each copy padded to 8 bytes; only the first copy is used here. One CRC
// covers the bytes as stored, the other the bytes after decompression, so they are checked on
// either side of that step.
std::vector<KaUInt8> KaDwgR21Container::systemPage(KaUInt64 address, KaUInt64 compressed, KaUInt64 size,
                                                   KaUInt64 correction, KaUInt64 crcStored, KaUInt64 crc,
                                                   const wchar_t* what) const
{
  const KaString name(what);
  if (size == 0 || size > kMaxPage || compressed == 0 || compressed > kMaxPage)
    fail(name + KaString().format(L": sizes %llu (compressed %llu) no page has", ull(size), ull(compressed)));
  if (correction == 0 || correction > kMaxCorrection)
    fail(name + KaString().format(L": correction factor %llu, which no file has", ull(correction)));
  // The limits above keep this product small: at most 0x1000000 * 64. Each block carries 239 data
  // bytes in 255 stored ones. For 100 compressed bytes and a factor of 3, each copy takes 104
  // bytes, the three 312, which need 2 blocks or 510 bytes of the file.
  const KaUInt64 coded = ((compressed + 7) & ~KaUInt64(7)) * correction;
  const KaUInt64 blocks = (coded + 238) / 239;
  // The address is compared first because m_n - address would wrap round for an address past the
  // end.
  if (address > m_n || blocks * 255 > m_n - address)
    fail(name + KaString().format(L": its %llu coded blocks at %llu run past the end of the file of %llu bytes",
                                  ull(blocks), ull(address), ull(m_n)));
  std::vector<KaUInt8> data = uncoded(m_p + address, static_cast<std::size_t>(blocks), true, name);
  checkCrc(name + L": CRC of its stored data", crcStored, data.data(), static_cast<std::size_t>(compressed));
  // A compressed size not below the plain size marks data stored as it is; cutting to size drops
  // the padding and the repeated copies.
  if (compressed >= size)
    data.resize(static_cast<std::size_t>(size));
  else
  {
    try
    {
      data = KaDwgR21Compression::decompress(data.data(), static_cast<std::size_t>(compressed), static_cast<std::size_t>(size));
    }
    catch (const KaError& e)
    {
      // The decompressor knows only what was wrong with the stream, so its error is thrown again
      // with the page's name before it.
      fail(name + L": " + e.detail());
    }
  }
  checkCrc(name + L": CRC", crc, data.data(), data.size());
  return data;
}

// The map gives no addresses, only a size and a number for each page in file order, so an address
// is the sum of the sizes before it. From 0x480, entries (0x400, 1), (0x800, -2), (0x400, 3) put
// page 1 at 0x480 and page 3 at 0x1080. Every address kept is checked to lie within the file with
// its whole page, and later reads rely on that.
std::map<KaInt64, KaDwgR21Container::PageLocation> KaDwgR21Container::parsePageMap(const std::vector<KaUInt8>& data,
                                                                                    KaUInt64 fileSize)
{
  std::map<KaInt64, PageLocation> pages;
  KaUInt64 address = kPagesAt;
  // The step is taken only after 16 bytes were found left, so the subtraction cannot wrap; a
  // shorter tail is ignored.
  for (std::size_t at = 0; data.size() - at >= 16; at += 16)
  {
    const KaUInt64 size = rll(data.data() + at);
    const auto id = static_cast<KaInt64>(rll(data.data() + at + 8));
    if (size > fileSize || address > fileSize - size)
      fail(KaString().format(L"Page map: page %lld of %llu bytes at %llu lies outside the file", static_cast<long long>(id),
                             ull(size), ull(address)));
    // Negative numbers are free pages.
    if (id > 0 && !pages.emplace(id, PageLocation{address, size}).second)
      fail(KaString().format(L"Page map: page %lld is given twice", static_cast<long long>(id)));
    // Added for free pages as well: they take room in the file, and leaving them out would shift
    // every page after them.
    address += size;
  }
  return pages;
}

// Each record is 64 fixed bytes, then the name in two-byte characters, then 56 bytes for each
// page. The position moves on only after a check that the bytes are there, so data.size() - at
// never wraps. The value at offset 40 is not read.
std::vector<KaDwgR21Container::SectionInfo> KaDwgR21Container::parseSectionMap(const std::vector<KaUInt8>& data)
{
  std::vector<SectionInfo> sections;
  std::size_t at = 0;
  while (data.size() - at >= 64)
  {
    const KaUInt8* q = data.data() + at;
    SectionInfo s;
    s.size = rll(q);
    s.maxPageSize = rll(q + 8);
    s.encrypted = rll(q + 16);
    s.hash = rll(q + 24);
    const KaUInt64 nameBytes = rll(q + 32);
    s.encoding = rll(q + 48);
    const KaUInt64 nPages = rll(q + 56);
    at += 64;
    // The length must be even, as characters take two bytes, and within what is left, as both the
    // loop and the hash below read that many bytes.
    if (nameBytes > data.size() - at || nameBytes % 2)
      fail(KaString().format(L"Section map: a name of %llu bytes where %u are left", ull(nameBytes),
                             static_cast<unsigned>(data.size() - at)));
    for (std::size_t k = 0; k + 1 < nameBytes; k += 2)
    {
      // Low byte first. The name ends at the first zero character, and characters outside ASCII
      // become '?', so s.name serves for lookup and messages but not for the hash.
      const KaUInt16 c = static_cast<KaUInt16>(data[at + k] | (data[at + k + 1] << 8));
      if (c == 0)
        break;
      s.name.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    // Hashed from the raw bytes, the closing zero character included, just as write() computes it;
    // hashing s.name would give another value.
    s.nameHash = KaDwgR21Checksum::nameHash(data.data() + at, static_cast<std::size_t>(nameBytes));
    at += static_cast<std::size_t>(nameBytes);
    // Dividing avoids the overflow that nPages * 56 could run into with a huge count. With 200
    // bytes left, at most 3 pages are accepted.
    if (nPages > (data.size() - at) / 56)
      fail(L"Section map: section " + KaString(s.name.c_str()) +
           KaString().format(L" gives %llu pages, more than the map holds", ull(nPages)));
    for (KaUInt64 k = 0; k < nPages; ++k)
    {
      const KaUInt8* r = data.data() + at;
      // Seven values of 8 bytes in the order write() puts them: offset in the section, data
      // length, page number, data length again, stored length, check sum of the plain data, CRC of
      // the stored data.
      s.pages.push_back({rll(r), rll(r + 8), static_cast<KaInt64>(rll(r + 16)), rll(r + 24), rll(r + 32), rll(r + 40),
                         rll(r + 48)});
      at += 56;
    }
    sections.push_back(std::move(s));
  }
  return sections;
}

// Returns an empty string when there is nothing to report, which includes a stored hash of 0.
KaString KaDwgR21Container::hashMismatch(const SectionInfo& section)
{
  if (section.hash == 0 || section.hash == section.nameHash)
    return {};
  return L"Section map: section " + KaString(section.name.c_str()) +
         KaString().format(L": its hash %08llx does not match its name (%08llx)", ull(section.hash), ull(section.nameHash));
}

// The order is fixed by what each step needs: header fields give the place and sizes of the page
// map, and the section map is known only by a page number to be looked up there. A fresh call
// replaces both maps.
void KaDwgR21Container::read(const KaUInt8* p, std::size_t n, bool recover, std::vector<KaString>* pNotes)
{
  begin(p, n, recover, pNotes);
  // This lets the fixed offsets below be read without further checks, and keeps n - kPagesAt from
  // wrapping further down.
  if (n < kPagesAt)
    fail(KaString().format(L"File header: the file has %u bytes, fewer than its head", static_cast<unsigned>(n)));
  m_maintRelease = p[0x0B];
  m_imageSeeker = rl(p + 0x0D);
  m_codePage = static_cast<KaUInt16>(p[0x13] | (p[0x14] << 8));
  // Three blocks, 765 bytes from 0x80 on. Their decoded data starts with 32 bytes that hold the
  // CRC at 16 and the size at 24; the header fields follow.
  const std::vector<KaUInt8> head = uncoded(p + 0x80, 3, true, L"File header");
  // Signed on purpose: above zero it is the length of compressed fields, below zero the length of
  // plain ones. Zero takes the plain branch and is refused there as too short.
  const auto packed = static_cast<KaInt32>(rl(head.data() + 24));
  std::vector<KaUInt8> fields;
  if (packed > 0)
  {
    if (static_cast<std::size_t>(packed) > head.size() - 32)
      fail(KaString().format(L"File header: %d compressed bytes, more than its coded part holds", packed));
    // 0: none given.
    if (const KaUInt64 stored = rll(head.data() + 16); stored != 0)
    {
      const KaUInt64 computed = KaDwgCrc64::headerData(head.data() + 32, static_cast<std::size_t>(packed));
      if (stored != computed)
        damage(KaString().format(L"File header: CRC of its compressed fields does not match (stored %016llx, computed %016llx)",
                                 ull(stored), ull(computed)));
    }
    try
    {
      fields = KaDwgR21Compression::decompress(head.data() + 32, static_cast<std::size_t>(packed), kHeaderBytes);
    }
    catch (const KaError& e)
    {
      fail(L"File header: " + e.detail());
    }
  }
  else
  {
    // Stored as it is: the size is given negative.
    const KaInt64 size = -static_cast<KaInt64>(packed);
    // The size was widened to 64 bits before its sign was turned, so even the lowest 32-bit value
    // comes out positive and is refused by the second test.
    if (size < static_cast<KaInt64>(kHeaderBytes) || static_cast<std::size_t>(size) > head.size() - 32)
      fail(KaString().format(L"File header: %lld bytes of fields where %u belong", static_cast<long long>(size),
                             static_cast<unsigned>(kHeaderBytes)));
    fields.assign(head.begin() + 32, head.begin() + 32 + kHeaderBytes);
  }
  for (std::size_t i = 0; i < kHeaderFields; ++i)
    m_fields[i] = rll(fields.data() + 8 * i);
  if (m_fields[kHeaderCrc] != 0)
  {
    // The CRC was computed with its own field at zero, so that field is cleared here in the raw
    // bytes; the stored value is already in m_fields.
    std::fill(fields.begin() + 8 * kHeaderCrc, fields.begin() + 8 * (kHeaderCrc + 1), KaUInt8(0));
    const KaUInt64 computed = KaDwgCrc64::fileHeader(fields.data(), kHeaderBytes);
    if (m_fields[kHeaderCrc] != computed)
      damage(KaString().format(L"File header: CRC does not match (stored %016llx, computed %016llx)",
                               ull(m_fields[kHeaderCrc]), ull(computed)));
  }
  if (m_fields[kFileSize] != n)
    damage(KaString().format(L"File header: it gives the file %llu bytes, the file has %llu", ull(m_fields[kFileSize]),
                             ull(n)));
  const KaUInt64 pageMapAt = m_fields[kPageMapOffset];
  // The offset counts from kPagesAt, not from the start of the file. Testing it before the
  // addition also keeps the sum below from wrapping.
  if (pageMapAt > n - kPagesAt)
    fail(KaString().format(L"Page map: its page at %llu lies outside the file", ull(pageMapAt + kPagesAt)));
  m_pages = parsePageMap(systemPage(kPagesAt + pageMapAt, m_fields[kPageMapCompressed], m_fields[kPageMapSize],
                                    m_fields[kPageMapCorrection], m_fields[kPageMapCrcStored], m_fields[kPageMapCrc],
                                    L"Page map"),
                         n);
  // The section map's address comes from the page map, which is why that one must be parsed first.
  const auto at = m_pages.find(static_cast<KaInt64>(m_fields[kSectionMapId]));
  if (at == m_pages.end())
    fail(KaString().format(L"Section map: page %llu is not in the page map", ull(m_fields[kSectionMapId])));
  m_sections = parseSectionMap(systemPage(at->second.address, m_fields[kSectionMapCompressed], m_fields[kSectionMapSize],
                                          m_fields[kSectionMapCorrection], m_fields[kSectionMapCrcStored],
                                          m_fields[kSectionMapCrc], L"Section map"));
  // A damaged name would be looked for in vain; recover mode reads on under the name as it stands.
  for (const SectionInfo& s : m_sections)
    if (const KaString wrong = hashMismatch(s); !wrong.isEmpty())
      damage(wrong);
}

// Returns the section's bytes at their full declared size, or nothing for a name the section map
// lacks. All pages are checked against the maps first; only then is the buffer made and each page
// decoded straight to its offset, so the order of the pages in the list does not matter.
std::vector<KaUInt8> KaDwgR21Container::section(const char* name) const
{
  const SectionInfo* pInfo = info(name);
  if (!pInfo)
    return {};
  const KaString where = KaString(L"Section ") + KaString(name) + L": ";
  if (std::vector<KaUInt8> zeros; pagelessSection(*pInfo, where, zeros))
    return zeros;
  // 4 marks pages under Reed-Solomon code, 1 pages stored without it; write() sets the same two
  // values.
  if (pInfo->encoding != 1 && pInfo->encoding != 4)
    fail(where + KaString().format(L"encoding %llu, which is no kind a file has", ull(pInfo->encoding)));
  // Every page is checked against the file and the section before the section's room is made.
  for (const PageRef& page : pInfo->pages)
  {
    const auto at = m_pages.find(page.id);
    if (at == m_pages.end())
      fail(where + KaString().format(L"page %lld is not in the page map", static_cast<long long>(page.id)));
    if (page.dataSize > kMaxPage || page.compressedSize > kMaxPage)
      fail(where + KaString().format(L"page %lld gives sizes %llu (compressed %llu), which no page has",
                                     static_cast<long long>(page.id), ull(page.dataSize), ull(page.compressedSize)));
    // Written as a subtraction so that no sum can overflow. In a section of 0x10000 bytes, a page
    // at 0xF800 may hold up to 0x800. The copies into the buffer below rely on this check alone.
    if (page.offset > pInfo->size || page.dataSize > pInfo->size - page.offset)
      fail(where + KaString().format(L"page %lld holds bytes %llu to %llu, past the section's %llu",
                                     static_cast<long long>(page.id), ull(page.offset), ull(page.offset + page.dataSize),
                                     ull(pInfo->size)));
  }
  KaUInt64 covered = 0;
  std::map<KaInt64, int> uses;
  for (const PageRef& page : pInfo->pages)
  {
    covered += page.dataSize;
    if (++uses[page.id] > 1)
      fail(where + KaString().format(L"page %lld is given twice", static_cast<long long>(page.id)));
  }
  // If the pages' data adds up to less than the declared size, some bytes of the section have no
  // page to come from.
  if (pInfo->size > covered)
    fail(where + KaString().format(L"%llu bytes declared, more than its pages hold", ull(pInfo->size)));
  // Compressed pages may hold far more than they take; no drawing's sections come near this.
  if (pInfo->size > KaUInt64(m_n) * kMaxSectionPerFileByte + kMaxPage)
    fail(where + KaString().format(L"%llu bytes declared, more than a file of %llu bytes can hold", ull(pInfo->size),
                                   ull(m_n)));
  // Filled with zeros, so the part of a page that is skipped reads as zeros and the pages after it
  // keep their offsets.
  std::vector<KaUInt8> out(static_cast<std::size_t>(pInfo->size), 0);
  for (const PageRef& page : pInfo->pages)
  {
    // The lookup cannot miss: the first loop has already found every page number in the map.
    const PageLocation& loc = m_pages.find(page.id)->second;
    const KaString pageLabel = where + KaString().format(L"page %lld", static_cast<long long>(page.id));
    const KaString pageName = pageLabel + L": ";
    // A page that cannot be read: recover mode leaves its part of the section empty (the objects there
    // are then left out, each named) and reads on.
    auto skip = [&](const KaString& why) { skipPage(pageName, why); };
    std::vector<KaUInt8> stored;
    if (pInfo->encoding == 4)
    {
      // The coded length is tested against the page's own size in the page map. As that page was
      // checked to lie within the file, the decoder then stays within it too.
      const KaUInt64 blocks = KaDwgR21ReedSolomon::pageBlocks(KaDwgR21ReedSolomon::kData,
                                                              static_cast<std::size_t>(page.compressedSize));
      if (blocks * 255 > loc.size)
      {
        skip(KaString().format(L"%llu coded blocks, more than its %llu bytes hold", ull(blocks), ull(loc.size)));
        continue;
      }
      stored = uncoded(m_p + loc.address, static_cast<std::size_t>(blocks), false, pageLabel);
      // Drops the fill of the last block, so that the CRC and the decompressor see just the stored
      // bytes.
      stored.resize(static_cast<std::size_t>(page.compressedSize));
    }
    else
    {
      if (page.compressedSize > loc.size)
      {
        skip(KaString().format(L"%llu bytes, more than its page's %llu", ull(page.compressedSize), ull(loc.size)));
        continue;
      }
      stored.assign(m_p + loc.address, m_p + loc.address + page.compressedSize);
    }
    // Covers the page as stored, before decompression; the check sum further down covers the plain
    // data.
    checkCrc(pageLabel + L": CRC", page.crc, stored.data(), stored.size());
    KaUInt8* pPage = out.data() + page.offset;
    // The same convention as in system pages: not shorter than the data means stored as it is, and
    // `stored` then holds at least dataSize bytes to copy.
    if (page.compressedSize >= page.dataSize)
    {
      // A section of no bytes has no room to point at, and nothing to copy.
      if (page.dataSize)
        std::memcpy(pPage, stored.data(), static_cast<std::size_t>(page.dataSize));
    }
    else
    {
      try
      {
        // Decompressed into a buffer of its own: a stream that fails halfway throws before the
        // copy, and its part of the section stays zero.
        const std::vector<KaUInt8> plain =
            KaDwgR21Compression::decompress(stored.data(), stored.size(), static_cast<std::size_t>(page.dataSize));
        std::memcpy(pPage, plain.data(), plain.size());
      }
      catch (const KaError& e)
      {
        skip(e.detail());
        continue;
      }
    }
    // 0: not given (the writers of older versions of this program left it so).
    if (page.checksum != 0)
    {
      const KaUInt32 computed = KaDwgR21Checksum::page(pPage, static_cast<std::size_t>(page.dataSize));
      if (page.checksum != computed)
        damage(pageLabel + KaString().format(L": check sum does not match (stored %08llx, computed %08x)",
                                             ull(page.checksum), computed));
    }
  }
  return out;
}

namespace
{
// The compressed form where it is shorter, else the data as it is (a size not below the
// decompressed one tells readers so).
std::string packed(const std::string& data)
{
  // compress() throws for fewer than 8 bytes, so such data goes out as it is.
  if (data.size() >= 8)
  {
    // An equal length is not good enough: readers take a stored size that is not below the plain
    // one as uncompressed data, and would copy the compressed stream as it stands.
    std::string c = KaDwgR21Compression::compress(reinterpret_cast<const KaUInt8*>(data.data()), data.size());
    if (c.size() < data.size())
      return c;
  }
  return data;
}
// A system page: its data repeated `correction` times, coded; padded.
constexpr KaUInt64 kCorrection = 3;
// Builds the layout systemPage() expects. The repeats must be padded to 8 bytes one by one, since
// the reader rounds the size up before multiplying by the factor: 100 bytes become three times
// 104, not 300 and a single padding.
std::string systemPageBytes(const std::string& stored)
{
  std::string copies;
  const std::size_t aligned = (stored.size() + 7) & ~std::size_t(7);
  for (KaUInt64 i = 0; i < kCorrection; ++i)
  {
    copies += stored;
    copies.resize(copies.size() + aligned - stored.size(), '\0');
  }
  std::string coded =
      KaDwgR21ReedSolomon::encode(KaDwgR21ReedSolomon::kSystem, reinterpret_cast<const KaUInt8*>(copies.data()), copies.size());
  coded.resize(padded(coded.size()), '\0');
  return coded;
}
} // namespace

std::string KaDwgR21Container::build(KaUInt8 maintRelease, KaUInt32 imageSeeker, KaUInt16 codePage,
                                     const std::vector<SectionData>& sections)
{
  std::string file;
  write(outputTo(file), maintRelease, imageSeeker, codePage, sections);
  return file;
}

// Sections come first, then two copies of the section map and two of the page map, then the second
// file header; the head goes in last at the start. The output must therefore allow writing back to
// position 0.
void KaDwgR21Container::write(const Output& out, KaUInt8 maintRelease, KaUInt32 imageSeeker, KaUInt16 codePage,
                              const std::vector<SectionData>& sections)
{
  // Each page goes out as it is made: the file is never held whole. The head and the file header are put
  // last, over the zeros that keep their room.
  {
    const std::string room(kPagesAt, '\0');
    out.put(room.data(), room.size());
  }
  KaUInt64 bodySize = 0; // of everything from 0x480 on
  // Pages must go out through this, as bodySize gives the offsets stored in the header. The room
  // for the head and the closing header copy bypass it.
  auto put = [&](const std::string& bytes) {
    out.put(bytes.data(), bytes.size());
    bodySize += bytes.size();
  };
  struct Entry
  {
    KaUInt64 size;
    KaInt64 id;
  };
  // Entries must stand in the order their pages are written, with the padded sizes, because
  // readers add up these sizes to find each address.
  std::vector<Entry> pageMap;
  KaInt64 nextPage = 1;
  std::string sectionMap;
  std::string plain; // a page's data
  // Writes each character with a zero byte after it and a zero character at the end: "AB" becomes
  // 6 bytes, 41 00 42 00 00 00.
  auto putName = [](std::string& out, const std::string& name) {
    for (char c : name)
    {
      out.push_back(c);
      out.push_back('\0');
    }
    out.append(2, '\0');
  };
  for (const SectionData& section : sections)
  {
    std::string pages;
    KaUInt64 nPages = 0;
    const std::size_t size = section.size();
    // Only packed sections are cut into pages; any other is one page of its full size. The lower
    // bound of 1 is for an empty section, which gets no pages but still a record in the map.
    const std::size_t pageSize = section.packed ? kPageSize : std::max<std::size_t>(size, 1);
    for (std::size_t start = 0; start < size; start += pageSize)
    {
      const std::size_t n = std::min(pageSize, size - start);
      if (section.next)
      {
        plain.resize(n);
        // Called once for each page, in order, for exactly n bytes, so the source has to carry on
        // where the last call stopped.
        section.next(reinterpret_cast<KaUInt8*>(plain.data()), n);
      }
      else
        plain.assign(reinterpret_cast<const char*>(section.data.data() + start), n);
      const std::string stored = section.packed ? packed(plain) : plain;
      std::string page;
      if (section.coded)
        page = KaDwgR21ReedSolomon::encode(KaDwgR21ReedSolomon::kData, reinterpret_cast<const KaUInt8*>(stored.data()),
                                           stored.size(),
                                           KaDwgR21ReedSolomon::pageBlocks(KaDwgR21ReedSolomon::kData, stored.size()));
      else
        page = stored;
      // Padded before its size goes into the page map; the map must give the room taken in the
      // file, while the exact stored length goes into the section's page record.
      page.resize(padded(page.size()), '\0');
      const KaInt64 id = nextPage++;
      put(page);
      pageMap.push_back({page.size(), id});
      putRll(pages, start);
      putRll(pages, n);
      putRll(pages, static_cast<KaUInt64>(id));
      putRll(pages, n);
      putRll(pages, stored.size());
      putRll(pages, KaDwgR21Checksum::page(plain.data(), plain.size()));
      putRll(pages, KaDwgCrc64::page(stored.data(), stored.size()));
      ++nPages;
    }
    // From here the record follows parseSectionMap() field by field: 64 bytes, the name, the page
    // records. A change on one side needs the same on the other.
    putRll(sectionMap, size);
    putRll(sectionMap, pageSize);
    std::string name16;
    putName(name16, section.name);
    putRll(sectionMap, 0); // not encrypted
    putRll(sectionMap, KaDwgR21Checksum::nameHash(name16.data(), name16.size()));
    putRll(sectionMap, name16.size());
    putRll(sectionMap, 0);
    putRll(sectionMap, section.coded ? 4 : 1);
    putRll(sectionMap, nPages);
    sectionMap += name16;
    sectionMap += pages;
  }
  const std::string sectionMapStored = packed(sectionMap);
  const std::string sectionMapPage = systemPageBytes(sectionMapStored);
  // Both copies hold the same bytes but are pages of their own, each with a number and a page map
  // entry.
  const KaInt64 sectionMapId = nextPage++;
  const KaInt64 sectionMap2Id = nextPage++;
  put(sectionMapPage);
  pageMap.push_back({sectionMapPage.size(), sectionMapId});
  put(sectionMapPage);
  pageMap.push_back({sectionMapPage.size(), sectionMap2Id});
  // The page map names its own two pages: stored as it is, its size is known before it is made.
  const KaInt64 pageMapId = nextPage++;
  const KaInt64 pageMap2Id = nextPage++;
  // The 2 stands for the page map's own entries, added just below. With 5 pages written so far,
  // the map takes 7 * 16 = 112 bytes.
  const std::size_t pageMapBytes = (pageMap.size() + 2) * 16;
  // A trial page of zeros tells the size, which depends on the length of the data and not on its
  // content. Compressing the map would break this, as its length would then vary with the very
  // size being sought.
  const std::size_t pageMapPageSize = systemPageBytes(std::string(pageMapBytes, '\0')).size();
  pageMap.push_back({pageMapPageSize, pageMapId});
  pageMap.push_back({pageMapPageSize, pageMap2Id});
  std::string map;
  for (const Entry& e : pageMap)
  {
    putRll(map, e.size);
    putRll(map, static_cast<KaUInt64>(e.id));
  }
  const std::string pageMapPage = systemPageBytes(map);
  // Taken before the page is put, so that it is where the page starts, counted from kPagesAt as
  // read() expects.
  const KaUInt64 pageMapOffset = bodySize;
  put(pageMapPage);
  const KaUInt64 pageMap2Offset = bodySize;
  put(pageMapPage);

  KaUInt64 f[kHeaderFields] = {};
  f[0] = 0x70;
  // The head, all the pages, and the 0x400 bytes of the second header copy that is still to be
  // written.
  f[kFileSize] = kPagesAt + bodySize + 0x400;
  f[kPageMapCorrection] = kCorrection;
  f[5] = pageMap2Offset;
  f[6] = static_cast<KaUInt64>(pageMap2Id);
  f[kPageMapOffset] = pageMapOffset;
  f[kPageMapId] = static_cast<KaUInt64>(pageMapId);
  f[9] = bodySize; // the second copy of the file header, at the end
  f[kPageMapCrcStored] = KaDwgCrc64::page(map.data(), map.size()); // stored as it is
  f[kPageMapCrc] = f[kPageMapCrcStored];
  // This CRC is of the plain map and the next of its stored form, matching the two checks in
  // systemPage().
  f[kSectionMapCrc] = KaDwgCrc64::page(sectionMap.data(), sectionMap.size());
  f[kSectionMapCrcStored] = KaDwgCrc64::page(sectionMapStored.data(), sectionMapStored.size());
  f[kPageMapCompressed] = map.size();
  f[kPageMapSize] = map.size();
  f[12] = pageMap.size();
  f[13] = static_cast<KaUInt64>(nextPage - 1);
  f[14] = 0x20;
  f[15] = 0x40;
  f[17] = 0xF800;
  f[18] = 4;
  f[19] = 1;
  f[kSectionCount] = sections.size();
  f[kSectionMapCompressed] = sectionMapStored.size();
  f[23] = static_cast<KaUInt64>(sectionMap2Id);
  f[kSectionMapId] = static_cast<KaUInt64>(sectionMapId);
  f[kSectionMapSize] = sectionMap.size();
  f[kSectionMapCorrection] = kCorrection;
  f[29] = 0x60100;
  std::string fields;
  for (KaUInt64 v : f)
    putRll(fields, v);
  const KaUInt64 headerCrc = KaDwgCrc64::fileHeader(fields.data(), fields.size()); // its own field still 0
  // Cuts the fields off at the CRC's place and appends the computed value. This holds only while
  // the CRC is the last field; anything after it would be lost.
  fields.resize(8 * kHeaderCrc);
  putRll(fields, headerCrc);
  const std::string fieldsStored = packed(fields);
  const bool fieldsPacked = fieldsStored.size() < fields.size();
  std::string coded;
  coded.append(16, '\0'); // the first CRC and the key: not given
  putRll(coded, fieldsPacked ? KaDwgCrc64::headerData(fieldsStored.data(), fieldsStored.size()) : 0);
  // A negative size tells read() that the fields are plain; the CRC before it is then 0, for none
  // given.
  putRl(coded, fieldsPacked ? static_cast<KaUInt32>(fieldsStored.size())
                            : static_cast<KaUInt32>(-static_cast<KaInt32>(fields.size())));
  putRl(coded, 0);
  coded += fieldsStored;
  // Filled up to exactly three blocks of data, the number read() decodes.
  coded.resize(3 * KaDwgR21ReedSolomon::dataBytes(KaDwgR21ReedSolomon::kSystem), '\0');
  std::string headerBlocks =
      KaDwgR21ReedSolomon::encode(KaDwgR21ReedSolomon::kSystem, reinterpret_cast<const KaUInt8*>(coded.data()), coded.size());
  // The 765 coded bytes are padded to 0x400, which after the 0x80 bytes of the plain head ends at
  // 0x480, where the pages begin.
  headerBlocks.resize(0x400, '\0');

  std::string head("AC1021", 6);
  // These zeros bring the next byte to 0x0B, where read() looks for the maintenance release; the
  // image seeker then falls at 0x0D and the code page at 0x13.
  head.append(5, '\0');
  head.push_back(static_cast<char>(maintRelease));
  head.push_back('\3');
  putRl(head, imageSeeker);
  head.push_back(0x1F); // the version that wrote it, and its release
  head.push_back(0x08);
  head.push_back(static_cast<char>(codePage & 0xFF));
  head.push_back(static_cast<char>(codePage >> 8));
  head.append(3, '\0');
  putRl(head, 0); // no security
  putRl(head, 0);
  putRl(head, 0); // summary information, VBA project: none
  putRl(head, 0);
  putRl(head, 0x80);
  head.resize(0x80, '\0');
  // The second header copy lands right after the last page, at the offset f[9] gives, so no page
  // may be put after f is filled.
  out.put(headerBlocks.data(), headerBlocks.size());
  head += headerBlocks;
  out.putAt(0, head.data(), head.size());
}
