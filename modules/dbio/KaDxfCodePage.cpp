/*
 * Converts text between the bytes of a DXF file, UTF-8 and the wide KaString. setUtf8 or
 * setCodePage chooses the file's encoding, the latter opening one iconv descriptor for each
 * direction; toUtf8 and fromUtf8 then use them until the next choice or the destructor closes
 * them. Characters the file's encoding cannot hold travel as \U+XXXX escapes, written by fromUtf8
 * and resolved by toUtf8. Pure ASCII skips the conversion in both directions. The descriptors keep
 * state between calls, so one object must not convert on two threads at once.
 */
#include "KaDxfCodePage.h"
#include "KaDxfGroupReader.h"
#include "KaCodePages.h"

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <iconv.h>
#include <string_view>
#include <strings.h>
#include <type_traits>

namespace
{
// iconv_open reports failure with this value and not with null; the members use null for no
// descriptor.
const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);

int hexValue(char c)
{
  return KaDxfGroupReader::hexDigit(c);
}

// Decodes one UTF-8 sequence at p (n bytes left); gives the character and moves p. U+FFFD for bad input.
char32_t nextUtf8(const unsigned char*& p, const unsigned char* end)
{
  // Reads without a test, so the caller must make sure that p is before end.
  const unsigned char c = *p++;
  if (c < 0x80)
    return c;
  int extra = 0;
  char32_t cp = 0;
  if ((c & 0xE0) == 0xC0)
  {
    extra = 1;
    cp = c & 0x1F;
  }
  else if ((c & 0xF0) == 0xE0)
  {
    extra = 2;
    cp = c & 0x0F;
  }
  else if ((c & 0xF8) == 0xF0)
  {
    extra = 3;
    cp = c & 0x07;
  }
  else
    return 0xFFFD;
  // A sequence cut off by the end of the text uses up all that is left and counts as one bad
  // character.
  if (end - p < extra)
  {
    p = end;
    return 0xFFFD;
  }
  for (int i = 0; i < extra; ++i)
  {
    // Stops at the byte that broke the sequence, so that it is read afresh: E2 41 42 gives U+FFFD,
    // then A and B.
    if ((p[i] & 0xC0) != 0x80)
    {
      p += i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  p += extra;
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0xFFFD;
  return cp;
}
} // namespace

KaDxfCodePage::KaDxfCodePage() = default;

KaDxfCodePage::~KaDxfCodePage()
{
  close();
}

void KaDxfCodePage::close()
{
  if (m_toUtf8)
    iconv_close(static_cast<iconv_t>(m_toUtf8));
  if (m_fromUtf8)
    iconv_close(static_cast<iconv_t>(m_fromUtf8));
  // Cleared so that a second close, such as the destructor's after setUtf8, does not free a
  // descriptor twice.
  m_toUtf8 = m_fromUtf8 = nullptr;
}

int KaDxfCodePage::numberOf(std::string_view dxfName)
{
  return KaCodePages::numberOf(dxfName);
}

const char* KaDxfCodePage::dxfNameOf(int number)
{
  // Both 0 and a number without a name end up as ANSI_1252, so the result is never null.
  const char* name = number != 0 ? KaCodePages::nameOf(number) : nullptr;
  return name ? name : "ANSI_1252";
}

void KaDxfCodePage::setUtf8()
{
  close();
  m_utf8 = true;
}

void KaDxfCodePage::setCodePage(int number)
{
  close();
  const char* iconvName = KaCodePages::iconvNameOf(number);
  // A page iconv has no name for is treated as number 30, the number also paired with CP1252
  // below.
  if (!iconvName || !*iconvName)
  {
    number = 30;
    iconvName = KaCodePages::iconvNameOf(number);
  }
  m_number = number;
  m_utf8 = false;
  iconv_t to = iconv_open("UTF-8", iconvName);
  iconv_t from = iconv_open(iconvName, "UTF-8");
  // The two directions are kept as a pair: if either fails to open, the other is closed and both
  // fall back to CP1252.
  if (to == kNoIconv || from == kNoIconv)
  {
    if (to != kNoIconv)
      iconv_close(to);
    if (from != kNoIconv)
      iconv_close(from);
    to = iconv_open("UTF-8", "CP1252");
    from = iconv_open("CP1252", "UTF-8");
    m_number = 30;
  }
  // If the fallback fails too, null makes toUtf8 read the bytes as UTF-8 and fromUtf8 write
  // escapes for what is not ASCII.
  m_toUtf8 = to == kNoIconv ? nullptr : to;
  m_fromUtf8 = from == kNoIconv ? nullptr : from;
}

void KaDxfCodePage::appendUtf8(std::string& out, char32_t c)
{
  if (c < 0x80)
    out += static_cast<char>(c);
  else if (c < 0x800)
  {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  else if (c < 0x10000)
  {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  else
  {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Replaces each \U+ followed by four hex digits with its character. In A\U+00B0 the escape starts
// at 1 and 1 + 7 fits the length 8, so A is copied, the value 176 becomes the bytes C2 B0, and
// from moves to 8.
void KaDxfCodePage::decodeEscapes(std::string& text)
{
  std::size_t at = text.find("\\U+");
  if (at == std::string::npos)
    return;
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  while (at != std::string::npos)
  {
    int v = 0;
    bool ok = at + 7 <= text.size();
    for (std::size_t i = 0; ok && i < 4; ++i)
    {
      const int h = hexValue(text[at + 3 + i]);
      ok = h >= 0;
      v = v * 16 + h;
    }
    // A zero value stays as spelled, which keeps a NUL character out of the text.
    if (ok && v != 0)
    {
      out.append(text, from, at - from);
      appendUtf8(out, static_cast<char32_t>(v));
      from = at + 7;
    }
    // After a failed escape the search moves by one character only, as another may begin among the
    // expected digits: in \U+0\U+0041 the second one is still found.
    at = text.find("\\U+", ok ? at + 7 : at + 1);
  }
  out.append(text, from, std::string::npos);
  text.swap(out);
}

// Gives the number of U+FFFD characters put in for input that could not be read.
std::size_t KaDxfCodePage::toUtf8(std::string_view fileText, std::string& out)
{
  out.clear();
  std::size_t replaced = 0;
  bool ascii = true;
  for (unsigned char c : fileText)
    if (c >= 0x80)
    {
      ascii = false;
      break;
    }
  if (ascii)
    out.assign(fileText);
  else if (m_utf8 || !m_toUtf8)
  {
    // Keep only well-formed UTF-8.
    const auto* p = reinterpret_cast<const unsigned char*>(fileText.data());
    const auto* end = p + fileText.size();
    while (p < end)
    {
      const unsigned char* at = p;
      const char32_t c = nextUtf8(p, end);
      // U+FFFD spelled out in the file is kept, not counted.
      if (c == 0xFFFD && !(p - at == 3 && at[0] == 0xEF && at[1] == 0xBF && at[2] == 0xBD))
        ++replaced;
      appendUtf8(out, c);
    }
  }
  else
  {
    iconv_t cd = static_cast<iconv_t>(m_toUtf8);
    // Puts the descriptor back in its initial state, which the previous text may have left
    // changed.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.resize(fileText.size() * 4 + 4);
    char* in = const_cast<char*>(fileText.data());
    std::size_t inLeft = fileText.size();
    char* dst = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0)
    {
      // On an error iconv has already moved in and dst past what it converted, so the loop
      // replaces one byte and resumes behind it.
      if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<std::size_t>(-1))
        break;
      if (errno == E2BIG || outLeft < 3)
        break; // cannot happen with four bytes per input byte
      // A byte the code page does not map: replace it and go on.
      *dst++ = static_cast<char>(0xEF);
      *dst++ = static_cast<char>(0xBF);
      *dst++ = static_cast<char>(0xBD);
      outLeft -= 3;
      ++replaced;
      ++in;
      --inLeft;
    }
    // outLeft is the unused room, so this cuts the buffer to the bytes written.
    out.resize(out.size() - outLeft);
  }
  // Escapes wait until the text is UTF-8, where the byte 5C is always a backslash; in double-byte
  // pages such as Shift-JIS it can be the second half of a character.
  if (out.find('\\') != std::string::npos)
    decodeEscapes(out);
  return replaced;
}

void KaDxfCodePage::fromUtf8(std::string_view utf8, std::string& out)
{
  out.clear();
  bool ascii = true;
  for (unsigned char c : utf8)
    if (c >= 0x80)
    {
      ascii = false;
      break;
    }
  if (ascii || m_utf8)
  {
    out.assign(utf8);
    return;
  }
  iconv_t cd = static_cast<iconv_t>(m_fromUtf8);
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  out.reserve(utf8.size() + 8);
  while (p < end)
  {
    if (*p < 0x80)
    {
      out += static_cast<char>(*p++);
      continue;
    }
    const unsigned char* start = p;
    const char32_t c = nextUtf8(p, end);
    bool done = false;
    // U+FFFD, whether from bad input or spelled in the text, is not offered to iconv and goes out
    // as an escape.
    if (cd && c != 0xFFFD)
    {
      char buf[8];
      char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(start));
      std::size_t inLeft = static_cast<std::size_t>(p - start);
      char* dst = buf;
      std::size_t outLeft = sizeof buf;
      // Each character is converted on its own, so one that failed must not affect the next.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0)
      {
        out.append(buf, static_cast<std::size_t>(dst - buf));
        done = true;
      }
    }
    if (!done)
    {
      char esc[16];
      // The escape has four digits: with CP1252, U+4E2D goes out as \U+4E2D, while a character
      // above U+FFFF becomes \U+FFFD.
      std::snprintf(esc, sizeof esc, "\\U+%04X", static_cast<unsigned>(c > 0xFFFF ? 0xFFFD : c));
      out += esc;
    }
  }
}

KaString KaDxfCodePage::toKaString(std::string_view utf8)
{
  std::wstring w;
  toWide(utf8, w);
  return KaString(std::move(w));
}

namespace
{
// Whether every byte is below 0x80: a word at a time, a text shorter than a word in overlapping halves or
// its first, middle and last bytes.
bool isAscii(std::string_view text)
{
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const char* p = text.data();
  const std::size_t n = text.size();
  // The word argument only gives the type to load; memcpy allows any alignment.
  auto load = [](const char* at, auto word) {
    std::memcpy(&word, at, sizeof word);
    return static_cast<std::uint64_t>(word);
  };
  if (n >= 8)
  {
    // The last eight bytes come first and may overlap the loop's: for 20 bytes the loads start at
    // 12, 0 and 8, so no byte loop is needed for the rest.
    std::uint64_t any = load(p + n - 8, std::uint64_t());
    for (std::size_t i = 0; i + 8 < n; i += 8)
      any |= load(p + i, std::uint64_t());
    return (any & kHigh) == 0;
  }
  if (n >= 4)
    return ((load(p, std::uint32_t()) | load(p + n - 4, std::uint32_t())) & kHigh) == 0;
  // For three bytes the places are 0, 1 and 2, for one byte 0 each time. An empty text is settled
  // before p[0] is read.
  return n == 0 || ((static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) |
                     static_cast<unsigned char>(p[n - 1])) & 0x80) == 0;
}

// Widens the ASCII bytes from the start of p (size of them) into out, a word at a time; gives how many it
// widened: size, or the place of the first byte that is no ASCII. Out has room for size characters.
std::size_t widenAscii(const unsigned char* p, std::size_t size, wchar_t* out)
{
  std::size_t n = 0;
#if defined(__SSE2__)
  // The stores below write four-byte lanes straight into wchar_t.
  static_assert(sizeof(wchar_t) == 4);
  const __m128i zero = _mm_setzero_si128();
  // Eight bytes from at widened to out + at, when all are ASCII.
  auto widen8 = [&](std::size_t at) {
    // Each byte becomes the low half of a 16-bit lane with its top bit intact, so the mask still
    // shows a byte that is not ASCII.
    const __m128i bytes = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + at)), zero);
    if (_mm_movemask_epi8(bytes) != 0)
      return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi16(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at + 4), _mm_unpackhi_epi16(bytes, zero));
    return true;
  };
  for (; size - n >= 16; n += 16)
  {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n));
    if (_mm_movemask_epi8(bytes) != 0)
      break;
    const __m128i low = _mm_unpacklo_epi8(bytes, zero);
    const __m128i high = _mm_unpackhi_epi8(bytes, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n), _mm_unpacklo_epi16(low, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n + 4), _mm_unpackhi_epi16(low, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n + 8), _mm_unpacklo_epi16(high, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n + 12), _mm_unpackhi_epi16(high, zero));
  }
  if (size - n >= 8 && widen8(n))
    n += 8;
  // The last eight bytes, overlapping those done.
  if (n < size && size >= 8 && size - n < 8 && widen8(size - 8))
    n = size;
#endif
  // Finishes short texts, and finds the exact place of the first non-ASCII byte after a block was
  // refused.
  while (n < size && p[n] < 0x80)
  {
    out[n] = static_cast<wchar_t>(p[n]);
    ++n;
  }
  return n;
}
} // namespace

void KaDxfCodePage::toWide(std::string_view utf8, std::wstring& w)
{
  // Runs for every text an object reads, most of it short ASCII into a string without room (a new one):
  // made in one piece from the bytes, as growing the string and then filling it took twice as long.
  const std::size_t size = utf8.size();
  const auto* const p = reinterpret_cast<const unsigned char*>(utf8.data());
  if (size > w.capacity() && isAscii(utf8))
  {
    w = std::wstring(p, p + size);
    return;
  }
  // One character per byte is the most UTF-8 can give, so this is room enough for widenAscii.
  w.resize(size);
  const std::size_t n = widenAscii(p, size, w.data());
  if (n == size)
    return;
  // Drops the unused room before appending: 61 C3 A9 has size 3 and n 1, and ends as two
  // characters.
  w.resize(n);
  const unsigned char* at = p + n;
  const unsigned char* const end = p + size;
  while (at < end)
    w += static_cast<wchar_t>(nextUtf8(at, end));
}

void KaDxfCodePage::fromKaString(const KaString& s, std::string& out)
{
  const std::wstring& w = s.str();
  out.resize(w.size());
  std::size_t n = 0;
  // wchar_t is signed on some platforms, where a negative value would otherwise pass as ASCII.
  while (n < w.size() && static_cast<std::make_unsigned_t<wchar_t>>(w[n]) < 0x80)
  {
    out[n] = static_cast<char>(w[n]);
    ++n;
  }
  out.resize(n);
  for (wchar_t c : std::wstring_view(w).substr(n))
  {
    const auto u = static_cast<char32_t>(c);
    // Surrogates and values above U+10FFFF have no valid UTF-8 form, so they become U+FFFD.
    appendUtf8(out, u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF) ? char32_t(0xFFFD) : u);
  }
}
