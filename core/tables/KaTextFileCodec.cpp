#include "KaTextFileCodec.h"

namespace
{
bool startsWith(const std::string& bytes, const char* prefix, std::size_t n)
{
  return bytes.size() >= n && bytes.compare(0, n, prefix, n) == 0;
}

// UTF-8 when every sequence is well formed, else each byte as Latin-1.
std::wstring fromUtf8OrLatin1(const std::string& bytes, std::size_t start)
{
  std::wstring out;
  bool valid = true;
  for (std::size_t i = start; i < bytes.size() && valid;)
  {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= bytes.size())
    {
      valid = false;
      break;
    }
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= extra; ++k)
    {
      const unsigned char d = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
      if ((d & 0xC0) != 0x80)
        valid = false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      valid = false;
    out.push_back(static_cast<wchar_t>(cp));
    i += static_cast<std::size_t>(extra) + 1;
  }
  if (valid)
    return out;
  out.clear();
  for (std::size_t i = start; i < bytes.size(); ++i)
    out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i])));
  return out;
}

std::wstring fromUnits(const std::string& bytes, std::size_t start, int width, bool bigEndian)
{
  std::wstring out;
  const std::size_t w = static_cast<std::size_t>(width);
  for (std::size_t i = start; i + w <= bytes.size(); i += w)
  {
    char32_t unit = 0;
    for (std::size_t k = 0; k < w; ++k)
    {
      const unsigned char b = static_cast<unsigned char>(bytes[i + (bigEndian ? k : w - 1 - k)]);
      unit = (unit << 8) | b;
    }
    if (width == 2 && unit >= 0xD800 && unit <= 0xDBFF && i + 2 * w <= bytes.size())
    {
      const std::size_t j = i + w;
      const char32_t low = bigEndian ? (static_cast<unsigned char>(bytes[j]) << 8) | static_cast<unsigned char>(bytes[j + 1])
                                     : (static_cast<unsigned char>(bytes[j + 1]) << 8) | static_cast<unsigned char>(bytes[j]);
      if (low >= 0xDC00 && low <= 0xDFFF)
      {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += w;
      }
    }
    out.push_back(static_cast<wchar_t>(unit > 0x10FFFF ? 0xFFFD : unit));
  }
  return out;
}

void putUnit(std::string& out, char32_t unit, int width, bool bigEndian)
{
  for (int k = 0; k < width; ++k)
  {
    const int shift = 8 * (bigEndian ? width - 1 - k : k);
    out.push_back(static_cast<char>((unit >> shift) & 0xFF));
  }
}
} // namespace

KaTextFileCodec::Format KaTextFileCodec::formatOf(int encoding)
{
  switch (encoding)
  {
  case 11:
    return kUtf8Bom;
  case 21:
  case 22:
    return kUtf16Le;
  case 23:
    return kUtf16Be;
  case 31:
  case 32:
    return kUtf32Le;
  case 33:
    return kUtf32Be;
  default:
    return kUtf8;
  }
}

std::vector<KaString> KaTextFileCodec::decodeLines(const std::string& bytes, Format format)
{
  std::wstring text;
  if (startsWith(bytes, "\xFF\xFE\0\0", 4))
    text = fromUnits(bytes, 4, 4, false);
  else if (startsWith(bytes, "\0\0\xFE\xFF", 4))
    text = fromUnits(bytes, 4, 4, true);
  else if (startsWith(bytes, "\xFF\xFE", 2))
    text = fromUnits(bytes, 2, 2, false);
  else if (startsWith(bytes, "\xFE\xFF", 2))
    text = fromUnits(bytes, 2, 2, true);
  else if (startsWith(bytes, "\xEF\xBB\xBF", 3))
    text = fromUtf8OrLatin1(bytes, 3);
  else if (format == kUtf16Le || format == kUtf16Be)
    text = fromUnits(bytes, 0, 2, format == kUtf16Be);
  else if (format == kUtf32Le || format == kUtf32Be)
    text = fromUnits(bytes, 0, 4, format == kUtf32Be);
  else
    text = fromUtf8OrLatin1(bytes, 0);

  std::vector<KaString> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i)
  {
    if (i < text.size() && text[i] != L'\n' && text[i] != L'\r')
      continue;
    if (i < text.size() || start < text.size())
      lines.emplace_back(std::wstring(text, start, i - start));
    if (i + 1 < text.size() && text[i] == L'\r' && text[i + 1] == L'\n')
      ++i;
    start = i + 1;
  }
  return lines;
}

std::string KaTextFileCodec::byteOrderMark(Format format)
{
  switch (format)
  {
  case kUtf8Bom:
    return "\xEF\xBB\xBF";
  case kUtf16Le:
    return std::string("\xFF\xFE", 2);
  case kUtf16Be:
    return std::string("\xFE\xFF", 2);
  case kUtf32Le:
    return std::string("\xFF\xFE\0\0", 4);
  case kUtf32Be:
    return std::string("\0\0\xFE\xFF", 4);
  default:
    return std::string();
  }
}

std::string KaTextFileCodec::encode(const KaString& text, Format format)
{
  if (format == kUtf8 || format == kUtf8Bom)
    return text.toUtf8();
  std::string out;
  const bool bigEndian = format == kUtf16Be || format == kUtf32Be;
  const int width = format == kUtf16Le || format == kUtf16Be ? 2 : 4;
  for (wchar_t ch : text.str())
  {
    const char32_t cp = static_cast<char32_t>(ch);
    if (width == 2 && cp >= 0x10000 && cp <= 0x10FFFF)
    {
      putUnit(out, 0xD800 + ((cp - 0x10000) >> 10), 2, bigEndian);
      putUnit(out, 0xDC00 + ((cp - 0x10000) & 0x3FF), 2, bigEndian);
    }
    else
      putUnit(out, cp, width, bigEndian);
  }
  return out;
}
