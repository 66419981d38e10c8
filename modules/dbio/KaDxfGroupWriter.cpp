#include "KaDxfGroupWriter.h"
#include "KaDxfGroupReader.h"

#include <charconv>
#include <cmath>
#include <cstring>

KaDxfGroupWriter::KaDxfGroupWriter(KaStreamBuf* pStream, bool binary, bool longCodes)
    : m_pStream(pStream), m_binary(binary), m_longCodes(longCodes)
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
  if (m_size)
    m_pStream->putBytes(m_buf.get(), static_cast<KaUInt32>(m_size));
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

void KaDxfGroupWriter::code(int code)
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
  // Codes are right-aligned in three columns, as every reader expects of ASCII files.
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
  bool bad = false;
  for (char ch : text)
    bad |= ch == '\r' || ch == '\n';
  if (!bad)
    put(text.data(), text.size());
  else
    for (char ch : text)
      putChar(ch == '\r' || ch == '\n' ? ' ' : ch);
  putChar('\n');
}

void KaDxfGroupWriter::writeReal(int c, double value, int precision)
{
  const KaDxfGroupKind::Kind kind = KaDxfGroupKind::of(c);
  if (kind != KaDxfGroupKind::kReal)
  {
    writeInteger(c, std::isfinite(value) ? static_cast<KaInt64>(value) : 0);
    return;
  }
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
  if (!std::isfinite(value))
    value = 0.0; // no reader takes "nan" or "inf"
  if (precision < 0)
    precision = m_precision;
  // Zero and small whole numbers (most coordinates of many drawings) read the same either way: the
  // general form keeps five digits unexponented from a precision of 5, the shortest form up to 99999.
  if (value == std::trunc(value) && std::fabs(value) < 1e5 && (precision <= 0 || precision >= 5))
  {
    char text[16];
    std::size_t n = 0;
    if (std::signbit(value))
      text[n++] = '-';
    auto [end, ec] = std::to_chars(text + n, text + sizeof text, static_cast<int>(std::fabs(value)));
    n = static_cast<std::size_t>(end - text);
    text[n++] = '.';
    text[n++] = '0';
    text[n++] = '\n';
    put(text, n);
    return;
  }
  char text[64];
  std::to_chars_result r;
  if (precision > 0 && precision < 16)
    r = std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
  else
    r = std::to_chars(text, text + sizeof text, value);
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
  put(text, n);
  putChar('\n');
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
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  const std::size_t n = static_cast<std::size_t>(end - text);
  // Right-aligned in six columns like the codes; readers trim either way.
  for (std::size_t i = n; i < 6; ++i)
    putChar(' ');
  put(text, n);
  putChar('\n');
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
  char text[24];
  auto [end, ec] = std::to_chars(text, text + sizeof text, handle, 16);
  for (char* p = text; p < end; ++p)
    if (*p >= 'a' && *p <= 'f')
      *p = static_cast<char>(*p - 'a' + 'A');
  writeString(c, std::string_view(text, static_cast<std::size_t>(end - text)));
}
