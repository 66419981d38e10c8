#include "KaDxfGroupWriter.h"
#include "KaDxfCodePage.h"
#include "KaDxfShortestReal.h"
#include "KaDxfGroupReader.h"
#include "KaDxfStreamWorker.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace
{

// Whether the text holds a CR or LF, eight characters a word: one at a time it cost some 85 instructions
// a string.
bool hasLineBreak(std::string_view text)
{
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  // A byte of the word is zero: the lowest zero byte sets its high bit, and no byte sets one without a
  // zero byte below or at it.
  const auto hasZero = [](std::uint64_t w) { return ((w - kOnes) & ~w & kHighs) != 0; };
  const auto breakIn = [&](const char* at) {
    std::uint64_t w;
    std::memcpy(&w, at, 8);
    return hasZero(w ^ (kOnes * '\n')) || hasZero(w ^ (kOnes * '\r'));
  };
  const char* const p = text.data();
  const std::size_t n = text.size();
  if (n < 8)
  {
    if (n < 4)
    {
      bool found = false;
      for (std::size_t at = 0; at < n; ++at)
        found |= p[at] == '\r' || p[at] == '\n';
      return found;
    }
    // The first four and the last four, overlapping, in the low and high halves of one word.
    std::uint32_t head, tail;
    std::memcpy(&head, p, 4);
    std::memcpy(&tail, p + n - 4, 4);
    const std::uint64_t w = head | (std::uint64_t(tail) << 32);
    return hasZero(w ^ (kOnes * '\n')) || hasZero(w ^ (kOnes * '\r'));
  }
  for (std::size_t at = 0; at + 8 < n; at += 8)
    if (breakIn(p + at))
      return true;
  return breakIn(p + n - 8); // the last eight, some looked at twice
}

// The first and the last word of n >= sizeof(Word) bytes copied (overlapping where n is short), and kept.
template <class Word>
inline void copyBothEnds(char* out, const char* p, std::size_t n, Word& first, Word& last)
{
  std::memcpy(&first, p, sizeof(Word));
  std::memcpy(&last, p + n - sizeof(Word), sizeof(Word));
  std::memcpy(out, &first, sizeof(Word));
  std::memcpy(out + n - sizeof(Word), &last, sizeof(Word));
}

// Copies n <= 32 bytes, none read past the n, and tells whether a CR or LF was among them: a short
// text went through a libc copy and a second look for line breaks.
inline bool copyShortText(char* out, const char* p, std::size_t n)
{
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  const auto breakIn = [](std::uint64_t w) {
    const std::uint64_t lf = w ^ (kOnes * '\n');
    const std::uint64_t cr = w ^ (kOnes * '\r');
    return (((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHighs;
  };
  if (n >= 16)
  {
#ifdef __SSE2__
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 16), b);
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, lf), _mm_cmpeq_epi8(a, cr)),
                                      _mm_or_si128(_mm_cmpeq_epi8(b, lf), _mm_cmpeq_epi8(b, cr)));
    return _mm_movemask_epi8(hits) != 0;
#else
    std::uint64_t found = 0;
    for (std::size_t at = 0; at < n; at += 8)
    {
      const std::size_t from = at + 8 <= n ? at : n - 8;
      std::uint64_t w;
      std::memcpy(&w, p + from, 8);
      std::memcpy(out + from, &w, 8);
      found |= breakIn(w);
    }
    return found != 0;
#endif
  }
  if (n >= 8)
  {
    std::uint64_t a, b;
    copyBothEnds(out, p, n, a, b);
    return (breakIn(a) | breakIn(b)) != 0;
  }
  if (n >= 4)
  {
    std::uint32_t a, b;
    copyBothEnds(out, p, n, a, b);
    return breakIn(a | (std::uint64_t(b) << 32)) != 0;
  }
  bool found = false;
  for (std::size_t at = 0; at < n; ++at)
  {
    out[at] = p[at];
    found |= p[at] == '\r' || p[at] == '\n';
  }
  return found;
}

// A line break inside a value would split the group.
inline void blankLineBreaks(char* text, std::size_t n)
{
  for (std::size_t at = 0; at < n; ++at)
    if (text[at] == '\r' || text[at] == '\n')
      text[at] = ' ';
}

// The ASCII form of each code of the kinds table with its line end, right-aligned in three columns.
struct CodeLines
{
  char text[KaDxfGroupKindTable::kSize][8];
  std::uint8_t size[KaDxfGroupKindTable::kSize];
  constexpr CodeLines() : text{}, size{}
  {
    for (int code = 0; code < KaDxfGroupKindTable::kSize; ++code)
    {
      char* line = text[code];
      const int n = code < 1000 ? 3 : 4;
      for (int i = 0; i < n; ++i)
        line[i] = ' ';
      int at = n;
      int rest = code;
      do
      {
        line[--at] = static_cast<char>('0' + rest % 10);
        rest /= 10;
      } while (rest != 0);
      line[n] = '\n';
      size[code] = static_cast<std::uint8_t>(n + 1);
    }
  }
};
constexpr CodeLines kCodeLines;

// The code line of c (inside the table) at out, eight bytes written; returns where its value goes.
[[gnu::always_inline]] inline char* putCodeLine(char* out, int c)
{
  std::memcpy(out, kCodeLines.text[c], 8);
  return out + kCodeLines.size[c];
}
} // namespace

KaDxfGroupWriter::KaDxfGroupWriter(KaStreamBuf* pStream, bool binary, bool longCodes)
    : m_pStream(pStream), m_binary(binary), m_longCodes(longCodes), m_plainText(!binary)
{
  if (!pStream)
    throw KaError(eNullObjectPointer, KaString(L"stream"));
  m_buf.reset(new char[kCapacity]);
  if (binary)
    put(KaDxfGroupReader::kBinarySentinel, KaDxfGroupReader::kBinarySentinelSize);
}

KaDxfGroupWriter::KaDxfGroupWriter(KaDxfGroupList::Builder* pCapture)
    : m_pStream(nullptr), m_pCapture(pCapture), m_binary(false), m_longCodes(true)
{
  if (!pCapture)
    throw KaError(eNullObjectPointer, KaString(L"group list"));
}

KaDxfGroupWriter::~KaDxfGroupWriter() = default;

void KaDxfGroupWriter::flush()
{
  if (m_pCapture)
    return;
  if (m_pBehind)
    m_pBehind->wait();
  if (m_size)
    m_pStream->putBytes(m_buf.get(), static_cast<KaUInt32>(m_size));
  m_written += m_size;
  m_size = 0;
}

void KaDxfGroupWriter::spill()
{
  if (m_pCapture)
    return;
  if (!m_writeBehind && !m_pBehind)
  {
    flush();
    return;
  }
  if (!m_pBehind)
  {
    m_pBehind = std::make_unique<KaDxfStreamWorker>();
    m_spare.reset(new char[kCapacity]);
  }
  m_pBehind->wait();
  std::swap(m_buf, m_spare);
  m_pBehind->startWrite(m_pStream, m_spare.get(), static_cast<KaUInt32>(m_size));
  m_written += m_size;
  m_size = 0;
}

void KaDxfGroupWriter::putLong(const char* p, std::size_t n)
{
  flush();
  if (n < kFlushAt)
  {
    std::memcpy(m_buf.get(), p, n);
    m_size = n;
    return;
  }
  // Past the buffer: straight to the stream, in pieces its count can hold.
  for (std::size_t at = 0; at < n;)
  {
    const std::size_t piece = std::min<std::size_t>(n - at, 1u << 30);
    m_pStream->putBytes(p + at, static_cast<KaUInt32>(piece));
    at += piece;
  }
  m_written += n;
}

// Inlined into the writers of this file: the call cost more than the common case's copy.
inline void KaDxfGroupWriter::code(int code)
{
  // Codes are right-aligned in three columns, as every reader expects of ASCII files.
  if (!m_binary && code >= 0 && code < KaDxfGroupKindTable::kSize)
  {
    putShort<8>(kCodeLines.text[code], kCodeLines.size[code]);
    return;
  }
  otherCode(code);
}

void KaDxfGroupWriter::otherCode(int code)
{
  if (m_binary)
  {
    if (m_longCodes)
    {
      const auto c = static_cast<KaInt16>(code);
      put(reinterpret_cast<const char*>(&c), 2);
    }
    else if (code >= 0 && code < 255)
      putChar(static_cast<char>(code));
    else
    {
      putChar(static_cast<char>(255));
      const auto c = static_cast<KaInt16>(code);
      put(reinterpret_cast<const char*>(&c), 2);
    }
    return;
  }
  if (code >= 0 && code < 10000)
  {
    char text[8] = {' ', ' ', ' ', ' ', ' '};
    std::size_t n = code < 1000 ? 3 : 4;
    text[n] = '\n';
    std::size_t at = n;
    int rest = code;
    do
    {
      text[--at] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest != 0);
    put(text, n + 1);
    return;
  }
  char text[16];
  auto [end, ec] = std::to_chars(text, text + sizeof text, code);
  const std::size_t n = static_cast<std::size_t>(end - text);
  for (std::size_t i = n; i < 3; ++i)
    putChar(' ');
  put(text, n);
  putChar('\n');
}

void KaDxfGroupWriter::writeString(int c, std::string_view text)
{
  // Short text (names, subclass markers, layers: most of what objects write) in one step, the code
  // line with it.
  const std::size_t n = text.size();
  if (m_plainText && n <= 32 && c >= 0 && c < KaDxfGroupKindTable::kSize && kCapacity - m_size >= 64)
  {
    char* const out = putCodeLine(m_buf.get() + m_size, c);
    if (copyShortText(out, text.data(), n))
      blankLineBreaks(out, n);
    closeLine(out + n);
    return;
  }
  if (m_pCapture)
  {
    m_pCapture->addText(c, text);
    return;
  }
  code(c);
  if (m_binary)
  {
    // A zero byte would end the string early.
    const std::size_t n = std::min(text.size(), text.find('\0'));
    put(text.data(), n);
    putChar('\0');
    return;
  }
  // A line break inside the value would split the group.
  // Not find_first_of: it looks each character up in the set with a call of its own.
  if (!hasLineBreak(text))
    put(text.data(), text.size());
  else
    for (char ch : text)
      putChar(ch == '\r' || ch == '\n' ? ' ' : ch);
  putChar('\n');
}

[[gnu::always_inline]] inline bool KaDxfGroupWriter::putAscii(int c, const wchar_t* p, std::size_t n, bool direct)
{
  using Unsigned = std::make_unsigned_t<wchar_t>;
  char stack[64];
  if (!direct && n > sizeof stack)
    return false;
  char* const out = direct ? putCodeLine(m_buf.get() + m_size, c) : stack;
  // Narrowed straight into the buffer, eight characters a step.
  std::size_t at = 0;
  bool breaks = false;
#if defined(__SSE2__) && WCHAR_MAX > 0xFFFF
  if (n >= 8 && n <= 16)
  {
    // The first eight and the last eight (overlapping) narrowed together: most markers and names.
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 8));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 4));
    const __m128i wide = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(wide, _mm_set1_epi32(~0x7F)), _mm_setzero_si128())) != 0xFFFF)
      return false;
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n - 8), _mm_unpackhi_epi64(bytes, bytes));
    breaks = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                            _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')))) != 0;
    at = n;
  }
  else if (n > 16)
  {
    const __m128i high = _mm_set1_epi32(~0x7F);
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    __m128i wide = _mm_setzero_si128();
    __m128i hits = _mm_setzero_si128();
    const auto step = [&](std::size_t from) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from + 4));
      wide = _mm_or_si128(wide, _mm_or_si128(a, b));
      const __m128i words = _mm_packs_epi32(a, b);
      const __m128i bytes = _mm_packus_epi16(words, words);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + from), bytes);
      hits = _mm_or_si128(hits, _mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
    };
    for (; at + 8 <= n; at += 8)
      step(at);
    if (at < n)
      step(n - 8); // the last eight, some twice
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(wide, high), _mm_setzero_si128())) != 0xFFFF)
      return false;
    breaks = _mm_movemask_epi8(hits) != 0;
    at = n;
  }
  else if (n >= 4)
  {
    // The first four and the last four, overlapping (most names are short).
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 4));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(_mm_or_si128(a, b), _mm_set1_epi32(~0x7F)), _mm_setzero_si128())) != 0xFFFF)
      return false;
    const __m128i words = _mm_packs_epi32(a, b);
    const std::uint64_t bytes = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(words, words)));
    const auto head = static_cast<std::uint32_t>(bytes);
    const auto tail = static_cast<std::uint32_t>(bytes >> 32);
    std::memcpy(out, &head, 4);
    std::memcpy(out + n - 4, &tail, 4);
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    const std::uint64_t lf = bytes ^ (kOnes * '\n');
    const std::uint64_t cr = bytes ^ (kOnes * '\r');
    breaks = ((((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & 0x8080808080808080u) != 0;
    at = n;
  }
  else if (n > 0)
  {
    // One to three: the first, the middle and the last.
    const Unsigned first = static_cast<Unsigned>(p[0]);
    const Unsigned middle = static_cast<Unsigned>(p[n / 2]);
    const Unsigned last = static_cast<Unsigned>(p[n - 1]);
    if ((first | middle | last) >= 0x80)
      return false;
    out[0] = static_cast<char>(first);
    out[n / 2] = static_cast<char>(middle);
    out[n - 1] = static_cast<char>(last);
    breaks = first == '\r' || first == '\n' || middle == '\r' || middle == '\n' || last == '\r' || last == '\n';
    at = n;
  }
#endif
  for (; at < n; ++at)
  {
    const Unsigned ch = static_cast<Unsigned>(p[at]);
    if (ch >= 0x80)
      return false;
    out[at] = static_cast<char>(ch);
    breaks |= ch == '\r' || ch == '\n';
  }
  if (!direct)
  {
    writeString(c, std::string_view(stack, n));
    return true;
  }
  if (breaks)
    blankLineBreaks(out, n);
  closeLine(out + n);
  return true;
}

bool KaDxfGroupWriter::writeAscii(int c, const wchar_t* p, std::size_t n)
{
  return putAscii(c, p, n, inPlace(c, n));
}

void KaDxfGroupWriter::writeText(int c, const KaString& text, KaDxfCodePage& codePage)
{
  const std::wstring& wide = text.str();
  // Written in place, the frequent case, without a copy on the stack: no frame of its own.
  if (inPlace(c, wide.size()))
  {
    if (!putAscii(c, wide.data(), wide.size(), true))
      writeEncoded(c, text, codePage);
    return;
  }
  writeTextApart(c, text, codePage);
}

[[gnu::noinline]] void KaDxfGroupWriter::writeTextApart(int c, const KaString& text, KaDxfCodePage& codePage)
{
  const std::wstring& wide = text.str();
  if (!putAscii(c, wide.data(), wide.size(), false))
    writeEncoded(c, text, codePage);
}

[[gnu::noinline]] void KaDxfGroupWriter::writeEncoded(int c, const KaString& text, KaDxfCodePage& codePage)
{
  KaDxfCodePage::fromKaString(text, m_utf8);
  // Text the file takes as it is goes out without a copy.
  if (codePage.isUtf8() ||
      std::all_of(m_utf8.begin(), m_utf8.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
  {
    writeString(c, m_utf8);
    return;
  }
  codePage.fromUtf8(m_utf8, m_fileText);
  writeString(c, m_fileText);
}

namespace
{
// Small whole numbers (most coordinates of many drawings) read the same either way: the general form keeps
// five digits unexponented from a precision of 5, the shortest form up to 99999. Apart from realText: a
// lambda there was built anew for every real.
std::size_t wholeText(double value, char* text)
{
  std::size_t n = 0;
  if (std::signbit(value))
    text[n++] = '-';
  auto [end, ec] = std::to_chars(text + n, text + 16, static_cast<int>(std::fabs(value)));
  n = static_cast<std::size_t>(end - text);
  text[n++] = '.';
  text[n++] = '0';
  return n;
}

// The bits of doubles (the order of the bits of positive ones is that of their values).
constexpr std::uint64_t bitsOf(double value)
{
  return std::bit_cast<std::uint64_t>(value);
}

// A real's ASCII text (without the line end) into 80 bytes; returns its length.
[[gnu::always_inline]] inline std::size_t realText(double value, int precision, char* text)
{
  constexpr std::uint64_t kSign = std::uint64_t(1) << 63;
  const std::uint64_t bits = bitsOf(value);
  const std::uint64_t magnitude = bits & ~kSign;
  // The most frequent reals first: those of 0.01 to 1e15 (whole or not), told apart by their bits alone
  // (one comparison for the range; whole when the bits below the point are clear).
  constexpr std::uint64_t kLeast = bitsOf(0.01);
  constexpr std::uint64_t kSpan = bitsOf(1e15) - kLeast;
  if (magnitude - kLeast < kSpan)
  {
    // The bits below the point: from 3 to 59 over the range (past the fraction's 52, the leading 1 is
    // among them: a real below 1 is never whole).
    const int fractionBits = 1075 - static_cast<int>(magnitude >> 52);
    if (((magnitude | (std::uint64_t(1) << 52)) << (64 - fractionBits)) != 0)
    {
      if (precision <= 0 || precision >= 16)
        if (const std::size_t n = KaDxfShortestReal::shortestFixedOfBits(magnitude, bits != magnitude, text))
          return n;
    }
    else if (magnitude < bitsOf(1e5) && (precision <= 0 || precision >= 5))
      return wholeText(value, text);
  }
  else
  {
    // Zero, the most frequent value of many drawings (the z of flat ones), is "0.0" at every precision.
    if (bits == 0 || !std::isfinite(value)) // no reader takes "nan" or "inf"
    {
      std::memcpy(text, "0.0", 4);
      return 3;
    }
    if (magnitude == 0 && (precision <= 0 || precision >= 5))
      return wholeText(value, text); // -0
  }
  std::to_chars_result r;
  if (precision > 0 && precision < 16)
    r = std::to_chars(text, text + 64, value, std::chars_format::general, precision);
  else
    r = std::to_chars(text, text + 64, value);
  std::size_t n = static_cast<std::size_t>(r.ptr - text);
  // Whole numbers keep a decimal point, as readers of real groups expect.
  bool plain = true;
  for (std::size_t i = 0; i < n; ++i)
    plain &= text[i] != '.' && text[i] != 'e';
  if (plain)
  {
    text[n++] = '.';
    text[n++] = '0';
  }
  return n;
}
} // namespace

void KaDxfGroupWriter::writeReal(int c, double value, int precision)
{
  const KaDxfGroupKind::Kind kind = KaDxfGroupKind::of(c);
  if (kind != KaDxfGroupKind::kReal)
  {
    writeInteger(c, std::isfinite(value) ? static_cast<KaInt64>(value) : 0);
    return;
  }
  if (precision < 0)
    precision = m_precision;
  // The code line and the value's text straight into the buffer (one place for the text: inlined).
  const bool direct = m_plainText && kCapacity - m_size >= 96;
  char spare[80];
  char* out = spare;
  if (direct)
    out = putCodeLine(m_buf.get() + m_size, c); // a code of a real kind is inside the table
  else
  {
    if (m_pCapture)
    {
      m_pCapture->addReal(c, value);
      return;
    }
    code(c);
    if (m_binary)
    {
      put(reinterpret_cast<const char*>(&value), 8);
      return;
    }
  }
  const std::size_t n = realText(value, precision, out);
  if (direct)
  {
    closeLine(out + n);
    return;
  }
  out[n] = '\n';
  put(spare, n + 1);
}

void KaDxfGroupWriter::writeReals(int c, const double* values, int count, int precision)
{
  if (precision < 0)
    precision = m_precision;
  // The codes of reals come in runs far more than 20 apart: the first and last real, all are.
  if (m_plainText && count >= 1 && count <= 3 && kCapacity - m_size >= 3 * 96 &&
      KaDxfGroupKind::of(c) == KaDxfGroupKind::kReal && KaDxfGroupKind::of(c + 10 * (count - 1)) == KaDxfGroupKind::kReal)
  {
    char* out = m_buf.get() + m_size;
    for (int i = 0; i < count; ++i)
    {
      out = putCodeLine(out, c + 10 * i);
      out += realText(values[i], precision, out);
      *out++ = '\n';
    }
    endAt(out);
    return;
  }
  for (int i = 0; i < count; ++i)
    writeReal(c + 10 * i, values[i], precision);
}

void KaDxfGroupWriter::writeInteger(int c, KaInt64 value)
{
  const KaDxfGroupKind::Kind kind = KaDxfGroupKind::of(c);
  if (kind == KaDxfGroupKind::kReal)
  {
    writeReal(c, static_cast<double>(value));
    return;
  }
  if (kind == KaDxfGroupKind::kString || kind == KaDxfGroupKind::kBinary)
  {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    writeString(c, std::string_view(text, static_cast<std::size_t>(end - text)));
    return;
  }
  // Counts and flags (most integers written) below 10^6, right-aligned in six columns, with their code line
  // straight into the buffer.
  if (m_plainText && value >= 0 && value < 1000000 && c >= 0 && c < KaDxfGroupKindTable::kSize &&
      kCapacity - m_size >= 32)
  {
    char* const out = putCodeLine(m_buf.get() + m_size, c);
    std::memcpy(out, "        ", 8);
    char* digit = out + 6;
    auto rest = static_cast<std::uint32_t>(value);
    do
    {
      *--digit = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest != 0);
    closeLine(out + 6);
    return;
  }
  if (m_pCapture)
  {
    m_pCapture->addInteger(c, value);
    return;
  }
  code(c);
  if (m_binary)
  {
    switch (kind)
    {
    case KaDxfGroupKind::kInt16:
    {
      const auto v = static_cast<KaInt16>(value);
      put(reinterpret_cast<const char*>(&v), 2);
      break;
    }
    case KaDxfGroupKind::kInt32:
    {
      const auto v = static_cast<KaInt32>(value);
      put(reinterpret_cast<const char*>(&v), 4);
      break;
    }
    case KaDxfGroupKind::kBool:
      putChar(value ? 1 : 0);
      break;
    default:
      put(reinterpret_cast<const char*>(&value), 8);
      break;
    }
    return;
  }
  // Right-aligned in six columns like the codes; readers trim either way.
  char line[48] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  char* const digits = line + 8;
  auto [end, ec] = std::to_chars(digits, line + 40, value);
  const std::size_t n = static_cast<std::size_t>(end - digits);
  const std::size_t pad = n < 6 ? 6 - n : 0;
  *end = '\n';
  putShort<32>(digits - pad, pad + n + 1);
}

void KaDxfGroupWriter::writeBinary(int c, std::string_view bytes)
{
  if (m_pCapture)
  {
    m_pCapture->addBytes(c, bytes);
    return;
  }
  // One group holds at most 127 bytes in ASCII files and 255 in binary ones; longer data is split.
  const std::size_t piece = m_binary ? 255 : 127;
  do
  {
    const std::string_view part = bytes.substr(0, piece);
    bytes.remove_prefix(part.size());
    code(c);
    if (m_binary)
    {
      putChar(static_cast<char>(part.size()));
      put(part.data(), part.size());
      continue;
    }
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char b : part)
    {
      putChar(kHex[b >> 4]);
      putChar(kHex[b & 15]);
    }
    putChar('\n');
  } while (!bytes.empty());
}

void KaDxfGroupWriter::writeHandle(int c, KaUInt64 handle)
{
  // Upper-case hexadecimal, no leading zeros.
  const std::size_t n = 16 - static_cast<unsigned>(__builtin_clzll(handle | 1)) / 4; // hexadecimal digits
#ifdef __SSE2__
  if (m_plainText && c >= 0 && c < KaDxfGroupKindTable::kSize && kCapacity - m_size >= 32)
  {
    char* const out = putCodeLine(m_buf.get() + m_size, c);
    // All sixteen digits of the handle moved up to its first one, in one register: the high and low
    // nibble of each byte (highest byte first) side by side, then '0' or 'A' less ten added.
    const std::uint64_t raised = __builtin_bswap64(handle << (64 - 4 * n));
    const __m128i bytes = _mm_cvtsi64_si128(static_cast<long long>(raised));
    const __m128i low = _mm_set1_epi8(0x0F);
    const __m128i nibbles = _mm_unpacklo_epi8(_mm_and_si128(_mm_srli_epi16(bytes, 4), low), _mm_and_si128(bytes, low));
    const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(nibbles, _mm_set1_epi8(9)), _mm_set1_epi8('A' - '0' - 10));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi8(_mm_add_epi8(nibbles, _mm_set1_epi8('0')), letters));
    closeLine(out + n);
    return;
  }
#endif
  writeHandleApart(c, handle, n);
}

// The other forms apart: the frequent one above then needs no frame of its own.
[[gnu::noinline]] void KaDxfGroupWriter::writeHandleApart(int c, KaUInt64 handle, std::size_t n)
{
  static constexpr char kHex[] = "0123456789ABCDEF";
  char text[24];
  for (std::size_t i = n; i-- > 0; handle >>= 4)
    text[i] = kHex[handle & 15];
  if (m_binary || m_pCapture)
  {
    writeString(c, std::string_view(text, n));
    return;
  }
  code(c);
  text[n] = '\n';
  putShort<24>(text, n + 1);
}
