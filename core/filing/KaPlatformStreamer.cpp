/*
 * Turns numbers into little-endian bytes and back, and copies 16-bit text between byte arrays and
 * strings. The integer calls go through two templates that work by shifting; single doubles use
 * the same templates on their 64-bit pattern. The two- and three-double calls move one block
 * instead and rely on the target's own byte order. No state is kept: the stream or the caller's
 * cursor holds the position.
 */
#include "KaPlatformStreamer.h"
#include "KaError.h"
#include "KaStreamBuf.h"

#include <cstring>
#include <type_traits>

namespace
{
// Builds the value from the highest byte down in an unsigned type, then casts to T. Bytes 34 12
// give 0x12, then 0x1234; bytes FF FF give -1 as KaInt16 and 65535 as KaUInt16.
template <class T>
T readLittleEndian(KaStreamBuf* pStream)
{
  KaUInt8 bytes[sizeof(T)];
  pStream->getBytes(bytes, sizeof(T));
  std::make_unsigned_t<T> value = 0;
  for (std::size_t i = sizeof(T); i-- > 0;)
    value = static_cast<std::make_unsigned_t<T>>((value << 8) | bytes[i]);
  return static_cast<T>(value);
}

template <class T>
void writeLittleEndian(KaStreamBuf* pStream, T value)
{
  // Unsigned, so the right shift brings in zeros for negative values too.
  auto u = static_cast<std::make_unsigned_t<T>>(value);
  KaUInt8 bytes[sizeof(T)];
  for (std::size_t i = 0; i < sizeof(T); ++i, u = static_cast<decltype(u)>(u >> 8))
    bytes[i] = static_cast<KaUInt8>(u);
  pStream->putBytes(bytes, sizeof(T));
}

// Exponent field 0 or 0x7FF gives 0.0, so negative zero loses its sign. 1.0 has the exponent field
// 0x3FF and passes unchanged.
double checkedDouble(KaUInt64 bits)
{
  const KaUInt64 exponent = (bits >> 52) & 0x7FF;
  if (exponent == 0 || exponent == 0x7FF)
    return 0.0;
  double value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

// Writing makes no check: an infinity is stored as it is and becomes 0.0 only when read back.
KaUInt64 bitsOf(double value)
{
  KaUInt64 bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}
} // namespace

KaInt16 KaPlatformStreamer::rdInt16(KaStreamBuf* pStream)
{
  return readLittleEndian<KaInt16>(pStream);
}

KaUInt16 KaPlatformStreamer::rdUInt16(KaStreamBuf* pStream)
{
  return readLittleEndian<KaUInt16>(pStream);
}

KaInt32 KaPlatformStreamer::rdInt32(KaStreamBuf* pStream)
{
  return readLittleEndian<KaInt32>(pStream);
}

KaUInt32 KaPlatformStreamer::rdUInt32(KaStreamBuf* pStream)
{
  return readLittleEndian<KaUInt32>(pStream);
}

KaInt64 KaPlatformStreamer::rdInt64(KaStreamBuf* pStream)
{
  return readLittleEndian<KaInt64>(pStream);
}

double KaPlatformStreamer::rdDouble(KaStreamBuf* pStream)
{
  return checkedDouble(readLittleEndian<KaUInt64>(pStream));
}

void KaPlatformStreamer::rd2Doubles(KaStreamBuf* pStream, double* pValues)
{
  KaUInt8 bytes[16];
  // The whole block is read before pValues is touched, so a read that throws leaves the caller's
  // values alone.
  pStream->getBytes(bytes, sizeof(bytes));
  for (int i = 0; i < 2; ++i)
  {
    KaUInt64 bits;
    std::memcpy(&bits, bytes + 8 * i, 8);
    pValues[i] = checkedDouble(bits);
  }
}

void KaPlatformStreamer::rd3Doubles(KaStreamBuf* pStream, double* pValues)
{
  KaUInt8 bytes[24];
  pStream->getBytes(bytes, sizeof(bytes));
  for (int i = 0; i < 3; ++i)
  {
    KaUInt64 bits;
    std::memcpy(&bits, bytes + 8 * i, 8);
    pValues[i] = checkedDouble(bits);
  }
}

void KaPlatformStreamer::wrInt16(KaStreamBuf* pStream, KaInt16 value)
{
  writeLittleEndian(pStream, value);
}

void KaPlatformStreamer::wrInt32(KaStreamBuf* pStream, KaInt32 value)
{
  writeLittleEndian(pStream, value);
}

void KaPlatformStreamer::wrInt64(KaStreamBuf* pStream, KaInt64 value)
{
  writeLittleEndian(pStream, value);
}

void KaPlatformStreamer::wrDouble(KaStreamBuf* pStream, double value)
{
  writeLittleEndian(pStream, bitsOf(value));
}

void KaPlatformStreamer::wr2Doubles(KaStreamBuf* pStream, const double* pValues)
{
  // The target is little-endian, so the doubles' own bytes are the stored form.
  pStream->putBytes(pValues, 16);
}

void KaPlatformStreamer::wr3Doubles(KaStreamBuf* pStream, const double* pValues)
{
  pStream->putBytes(pValues, 24);
}

KaString KaPlatformStreamer::getUnicodeStrFromBuffer(const KaUInt8*& pCursor, const KaUInt8* pEnd, int count)
{
  if (count < -1)
    throw KaError(eInvalidInput, KaString(L"unit count"));
  // Whole units only: 5 bytes left give room for 2. A cursor at or past the end gives 0 instead of
  // a wrapped difference.
  const std::size_t room = pEnd > pCursor ? static_cast<std::size_t>(pEnd - pCursor) / 2 : 0;
  std::size_t n = static_cast<std::size_t>(count);
  std::size_t consumed = n;
  if (count == -1)
  {
    n = 0;
    while (n < room && (pCursor[2 * n] | pCursor[2 * n + 1]) != 0)
      ++n;
    if (n == room)
      throw KaError(eEndOfFile, KaString(L"text without its terminator"));
    // The terminator is skipped but not returned: bytes 41 00 00 00 give n = 1 and consumed = 2,
    // so the cursor moves 4 bytes.
    consumed = n + 1;
  }
  else if (n > room)
    throw KaError(eEndOfFile, KaString(L"unit count beyond the buffer"));
  std::wstring text(n, L'\0');
  for (std::size_t i = 0; i < n; ++i)
    text[i] = static_cast<wchar_t>(pCursor[2 * i] | (pCursor[2 * i + 1] << 8));
  // Moved last, so a failed call leaves the cursor where it was.
  pCursor += 2 * consumed;
  return KaString(std::move(text));
}

int KaPlatformStreamer::putUnicodeStrToBuffer(KaUInt8*& pCursor, const KaUInt8* pEnd, const KaString& text)
{
  const std::wstring& units = text.str();
  const std::size_t room = pEnd > pCursor ? static_cast<std::size_t>(pEnd - pCursor) / 2 : 0;
  if (units.size() > room)
    throw KaError(eBufferTooSmall);
  for (wchar_t ch : units)
  {
    *pCursor++ = static_cast<KaUInt8>(ch);
    *pCursor++ = static_cast<KaUInt8>(static_cast<KaUInt32>(ch) >> 8);
  }
  return static_cast<int>(units.size());
}
