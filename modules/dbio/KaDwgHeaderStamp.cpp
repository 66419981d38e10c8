/*
 * Finds the time of a drawing's last update without building a database. The stream overload
 * copies the whole file into memory and hands it to the buffer overload, which unpacks the header
 * section from its pages. There the variables are read in file order and dropped until the two
 * dates, of which the second is returned. Files before 2004 are refused.
 */
#include "KaDwgHeaderStamp.h"
#include "KaBitBinaryData.h"
#include "KaDbDate.h"
#include "KaDwgFileReader.h"
#include "KaDwgR18Container.h"
#include "KaDwgR21Container.h"
#include "KaDwgSentinel.h"
#include "KaDwgStream.h"
#include "KaError.h"
#include "KaStaticRxObject.h"
#include "KaStreamBuf.h"

#include <cstring>
#include <vector>

namespace
{
[[noreturn]] void fail(const KaString& why)
{
  throw KaError(eDwgNeedsRecovery, KaString(L"Section HEADER: ") + why);
}

// The header's variables before TDCREATE from 2004 on, in file order: how many of each code. Texts
// of 2007 and later lie in a stream of their own and take no bits here.
void skipToDates(KaDwgStream& s, KaDb::DwgVersion version)
{
  // The values are bit-coded and vary in length, so each must be read to find the next. One count
  // off here and both dates come out of the wrong bits.
  const bool inlineTexts = version < KaDb::kDHL_2007;
  auto skipText = [&] {
    if (!inlineTexts)
      return;
    // The length is unsigned: 40000 arrives from rdInt16 as -25536, and the cast makes it 40000
    // again.
    const KaUInt16 n = static_cast<KaUInt16>(s.rdInt16());
    for (KaUInt16 i = 0; i < n; ++i)
      s.rdUInt8();
  };
  if (version >= KaDb::kDHL_2013)
    s.rdInt64(); // REQUIREDVERSIONS
  for (int i = 0; i < 4; ++i)
    s.rdDouble();
  for (int i = 0; i < 4; ++i)
    skipText();
  s.rdInt32();
  s.rdInt32();
  // DIMASO to PELLIPSE.
  for (int i = 0; i < 21; ++i)
    s.rdBool();
  // PROXYGRAPHICS to PDMODE.
  for (int i = 0; i < 8; ++i)
    s.rdInt16();
  for (int i = 0; i < 3; ++i)
    s.rdInt32();
  // USERI1 to TEXTQLTY.
  for (int i = 0; i < 19; ++i)
    s.rdInt16();
  // LTSCALE to CELTSCALE.
  for (int i = 0; i < 21; ++i)
    s.rdDouble();
  skipText(); // MENUNAME
}
} // namespace

KaTimeStamp KaDwgHeaderStamp::lastUpdate(KaStreamBuf* pStream)
{
  if (!pStream)
    throw KaError(eNullObjectPointer, KaString(L"stream"));
  const KaUInt64 at = pStream->tell();
  const KaUInt64 length = pStream->length();
  // getBytes takes a 32-bit count, so this limit keeps the cast below from cutting the length.
  if (length > 0xFFFFFFFFull)
    throw KaError(eInvalidInput, KaString(L"the file is larger than a DWG file can be"));
  std::vector<KaUInt8> file(static_cast<std::size_t>(length));
  try
  {
    pStream->seek(0, KaDb::kSeekFromStart);
    if (!file.empty())
      pStream->getBytes(file.data(), static_cast<KaUInt32>(file.size()));
  }
  catch (...)
  {
    pStream->seek(static_cast<KaInt64>(at), KaDb::kSeekFromStart);
    throw;
  }
  // From here on only the copy in memory is parsed, so a failure there leaves the stream where the
  // caller had it.
  pStream->seek(static_cast<KaInt64>(at), KaDb::kSeekFromStart);
  return lastUpdate(file.data(), file.size());
}

KaTimeStamp KaDwgHeaderStamp::lastUpdate(const KaUInt8* p, std::size_t n)
{
  // The version tag takes six bytes; a shorter buffer counts as unknown and is not looked at.
  const KaDb::DwgVersion version = n >= 6 ? KaDwgFileReader::pagedVersion(reinterpret_cast<const char*>(p)) : KaDb::kDHL_Unknown;
  if (version == KaDb::kDHL_Unknown)
    throw KaError(eNotImplementedYet, KaString(L"XV_DbIO: the last update of DWG files before 2004"));
  KaDwgR18Container container18;
  KaDwgR21Container container21;
  KaDwgPagedContainer& pages = version == KaDb::kDHL_2007 ? static_cast<KaDwgPagedContainer&>(container21) : container18;
  std::vector<KaString> notes;
  pages.read(p, n, false, &notes);
  const std::vector<KaUInt8> data = pages.section("AcDb:Header");
  // Start mark, size, a second size word for 2010 from its fourth release and for 2018 on.
  const bool highSize = (version >= KaDb::kDHL_2010 && pages.m_maintRelease > 3) || version >= KaDb::kDHL_2018;
  // The size word follows the 16-byte mark, so the data begins at byte 20, or at 24 where the
  // second word is stepped over.
  const std::size_t head = KaDwgSentinel::kSize + (highSize ? 8 : 4);
  if (data.size() < head + 4 || !KaDwgSentinel::matches(KaDwgSentinel::kHeaderStart, data.data()))
    fail(L"no start mark and size");
  const std::size_t size = data[16] | (std::size_t(data[17]) << 8) | (std::size_t(data[18]) << 16) | (std::size_t(data[19]) << 24);
  // The check above holds data.size() at head + 4 or more, so the subtraction cannot wrap. With
  // 1000 bytes and a head of 20, sizes up to 980 pass.
  if (size > data.size() - head)
    fail(KaString().format(L"gives size %u, beyond its %u bytes", static_cast<unsigned>(size),
                           static_cast<unsigned>(data.size())));
  KaBitBinaryData bits;
  bits.setBitSize(KaUInt64(size) * 8);
  if (size)
    std::memcpy(bits.asArrayPtr(), data.data() + head, size);
  KaStaticRxObject<KaDwgStream> s;
  s.openR(&bits);
  // From 2007 the data opens with its size in bits.
  if (version >= KaDb::kDHL_2007)
    s.seek(32, KaDb::kSeekFromStart);
  KaDbDate created, updated;
  try
  {
    skipToDates(s, version);
    // Read only to move the stream on to the date after it.
    created.dwgIn(&s);
    updated.dwgIn(&s);
  }
  catch (const KaError& e)
  {
    fail(e.description());
  }
  return static_cast<const KaTimeStamp&>(updated);
}
