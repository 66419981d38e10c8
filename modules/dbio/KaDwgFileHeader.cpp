/*
 * Converts the head of an R13, R14 or 2000 file between bytes and members, with read and write
 * keeping the same layout: 25 fixed bytes, 9 for each locator, a check sum and the end sentinel.
 * The check sum covers everything before it and is masked by the number of locators, so the
 * locators have to be complete before write is called. After read, locator finds a section by its
 * number.
 */
#include "KaDwgFileHeader.h"
#include "KaDwgCrc.h"
#include "KaDwgSentinel.h"
#include "KaError.h"

#include <cstring>

namespace
{
// Puts the value together byte by byte, low byte first, so p needs no alignment. The widening
// before each shift keeps a high top byte out of the sign bit.
KaUInt32 rl(const KaUInt8* p)
{
  return p[0] | (KaUInt32(p[1]) << 8) | (KaUInt32(p[2]) << 16) | (KaUInt32(p[3]) << 24);
}
void putRl(std::string& out, KaUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
[[noreturn]] void damaged(const KaString& what)
{
  throw KaError(eDwgNeedsRecovery, L"File header: " + what);
}
} // namespace

// Compares exactly six bytes, so pSix needs no closing zero but must have six bytes to read.
KaDb::DwgVersion KaDwgFileHeader::versionOf(const char* pSix)
{
  if (std::memcmp(pSix, "AC1012", 6) == 0)
    return KaDb::kDHL_R13;
  if (std::memcmp(pSix, "AC1014", 6) == 0)
    return KaDb::kDHL_R14;
  if (std::memcmp(pSix, "AC1015", 6) == 0)
    return KaDb::kDHL_2000;
  return KaDb::kDHL_Unknown;
}

const char* KaDwgFileHeader::versionText(KaDb::DwgVersion version)
{
  switch (version)
  {
  case KaDb::kDHL_R13:
    return "AC1012";
  case KaDb::kDHL_R14:
    return "AC1014";
  case KaDb::kDHL_2000:
    return "AC1015";
  default:
    return nullptr;
  }
}

// Recover mode forgives only a wrong check sum or end sentinel; a short file, an unknown version
// or a bad locator count still throws. Members are set as they are parsed, so use them only once
// this has returned.
void KaDwgFileHeader::read(const KaUInt8* p, std::size_t n, bool recover, std::vector<KaString>* pWarnings)
{
  if (n < kFixedSize)
    damaged(KaString().format(L"the file has %u bytes, fewer than its head", static_cast<unsigned>(n)));
  m_version = versionOf(reinterpret_cast<const char*>(p));
  if (m_version == KaDb::kDHL_Unknown)
    throw KaError(eInvalidFileVersion, KaString(L"File header: not a DWG file of R13, R14 or 2000"));
  m_maintRelease = p[0x0B];
  m_imageSeeker = rl(p + 0x0D);
  m_codePage = static_cast<KaUInt16>(p[0x13] | (p[0x14] << 8));
  const KaUInt32 count = rl(p + 0x15);
  // The versions know three to six sections; more would be a damaged count.
  if (count < 3 || count > 6)
    damaged(KaString().format(L"%u section locators, a file holds 3 to 6", count));
  // The count is checked first, which keeps this product small. Six locators put the check sum at
  // 25 + 54 = 79, and the file must then hold 97 bytes.
  const std::size_t crcAt = kFixedSize + 9 * count;
  if (n < crcAt + 2 + KaDwgSentinel::kSize)
    damaged(L"the file ends inside its section locators");
  m_locators.clear();
  for (KaUInt32 i = 0; i < count; ++i)
  {
    const KaUInt8* q = p + kFixedSize + 9 * i;
    m_locators.push_back({q[0], rl(q + 1), rl(q + 5)});
  }
  const KaUInt16 stored = static_cast<KaUInt16>(p[crcAt] | (p[crcAt + 1] << 8));
  const KaUInt16 computed =
      static_cast<KaUInt16>(KaDwgCrc::compute(0, p, crcAt) ^ KaDwgCrc::fileHeaderMask(static_cast<int>(count)));
  if (stored != computed)
  {
    const KaString text = KaString().format(L"CRC does not match (stored %04X, computed %04X)", stored, computed);
    if (!recover)
      damaged(text);
    if (pWarnings)
      pWarnings->push_back(L"File header: " + text + L", read on in recover mode");
  }
  if (!KaDwgSentinel::matches(KaDwgSentinel::kFileHeaderEnd, p + crcAt + 2))
  {
    if (!recover)
      damaged(L"end sentinel does not match");
    if (pWarnings)
      pWarnings->push_back(KaString(L"File header: end sentinel does not match, read on in recover mode"));
  }
}

std::string KaDwgFileHeader::write() const
{
  const char* pText = versionText(m_version);
  if (!pText)
    throw KaError(eInvalidFileVersion, KaString(L"file header of a version the container does not hold"));
  std::string out(pText, 6);
  // Five zeros after the six letters bring the maintenance release to offset 0x0B, where read
  // takes it; the seeker then falls at 0x0D, the code page at 0x13 and the count at 0x15.
  out.append(5, '\0');
  out.push_back(static_cast<char>(m_maintRelease));
  out.push_back('\1');
  putRl(out, m_imageSeeker);
  out.push_back('\0');
  out.push_back('\0');
  out.push_back(static_cast<char>(m_codePage & 0xFF));
  out.push_back(static_cast<char>(m_codePage >> 8));
  putRl(out, static_cast<KaUInt32>(m_locators.size()));
  for (const Locator& l : m_locators)
  {
    out.push_back(static_cast<char>(l.number));
    putRl(out, l.offset);
    putRl(out, l.size);
  }
  // Taken over all bytes put out so far, so nothing may be added or changed ahead of this point
  // afterwards.
  const KaUInt16 crc = static_cast<KaUInt16>(KaDwgCrc::compute(0, out.data(), out.size()) ^
                                             KaDwgCrc::fileHeaderMask(static_cast<int>(m_locators.size())));
  out.push_back(static_cast<char>(crc & 0xFF));
  out.push_back(static_cast<char>(crc >> 8));
  out.append(reinterpret_cast<const char*>(KaDwgSentinel::bytes(KaDwgSentinel::kFileHeaderEnd)), KaDwgSentinel::kSize);
  return out;
}

// The first match wins if a number occurs twice. The pointer leads into m_locators and does not
// outlive a change to it, such as another read.
const KaDwgFileHeader::Locator* KaDwgFileHeader::locator(int number) const
{
  for (const Locator& l : m_locators)
    if (l.number == number)
      return &l;
  return nullptr;
}
