#include "KaDwgR18Compression.h"

#include "KaDwgSameBytes.h"
#include "KaError.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
class Source
{
public:
  Source(const KaUInt8* p, std::size_t n) : m_p(p), m_end(p + n) {}
  KaUInt8 byte()
  {
    if (m_p >= m_end)
      throw KaError(eDwgNeedsRecovery, KaString(L"the compressed data ends inside an opcode"));
    return *m_p++;
  }
  const KaUInt8* take(std::size_t count)
  {
    if (count > static_cast<std::size_t>(m_end - m_p))
      throw KaError(eDwgNeedsRecovery, KaString(L"a literal run goes past the end of the compressed data"));
    const KaUInt8* p = m_p;
    m_p += count;
    return p;
  }
  std::size_t left() const { return static_cast<std::size_t>(m_end - m_p); }

private:
  const KaUInt8* m_p;
  const KaUInt8* const m_end;
};

// A literal run's length, or 0 with the opcode the byte turned out to be.
std::size_t literalLength(Source& in, KaUInt8& opcode)
{
  const KaUInt8 first = in.byte();
  opcode = 0;
  if (first >= 0x01 && first <= 0x0F)
    return first + 3u;
  if (first != 0)
  {
    opcode = first;
    return 0;
  }
  std::size_t total = 0x0F;
  KaUInt8 b;
  while ((b = in.byte()) == 0)
    total += 0xFF;
  return total + b + 3;
}

std::size_t longLength(Source& in)
{
  std::size_t total = 0;
  KaUInt8 b = in.byte();
  if (b == 0)
  {
    total = 0xFF;
    while ((b = in.byte()) == 0)
      total += 0xFF;
  }
  return total + b;
}

std::size_t twoByteOffset(Source& in, std::size_t& literals)
{
  const KaUInt8 a = in.byte();
  const KaUInt8 b = in.byte();
  literals = a & 3;
  return (a >> 2) | (std::size_t(b) << 6);
}

// The writers below put bytes through a cursor into room sized for the worst case (a push per byte
// was a quarter of the compression).
void putZeros(char*& out, std::size_t n)
{
  std::memset(out, 0, n);
  out += n;
}

void putLong(char*& out, std::size_t v)
{
  if (v <= 0xFF)
  {
    *out++ = static_cast<char>(v);
    return;
  }
  const std::size_t zeros = (v - 1) / 0xFF;
  putZeros(out, zeros);
  *out++ = static_cast<char>(v - 0xFF * zeros);
}

// Literal bytes, of which available lie at p. Short runs go as 16 bytes where the input has them: the room
// has 16 bytes to spare, and what lies past the run is written over next or not given out (a call to
// memcpy each was a twentieth of the compression).
void putBytes(char*& out, const KaUInt8* p, std::size_t n, std::size_t available)
{
  if (n <= 16 && available >= 16)
    std::memcpy(out, p, 16);
  else
    std::memcpy(out, p, n);
  out += n;
}

// A literal run of 4 or more bytes after its length.
void putLiterals(char*& out, const KaUInt8* p, std::size_t n, std::size_t available)
{
  if (n <= 18)
    *out++ = static_cast<char>(n - 3);
  else
  {
    *out++ = '\0';
    const std::size_t v = n - 0x12;
    const std::size_t zeros = (v - 1) / 0xFF;
    putZeros(out, zeros);
    *out++ = static_cast<char>(v - 0xFF * zeros);
  }
  putBytes(out, p, n, available);
}

// Whether a back reference of this distance (bytes back less one) and length has a form.
bool encodable(std::size_t offset, std::size_t length)
{
  if (offset <= 0x3FFF)
    return length >= 3;
  return offset <= 0x7FFE && length >= 4;
}

void putMatch(char*& out, std::size_t offset, std::size_t length, std::size_t literals)
{
  if (offset <= 0x3FF && length <= 14)
  {
    out[0] = static_cast<char>(((length + 1) << 4) | ((offset & 3) << 2) | literals);
    out[1] = static_cast<char>(offset >> 2);
    out += 2;
    return;
  }
  std::size_t o = offset;
  if (offset <= 0x3FFF)
  {
    if (length <= 33)
      *out++ = static_cast<char>(0x1E + length);
    else
    {
      *out++ = 0x20;
      putLong(out, length - 0x21);
    }
  }
  else
  {
    o = offset - 0x3FFF;
    // Bit 3 of this opcode belongs to the offset for readers that take pages past 0x7FFF bytes: files
    // give its length in the low three bits only, longer ones after a 0x10.
    if (length <= 9)
      *out++ = static_cast<char>(0x10 | (length - 2));
    else
    {
      *out++ = 0x10;
      putLong(out, length - 9);
    }
  }
  out[0] = static_cast<char>(((o & 0x3F) << 2) | literals);
  out[1] = static_cast<char>(o >> 6);
  out += 2;
}
} // namespace

std::vector<KaUInt8> KaDwgR18Compression::decompress(const KaUInt8* p, std::size_t n, std::size_t expected)
{
  std::vector<KaUInt8> out;
  out.resize(decompress(p, n, expected, out));
  return out;
}

std::size_t KaDwgR18Compression::decompress(const KaUInt8* p, std::size_t n, std::size_t expected, std::vector<KaUInt8>& room)
{
  // Written through a pointer into room made once: a push per byte was most of the decoding.
  if (room.size() < expected)
    room.resize(expected);
  return decompress(p, n, expected, room.data(), room.size());
}

std::size_t KaDwgR18Compression::decompress(const KaUInt8* p, std::size_t n, std::size_t expected, KaUInt8* const pOut,
                                            const std::size_t roomSize)
{
  std::size_t used = 0;
  Source in(p, n);
  // Most runs and references are short: copied as 16 bytes where both sides have them (the bytes past the
  // run are written over next, or lie past what the page gives), a call to memcpy each was a third of the decoding.
  constexpr std::size_t kShort = 16;
  const auto tooMuch = [expected] {
    return KaError(eDwgNeedsRecovery, KaString().format(L"its data decompresses to more than the %u bytes of its page",
                                                        static_cast<unsigned>(expected)));
  };
  const auto literal = [&](std::size_t count) {
    if (count == 0)
      return;
    if (count > expected - used)
      throw tooMuch();
    const KaUInt8* q = in.take(count);
    if (count <= kShort && roomSize - used >= kShort && in.left() >= kShort - count)
      std::memcpy(pOut + used, q, kShort);
    else
      std::memcpy(pOut + used, q, count);
    used += count;
  };
  KaUInt8 opcode = 0;
  literal(literalLength(in, opcode));
  if (opcode == 0)
    opcode = in.byte();
  while (opcode != 0x11)
  {
    std::size_t length = 0;
    std::size_t offset = 0;
    std::size_t literals = 0;
    // The forms by how often pages give them: the two-byte one carries most references.
    if (opcode >= 0x40)
    {
      length = (opcode >> 4) - 1u;
      const KaUInt8 second = in.byte();
      offset = (std::size_t(second) << 2) | ((opcode & 0x0C) >> 2);
      literals = opcode & 3;
    }
    else if (opcode >= 0x21)
    {
      length = opcode - 0x1Eu;
      offset = twoByteOffset(in, literals);
    }
    else if (opcode == 0x20)
    {
      length = longLength(in) + 0x21;
      offset = twoByteOffset(in, literals);
    }
    else if (opcode >= 0x12)
    {
      length = (opcode & 0x0F) + 2u;
      offset = twoByteOffset(in, literals) + 0x3FFF;
    }
    else if (opcode == 0x10)
    {
      length = longLength(in) + 9;
      offset = twoByteOffset(in, literals) + 0x3FFF;
    }
    else
      throw KaError(eDwgNeedsRecovery, KaString().format(L"opcode %02X where a back reference belongs", opcode));
    if (offset >= used)
      throw KaError(eDwgNeedsRecovery, KaString().format(L"a back reference of %u bytes before the %u bytes decompressed",
                                                         static_cast<unsigned>(offset + 1), static_cast<unsigned>(used)));
    if (length > expected - used)
      throw tooMuch();
    const std::size_t distance = offset + 1;
    const KaUInt8* pFrom = pOut + (used - distance);
    KaUInt8* pTo = pOut + used;
    // A reference closer than its length repeats what it is writing: in steps no longer than its distance then.
    if (distance >= length)
    {
      if (length <= kShort && distance >= kShort && roomSize - used >= kShort)
        std::memcpy(pTo, pFrom, kShort);
      else
        std::memcpy(pTo, pFrom, length);
    }
    else if (distance == 1)
      std::memset(pTo, *pFrom, length);
    else if (roomSize - used >= length + 8)
    {
      // Eight bytes at a time, of which the first step's worth are final (the rest are written over next).
      const std::size_t step = std::min<std::size_t>(distance, 8);
      for (std::size_t i = 0; i < length; i += step)
      {
        std::uint64_t eight;
        std::memcpy(&eight, pFrom + i, 8);
        std::memcpy(pTo + i, &eight, 8);
      }
    }
    else
      for (std::size_t i = 0; i < length; ++i)
        pTo[i] = pFrom[i];
    used += length;
    opcode = 0;
    if (literals == 0)
      literals = literalLength(in, opcode);
    literal(literals);
    if (opcode == 0)
      opcode = in.byte();
  }
  return used;
}

namespace
{
// A position's hash from its three bytes: the first byte's part from a table (the same values as
// (b << 8) ^ (b >> 3) * 0x9E, all below 0x10000, so no mask is needed).
constexpr std::array<KaUInt16, 256> makeHashHigh()
{
  std::array<KaUInt16, 256> t{};
  for (unsigned b = 0; b < 256; ++b)
    t[b] = static_cast<KaUInt16>((b << 8) ^ ((b >> 3) * 0x9E));
  return t;
}
constexpr std::array<KaUInt16, 256> kHashHigh = makeHashHigh();
static_assert((0xFFu >> 3) * 0x9E <= 0xFFFF && (0xFFu << 8) <= 0xFFFF && (0xFFu << 4) <= 0xFFFF);
inline std::size_t hashAt(const KaUInt8* q)
{
  return kHashHigh[q[0]] ^ (std::size_t(q[1]) << 4) ^ q[2];
}

// Whether the three bytes at a and b agree; word: four bytes may be read at both.
inline bool threeSame(const KaUInt8* a, const KaUInt8* b, bool word)
{
  if (word)
  {
    KaUInt32 x, y;
    std::memcpy(&x, a, 4);
    std::memcpy(&y, b, 4);
    return ((x ^ y) & 0xFFFFFFu) == 0;
  }
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// The last position of each hash, kept per thread from page to page: a table made and cleared for
// each page was larger than the page. An entry is a position plus the call's base; entries at or
// below the base are from earlier pages and count as empty.
class LastSeen
{
public:
  explicit LastSeen(std::size_t n)
  {
    if (n >= kLimit)
      throw KaError(eInvalidInput, KaString(L"more than 2 GB in one compressed page"));
    Table& table = threadTable();
    m_pEntries = table.entries;
    // Positions of this call end at base + n, below the range's end.
    if (table.next > kLimit - n)
    {
      std::fill(std::begin(table.entries), std::end(table.entries), 0u);
      table.next = 1;
    }
    m_base = table.next - 1;
    table.next += static_cast<KaUInt32>(n) + 1;
  }
  // The position last given under the hash, or -1; the position i takes its place.
  long swap(std::size_t h, std::size_t i)
  {
    const KaUInt32 entry = m_pEntries[h];
    m_pEntries[h] = m_base + 1 + static_cast<KaUInt32>(i);
    return entry > m_base ? static_cast<long>(entry - m_base - 1) : -1;
  }

private:
  static constexpr KaUInt32 kLimit = 0x7FFFFFFF;
  struct Table
  {
    KaUInt32 entries[1 << 16] = {};
    KaUInt32 next = 1;
  };
  // Found once a page, out of line: inlined, the compiler looked the thread storage up again (a call)
  // for every position. Made on the first page a thread compresses: held in the thread storage itself, it
  // was made, and cleared, for every thread that touched any of this library's (each worker of a read).
  [[gnu::noinline]] static Table& threadTable()
  {
    thread_local std::unique_ptr<Table> t_pTable;
    if (!t_pTable)
      t_pTable = std::make_unique<Table>();
    return *t_pTable;
  }
  KaUInt32* m_pEntries = nullptr;
  KaUInt32 m_base = 0;
};

// At least n bytes of this thread's, their contents unspecified.
[[gnu::noinline]] char* scratchRoom(std::size_t n)
{
  thread_local std::unique_ptr<char[]> t_room;
  thread_local std::size_t t_size = 0;
  if (t_size < n)
  {
    t_size = 0;
    t_room.reset();
    t_room.reset(new char[n]);
    t_size = n;
  }
  return t_room.get();
}
} // namespace

std::string KaDwgR18Compression::compress(const KaUInt8* p, std::size_t n)
{
  std::string out;
  compress(p, n, out);
  return out;
}

void KaDwgR18Compression::compress(const KaUInt8* p, std::size_t n, std::string& outBytes)
{
  if (n > 0 && n < 4)
    throw KaError(eInvalidInput, KaString(L"1 to 3 bytes have no compressed form"));
  // A reference takes no more bytes than it stands for, a literal run (4 bytes or more) at most twice
  // its bytes, the end mark three: 2n + 3 at most, and 16 to spare for short runs copied whole.
  // Written into room kept per thread, uncleared (a cleared room twice the page's size was a tenth of
  // the compression); only the bytes written are copied out.
  char* const pRoom = scratchRoom(2 * n + 3 + 16);
  char* out = pRoom;
  LastSeen last(n);
  bool started = false;          // the first literal run is written
  std::size_t literalStart = 0;  // literals not written yet begin here
  bool pending = false;          // a back reference waits for the count of the literals after it
  std::size_t pendingOffset = 0, pendingLength = 0;
  auto flush = [&](std::size_t literalEnd) __attribute__((always_inline)) {
    const std::size_t count = literalEnd - literalStart;
    if (!started)
    {
      if (count)
        putLiterals(out, p + literalStart, count, n - literalStart);
      started = true;
    }
    else if (pending)
    {
      putMatch(out, pendingOffset, pendingLength, count <= 3 ? count : 0);
      if (count > 3)
        putLiterals(out, p + literalStart, count, n - literalStart);
      else
        putBytes(out, p + literalStart, count, n - literalStart);
    }
    pending = false;
  };
  std::size_t i = 0;
  while (i + 3 <= n)
  {
    const long candidate = last.swap(hashAt(p + i), i);
    // Most positions meet no earlier bytes like theirs: three bytes unlike settle them (a reference
    // stands for three or more) before the full comparison.
    if (candidate < 0 || !threeSame(p + candidate, p + i, i + 4 <= n))
    {
      ++i;
      continue;
    }
    const std::size_t length = kaDwgSameBytes(p + candidate, p + i, std::min<std::size_t>(n - i, 0xFFFF));
    const std::size_t offset = i - static_cast<std::size_t>(candidate) - 1;
    // The first literal run cannot be 1 to 3 bytes long.
    const bool firstRunOk = started || i == 0 || i >= 4;
    if (!encodable(offset, length) || !firstRunOk)
    {
      ++i;
      continue;
    }
    flush(i);
    pending = true;
    pendingOffset = offset;
    pendingLength = length;
    i += length;
    literalStart = i;
  }
  flush(n);
  // The end mark is a far reference of offset 0, its two offset bytes included (as files give it).
  *out++ = 0x11;
  *out++ = '\0';
  *out++ = '\0';
  outBytes.append(pRoom, static_cast<std::size_t>(out - pRoom));
}
