#include "KaDxfGroupReader.h"

#include <algorithm>
#include <charconv>
#include <cstring>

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
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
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
  m_buf.resize(kBufferSize);
  fill(kBinarySentinelSize + 2);
  if (m_end - m_pos >= kBinarySentinelSize &&
      std::memcmp(m_buf.data() + m_pos, kBinarySentinel, kBinarySentinelSize) == 0)
  {
    m_binary = true;
    m_pos += kBinarySentinelSize;
    // The first group is 0 "SECTION": a zero byte after the first code byte means two-byte codes.
    m_longCodes = m_end - m_pos >= 2 && m_buf[m_pos + 1] == 0;
  }
  else if (m_end - m_pos >= 3 && std::memcmp(m_buf.data() + m_pos, "\xEF\xBB\xBF", 3) == 0)
    m_pos += 3; // a byte-order mark some writers put first
}

bool KaDxfGroupReader::fill(std::size_t need)
{
  if (m_end - m_pos >= need)
    return true;
  if (m_pos > 0)
  {
    std::memmove(m_buf.data(), m_buf.data() + m_pos, m_end - m_pos);
    m_consumedBefore += m_pos;
    m_end -= m_pos;
    m_pos = 0;
  }
  while (m_end < m_buf.size() && m_streamLeft > 0)
  {
    const std::size_t chunk = static_cast<std::size_t>(std::min<KaUInt64>(m_buf.size() - m_end, m_streamLeft));
    m_pStream->getBytes(m_buf.data() + m_end, static_cast<KaUInt32>(chunk));
    m_end += chunk;
    m_streamLeft -= chunk;
    if (m_end - m_pos >= need)
      break;
  }
  return m_end - m_pos >= need;
}

KaString KaDxfGroupReader::where() const
{
  KaString s;
  if (m_binary)
    s.format(L"byte offset %llu", static_cast<unsigned long long>(m_groupStart));
  else
    s.format(L"line %llu", static_cast<unsigned long long>(m_groupStart));
  return s;
}

void KaDxfGroupReader::fail(const char* what) const
{
  throw KaError(eInvalidDrawing, KaString(what) + L" at " + where());
}

bool KaDxfGroupReader::readLine(std::string_view& line)
{
  for (;;)
  {
    const char* start = m_buf.data() + m_pos;
    const void* nl = std::memchr(start, '\n', m_end - m_pos);
    if (nl)
    {
      const auto* p = static_cast<const char*>(nl);
      line = std::string_view(start, static_cast<std::size_t>(p - start));
      if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
      m_pos += static_cast<std::size_t>(p - start) + 1;
      ++m_line;
      return true;
    }
    if (m_streamLeft == 0)
    {
      if (m_pos == m_end)
        return false;
      line = std::string_view(start, m_end - m_pos);
      if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
      m_pos = m_end;
      ++m_line;
      return true;
    }
    const std::size_t have = m_end - m_pos;
    if (have >= m_buf.size())
    {
      m_groupStart = m_line + 1;
      fail("Line longer than the reader's buffer");
    }
    fill(have + 1);
  }
}

bool KaDxfGroupReader::next()
{
  if (m_pushedBack)
  {
    m_pushedBack = false;
    return true;
  }
  for (;;)
  {
    const bool got = m_binary ? nextBinary() : nextAscii();
    if (!got)
      return false;
    if (m_code != 999)
      return true;
  }
}

bool KaDxfGroupReader::nextAscii()
{
  std::string_view line;
  // Blank lines between groups are tolerated only at the very end of the data.
  if (!readLine(line))
    return false;
  m_groupStart = m_line;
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
  int code = 0;
  auto [ptr, ec] = std::from_chars(codeText.data(), codeText.data() + codeText.size(), code);
  if (ec != std::errc() || ptr != codeText.data() + codeText.size())
    fail("Invalid group code");
  if (code < -32768 || code > 32767)
    fail("Group code out of range");
  m_code = code;
  m_kind = KaDxfGroupKind::of(code);
  if (!readLine(line))
    throw KaError(eEndOfFile, KaString(L"Group without a value at ") + where());
  parseAsciiValue(line);
  return true;
}

void KaDxfGroupReader::parseAsciiValue(std::string_view line)
{
  switch (m_kind)
  {
  case KaDxfGroupKind::kString:
    m_text = line;
    return;
  case KaDxfGroupKind::kReal:
  {
    std::string_view t = trim(line);
    if (!t.empty() && t.front() == '+')
      t.remove_prefix(1);
    double v = 0.0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec == std::errc::result_out_of_range)
      v = 0.0; // denormals and overflows: keep going with a neutral value
    else if (ec != std::errc() || ptr != t.data() + t.size())
    {
      if (t.empty())
        v = 0.0; // some writers leave a real empty
      else
        fail("Invalid real number");
    }
    m_real = v;
    m_text = t;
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
    std::string_view t = trim(line);
    if (!t.empty() && t.front() == '+')
      t.remove_prefix(1);
    KaInt64 v = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || ptr != t.data() + t.size())
    {
      // Some writers spell integers as reals.
      double d = 0.0;
      auto [p2, ec2] = std::from_chars(t.data(), t.data() + t.size(), d);
      if (t.empty())
        v = 0;
      else if (ec2 != std::errc() || p2 != t.data() + t.size() || !(d > -9.2e18 && d < 9.2e18))
        fail("Invalid integer");
      else
        v = static_cast<KaInt64>(d);
    }
    m_integer = v;
    m_text = t;
    return;
  }
  }
}

const char* KaDxfGroupReader::take(std::size_t n)
{
  if (!fill(n))
    throw KaError(eEndOfFile, KaString(L"Data ends inside a group at ") + where());
  const char* p = m_buf.data() + m_pos;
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
  switch (m_kind)
  {
  case KaDxfGroupKind::kString:
  {
    // A zero-terminated string that must fit the buffer.
    for (;;)
    {
      const char* start = m_buf.data() + m_pos;
      const void* z = std::memchr(start, 0, m_end - m_pos);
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
      if (have >= m_buf.size())
        fail("String longer than the reader's buffer");
      fill(have + 1);
    }
  }
  case KaDxfGroupKind::kReal:
    m_real = loadLE<double>(take(8));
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
