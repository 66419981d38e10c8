#include "KaDxfGroupReader.h"
#include "KaDxfStreamWorker.h"
#include "KaDecimalPowers.h"
#include "KaDxfCodePage.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

std::string_view KaDxfGroupReader::trim(std::string_view s)
{
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

int KaDxfGroupReader::hexDigit(char c)
{
  return kHexValues[static_cast<unsigned char>(c)];
}

namespace
{

template <class T>
T loadLE(const char* p)
{
  T v;
  std::memcpy(&v, p, sizeof v); // the files are little-endian, as is every machine we build for
  return v;
}
} // namespace

KaDxfGroupReader::KaDxfGroupReader(KaStreamBuf* pStream) : m_pStream(pStream)
{
  if (!pStream)
    throw KaError(eNullObjectPointer, KaString(L"stream"));
  const KaUInt64 length = pStream->length();
  const KaUInt64 at = pStream->tell();
  m_streamLeft = length > at ? length - at : 0;
  m_consumedBefore = at;
  growBuffer(kBufferSize);
  fill(kBinarySentinelSize + 2);
  if (m_end - m_pos >= kBinarySentinelSize &&
      std::memcmp(m_buf.get() + m_pos, kBinarySentinel, kBinarySentinelSize) == 0)
  {
    m_binary = true;
    m_pos += kBinarySentinelSize;
    // The first group is 0 "SECTION": a zero byte after the first code byte means two-byte codes.
    m_longCodes = m_end - m_pos >= 2 && m_buf[m_pos + 1] == 0;
  }
  else if (m_end - m_pos >= 3 && std::memcmp(m_buf.get() + m_pos, "\xEF\xBB\xBF", 3) == 0)
    m_pos += 3; // a byte-order mark some writers put first
}

KaDxfGroupReader::~KaDxfGroupReader() = default;

void KaDxfGroupReader::growBuffer(std::size_t size)
{
  std::unique_ptr<char[]> grown(new char[size]);
  if (m_end > 0)
    std::memcpy(grown.get(), m_buf.get(), m_end);
  m_buf = std::move(grown);
  m_bufSize = size;
}

bool KaDxfGroupReader::fill(std::size_t need)
{
  if (m_end - m_pos >= need)
    return true;
  if (m_aheadSize > 0 && joinAhead(need))
    return m_end - m_pos >= need;
  if (m_pos > 0)
  {
    std::memmove(m_buf.get(), m_buf.get() + m_pos, m_end - m_pos);
    m_consumedBefore += m_pos;
    m_end -= m_pos;
    m_pos = 0;
  }
  // A line or string longer than the buffer makes it grow, never beyond what the stream still holds.
  if (need > m_bufSize && m_streamLeft > 0)
  {
    const KaUInt64 most = static_cast<KaUInt64>(m_end) + m_streamLeft;
    const std::size_t size = static_cast<std::size_t>(std::min<KaUInt64>(std::max(need, m_bufSize * 2), most));
    if (size > m_bufSize)
      growBuffer(size);
  }
  while (m_end < m_bufSize && m_streamLeft > 0)
  {
    const std::size_t chunk = static_cast<std::size_t>(std::min<KaUInt64>(m_bufSize - m_end, m_streamLeft));
    m_pStream->getBytes(m_buf.get() + m_end, static_cast<KaUInt32>(chunk));
    m_end += chunk;
    m_streamLeft -= chunk;
    if (m_end - m_pos >= need)
      break;
  }
  startAhead();
  return m_end - m_pos >= need;
}

void KaDxfGroupReader::setReadAhead(bool on)
{
  m_readAhead = on;
  if (on)
    startAhead();
  else if (m_pAhead)
    m_pAhead->settle(); // its bytes joined, or its failure thrown, when the buffer runs out
}

void KaDxfGroupReader::startAhead()
{
  // Only for what the first buffer did not hold: a file within one buffer (most small ones) starts no thread.
  if (!m_readAhead || m_streamLeft == 0 || m_aheadSize > 0)
    return;
  const auto size = static_cast<std::size_t>(std::min<KaUInt64>(kBufferSize, m_streamLeft));
  if (m_nextSize < kAheadRoom + size)
  {
    m_next.reset(new char[kAheadRoom + kBufferSize]);
    m_nextSize = kAheadRoom + kBufferSize;
  }
  if (!m_pAhead)
    m_pAhead = std::make_unique<KaDxfStreamWorker>();
  m_aheadSize = size;
  m_pAhead->startRead(m_pStream, m_next.get() + kAheadRoom, static_cast<KaUInt32>(size));
}

bool KaDxfGroupReader::joinAhead(std::size_t need)
{
  // The bytes read ahead become the buffer's, after what is left of it: most often a part of a line, put
  // in the room before them, and the buffers change places; else they are copied after it.
  const std::size_t size = m_aheadSize;
  m_aheadSize = 0;
  m_pAhead->wait();
  const std::size_t left = m_end - m_pos;
  if (left <= kAheadRoom && need <= left + size)
  {
    const std::size_t from = kAheadRoom - left;
    std::memcpy(m_next.get() + from, m_buf.get() + m_pos, left);
    m_consumedBefore += m_pos;
    m_consumedBefore -= from;
    std::swap(m_buf, m_next);
    std::swap(m_bufSize, m_nextSize);
    m_pos = from;
    m_end = kAheadRoom + size;
    m_streamLeft -= size;
    startAhead();
    return true;
  }
  std::memmove(m_buf.get(), m_buf.get() + m_pos, left);
  m_consumedBefore += m_pos;
  m_pos = 0;
  m_end = left;
  if (m_bufSize < left + size)
    growBuffer(left + size);
  std::memcpy(m_buf.get() + m_end, m_next.get() + kAheadRoom, size);
  m_end += size;
  m_streamLeft -= size;
  return false;
}

KaString KaDxfGroupReader::whereOf(KaUInt64 at) const
{
  // Asked once per object read: written out by hand, as formatting goes through the C library's locale,
  // and made in one piece.
  wchar_t text[48];
  wchar_t* const end = text + 48;
  wchar_t* p = end;
  KaUInt64 n = at;
  do
  {
    *--p = static_cast<wchar_t>(L'0' + n % 10);
    n /= 10;
  } while (n);
  const std::wstring_view prefix = m_binary ? std::wstring_view(L"byte offset ") : std::wstring_view(L"line ");
  p -= prefix.size();
  std::wmemcpy(p, prefix.data(), prefix.size());
  return KaString(p, static_cast<std::size_t>(end - p));
}

KaString KaDxfGroupReader::valueWhere() const
{
  if (m_binary)
    return where();
  return KaString().format(L"line %llu", static_cast<unsigned long long>(m_line));
}

void KaDxfGroupReader::fail(const char* what) const
{
  throw KaError(eInvalidDrawing, KaString(what) + L" at " + where());
}

const char* KaDxfGroupReader::findLineEnd(std::size_t from)
{
  const char* start = m_buf.get() + m_pos + from;
  const std::size_t n = m_end - m_pos - from;
  if (m_lineEnd)
    return static_cast<const char*>(std::memchr(start, m_lineEnd, n));
  // The first line end tells the file's kind: a CR not followed by LF ends every line alone.
  for (const char* p = start; p < start + n; ++p)
  {
    if (*p == '\n')
    {
      m_lineEnd = '\n';
      return p;
    }
    if (*p == '\r')
    {
      if (p + 1 == start + n && m_streamLeft > 0)
        return nullptr; // the byte after it decides; look again with more data
      m_lineEnd = p + 1 < start + n && p[1] == '\n' ? '\n' : '\r';
      return m_lineEnd == '\n' ? p + 1 : p;
    }
  }
  return nullptr;
}

namespace
{
// The first byte c from p on, before e, or null. Most lines and strings are short: their end is looked for in
// one or two words (of sixteen bytes, else of eight) before memchr is called.
[[gnu::always_inline]] inline const char* findByte(const char* p, const char* e, char c)
{
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8(c);
  for (int i = 0; i < 2 && e - p >= 16; ++i, p += 16)
    if (const unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), lf))))
      return p + __builtin_ctz(mask);
  if (e - p >= 16)
    return static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(e - p)));
#endif
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  for (int i = 0; i < 2 && e - p >= 8; ++i, p += 8)
  {
    std::uint64_t w;
    std::memcpy(&w, p, 8); // the first character in the lowest byte (little-endian)
    w ^= kOnes * static_cast<unsigned char>(c);
    // The lowest zero byte sets its high bit here, no byte before it does.
    if (const std::uint64_t zero = (w - kOnes) & ~w & (kOnes * 0x80))
      return p + (__builtin_ctzll(zero) >> 3);
  }
  return static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(e - p)));
}

[[gnu::always_inline]] inline const char* findLf(const char* p, const char* e)
{
  return findByte(p, e, '\n');
}
} // namespace

bool KaDxfGroupReader::readLine(std::string_view& line)
{
  // Once the file's line end is known, a line within the buffer is one search.
  if (m_lineEnd == '\n')
  {
    const char* start = m_buf.get() + m_pos;
    if (const char* p = findLf(start, m_buf.get() + m_end))
    {
      std::size_t n = static_cast<std::size_t>(p - start);
      m_pos += n + 1;
      ++m_line;
      if (n > 0 && start[n - 1] == '\r')
        --n;
      line = std::string_view(start, n);
      return true;
    }
  }
  std::size_t scanned = 0; // bytes after m_pos known to hold no line end
  for (;;)
  {
    const char* start = m_buf.get() + m_pos;
    if (const char* p = findLineEnd(scanned))
    {
      line = std::string_view(start, static_cast<std::size_t>(p - start));
      if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
      else if (m_lineEnd == '\r' && !line.empty() && line.front() == '\n')
        line.remove_prefix(1); // a CR LF among CR line ends is one line end too
      m_pos += static_cast<std::size_t>(p - start) + 1;
      ++m_line;
      return true;
    }
    const std::size_t have = m_end - m_pos;
    if (m_streamLeft == 0)
    {
      if (have == 0)
        return false;
      line = std::string_view(start, have);
      if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
      m_pos = m_end;
      ++m_line;
      return true;
    }
    // A CR at the end of the data read so far is looked at again with the byte after it.
    scanned = have > 0 && start[have - 1] == '\r' ? have - 1 : have;
    fill(have + 1);
  }
}

namespace
{
// Blanks, then one to five digits: their value, with p after them; -1 for anything else (the general way
// reads it).
[[gnu::always_inline]] inline int plainCode(const char*& p, const char* e)
{
  while (p < e && *p == ' ')
    ++p;
  const char* const digits = p;
  int code = 0;
  while (p < e && p - digits < 6 && static_cast<unsigned char>(*p - '0') < 10)
    code = code * 10 + (*p++ - '0');
  const std::ptrdiff_t n = p - digits;
  return n > 0 && n < 6 ? code : -1;
}
} // namespace

namespace
{
// A code line of three columns and LF, as most writers put codes, taken from one word: up to three digits
// right-aligned with blanks. -1 for any other form.
[[gnu::always_inline]] inline int threeColumnCode(std::uint32_t word)
{
  const unsigned d0 = (word & 0xFF) - '0';
  const unsigned d1 = ((word >> 8) & 0xFF) - '0';
  const unsigned d2 = ((word >> 16) & 0xFF) - '0';
  if ((word >> 24) != '\n' || d2 >= 10 || (d1 >= 10 && (word & 0xFFFF) != 0x2020) ||
      (d0 >= 10 && (word & 0xFF) != ' '))
    return -1;
  return static_cast<int>(d1 >= 10 ? d2 : d0 >= 10 ? d1 * 10 + d2 : d0 * 100 + d1 * 10 + d2);
}
} // namespace

bool KaDxfGroupReader::nextAscii()
{
  // The common group in a lean path: a code of up to three digits right-aligned with blanks in a line of
  // its own, LF line ends, and the value's line end within the buffer. Anything else, the way below.
  if (m_lineEnd == '\n' && m_end - m_pos >= 4)
  {
    const char* const begin = m_buf.get() + m_pos;
    const char* const e = m_buf.get() + m_end;
    std::uint32_t word;
    std::memcpy(&word, begin, 4);
    if (const int code = threeColumnCode(word); code >= 0)
    {
      const char* const start = begin + 4;
      if (const char* lf = findLf(start, e))
      {
        std::size_t n = static_cast<std::size_t>(lf - start);
        m_pos = static_cast<std::size_t>(lf + 1 - m_buf.get());
        m_groupStart = m_line + 1;
        m_line += 2;
        m_code = code;
        m_kind = KaDxfGroupKind::of(code);
        if (n > 0 && start[n - 1] == '\r')
          --n;
        takeAsciiValue(std::string_view(start, n));
        return true;
      }
    }
  }
  return nextAsciiAnyForm();
}

bool KaDxfGroupReader::nextAsciiAnyForm()
{
  std::string_view line;
  int code = -1;
  // Most code lines are a few digits right-aligned with blanks, then the line end: read in the one pass that
  // finds the line's end. Anything else takes the general way below.
  if (m_lineEnd == '\n')
  {
    const char* const begin = m_buf.get() + m_pos;
    const char* const e = m_buf.get() + m_end;
    std::uint32_t word = 0;
    if (e - begin >= 4)
      std::memcpy(&word, begin, 4);
    code = threeColumnCode(word);
    if (code >= 0)
    {
      m_pos += 4;
      m_groupStart = ++m_line;
    }
    else
    {
      const char* p = begin;
      code = plainCode(p, e);
      if (p < e && *p == '\r')
        ++p;
      if (code >= 0 && p < e && *p == '\n')
      {
        m_pos += static_cast<std::size_t>(p + 1 - begin);
        m_groupStart = ++m_line;
      }
      else
        code = -1;
    }
  }
  if (code < 0)
  {
    // Blank lines between groups are tolerated only at the very end of the data.
    if (!readLine(line))
      return false;
    m_groupStart = m_line;
    const char* p = line.data();
    const char* const e = p + line.size();
    code = plainCode(p, e);
    while (p < e && (*p == ' ' || *p == '\t' || *p == '\r'))
      ++p;
    if (p != e)
      code = -1;
  }
  if (code < 0)
  {
    std::string_view codeText = trim(line);
    if (codeText.empty())
    {
      while (codeText.empty())
      {
        if (!readLine(line))
          return false;
        codeText = trim(line);
      }
      m_groupStart = m_line;
    }
    if (codeText.size() > 1 && codeText.front() == '+')
      codeText.remove_prefix(1);
    auto [ptr, ec] = std::from_chars(codeText.data(), codeText.data() + codeText.size(), code);
    if (ec != std::errc() || ptr != codeText.data() + codeText.size())
      fail(ec == std::errc::result_out_of_range ? "Group code out of range" : "Invalid group code");
  }
  if (code < -32768 || code > 32767)
    fail("Group code out of range");
  m_code = code;
  m_kind = KaDxfGroupKind::of(code);
  // The value's line as readLine finds it, without the call for most.
  const char* const start = m_buf.get() + m_pos;
  if (const char* lf = m_lineEnd == '\n' ? findLf(start, m_buf.get() + m_end) : nullptr)
  {
    std::size_t n = static_cast<std::size_t>(lf - start);
    m_pos += n + 1;
    ++m_line;
    if (n > 0 && start[n - 1] == '\r')
      --n;
    line = std::string_view(start, n);
  }
  else if (!readLine(line))
    throw KaError(eEndOfFile, KaString(L"Group without a value at ") + where());
  takeAsciiValue(line);
  return true;
}

namespace
{
// Whether a decimal number that from_chars found out of range is too large (rather than too small)
// for a double: its first significant digit stands at a positive power of ten.
bool overflows(std::string_view t)
{
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+'))
    ++i;
  long long magnitude = 0;
  bool significant = false;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
    if (significant || t[i] != '0')
    {
      significant = true;
      ++magnitude;
    }
  if (i < t.size() && t[i] == '.')
    for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
    {
      if (significant)
        continue;
      if (t[i] != '0')
        significant = true;
      else
        --magnitude;
    }
  long long exponent = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E'))
  {
    ++i;
    const bool negative = i < t.size() && t[i] == '-';
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
      ++i;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
      exponent = std::min<long long>(exponent * 10 + (t[i] - '0'), 1000000);
    if (negative)
      exponent = -exponent;
  }
  return magnitude + exponent > 0;
}

constexpr const std::uint64_t* kTen = kaPowersOfTen;

// How many of the eight characters of a word (the first in the lowest byte, little-endian as the files)
// are digits before any other.
[[gnu::always_inline]] inline int leadingDigits(std::uint64_t word)
{
  const std::uint64_t digits = word - 0x3030303030303030u;
  // A byte not a digit has a bit of its high half set here: below '0' it took a borrow, above '9'
  // the added 6 carries. The bytes after it may be spoilt; those before are not.
  const std::uint64_t other = (digits | (digits + 0x0606060606060606u)) & 0xF0F0F0F0F0F0F0F0u;
  return other != 0 ? __builtin_ctzll(other) >> 3 : 8;
}

// The value of the first count (1 to 8) characters of a word, all digits.
[[gnu::always_inline]] inline std::uint64_t valueOfDigits(std::uint64_t word, int count)
{
  std::uint64_t digits = (word - 0x3030303030303030u) << (64 - 8 * count); // to the top, zeros before
  digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFu;    // pairs
  digits = (digits * 100 + (digits >> 16)) & 0x0000FFFF0000FFFFu;  // quarters
  return (digits * 10000 + (digits >> 32)) & 0xFFFFFFFFu;
}

// The digits from p on (in the text from begin to e) appended to whole (modulo 2^64); returns the place
// after them. Eight characters are looked at in one word (one by one a digit cost ten instructions), the
// text's last eight for its end; a text shorter than that one by one.
[[gnu::always_inline]] inline const char* appendDigits(const char* p, const char* begin, const char* e,
                                                       std::uint64_t& whole)
{
  if (e - begin < 8)
  {
    for (; p < e && static_cast<unsigned char>(*p - '0') < 10; ++p)
      whole = whole * 10 + static_cast<unsigned>(*p - '0');
    return p;
  }
  for (;;)
  {
    std::uint64_t word;
    if (e - p >= 8)
      std::memcpy(&word, p, 8);
    else
    {
      if (p == e)
        return p;
      std::memcpy(&word, e - 8, 8);
      word >>= 8 * (8 - (e - p)); // past the end, zero bytes
    }
    const int count = leadingDigits(word);
    if (count == 0)
      return p;
    whole = whole * kTen[count] + valueOfDigits(word, count);
    p += count;
    if (count < 8)
      return p;
  }
}

// The top 128 bits of 2^b / 10^f (b chosen so that they start with a one), for f from 1 to 19: multiplying by
// them costs a few instructions where dividing by 10^f took a call and two divisions.
struct Reciprocal
{
  std::uint64_t high;
  std::uint64_t low;
  int shift; // b
};

constexpr Reciprocal reciprocalOf(int f)
{
  const std::uint64_t d = kaPowersOfTen[f];
  const int b = 127 + (64 - __builtin_clzll(d));
  std::uint64_t limbs[3] = {0, 0, 0};
  limbs[b / 64] = std::uint64_t(1) << (b % 64);
  std::uint64_t q[3] = {0, 0, 0};
  unsigned __int128 r = 0;
  for (int i = 2; i >= 0; --i)
  {
    const unsigned __int128 cur = (r << 64) | limbs[i];
    q[i] = static_cast<std::uint64_t>(cur / d);
    r = cur % d;
  }
  return {q[1], q[0], b};
}

constexpr auto kReciprocals = [] {
  std::array<Reciprocal, 20> r{};
  for (int f = 1; f < 20; ++f)
    r[f] = reciprocalOf(f);
  return r;
}();

// The double mantissa * 2^exponent, the mantissa of 53 bits or, rounded up, 2^53: normal (the quotients
// below lie from 10^-19 to 10^19).
[[gnu::always_inline]] inline double packDouble(bool negative, std::uint64_t mantissa, int exponent)
{
  if (mantissa >> 53)
  {
    mantissa >>= 1;
    ++exponent;
  }
  const std::uint64_t bits = (std::uint64_t(negative) << 63) | (std::uint64_t(exponent + 1075) << 52) |
                             (mantissa & ((std::uint64_t(1) << 52) - 1));
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// w / 10^f (w shifted left by lead so that its top bit is set; f from 1 to 19) rounded to the nearest double.
// With T the reciprocal's 128 bits, w T lies below the exact w 2^b / 10^f by less than w, so below 2^64: the
// top 128 bits H of the product are those of the exact value or one less, and the exact value always has
// something below them (10^f never divides a power of two). So unless the bits of H under the rounding bit
// are all ones (a carry could reach it; ties look so), the rounding bit alone says up or down. False then.
// H's top bit is 126 or 127, so the 53 bits kept and the rounding bit lie in its upper half: worked in 64-bit
// halves.
[[gnu::always_inline]] inline bool quotientByReciprocal(std::uint64_t w, std::ptrdiff_t f, int lead, bool negative,
                                                        double& value)
{
  using U128 = unsigned __int128;
  const Reciprocal& t = kReciprocals[static_cast<std::size_t>(f)];
  const U128 high = U128(w) * t.high + static_cast<std::uint64_t>((U128(w) * t.low) >> 64); // H, 2^126 or more
  const auto upper = static_cast<std::uint64_t>(high >> 64);
  const auto lower = static_cast<std::uint64_t>(high);
  const int top = static_cast<int>(upper >> 63); // H's top bit: 126 + top
  const int round = 9 + top;                     // the rounding bit's place in the upper half
  const std::uint64_t under = (std::uint64_t(1) << round) - 1;
  if ((upper & under) == under && lower == ~std::uint64_t(0))
    return false;
  const std::uint64_t mantissa = (upper >> (round + 1)) + ((upper >> round) & 1);
  value = packDouble(negative, mantissa, 138 + top - lead - t.shift);
  return true;
}

// w / 10^f (w not zero, f from 0 to 19) rounded to the nearest double, a tie to the even one, from the quotient
// of w, shifted to the top of 128 bits, by 10^f: 64 bits or more of it and whether anything is left. The way
// for what the reciprocal leaves undecided.
[[gnu::noinline]] double exactQuotient(std::uint64_t whole, std::ptrdiff_t fraction, bool negative)
{
  using U128 = unsigned __int128;
  const int lead = __builtin_clzll(whole);
  const U128 n = U128(whole << lead) << 64;
  const std::uint64_t d = kTen[fraction];
  const U128 q = n / d; // 2^63 or more
  const bool rest = n - q * d != 0;
  const auto high = static_cast<std::uint64_t>(q >> 64);
  const int top = high != 0 ? 127 - __builtin_clzll(high) : 63; // of q's highest bit
  const int shift = top - 52;                                    // from 11 to 75: q's bits below the 53 kept
  std::uint64_t mantissa;
  bool up;
  if (shift < 64)
  {
    mantissa = static_cast<std::uint64_t>(q >> shift);
    const std::uint64_t below = static_cast<std::uint64_t>(q) & ((std::uint64_t(1) << shift) - 1);
    const std::uint64_t half = std::uint64_t(1) << (shift - 1);
    up = below > half || (below == half && (rest || (mantissa & 1)));
  }
  else
  {
    mantissa = high >> (shift - 64);
    const U128 below = q & ((U128(1) << shift) - 1);
    const U128 half = U128(1) << (shift - 1);
    up = below > half || (below == half && (rest || (mantissa & 1)));
  }
  return packDouble(negative, mantissa + up, shift - 64 - lead);
}

// w / 10^f (w below 10^19, f from 0 to 19) rounded to the nearest double as from_chars rounds it.
[[gnu::always_inline]] inline double quotientOf(std::uint64_t whole, std::ptrdiff_t fraction, bool negative)
{
  if (whole == 0)
    return negative ? -0.0 : 0.0;
  if (whole <= (std::uint64_t(1) << 53))
  {
    // Both exact doubles: their quotient is rounded once, as it should be.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                         1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
    const double v = static_cast<double>(whole) / kPowers[fraction];
    return negative ? -v : v;
  }
  const int lead = __builtin_clzll(whole);
  double value;
  if (fraction > 0 && quotientByReciprocal(whole << lead, fraction, lead, negative, value))
    return value;
  return exactQuotient(whole, fraction, negative);
}

// A decimal without exponent of at most 19 significant digits and at most 19 after the point, read exactly: its
// digits as a whole number w and the power of ten 10^f under the point make the value w / 10^f, rounded as
// from_chars rounds it (which took some 270 instructions a real). False for anything else (from_chars reads
// it). The text after its sign.
[[gnu::noinline]] bool exactRealAnyShape(const char* p, const char* const e, bool negative, double& value)
{
  const char* const begin = p;
  const char* const first = p;
  while (p < e && *p == '0')
    ++p; // leading zeros count for nothing
  std::uint64_t whole = 0;
  std::ptrdiff_t count = 0; // of the digits in whole
  std::ptrdiff_t fraction = 0;
  std::uint64_t word = 0;
  if (e - p >= 9)
    std::memcpy(&word, p, 8);
  const int before = leadingDigits(word); // 0 for a short text
  if (e - p >= 9 && before > 0 && before < 8 && p[before] == '.')
  {
    // Digits and a point in the first eight characters (after leading zeros, or more than 19 digits): eight
    // digits around the point in one word, the point taken out and the ninth character put in.
    const std::uint64_t low = (std::uint64_t(1) << (8 * before)) - 1;
    word = (word & low) | ((word >> 8) & ~low) | (std::uint64_t(static_cast<unsigned char>(p[8])) << 56);
    const int digits = leadingDigits(word);
    whole = valueOfDigits(word, digits);
    p += digits + 1;
    count = digits;
    fraction = digits - before;
    if (digits == 8)
    {
      const char* const rest = p;
      p = appendDigits(p, begin, e, whole);
      count += p - rest;
      fraction += p - rest;
    }
    if (fraction == 0)
      return false;
  }
  else
  {
    const char* const significant = p;
    p = appendDigits(p, begin, e, whole);
    count = p - significant;
    if (p == first)
      return false;
    if (p < e && *p == '.')
    {
      const char* const point = ++p;
      if (count == 0)
        while (p < e && *p == '0')
          ++p;
      const char* const digits = p;
      p = appendDigits(p, begin, e, whole);
      count += p - digits;
      fraction = p - point;
      if (fraction == 0)
        return false;
    }
  }
  if (fraction > 19 || count > 19 || p != e)
    return false;
  value = quotientOf(whole, fraction, negative);
  return true;
}

// The shape most reals take: one to seven digits, a point, and more digits, nine to twenty characters in all
// (so at most 19 digits): its digits as a whole number and how many stand after the point, read a word at a
// time. False for any other shape.
[[gnu::always_inline]] inline bool commonShape(const char* p, const char* e, std::uint64_t& whole,
                                               std::ptrdiff_t& fraction)
{
  const std::ptrdiff_t n = e - p;
  if (n < 9 || n > 20)
    return false;
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  const int before = leadingDigits(word);
  if (before == 0 || before == 8 || p[before] != '.')
    return false;
  std::uint64_t v = valueOfDigits(word, before);
  const char* q = p + before + 1;
  for (int i = 0; i < 2 && e - q >= 8; ++i, q += 8)
  {
    std::memcpy(&word, q, 8);
    if (leadingDigits(word) != 8)
      return false;
    v = v * 100000000u + valueOfDigits(word, 8);
  }
  if (const std::ptrdiff_t rest = e - q; rest > 0)
  {
    // The last characters from a word that ends with the text, the bytes before them shifted out.
    std::memcpy(&word, e - 8, 8);
    word >>= 8 * (8 - rest);
    if (leadingDigits(word) != rest)
      return false;
    v = v * kTen[rest] + valueOfDigits(word, static_cast<int>(rest));
  }
  whole = v;
  fraction = n - before - 1;
  return true;
}

// A real as from_chars reads it where the text has one of the shapes above; false for any other.
// "0.0", "1.0", "2.5" (the len characters after the sign at p): a third of a drawing's reals.
[[gnu::always_inline]] inline bool oneDecimal(const char* p, std::ptrdiff_t len, bool negative, double& value)
{
  if (len != 3 || p[1] != '.')
    return false;
  const unsigned a = static_cast<unsigned char>(p[0] - '0');
  const unsigned b = static_cast<unsigned char>(p[2] - '0');
  if (a >= 10 || b >= 10)
    return false;
  const double v = static_cast<double>(a * 10 + b) / 10.0;
  value = negative ? -v : v;
  return true;
}

[[gnu::always_inline]] inline bool exactReal(std::string_view t, double& value)
{
  const char* p = t.data();
  const char* const e = p + t.size();
  const bool negative = p < e && *p == '-';
  if (negative)
    ++p;
  if (oneDecimal(p, e - p, negative, value))
    return true;
  std::uint64_t whole;
  std::ptrdiff_t fraction;
  if (commonShape(p, e, whole, fraction))
  {
    value = quotientOf(whole, fraction, negative);
    return true;
  }
  return exactRealAnyShape(p, e, negative, value);
}

// Whether the bytes of a word under the mask are all digits. No carry between bytes can make a byte pass:
// one coming in only pushes it out of the digits' range.
[[gnu::always_inline]] inline bool digitsUnder(std::uint64_t word, std::uint64_t mask)
{
  constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0u;
  const std::uint64_t t = (word & kHigh) | (((word + 0x0606060606060606u) & kHigh) >> 4);
  return (t & mask) == (0x3333333333333333u & mask);
}

// The value of the eight digits of a word (the first in the lowest byte); bytes of zero count as leading zeros.
[[gnu::always_inline]] inline std::uint64_t eightDigits(std::uint64_t word)
{
  word = ((word & 0x0F0F0F0F0F0F0F0Fu) * 2561) >> 8;
  word = ((word & 0x00FF00FF00FF00FFu) * 6553601) >> 16;
  return ((word & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32;
}

// A real of a file's usual shapes, as exactReal reads it, for text followed by at least eight more readable
// bytes: a sign, then digits around a point in four to twenty characters, the point taken out of the first
// word so that each word is one conversion. False where the text has another shape or blanks or a plus sign
// around it (the general way judges those).
[[gnu::always_inline]] inline bool runReal(const char* s, std::size_t n, double& value)
{
  if (static_cast<unsigned char>(s[0] - 0x21) >= 0x5E || static_cast<unsigned char>(s[n - 1]) <= ' ' || s[0] == '+')
    return false;
  const bool negative = s[0] == '-';
  const char* const p = s + negative;
  const char* const e = s + n;
  const std::ptrdiff_t len = e - p;
  if (oneDecimal(p, len, negative, value))
    return true;
  if (len >= 4 && len <= 20)
  {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    const int before = leadingDigits(word);
    if (before > 0 && before < 8 && before < len - 1 && p[before] == '.')
    {
      // The first eight characters without the point, the ninth moved in (beyond a short text: whatever).
      const std::uint64_t low = (std::uint64_t(1) << (8 * before)) - 1;
      word = (word & low) | ((word >> 8) & ~low) | (std::uint64_t(static_cast<unsigned char>(p[8])) << 56);
      const std::ptrdiff_t fraction = len - 1 - before;
      if (len <= 8)
      {
        const int digits = static_cast<int>(len - 1);
        const std::uint64_t mask = (std::uint64_t(1) << (8 * digits)) - 1;
        if (!digitsUnder(word, mask))
          return false;
        value = quotientOf(eightDigits((word & mask) << (8 * (8 - digits))), fraction, negative);
        return true;
      }
      if (!digitsUnder(word, ~std::uint64_t(0)))
        return false;
      std::uint64_t whole = eightDigits(word);
      std::ptrdiff_t rest = len - 9; // digits after the first eight
      if (rest > 8)
      {
        std::uint64_t middle;
        std::memcpy(&middle, p + 9, 8);
        if (!digitsUnder(middle, ~std::uint64_t(0)))
          return false;
        whole = whole * 100000000u + eightDigits(middle);
        rest -= 8;
      }
      if (rest > 0)
      {
        // The last ones from the word that ends with the text, the bytes before them masked out.
        std::uint64_t tail;
        std::memcpy(&tail, e - 8, 8);
        const std::uint64_t mask = ~std::uint64_t(0) << (8 * (8 - rest));
        if (!digitsUnder(tail, mask))
          return false;
        whole = whole * kTen[rest] + eightDigits(tail & mask);
      }
      value = quotientOf(whole, fraction, negative);
      return true;
    }
  }
  return exactRealAnyShape(p, e, negative, value);
}

// Most values have nothing to trim: told by their first and last characters, without a call.
[[gnu::always_inline]] inline std::string_view trimmed(std::string_view s)
{
  if (!s.empty() && s.front() > ' ' && s.back() > ' ')
    return s;
  return KaDxfGroupReader::trim(s);
}

std::string shortened(std::string_view text)
{
  constexpr std::size_t kMost = 40;
  if (text.size() <= kMost)
    return std::string(text);
  return std::string(text.substr(0, kMost)) + "...";
}

std::string realText(double v)
{
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  return std::string(text, static_cast<std::size_t>(end - text));
}
} // namespace

void KaDxfGroupReader::setInteger(KaInt64 v)
{
  KaInt64 lo = 0, hi = 0;
  KaDxfGroupKind::rangeOf(m_kind, lo, hi);
  if (v < lo || v > hi)
  {
    // A flag of a boolean code is set by any value but zero.
    v = m_kind == KaDxfGroupKind::kBool ? 1 : v < lo ? lo : hi;
    if (m_change == kAsSpelled)
      m_change = kOutOfRange;
  }
  m_integer = v;
}

void KaDxfGroupReader::parseAsciiValue(std::string_view line)
{
  m_change = kAsSpelled;
  switch (m_kind)
  {
  case KaDxfGroupKind::kString:
    m_text = line;
    return;
  case KaDxfGroupKind::kReal:
  {
    std::string_view t = trimmed(line);
    if (t.size() > 1 && t.front() == '+')
      t.remove_prefix(1);
    m_text = t;
    double v = 0.0;
    if (t.empty())
      m_change = kEmpty; // some writers leave a real empty
    else if (!exactReal(t, v))
    {
      auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
      if (ptr != t.data() + t.size() || (ec != std::errc() && ec != std::errc::result_out_of_range))
        fail("Invalid real number");
      if (ec == std::errc::result_out_of_range)
      {
        // Too small a number is read as zero as any number is read as the nearest double; too large
        // a one is changed.
        v = t.front() == '-' ? -0.0 : 0.0;
        if (overflows(t))
          m_change = kOutOfRange;
      }
      else if (!std::isfinite(v))
      {
        v = 0.0;
        m_change = kNotFinite;
      }
    }
    m_real = v;
    return;
  }
  case KaDxfGroupKind::kBinary:
  {
    const std::string_view t = trim(line);
    if (t.size() % 2 != 0)
      fail("Binary data with an odd number of hexadecimal digits");
    m_scratch.resize(t.size() / 2);
    for (std::size_t i = 0; i < m_scratch.size(); ++i)
    {
      const int hi = hexDigit(t[2 * i]);
      const int lo = hexDigit(t[2 * i + 1]);
      if (hi < 0 || lo < 0)
        fail("Invalid hexadecimal digit in binary data");
      m_scratch[i] = static_cast<char>(hi * 16 + lo);
    }
    m_bytes = m_scratch;
    m_text = t;
    return;
  }
  default:
  {
    std::string_view t = trimmed(line);
    if (t.size() > 1 && t.front() == '+')
      t.remove_prefix(1);
    m_text = t;
    KaInt64 v = 0;
    const char* end = t.data() + t.size();
    auto [ptr, ec] = std::from_chars(t.data(), end, v);
    if (t.empty())
      m_change = kEmpty;
    else if (ptr == end && ec == std::errc::result_out_of_range)
    {
      v = t.front() == '-' ? INT64_MIN : INT64_MAX;
      m_change = kOutOfRange;
    }
    else if (ptr != end || ec != std::errc())
    {
      // Some writers spell integers as reals.
      double d = 0.0;
      auto [p2, ec2] = std::from_chars(t.data(), end, d);
      if (p2 != end || (ec2 != std::errc() && ec2 != std::errc::result_out_of_range))
        fail("Invalid integer");
      if (ec2 == std::errc::result_out_of_range)
      {
        const bool large = overflows(t);
        v = !large ? 0 : t.front() == '-' ? INT64_MIN : INT64_MAX;
        m_change = large ? kOutOfRange : kNotWhole;
      }
      else if (!std::isfinite(d))
        m_change = kNotFinite;
      else if (d < -9223372036854775808.0 || d >= 9223372036854775808.0)
      {
        v = d < 0 ? INT64_MIN : INT64_MAX;
        m_change = kOutOfRange;
      }
      else
      {
        v = static_cast<KaInt64>(d);
        if (static_cast<double>(v) != d)
          m_change = kNotWhole;
      }
    }
    setInteger(v);
    return;
  }
  }
}

namespace
{
// A reference as most files spell it (its value not wanted here).
[[gnu::always_inline]] inline bool isPlainReference(std::string_view text)
{
  KaUInt64 value;
  return KaDxfGroupReader::plainReference(text, value);
}
} // namespace

namespace
{
// What the loop of common groups does with a group, by its code.
enum RunClass : std::uint8_t
{
  kRunOther = 0, // left to the general loop (and 999)
  kRunEnd,       // 0: the next object's first group
  kRunReal,
  kRunText,
  kRunReference,
  kRunInt16,
  kRunInt32,
  kRunInt64,
  kRunBool,
};
constexpr std::array<std::uint8_t, 1000> kRunClasses = [] {
  std::array<std::uint8_t, 1000> t{};
  for (int c = 0; c < 1000; ++c)
  {
    const auto kind = static_cast<KaDxfGroupKind::Kind>(KaDxfGroupKindTable::kTable[static_cast<std::size_t>(c)]);
    RunClass r = kRunOther;
    if (c == 0)
      r = kRunEnd;
    else if (kind == KaDxfGroupKind::kReal)
      r = kRunReal;
    else if (kind == KaDxfGroupKind::kString && c != 999)
      r = KaDxfGroupKind::isReference(c) ? kRunReference : kRunText;
    else if (kind == KaDxfGroupKind::kInt16)
      r = kRunInt16;
    else if (kind == KaDxfGroupKind::kInt32)
      r = kRunInt32;
    else if (kind == KaDxfGroupKind::kInt64)
      r = kRunInt64;
    else if (kind == KaDxfGroupKind::kBool)
      r = kRunBool;
    t[static_cast<std::size_t>(c)] = r;
  }
  return t;
}();

// The code lines of three columns right-aligned with blanks and LF as words (the first column in the lowest
// byte), with the run's class of the code and the code above them; at the index the low nibbles of the columns
// make (the first lowest, a blank's is zero) in a shift and an or, so that a word is read, looked up and compared
// without a branch per column or a multiply.
constexpr std::size_t kRunCodeSpan = 1 << 12;
[[gnu::always_inline]] constexpr std::size_t runCodeIndex(std::uint32_t word)
{
  const std::uint32_t nibbles = word & 0x000F0F0Fu;
  return (nibbles | nibbles >> 12) & 0xFFFu;
}
constexpr std::array<std::uint64_t, kRunCodeSpan> kRunCodeWords = [] {
  std::array<std::uint64_t, kRunCodeSpan> t{};
  for (int c = 0; c < 1000; ++c)
  {
    const std::uint32_t b0 = c >= 100 ? '0' + c / 100 : ' ';
    const std::uint32_t b1 = c >= 10 ? '0' + c / 10 % 10 : ' ';
    const std::uint32_t b2 = '0' + c % 10;
    const std::uint32_t word = b0 | b1 << 8 | b2 << 16 | std::uint32_t('\n') << 24;
    if (t[runCodeIndex(word)] != 0)
      throw "two codes at one index"; // not a constant: the build stops
    t[runCodeIndex(word)] = word | std::uint64_t(kRunClasses[static_cast<std::size_t>(c)]) << 32 |
                            std::uint64_t(c) << 40;
  }
  return t;
}();

// Bytes the loop may read past a group's start: a code word, two words of sixteen for the value.
constexpr std::ptrdiff_t kRunMargin = 40;
// Room a group of at most sixteen bytes of text takes in a list, with the sixteen copied whole.
constexpr std::ptrdiff_t kRunRoom = 4 + 16 + 16;
} // namespace

#if defined(__SSE2__)
namespace
{
// Whether sixteen bytes hold one to n hexadecimal digits (n at most 16), the first no zero.
[[gnu::always_inline]] inline bool plainReference16(__m128i bytes, std::size_t n)
{
  const __m128i lower = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
  const __m128i digit =
      _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)), _mm_cmpgt_epi8(_mm_set1_epi8('9' + 1), bytes));
  const __m128i letter =
      _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)), _mm_cmpgt_epi8(_mm_set1_epi8('f' + 1), lower));
  const auto hex = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(digit, letter)));
  return n != 0 && static_cast<char>(_mm_cvtsi128_si32(bytes)) != '0' && (~hex & ((1u << n) - 1)) == 0;
}

// Whether the first n of sixteen bytes (n at most 16) are ASCII without a backslash (KaDxfCodePage::isPlain).
[[gnu::always_inline]] inline bool plainText16(__m128i bytes, std::size_t n)
{
  const auto other = static_cast<unsigned>(_mm_movemask_epi8(bytes)) |
                     static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))));
  return (other & ((1u << n) - 1)) == 0;
}
} // namespace
#endif

bool KaDxfGroupReader::takeCommonRun(KaDxfGroupList::Builder& builder)
{
  // The groups of the common forms as nextAddingPlain's general loop takes them, with its place, the count of
  // groups and the list's room in registers, and each value looked at in the sixteen bytes that told its end.
  // Stops at the first group of another form; an object's end (group 0) is made the current group here.
#if defined(__SSE2__)
  const char* const base = m_buf.get();
  const char* const e = base + m_end;
  const char* p = base + m_pos;
  std::size_t groups = 0;
  KaDxfGroupList::Builder::Room room = builder.openRoom();
  bool madeCurrent = false;
  const __m128i lfs = _mm_set1_epi8('\n');
  while (e - p >= kRunMargin)
  {
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    const std::uint64_t entry = kRunCodeWords[runCodeIndex(word)];
    const auto what = static_cast<std::uint8_t>(entry >> 32);
    if (static_cast<std::uint32_t>(entry) != word || what == kRunOther)
      break;
    const int code = static_cast<int>(entry >> 40);
    const char* const start = p + 4;
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start));
    const char* end;
    if (const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(first, lfs))))
      end = start + __builtin_ctz(m);
    else if (const unsigned m2 = static_cast<unsigned>(_mm_movemask_epi8(
                 _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(start + 16)), lfs))))
      end = start + 16 + __builtin_ctz(m2);
    else if (!(end = static_cast<const char*>(std::memchr(start + 32, '\n', static_cast<std::size_t>(e - start - 32)))))
      break;
    const char* const next = end + 1;
    if (end[-1] == '\r') // before an empty value stands the code line's end
      --end;
    const auto n = static_cast<std::size_t>(end - start);
    if (room.end - room.at < kRunRoom)
      room = builder.widenRoom(room.at, kRunRoom);
    const auto code16 = static_cast<KaInt16>(code);
    switch (what)
    {
    case kRunEnd:
      becomeCurrent(static_cast<std::size_t>(next - 1 - base), m_line + 2 * groups, 0, KaDxfGroupKind::kString);
      m_change = kAsSpelled;
      m_text = std::string_view(start, n);
      madeCurrent = true;
      goto done;
    case kRunReal:
    {
      double v;
      if (n == 0 || !runReal(start, n, v))
        goto done;
      std::memcpy(room.at, &code16, 2);
      std::memcpy(room.at + 2, &v, 8);
      room.at += 10;
      break;
    }
    case kRunText:
    case kRunReference:
    {
      if (n > 16)
      {
        if (what == kRunReference || n >= 0xFFFF || !KaDxfCodePage::isPlain(std::string_view(start, n)))
          goto done;
        if (room.end - room.at < static_cast<std::ptrdiff_t>(4 + n))
          room = builder.widenRoom(room.at, 4 + n);
        std::memcpy(room.at + 4, start, n);
      }
      else
      {
        if (!(what == kRunText ? plainText16(first, n) : plainReference16(first, n)))
          goto done;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(room.at + 4), first);
      }
      const auto size = static_cast<KaUInt16>(n);
      std::memcpy(room.at, &code16, 2);
      std::memcpy(room.at + 2, &size, 2);
      room.at += 4 + n;
      break;
    }
    default:
    {
      // A sign and one to eight digits; anything else (and a value beyond a 16-bit code's range) the general way.
      const bool negative = *start == '-';
      const char* const digits = start + negative;
      const std::ptrdiff_t count = end - digits;
      std::uint64_t w;
      std::memcpy(&w, digits, 8);
      if (count < 1 || count > 8 || leadingDigits(w) != count)
        goto done;
      const auto magnitude = static_cast<KaInt64>(valueOfDigits(w, static_cast<int>(count)));
      const KaInt64 v = negative ? -magnitude : magnitude;
      std::memcpy(room.at, &code16, 2);
      if (what == kRunInt16)
      {
        if (v < INT16_MIN || v > INT16_MAX)
          goto done;
        const auto v16 = static_cast<KaInt16>(v);
        std::memcpy(room.at + 2, &v16, 2);
        room.at += 4;
      }
      else if (what == kRunInt32)
      {
        const auto v32 = static_cast<KaInt32>(v);
        std::memcpy(room.at + 2, &v32, 4);
        room.at += 6;
      }
      else if (what == kRunInt64)
      {
        std::memcpy(room.at + 2, &v, 8);
        room.at += 10;
      }
      else
      {
        if (v != 0 && v != 1)
          goto done;
        room.at[2] = static_cast<char>(v);
        room.at += 3;
      }
      break;
    }
    }
    p = next;
    ++groups;
  }
done:
  builder.closeRoom(room.at, groups);
  if (!madeCurrent)
  {
    m_pos = static_cast<std::size_t>(p - base);
    m_line += 2 * groups;
  }
  return madeCurrent;
#else
  return false;
#endif
}

bool KaDxfGroupReader::nextAddingPlain(KaDxfGroupList::Builder& builder)
{
  if (m_pushedBack)
    return next();
  if (m_binary)
    return nextAddingPlainBinary(builder);
  if (m_lineEnd != '\n')
    return next();
  // Most groups in one run; the buffer topped up first so that the run's loads stay within it.
  if (m_end - m_pos < static_cast<std::size_t>(kRunMargin) && m_streamLeft > 0)
    fill(kRunMargin);
  if (takeCommonRun(builder))
    return true;
  // The rest as nextAscii's lean path reads them, with the place kept in locals until one is not plain.
  const char* const base = m_buf.get();
  const char* const e = base + m_end;
  const char* p = base + m_pos;
  KaUInt64 line = m_line;
  while (e - p >= 4)
  {
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    const int code = threeColumnCode(word);
    if (code < 0 || code == 999)
      break;
    const char* const start = p + 4;
    const char* const lf = findLf(start, e);
    if (!lf)
      break;
    std::size_t n = static_cast<std::size_t>(lf - start);
    if (n > 0 && start[n - 1] == '\r')
      --n;
    const std::string_view value(start, n);
    const KaDxfGroupKind::Kind kind = KaDxfGroupKind::of(code);
    if (kind == KaDxfGroupKind::kReal)
    {
      std::string_view t = trimmed(value);
      if (t.size() > 1 && t.front() == '+')
        t.remove_prefix(1);
      double v;
      if (!t.empty() && exactReal(t, v))
      {
        builder.addRealOfItsKind(code, v);
        goto taken;
      }
    }
    else if (kind == KaDxfGroupKind::kString)
    {
      if (code != 0 && (KaDxfGroupKind::isReference(code) ? isPlainReference(value) : KaDxfCodePage::isPlain(value)))
      {
        builder.addTextOfItsKind(code, value);
        goto taken;
      }
    }
    else
    {
      // Integers and binary chunks are read as the current group (a malformed one fails at its line) and
      // added when as spelled.
      becomeCurrent(static_cast<std::size_t>(lf - base), line, code, kind);
      parseAsciiValue(value);
      if (m_change != kAsSpelled)
        return true;
      if (kind == KaDxfGroupKind::kBinary)
        builder.addBytes(code, m_bytes);
      else
        builder.addInteger(code, m_integer);
      goto taken;
    }
    // A group not plain is the current one, as nextAscii makes it.
    becomeCurrent(static_cast<std::size_t>(lf - base), line, code, kind);
    takeAsciiValue(value);
    return true;
  taken:
    // Back to the run after a group of another form.
    p = lf + 1;
    line += 2;
    if (e - p >= kRunMargin)
    {
      m_pos = static_cast<std::size_t>(p - base);
      m_line = line;
      if (takeCommonRun(builder))
        return true;
      p = base + m_pos;
      line = m_line;
    }
  }
  m_pos = static_cast<std::size_t>(p - base);
  m_line = line;
  return next();
}


bool KaDxfGroupReader::nextAddingPlainBinary(KaDxfGroupList::Builder& builder)
{
  // The same for binary groups within the buffer, with the list's room in registers; the one-byte form's long
  // codes and anything else not plain are left to next().
  const char* const base = m_buf.get();
  const char* const e = base + m_end;
  const char* p = base + m_pos;
  std::size_t groups = 0;
  KaDxfGroupList::Builder::Room room = builder.openRoom();
  while (e - p >= 3)
  {
    if (room.end - room.at < kRunRoom)
      room = builder.widenRoom(room.at, kRunRoom);
    int code;
    const char* value;
    if (m_longCodes)
    {
      code = loadLE<KaInt16>(p);
      value = p + 2;
    }
    else
    {
      code = static_cast<unsigned char>(*p);
      if (code == 255)
        break;
      value = p + 1;
    }
    const auto code16 = static_cast<KaInt16>(code);
    const KaDxfGroupKind::Kind kind = KaDxfGroupKind::of(code);
    if (kind == KaDxfGroupKind::kReal)
    {
      if (e - value < 8)
        break;
      const double v = loadLE<double>(value);
      if (!std::isfinite(v))
        break;
      std::memcpy(room.at, &code16, 2);
      std::memcpy(room.at + 2, &v, 8);
      room.at += 10;
      p = value + 8;
    }
    else if (kind == KaDxfGroupKind::kString)
    {
      if (code == 0 || code == 999)
        break;
      const bool reference = KaDxfGroupKind::isReference(code);
#if defined(__SSE2__)
      if (e - value >= 16)
      {
        // Most strings end within the sixteen bytes that are looked at for their end, checked and copied whole.
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(value));
        if (const unsigned zero =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()))))
        {
          const auto n = static_cast<std::size_t>(__builtin_ctz(zero));
          if (!(reference ? plainReference16(bytes, n) : plainText16(bytes, n)))
            break;
          const auto size = static_cast<KaUInt16>(n);
          std::memcpy(room.at, &code16, 2);
          std::memcpy(room.at + 2, &size, 2);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(room.at + 4), bytes);
          room.at += 4 + n;
          p = value + n + 1;
          ++groups;
          continue;
        }
      }
#endif
      const char* const end = findByte(value, e, 0);
      if (!end)
        break;
      const std::string_view text(value, static_cast<std::size_t>(end - value));
      if (!(reference ? isPlainReference(text) : KaDxfCodePage::isPlain(text)) || text.size() >= 0xFFFF)
        break;
      if (room.end - room.at < static_cast<std::ptrdiff_t>(4 + text.size()))
        room = builder.widenRoom(room.at, 4 + text.size());
      const auto size = static_cast<KaUInt16>(text.size());
      std::memcpy(room.at, &code16, 2);
      std::memcpy(room.at + 2, &size, 2);
      std::memcpy(room.at + 4, text.data(), text.size());
      room.at += 4 + text.size();
      p = end + 1;
    }
    else
    {
      // Integers as nextBinary reads them, in the width their kind has in a list; a flag beyond 1 is left to it.
      const std::ptrdiff_t left = e - value;
      std::memcpy(room.at, &code16, 2);
      switch (kind)
      {
      case KaDxfGroupKind::kInt16:
        if (left < 2)
          goto done;
        std::memcpy(room.at + 2, value, 2);
        room.at += 4;
        p = value + 2;
        break;
      case KaDxfGroupKind::kInt32:
        if (left < 4)
          goto done;
        std::memcpy(room.at + 2, value, 4);
        room.at += 6;
        p = value + 4;
        break;
      case KaDxfGroupKind::kInt64:
        if (left < 8)
          goto done;
        std::memcpy(room.at + 2, value, 8);
        room.at += 10;
        p = value + 8;
        break;
      case KaDxfGroupKind::kBool:
        if (static_cast<unsigned char>(*value) > 1)
          goto done;
        room.at[2] = *value;
        room.at += 3;
        p = value + 1;
        break;
      default:
        goto done; // binary chunks
      }
    }
    ++groups;
  }
done:
  builder.closeRoom(room.at, groups);
  m_pos = static_cast<std::size_t>(p - base);
  return next();
}

KaDxfGroupReader::Note KaDxfGroupReader::noteAbout(const KaString& what, const KaString& readAs) const
{
  Note n;
  n.code = m_code;
  n.what = what;
  n.readAs = readAs;
  n.where = valueWhere();
  return n;
}

KaDxfGroupReader::Note KaDxfGroupReader::note() const
{
  const std::string spelled = m_binary ? m_spelled : shortened(m_text);
  KaString value = KaDxfCodePage::toKaString(spelled);
  KaString what;
  switch (m_change)
  {
  case kOutOfRange:
    what.format(L"group %d value %ls out of range", m_code, value.c_str());
    break;
  case kNotFinite:
    what.format(L"group %d value %ls is no finite number", m_code, value.c_str());
    break;
  case kNotWhole:
    what.format(L"group %d value %ls is no whole number", m_code, value.c_str());
    break;
  case kEmpty:
    what.format(L"group %d has no value", m_code);
    break;
  case kAsSpelled:
    what.format(L"group %d value %ls", m_code, value.c_str());
    break;
  }
  const std::string readAs = m_kind == KaDxfGroupKind::kReal ? realText(m_real) : std::to_string(m_integer);
  return noteAbout(what, KaDxfCodePage::toKaString(readAs));
}

KaString KaDxfGroupReader::Note::text() const
{
  return what + L", read as " + readAs + L" (" + where + L")";
}

const char* KaDxfGroupReader::take(std::size_t n)
{
  if (!fill(n))
    throw KaError(eEndOfFile, KaString(L"Data ends inside a group at ") + where());
  const char* p = m_buf.get() + m_pos;
  m_pos += n;
  return p;
}

bool KaDxfGroupReader::nextBinary()
{
  if (!fill(1))
    return false;
  m_groupStart = bytesRead();
  int code = 0;
  if (m_longCodes)
    code = loadLE<KaInt16>(take(2));
  else
  {
    code = static_cast<unsigned char>(*take(1));
    if (code == 255)
      code = loadLE<KaInt16>(take(2));
  }
  m_code = code;
  m_kind = KaDxfGroupKind::of(code);
  m_change = kAsSpelled;
  switch (m_kind)
  {
  case KaDxfGroupKind::kString:
  {
    // A zero-terminated string; the buffer grows for a long one.
    std::size_t scanned = 0;
    for (;;)
    {
      const char* start = m_buf.get() + m_pos;
      const void* z = std::memchr(start + scanned, 0, m_end - m_pos - scanned);
      if (z)
      {
        const std::size_t n = static_cast<std::size_t>(static_cast<const char*>(z) - start);
        m_text = std::string_view(start, n);
        m_pos += n + 1;
        return true;
      }
      const std::size_t have = m_end - m_pos;
      if (m_streamLeft == 0)
        throw KaError(eEndOfFile, KaString(L"Unterminated string at ") + where());
      scanned = have;
      fill(have + 1);
    }
  }
  case KaDxfGroupKind::kReal:
    m_real = loadLE<double>(take(8));
    if (!std::isfinite(m_real))
    {
      m_spelled = realText(m_real);
      m_real = 0.0;
      m_change = kNotFinite;
    }
    return true;
  case KaDxfGroupKind::kInt16:
    m_integer = loadLE<KaInt16>(take(2));
    return true;
  case KaDxfGroupKind::kInt32:
    m_integer = loadLE<KaInt32>(take(4));
    return true;
  case KaDxfGroupKind::kInt64:
    m_integer = loadLE<KaInt64>(take(8));
    return true;
  case KaDxfGroupKind::kBool:
    m_integer = static_cast<unsigned char>(*take(1));
    if (m_integer > 1)
    {
      m_spelled = std::to_string(m_integer);
      m_integer = 1;
      m_change = kOutOfRange;
    }
    return true;
  case KaDxfGroupKind::kBinary:
  {
    const std::size_t n = static_cast<unsigned char>(*take(1));
    const char* p = take(n);
    m_bytes = std::string_view(p, n);
    return true;
  }
  }
  return true;
}
