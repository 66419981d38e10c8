#include "KaDwgObjectMap.h"
#include "KaDwgCrc.h"
#include "KaDwgModular.h"
#include "KaError.h"

namespace
{
void closePart(std::string& out, std::size_t start)
{
  const std::size_t size = out.size() - start;
  out[start] = static_cast<char>(size >> 8);
  out[start + 1] = static_cast<char>(size & 0xFF);
  const KaUInt16 crc = KaDwgCrc::compute(KaDwgCrc::kSeed, out.data() + start, size);
  out.push_back(static_cast<char>(crc >> 8));
  out.push_back(static_cast<char>(crc & 0xFF));
}

void fail(bool recover, std::vector<KaString>* pWarnings, const KaString& text)
{
  if (!recover)
    throw KaError(eDwgNeedsRecovery, L"Section object map: " + text);
  if (pWarnings)
    pWarnings->push_back(L"Section object map: " + text + L", read on in recover mode");
}
} // namespace

std::string KaDwgObjectMap::write(const std::vector<Entry>& entries)
{
  std::size_t i = 0;
  return write([&](Entry& e) {
    if (i == entries.size())
      return false;
    e = entries[i++];
    return true;
  });
}

std::string KaDwgObjectMap::write(const std::function<bool(Entry&)>& next)
{
  std::string out;
  std::size_t start = out.size();
  out.append(2, '\0');
  KaUInt64 lastHandle = 0;
  KaInt64 lastOffset = 0;
  std::string pair;
  for (Entry e; next(e);)
  {
    pair.clear();
    KaDwgModular::appendChar(pair, static_cast<KaInt64>(e.handle - lastHandle));
    KaDwgModular::appendChar(pair, e.offset - lastOffset);
    if (out.size() - start + pair.size() > kMaxPart)
    {
      closePart(out, start);
      start = out.size();
      out.append(2, '\0');
      lastHandle = 0;
      lastOffset = 0;
      pair.clear();
      KaDwgModular::appendChar(pair, static_cast<KaInt64>(e.handle));
      KaDwgModular::appendChar(pair, e.offset);
    }
    out += pair;
    lastHandle = e.handle;
    lastOffset = e.offset;
  }
  if (out.size() - start > 2)
  {
    closePart(out, start);
    start = out.size();
    out.append(2, '\0');
  }
  closePart(out, start);
  return out;
}

KaDwgObjectMap::Cursor::Cursor(const KaUInt8* p, std::size_t n, bool recover, std::vector<KaString>* pWarnings, bool quiet)
    : m_p(p), m_n(n), m_recover(recover || quiet), m_quiet(quiet), m_pWarnings(quiet ? nullptr : pWarnings)
{
}

bool KaDwgObjectMap::Cursor::openPart()
{
  ++m_part;
  if (m_n - m_at < 2)
  {
    if (!m_quiet)
      fail(m_recover, m_pWarnings, KaString().format(L"ends inside part %d, before the closing part", m_part));
    return false;
  }
  const std::size_t size = (std::size_t(m_p[m_at]) << 8) | m_p[m_at + 1];
  if (size == 2)
    return false; // the closing part; its check sum follows
  // Writers close a part once it passes 2032 bytes, so a part may run a few bytes beyond.
  if (size < 2 || size + 2 > m_n - m_at)
  {
    if (!m_quiet)
      fail(m_recover, m_pWarnings,
           KaString().format(L"part %d gives size %u, beyond the map's %u bytes left", m_part,
                             static_cast<unsigned>(size), static_cast<unsigned>(m_n - m_at)));
    return false;
  }
  if (!m_quiet)
  {
    const KaUInt16 stored = static_cast<KaUInt16>((m_p[m_at + size] << 8) | m_p[m_at + size + 1]);
    const KaUInt16 computed = KaDwgCrc::compute(KaDwgCrc::kSeed, m_p + m_at, size);
    if (stored != computed)
      fail(m_recover, m_pWarnings,
           KaString().format(L"CRC of part %d does not match (stored %04X, computed %04X)", m_part, stored, computed));
  }
  m_q = m_p + m_at + 2;
  m_pEnd = m_p + m_at + size;
  m_handle = 0;
  m_offset = 0;
  m_at += size + 2;
  return true;
}

bool KaDwgObjectMap::Cursor::nextSlow(Entry& entry)
{
  while (!m_done)
  {
    if (m_q < m_pEnd)
    {
      KaUInt64 dHandle = 0;
      KaInt64 dOffset = 0;
      if (KaDwgModular::readUnsignedChar(m_q, m_pEnd, dHandle) && KaDwgModular::readChar(m_q, m_pEnd, dOffset))
      {
        m_handle += dHandle;
        m_offset += dOffset;
        entry.handle = m_handle;
        entry.offset = m_offset;
        return true;
      }
      if (!m_quiet)
        fail(m_recover, m_pWarnings, KaString().format(L"part %d ends inside a pair", m_part));
      m_q = m_pEnd;
    }
    if (!openPart())
      m_done = true;
  }
  return false;
}

std::vector<KaDwgObjectMap::Entry> KaDwgObjectMap::read(const KaUInt8* p, std::size_t n, bool recover,
                                                        std::vector<KaString>* pWarnings)
{
  std::vector<Entry> entries;
  // A pair takes two bytes at least: room for them all at once (regrowing touched the memory twice).
  entries.reserve(n / 2);
  Cursor cursor(p, n, recover, pWarnings);
  for (Entry e; cursor.next(e);)
    entries.push_back(e);
  return entries;
}
