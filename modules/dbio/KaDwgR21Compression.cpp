#include "KaDwgR21Compression.h"

#include "KaDwgSameBytes.h"
#include "KaError.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace
{
[[noreturn]] void bad(const wchar_t* what)
{
  throw KaError(eDwgNeedsRecovery, KaString(what));
}

// The chunks of a literal run of 1 to 32 bytes, taken from the run's end, in the order they are
// put out. The writers of the format chose them run length by run length; no rule makes them.
constexpr std::array<const char*, 33> kChunks = {
    "",       "1",      "11",      "111",     "4",      "14",     "141",    "1141",  "8",
    "18",     "181",    "1181",    "48",      "148",    "1481",   "11481",  "88",    "818",
    "1881",   "11188",  "488",     "1488",    "11488",  "111488", "888",    "8188",  "18188",
    "118188", "4888",   "14888",   "114888",  "1488811", "8888"};

struct LiteralOrder
{
  std::array<std::array<KaUInt8, 32>, 33> from{};
  constexpr LiteralOrder()
  {
    for (std::size_t n = 1; n <= 32; ++n)
    {
      std::size_t end = n, at = 0;
      for (const char* c = kChunks[n]; *c; ++c)
      {
        const std::size_t size = static_cast<std::size_t>(*c - '0');
        for (std::size_t k = 0; k < size; ++k)
          from[n][at++] = static_cast<KaUInt8>(end - size + k);
        end -= size;
      }
    }
  }
};
constexpr LiteralOrder kOrder;

class Source
{
public:
  Source(const KaUInt8* p, std::size_t n) : m_p(p), m_n(n) {}
  KaUInt8 byte()
  {
    if (m_at >= m_n)
      bad(L"the compressed data ends inside an opcode");
    return m_p[m_at++];
  }
  const KaUInt8* take(std::size_t count)
  {
    if (count > m_n - m_at)
      bad(L"a literal run goes past the end of the compressed data");
    const KaUInt8* p = m_p + m_at;
    m_at += count;
    return p;
  }
  bool done() const { return m_at >= m_n; }
  void skip(std::size_t count)
  {
    if (count > m_n - m_at)
      bad(L"the compressed data ends inside an opcode");
    m_at += count;
  }

private:
  const KaUInt8* m_p;
  std::size_t m_n;
  std::size_t m_at = 0;
};

std::size_t literalLength(Source& in, KaUInt8 opcode)
{
  std::size_t length = opcode + 8u;
  if (length != 0x17)
    return length;
  const KaUInt8 b = in.byte();
  length += b;
  if (b != 0xFF)
    return length;
  std::size_t w;
  do
  {
    w = in.byte();
    w |= std::size_t(in.byte()) << 8;
    length += w;
  } while (w == 0xFFFF);
  return length;
}

// A back reference: its distance and length; the opcode left is the byte whose low bits give the
// literal run after it.
void instruction(Source& in, KaUInt8& opcode, std::size_t& distance, std::size_t& length)
{
  switch (opcode >> 4)
  {
  case 0:
  {
    length = (opcode & 0x0F) + 0x13u;
    distance = in.byte();
    opcode = in.byte();
    length += (opcode >> 3) & 0x10;
    distance += ((opcode & 0x78u) << 5) + 1;
    break;
  }
  case 1:
  {
    length = (opcode & 0x0F) + 3u;
    distance = in.byte();
    opcode = in.byte();
    distance += ((opcode & 0xF8u) << 5) + 1;
    break;
  }
  case 2:
  {
    distance = in.byte();
    distance |= std::size_t(in.byte()) << 8;
    length = opcode & 7u;
    if ((opcode & 8) == 0)
    {
      opcode = in.byte();
      length += opcode & 0xF8u;
    }
    else
    {
      ++distance;
      length += std::size_t(in.byte()) << 3;
      opcode = in.byte();
      length += ((opcode & 0xF8u) << 8) + 0x100;
    }
    break;
  }
  default:
  {
    length = opcode >> 4;
    distance = opcode & 0x0Fu;
    opcode = in.byte();
    distance += ((opcode & 0xF8u) << 1) + 1;
    break;
  }
  }
}

// The output goes through a cursor into room sized once (a push a byte was most of the decoding).
void putLiteral(KaUInt8* out, std::size_t& used, std::size_t expected, const KaUInt8* p, std::size_t n)
{
  if (n > expected - used)
    bad(L"a literal run goes past the size the page declares");
  while (n)
  {
    const std::size_t part = n >= 32 ? 32 : n;
    const KaUInt8* from = kOrder.from[part].data();
    for (std::size_t i = 0; i < part; ++i)
      out[used + i] = p[from[i]];
    used += part;
    p += part;
    n -= part;
  }
}

void copyBack(KaUInt8* out, std::size_t& used, std::size_t expected, std::size_t distance, std::size_t length)
{
  if (distance > used)
    bad(L"a back reference points before the start of the page");
  if (length > expected - used)
    bad(L"a back reference goes past the size the page declares");
  const KaUInt8* from = out + used - distance;
  KaUInt8* to = out + used;
  // A reference closer than its length repeats what it writes: byte by byte then.
  if (distance >= length)
    std::memcpy(to, from, length);
  else
    for (std::size_t i = 0; i < length; ++i)
      to[i] = from[i];
  used += length;
}
} // namespace

std::size_t KaDwgR21Compression::literalSource(std::size_t n, std::size_t i)
{
  return n >= 1 && n <= 32 && i < n ? kOrder.from[n][i] : 0;
}

std::vector<KaUInt8> KaDwgR21Compression::decompress(const KaUInt8* p, std::size_t n, std::size_t expected)
{
  if (n == 0)
    bad(L"the compressed data is empty");
  std::vector<KaUInt8> out(expected);
  std::size_t used = 0;
  Source in(p, n);
  std::size_t length = 0;
  KaUInt8 opcode = in.byte();
  if ((opcode & 0xF0) == 0x20)
  {
    in.skip(2);
    length = in.byte() & 7u;
  }
  while (!in.done())
  {
    if (length == 0)
      length = literalLength(in, opcode);
    putLiteral(out.data(), used, expected, in.take(length), length);
    if (in.done())
      break;
    opcode = in.byte();
    std::size_t distance = 0;
    instruction(in, opcode, distance, length);
    for (;;)
    {
      copyBack(out.data(), used, expected, distance, length);
      length = opcode & 7u;
      if (length != 0 || in.done())
        break;
      opcode = in.byte();
      if ((opcode >> 4) == 0)
        break;
      if ((opcode >> 4) == 0x0F)
        opcode &= 0x0F;
      instruction(in, opcode, distance, length);
    }
  }
  if (used != expected)
    throw KaError(eDwgNeedsRecovery, KaString().format(L"the compressed data gives %u bytes, not the %u the page declares",
                                                       static_cast<unsigned>(used), static_cast<unsigned>(expected)));
  return out;
}

namespace
{
void putLiteralBytes(std::string& out, const KaUInt8* p, std::size_t n)
{
  while (n)
  {
    const std::size_t part = n >= 32 ? 32 : n;
    const std::size_t at = out.size();
    out.resize(at + part);
    for (std::size_t i = 0; i < part; ++i)
      out[at + kOrder.from[part][i]] = static_cast<char>(p[i]);
    p += part;
    n -= part;
  }
}

// A literal run of 8 bytes or more as its own opcode (first run, or after a back reference whose
// last byte announced none).
void putLongLiteralOpcode(std::string& out, std::size_t n)
{
  if (n < 0x17)
  {
    out.push_back(static_cast<char>(n - 8));
    return;
  }
  out.push_back(0x0F);
  std::size_t rest = n - 0x17;
  if (rest < 0xFF)
  {
    out.push_back(static_cast<char>(rest));
    return;
  }
  out.push_back(static_cast<char>(0xFF));
  rest -= 0xFF;
  for (;;)
  {
    const std::size_t w = rest >= 0xFFFF ? 0xFFFF : rest;
    out.push_back(static_cast<char>(w & 0xFF));
    out.push_back(static_cast<char>(w >> 8));
    rest -= w;
    if (w != 0xFFFF)
      break;
  }
}
} // namespace

std::string KaDwgR21Compression::compress(const KaUInt8* p, std::size_t n)
{
  if (n < 8)
    throw KaError(eInvalidInput, KaString(L"fewer than 8 bytes have no compressed form"));
  constexpr std::size_t kMinMatch = 3, kMaxMatch = 0xFFFF, kMaxDistance = 0x2000, kHashBits = 14;
  std::vector<KaInt64> head(std::size_t(1) << kHashBits, -1);
  auto hash = [&](std::size_t i) {
    const KaUInt32 v = p[i] | (KaUInt32(p[i + 1]) << 8) | (KaUInt32(p[i + 2]) << 16);
    return (v * 2654435761u) >> (32 - kHashBits);
  };
  std::string out;
  out.reserve(n + n / 16 + 16);
  // Each back reference carries the length of the literal run after it in its last byte; it is
  // known only once that run ends, so the byte is patched then.
  std::size_t pendingAt = std::string::npos;
  std::size_t literalStart = 0;
  std::size_t i = 8; // the first literal run holds 8 bytes or more
  auto flushLiterals = [&](std::size_t end) {
    const std::size_t count = end - literalStart;
    if (count == 0)
      return;
    if (pendingAt == std::string::npos)
      putLongLiteralOpcode(out, count); // the stream's first run
    else if (count <= 7)
      out[pendingAt] = static_cast<char>(static_cast<KaUInt8>(out[pendingAt]) | count);
    else
      putLongLiteralOpcode(out, count);
    putLiteralBytes(out, p + literalStart, count);
  };
  bool first = true;
  for (std::size_t k = 0; k + kMinMatch <= n && k < i; ++k)
    head[hash(k)] = static_cast<KaInt64>(k);
  while (i + kMinMatch <= n)
  {
    const std::size_t h = hash(i);
    const KaInt64 cand = head[h];
    head[h] = static_cast<KaInt64>(i);
    std::size_t length = 0;
    if (cand >= 0 && i - static_cast<std::size_t>(cand) <= kMaxDistance)
    {
      const std::size_t c = static_cast<std::size_t>(cand);
      length = kaDwgSameBytes(p + c, p + i, std::min(kMaxMatch, n - i));
    }
    if (length < kMinMatch)
    {
      ++i;
      continue;
    }
    // A literal run may not follow another: a reference always separates them, which the first
    // run's 8-byte minimum and the loop's order guarantee.
    if (i > literalStart || first)
      flushLiterals(i);
    first = false;
    const std::size_t distance = i - static_cast<std::size_t>(cand);
    if (length <= 18)
    {
      out.push_back(static_cast<char>(0x10 | (length - 3)));
      out.push_back(static_cast<char>((distance - 1) & 0xFF));
      pendingAt = out.size();
      out.push_back(static_cast<char>(((distance - 1) >> 8) << 3));
    }
    else if (length < 0x100)
    {
      // third form, short: 16-bit distance, length in the opcode's low bits and the next byte's high ones
      out.push_back(static_cast<char>(0x20 | (length & 7)));
      out.push_back(static_cast<char>(distance & 0xFF));
      out.push_back(static_cast<char>(distance >> 8));
      pendingAt = out.size();
      out.push_back(static_cast<char>(length & 0xF8));
    }
    else
    {
      // third form, long: the distance less one, the length past 0x100 in three pieces
      const std::size_t rest = length - 0x100;
      out.push_back(static_cast<char>(0x28 | (rest & 7)));
      out.push_back(static_cast<char>((distance - 1) & 0xFF));
      out.push_back(static_cast<char>((distance - 1) >> 8));
      out.push_back(static_cast<char>((rest >> 3) & 0xFF));
      pendingAt = out.size();
      out.push_back(static_cast<char>((rest >> 11) << 3));
    }
    for (std::size_t k = 1; k < length && i + k + kMinMatch <= n; ++k)
      head[hash(i + k)] = static_cast<KaInt64>(i + k);
    i += length;
    literalStart = i;
  }
  flushLiterals(n);
  return out;
}
