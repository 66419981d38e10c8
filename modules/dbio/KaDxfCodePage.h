#ifndef KA_DXF_CODE_PAGE_H
#define KA_DXF_CODE_PAGE_H

#include "KaString.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Text of a DXF file to and from UTF-8, the form every string is carried in between reading and
// writing. Files before 2007 hold their drawing's code page and spell other characters as \U+XXXX;
// later files hold UTF-8. Conversions go through glibc's iconv; plain ASCII passes untouched.
class KaDxfCodePage
{
public:
  KaDxfCodePage();
  ~KaDxfCodePage();
  KaDxfCodePage(const KaDxfCodePage&) = delete;
  KaDxfCodePage& operator=(const KaDxfCodePage&) = delete;

  // The drawing's code page number for a $DWGCODEPAGE name (case ignored); -1 when unknown.
  static int numberOf(std::string_view dxfName);
  // The $DWGCODEPAGE name of a number; "ANSI_1252" for an unknown number.
  static const char* dxfNameOf(int number);

  // Chooses the file's encoding: UTF-8, or the code page (ANSI_1252 when iconv does not know it).
  void setUtf8();
  void setCodePage(int number);
  bool isUtf8() const { return m_utf8; }
  int number() const { return m_number; }

  // True when the text needs no work: ASCII without a backslash. Inline: asked of every text group.
  static bool isPlain(std::string_view text)
  {
    // Eight bytes at a time, a byte of 0x80 or more or a backslash in any of them shown by its word's high
    // bits; a text of eight bytes or more ends with its last eight, overlapping those looked at.
    const char* p = text.data();
    const std::size_t n = text.size();
    if (n >= 8)
    {
      for (std::size_t i = 0; i + 8 < n; i += 8)
        if (!plainWord(load8(p + i)))
          return false;
      return plainWord(load8(p + n - 8));
    }
    // Shorter text in one word too: two four-byte halves that may overlap, or its first, middle and last
    // bytes (every byte of one to three); the bytes left zero are plain.
    if (n >= 4)
      return plainWord(load4(p) | std::uint64_t(load4(p + n - 4)) << 32);
    if (n == 0)
      return true;
    return plainWord(std::uint64_t(static_cast<unsigned char>(p[0])) |
                     std::uint64_t(static_cast<unsigned char>(p[n / 2])) << 8 |
                     std::uint64_t(static_cast<unsigned char>(p[n - 1])) << 16);
  }
  // File text to UTF-8, with \U+XXXX escapes turned into their characters. Invalid bytes become U+FFFD;
  // gives how many sequences were replaced so.
  std::size_t toUtf8(std::string_view fileText, std::string& out);
  // The name of the file's encoding for messages: "UTF-8" or the $DWGCODEPAGE name.
  const char* name() const { return m_utf8 ? "UTF-8" : dxfNameOf(m_number); }
  // UTF-8 to file text: UTF-8 unchanged for UTF-8 files, else the code page with \U+XXXX for the rest.
  void fromUtf8(std::string_view utf8, std::string& out);

  static void appendUtf8(std::string& out, char32_t c);
  // UTF-8 to the core's 32-bit strings and back; malformed sequences become U+FFFD.
  static KaString toKaString(std::string_view utf8);
  // The same into a string the caller keeps (its room used again).
  static void toWide(std::string_view utf8, std::wstring& out);
  static void fromKaString(const KaString& s, std::string& out);

private:
  static std::uint64_t load8(const char* p)
  {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  }
  static std::uint32_t load4(const char* p)
  {
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
  }
  static bool plainWord(std::uint64_t w)
  {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    const std::uint64_t x = w ^ (kOnes * '\\'); // a zero byte where a backslash stands
    return ((w | ((x - kOnes) & ~x)) & kHigh) == 0;
  }
  void close();
  static void decodeEscapes(std::string& text);

  bool m_utf8 = true;
  int m_number = 30;
  void* m_toUtf8 = nullptr;   // iconv_t
  void* m_fromUtf8 = nullptr; // iconv_t
};

#endif
