/*
 * Turns the summary information section into the database's summary properties and back. Reading
 * goes through a cursor that checks each number and text against the bytes left before taking it,
 * and the properties are set only once the whole section has been parsed. Writing appends the same
 * fields in the same order to a byte vector. Both directions must agree on that order and on the
 * `wide` flag, since nothing in the data names a field or its character size.
 */
#include "KaDwgSummaryInfo.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseSummaryInfo.h"
#include "KaDbDate.h"
#include "KaDxfCodePage.h"
#include "KaError.h"

#include <algorithm>

namespace
{
// A forward cursor over the section's bytes. It holds references, so the data and the code page
// must outlive it. m_at never passes the data's size, which keeps the subtractions in the checks
// from wrapping.
class Reader
{
public:
  Reader(const std::vector<KaUInt8>& data, bool wide, KaDxfCodePage& codePage)
      : m_data(data), m_wide(wide), m_codePage(codePage)
  {
  }
  // Reads a little-endian number of at most 4 bytes: 0x34 0x12 gives 0x1234.
  KaUInt32 word(std::size_t bytes)
  {
    if (bytes > m_data.size() - m_at)
      throw KaError(eDwgNeedsRecovery, KaString().format(L"it ends at byte %u, inside a number", static_cast<unsigned>(m_at)));
    KaUInt32 v = 0;
    for (std::size_t i = 0; i < bytes; ++i)
      v |= KaUInt32(m_data[m_at + i]) << (8 * i);
    m_at += bytes;
    return v;
  }
  KaString text()
  {
    const KaUInt32 count = word(2);
    const std::size_t unit = m_wide ? 2 : 1;
    // Dividing the room left, rather than multiplying the count, keeps the check free of overflow;
    // an odd last byte does not count as a wide character.
    if (count > (m_data.size() - m_at) / unit)
      throw KaError(eDwgNeedsRecovery, KaString().format(L"a text of %u characters at byte %u runs past its end", count,
                                                         static_cast<unsigned>(m_at)));
    const std::size_t start = m_at;
    m_at += count * unit;
    if (!m_wide)
    {
      std::string bytes(reinterpret_cast<const char*>(m_data.data() + start), count);
      // The stored count takes in the closing zero, which must not become part of the string. A
      // count of 0 simply gives an empty text.
      while (!bytes.empty() && bytes.back() == '\0')
        bytes.pop_back();
      std::string utf8;
      m_codePage.toUtf8(bytes, utf8);
      return KaDxfCodePage::toKaString(utf8);
    }
    std::wstring out;
    for (std::size_t i = 0; i < count; ++i)
    {
      // A surrogate pair is joined into one character: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10)
      // + 0x200 = 0x1F600. A surrogate without its partner is kept as it is.
      char32_t c = m_data[start + 2 * i] | (char32_t(m_data[start + 2 * i + 1]) << 8);
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < count)
      {
        const char32_t low = m_data[start + 2 * i + 2] | (char32_t(m_data[start + 2 * i + 3]) << 8);
        if (low >= 0xDC00 && low < 0xE000)
        {
          c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
          ++i;
        }
      }
      out.push_back(static_cast<wchar_t>(c));
    }
    while (!out.empty() && out.back() == L'\0')
      out.pop_back();
    return KaString(out);
  }

private:
  const std::vector<KaUInt8>& m_data;
  bool m_wide;
  KaDxfCodePage& m_codePage;
  std::size_t m_at = 0;
};

void putWord(std::vector<KaUInt8>& out, KaUInt32 v, std::size_t bytes)
{
  for (std::size_t i = 0; i < bytes; ++i)
    out.push_back(static_cast<KaUInt8>(v >> (8 * i)));
}

// Writes the count, the characters and a closing zero, the form Reader::text takes back.
void putText(std::vector<KaUInt8>& out, const KaString& s, bool wide, KaDxfCodePage& codePage)
{
  if (!wide)
  {
    std::string utf8, bytes;
    KaDxfCodePage::fromKaString(s, utf8);
    codePage.fromUtf8(utf8, bytes);
    // Leaves room for the closing zero: 0xFFFE bytes and the zero make 0xFFFF, the largest count
    // 16 bits hold.
    if (bytes.size() > 0xFFFE)
      bytes.resize(0xFFFE);
    putWord(out, static_cast<KaUInt32>(bytes.size() + 1), 2);
    out.insert(out.end(), bytes.begin(), bytes.end());
    out.push_back(0);
    return;
  }
  std::vector<KaUInt16> units;
  // The limit is tested before a character that may add two units, so at most 0xFFFD units come
  // out, 0xFFFE with the zero, and a pair is never cut in half.
  for (int i = 0; i < s.getLength() && units.size() < 0xFFFC; ++i)
  {
    const auto c = static_cast<char32_t>(s[i]);
    if (c >= 0x10000 && c <= 0x10FFFF)
    {
      units.push_back(static_cast<KaUInt16>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<KaUInt16>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
    else
      units.push_back(static_cast<KaUInt16>(c > 0x10FFFF ? 0xFFFD : c));
  }
  units.push_back(0);
  putWord(out, static_cast<KaUInt32>(units.size()), 2);
  for (KaUInt16 u : units)
    putWord(out, u, 2);
}

// A date is two 32-bit numbers, the day and then the milliseconds; read skips three of them as six
// words.
void putDate(std::vector<KaUInt8>& out, const KaDbDate& date)
{
  putWord(out, static_cast<KaUInt32>(date.julianDay()), 4);
  putWord(out, static_cast<KaUInt32>(date.msecsPastMidnight()), 4);
}
} // namespace

void KaDwgSummaryInfo::read(KaDbDatabase* pDb, const std::vector<KaUInt8>& data, bool wide, KaDxfCodePage& codePage)
{
  Reader in(data, wide, codePage);
  KaDbDatabaseSummaryInfoPtr pInfo = kadbGetSummaryInfo(pDb);
  KaString texts[8];
  for (KaString& t : texts)
    t = in.text();
  for (int i = 0; i < 6; ++i)
    in.word(4); // editing time, creation and update: the header holds them
  const KaUInt32 count = in.word(2);
  std::vector<std::pair<KaString, KaString>> custom;
  for (KaUInt32 i = 0; i < count; ++i)
  {
    KaString key = in.text();
    KaString value = in.text();
    custom.emplace_back(std::move(key), std::move(value));
  }
  // Nothing is set before this point, so a section that fails to parse leaves the properties
  // untouched.
  pInfo->setTitle(texts[0]);
  pInfo->setSubject(texts[1]);
  pInfo->setAuthor(texts[2]);
  pInfo->setKeywords(texts[3]);
  pInfo->setComments(texts[4]);
  pInfo->setLastSavedBy(texts[5]);
  pInfo->setRevisionNumber(texts[6]);
  pInfo->setHyperlinkBase(texts[7]);
  for (const auto& [key, value] : custom)
    pInfo->addCustomSummaryInfo(key, value);
  kadbPutSummaryInfo(pInfo.get());
}

std::vector<KaUInt8> KaDwgSummaryInfo::write(KaDbDatabase* pDb, bool wide, KaDxfCodePage& codePage)
{
  std::vector<KaUInt8> out;
  KaDbDatabaseSummaryInfoPtr pInfo = kadbGetSummaryInfo(pDb);
  for (const KaString& t : {pInfo->getTitle(), pInfo->getSubject(), pInfo->getAuthor(), pInfo->getKeywords(),
                            pInfo->getComments(), pInfo->getLastSavedBy(), pInfo->getRevisionNumber(),
                            pInfo->getHyperlinkBase()})
    putText(out, t, wide, codePage);
  putDate(out, KaDbDate()); // editing time: not kept
  putDate(out, pDb->getTDCREATE());
  putDate(out, pDb->getTDUPDATE());
  // The count is stored in 16 bits; properties past 65535 are left out so that it matches what
  // follows.
  const int count = std::min(pInfo->numCustomInfo(), 0xFFFF);
  putWord(out, static_cast<KaUInt32>(count), 2);
  for (int i = 0; i < count; ++i)
  {
    KaString key, value;
    pInfo->getCustomSummaryInfo(i, key, value);
    putText(out, key, wide, codePage);
    putText(out, value, wide, codePage);
  }
  // Eight zero bytes close the section; read stops after the custom properties and does not look
  // at them.
  putWord(out, 0, 4);
  putWord(out, 0, 4);
  return out;
}
