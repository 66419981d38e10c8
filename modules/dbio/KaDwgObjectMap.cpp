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
  std::string out;
  std::size_t start = out.size();
  out.append(2, '\0');
  KaUInt64 lastHandle = 0;
  KaInt64 lastOffset = 0;
  std::string pair;
  for (const Entry& e : entries)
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

std::vector<KaDwgObjectMap::Entry> KaDwgObjectMap::read(const KaUInt8* p, std::size_t n, bool recover,
                                                        std::vector<KaString>* pWarnings)
{
  std::vector<Entry> entries;
  // A pair takes two bytes at least: room for them all at once (regrowing touched the memory twice).
  entries.reserve(n / 2);
  std::size_t at = 0;
  for (int part = 1;; ++part)
  {
    if (n - at < 2)
    {
      fail(recover, pWarnings, KaString().format(L"ends inside part %d, before the closing part", part));
      return entries;
    }
    const std::size_t size = (std::size_t(p[at]) << 8) | p[at + 1];
    if (size == 2)
      return entries; // the closing part; its check sum follows
    // Writers close a part once it passes 2032 bytes, so a part may run a few bytes beyond.
    if (size < 2 || size + 2 > n - at)
    {
      fail(recover, pWarnings,
           KaString().format(L"part %d gives size %u, beyond the map's %u bytes left", part,
                             static_cast<unsigned>(size), static_cast<unsigned>(n - at)));
      return entries;
    }
    const KaUInt16 stored = static_cast<KaUInt16>((p[at + size] << 8) | p[at + size + 1]);
    const KaUInt16 computed = KaDwgCrc::compute(KaDwgCrc::kSeed, p + at, size);
    if (stored != computed)
      fail(recover, pWarnings,
           KaString().format(L"CRC of part %d does not match (stored %04X, computed %04X)", part, stored, computed));
    const KaUInt8* q = p + at + 2;
    const KaUInt8* pEnd = p + at + size;
    KaUInt64 handle = 0;
    KaInt64 offset = 0;
    while (q < pEnd)
    {
      KaUInt64 dHandle = 0;
      KaInt64 dOffset = 0;
      if (!KaDwgModular::readUnsignedChar(q, pEnd, dHandle) || !KaDwgModular::readChar(q, pEnd, dOffset))
      {
        fail(recover, pWarnings, KaString().format(L"part %d ends inside a pair", part));
        break;
      }
      handle += dHandle;
      offset += dOffset;
      entries.push_back({handle, offset});
    }
    at += size + 2;
  }
}
