#include "KaDwgStream.h"
#include "KaAnsiString.h"
#include "KaBitBinaryData.h"
#include "KaDbAuditInfo.h"
#include "KaDbFilerController.h"
#include "KaError_DwgObjectImproperlyRead.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

KA_RX_DEFINE_TABLE_MEMBERS(KaDwgStream, KaDbDwgFiler, KA_RX_NO_CONSTRUCTOR);

namespace
{
constexpr KaUInt32 kInitialBytes = 4096;
// Bytes cleared ahead of the last one written when the room grows.
constexpr KaUInt64 kStretch = 256;

KaUInt64 bitsOf(double value)
{
  KaUInt64 bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}
} // namespace

KaDwgStream::~KaDwgStream() = default;

[[noreturn]] void KaDwgStream::improperlyRead()
{
  throw KaError_DwgObjectImproperlyRead();
}

[[noreturn]] void KaDwgStream::outOfRange()
{
  throw KaError(eOutOfRange);
}

// Opening and positions

void KaDwgStream::openR(KaBinaryData* pData)
{
  const KaUInt64 nBytes = pData ? pData->length() : 0;
  openRead(pData, pData ? pData->getPtr() : nullptr, nBytes * 8, nBytes);
}

void KaDwgStream::openR(KaBitBinaryData* pData)
{
  const KaUInt64 nBytes = pData ? pData->length() : 0;
  // A bit size that claims more than the bytes hold reads only the bytes.
  openRead(pData, pData ? pData->getPtr() : nullptr, pData ? std::min<KaUInt64>(pData->bitSize(), nBytes * 8) : 0, nBytes);
}

void KaDwgStream::openW(KaBinaryData* pData)
{
  if (!pData)
    throw KaError(eNullObjectPointer, KaString(L"bit stream array"));
  m_bWriteMode = true;
  m_nBitLength = 0;
  m_nLoadable = 0;
  m_nFastEnd = 0;
  m_pData = pData;
  // Room only: the bytes are cleared as the stream reaches them (clearing the whole room for each
  // object was a fifth of a DWG save).
  if (pData->isEmpty())
  {
    pData->reserve(kInitialBytes);
    pData->setGrowLength(-100);
  }
  // A caller's bytes are written over in place: made the array's own once here. The room past its
  // length is known from the first write past it.
  m_pRoom = pData->asArrayPtr();
  m_nRoom = pData->length();
  m_nCapacity = 0;
  m_nCleared = 0;
  m_pRead = m_pRoom;
  setPosition(0);
}

void KaDwgStream::close()
{
  if (!m_bWriteMode || !m_pData)
    return;
  const KaUInt64 nBytes = (m_nPos + 7) / 8;
  m_pData->resize(static_cast<KaBinaryData::size_type>(nBytes), 0);
  // The array is the caller's again: nothing more is written into it or read from it.
  m_pData = nullptr;
  m_pRead = nullptr;
  forgetRoom();
  m_nBitLength = 0;
  m_nLoadable = 0;
  m_nFastEnd = 0;
  setPosition(0);
}

KaDb::FilerType KaDwgStream::filerType() const
{
  return KaDb::kCopyFiler;
}

KaDb::DwgVersion KaDwgStream::dwgVersion(KaDb::MaintReleaseVer* pMaintReleaseVer) const
{
  if (pMaintReleaseVer)
    *pMaintReleaseVer = KaDb::kMReleaseCurrent;
  return KaDb::kDHL_2018;
}

void KaDwgStream::needBits(KaUInt64 nBits) const
{
  if (!fits(nBits))
    improperlyRead();
}

void KaDwgStream::raiseLength()
{
  if (m_nPos > m_nBitLength)
    m_nBitLength = m_nPos;
}

// Inside the array's own room its bytes stay where they are, only its length moves. The bytes ahead
// are cleared a stretch at a time (clearing each byte as it was reached was a sixth of the bit writes
// of a save); bytes past the length are the stream's own until it is closed.
KaUInt8* KaDwgStream::extendTo(KaUInt64 nLast)
{
  if (nLast >= m_nCapacity)
    return growTo(nLast);
  if (nLast >= m_nCleared)
  {
    const KaUInt64 from = std::max(m_nRoom, m_nCleared);
    const KaUInt64 to = std::min(m_nCapacity, nLast + kStretch);
    std::memset(m_pRoom + from, 0, static_cast<std::size_t>(to - from));
    m_nCleared = to;
  }
  // The length moves to the end of the cleared stretch too (moving it to each byte as it was reached was a
  // tenth of a save's bit writes): the bytes past the last one written are zeros, and closing cuts the array
  // to the position.
  m_nRoom = std::max(nLast + 1, m_nCleared);
  m_pData->resize(static_cast<KaBinaryData::size_type>(m_nRoom));
  return m_pRoom;
}

KaUInt8* KaDwgStream::growTo(KaUInt64 nLast)
{
  if (!m_bWriteMode || !m_pData)
    throw KaError(eNotOpenForWrite, KaString(L"bit stream"));
  const KaUInt64 old = m_pData->length();
  if (nLast >= old)
  {
    if (nLast >= std::numeric_limits<KaBinaryData::size_type>::max())
      throw KaError(eOutOfMemory, KaString(L"bit stream size"));
    // Bytes need no construction: the new ones are cleared in one step, with a stretch after them as extendTo
    // clears (an object's streams start empty: a stretch here spares most of them a second call).
    const KaUInt64 room = m_pData->physicalLength();
    const KaUInt64 to = nLast < room ? std::min(room, nLast + kStretch) : nLast + 1;
    m_pData->resize(static_cast<KaBinaryData::size_type>(to));
    KaUInt8* p = m_pData->asArrayPtr();
    std::memset(p + old, 0, static_cast<std::size_t>(to - old));
  }
  m_pRoom = m_pData->asArrayPtr();
  m_nRoom = m_pData->length();
  m_nCapacity = m_pData->physicalLength();
  m_nCleared = m_nRoom;
  m_pRead = m_pRoom;
  return m_pRoom;
}

// Bits and bytes

// Near the end of the loadable bytes the window is put together byte by byte.
KaUInt64 KaDwgStream::takeBitsStepwise(unsigned nBits)
{
  if (!fits(nBits))
    improperlyRead();
  const KaUInt64 pos = m_nPos;
  const KaUInt8* p = m_pRead + (pos >> 3);
  KaUInt64 window = 0;
  const KaUInt64 nBytes = (m_nBitLength + 7) / 8 - (pos >> 3);
  for (unsigned i = 0; i < 8 && i < nBytes; ++i)
    window |= KaUInt64(p[i]) << (56 - 8 * i);
  m_nPos = pos + nBits;
  return (window << (pos & 7)) >> (64 - nBits);
}

KaUInt8 KaDwgStream::rdBits(unsigned nBits)
{
  return nBits == 0 ? 0 : static_cast<KaUInt8>(takeBits(nBits));
}

// Any count of bits (none, or more than a byte: the high ones are written as zeros), one at a time.
void KaDwgStream::wrBitsOneByOne(KaUInt8 value, unsigned nBits)
{
  for (unsigned i = nBits; i-- > 0;)
  {
    const KaUInt64 byte = m_nPos >> 3;
    KaUInt8* p = writableUpTo(byte) + byte;
    const unsigned mask = 0x80u >> (m_nPos & 7);
    if (i < 8 && ((value >> i) & 1))
      *p = static_cast<KaUInt8>(*p | mask);
    else
      *p = static_cast<KaUInt8>(*p & ~mask);
    ++m_nPos;
  }
  raiseLength();
}

// The bits go into the one or two bytes they touch at once (a room check a bit was a tenth of a save);
// the bits around them are kept. Inline: a call each was a sixth of the bit writes.
inline void KaDwgStream::wrBits(KaUInt8 value, unsigned nBits)
{
  if (nBits == 0 || nBits > 8) [[unlikely]]
  {
    wrBitsOneByOne(value, nBits);
    return;
  }
  const KaUInt64 pos = m_nPos;
  const KaUInt64 byte = pos >> 3;
  const unsigned end = static_cast<unsigned>(pos & 7) + nBits; // at most 15: two bytes
  KaUInt8* p = writableUpTo(byte + ((end - 1) >> 3)) + byte;
  const unsigned shift = 16 - end;
  const unsigned mask = ((1u << nBits) - 1) << shift;
  const unsigned bits = (unsigned(value) << shift) & mask;
  p[0] = static_cast<KaUInt8>((p[0] & ~(mask >> 8)) | (bits >> 8));
  if (end > 8)
    p[1] = static_cast<KaUInt8>((p[1] & ~mask) | bits);
  m_nPos = pos + nBits;
  raiseLength();
}

// The low nBits (1 to 57) of value, the first highest, into the bytes they touch with one room check
// (a byte at a time was a third of the bit writes). The bits before them are kept; after them, kept
// too, or with clearTail cleared to the end of the last byte, as a run of bytes does.
inline void KaDwgStream::wrWord(KaUInt64 value, unsigned nBits, bool clearTail)
{
  const KaUInt64 pos = m_nPos;
  const KaUInt64 byte = pos >> 3;
  const unsigned bit = static_cast<unsigned>(pos & 7);
  const unsigned end = bit + nBits; // at most 64
  const unsigned last = (end - 1) >> 3;
  KaUInt8* p = writableUpTo(byte + last) + byte;
  const KaUInt64 mask = clearTail ? (~KaUInt64(0) >> bit) & (~KaUInt64(0) << (56 - 8 * last))
                                  : (~KaUInt64(0) >> (64 - nBits)) << (64 - end);
  const KaUInt64 bits = (value << (64 - end)) & mask;
  if (byte + 8 <= m_nCleared)
  {
    // Eight bytes written or cleared already: the ones past the value are stored back as they were.
    KaUInt64 word;
    std::memcpy(&word, p, sizeof(word));
    word = __builtin_bswap64((__builtin_bswap64(word) & ~mask) | bits);
    std::memcpy(p, &word, sizeof(word));
  }
  else
    for (unsigned i = 0; i <= last; ++i)
    {
      const unsigned shift = 56 - 8 * i;
      p[i] = static_cast<KaUInt8>((p[i] & ~(mask >> shift)) | (bits >> shift));
    }
  m_nPos = pos + nBits;
  raiseLength();
}

KaUInt8 KaDwgStream::rdByte()
{
  return static_cast<KaUInt8>(takeBits(8));
}

// The bits after the byte are kept, so a value can be rewritten inside written data.
void KaDwgStream::wrByte(KaUInt8 value)
{
  // As for a bool below: the room made out of line first, in the terms the write checks it in, leaves the
  // write itself free of saved registers.
  const KaUInt64 pos = m_nPos;
  const unsigned end = static_cast<unsigned>(pos & 7) + 8;
  const KaUInt64 nLast = (pos >> 3) + ((end - 1) >> 3);
  if (nLast >= m_nRoom) [[unlikely]]
    return [](KaDwgStream* pStream, KaUInt8 byte, KaUInt64 last) __attribute__((noinline)) {
      pStream->extendTo(last);
      pStream->wrByte(byte);
    }(this, value, nLast);
  wrBits(value, 8);
}

// The commonest write of all: one byte touched, one mask.
void KaDwgStream::wrBool(bool value)
{
  const KaUInt64 pos = m_nPos;
  const KaUInt64 byte = pos >> 3;
  // The room is made out of line, and the bool written again: with the call in line every bool saved and
  // restored five registers (the commonest write of a save).
  if (byte >= m_nRoom) [[unlikely]]
    return [](KaDwgStream* pStream, bool bit) __attribute__((noinline)) {
      pStream->extendTo(pStream->m_nPos >> 3);
      pStream->wrBool(bit);
    }(this, value);
  KaUInt8* p = m_pRoom + byte;
  const unsigned mask = 0x80u >> (pos & 7);
  *p = static_cast<KaUInt8>((*p & ~mask) | (value ? mask : 0u));
  m_nPos = pos + 1;
  raiseLength();
}

void KaDwgStream::wrBB(KaUInt8 code)
{
  wrBits(code, 2);
}

KaUInt8 KaDwgStream::rd3B()
{
  return static_cast<KaUInt8>(takeBits(3));
}

void KaDwgStream::wr3B(KaUInt8 code)
{
  wrBits(code, 3);
}

void KaDwgStream::rdBytes(void* pBuffer, KaUInt32 nBytes)
{
  if (nBytes == 0)
    return;
  if (!fits(KaUInt64(nBytes) * 8))
    improperlyRead();
  const KaUInt64 byte = m_nPos >> 3;
  const KaUInt8* p = m_pRead + byte;
  KaUInt8* pOut = static_cast<KaUInt8*>(pBuffer);
  const unsigned s = static_cast<unsigned>(m_nPos & 7);
  if (s == 0)
    std::memcpy(pOut, p, nBytes);
  else
  {
    KaUInt32 i = 0;
    // Eight bytes a step from one window while nine bytes stay loadable (a byte a step was most of the
    // cost of a text of the later versions).
    for (; i + 8 <= nBytes && byte + i + 9 <= m_nLoadable; i += 8)
    {
      const KaUInt64 window = __builtin_bswap64(window64(p + i, s));
      std::memcpy(pOut + i, &window, sizeof(window));
    }
    for (; i < nBytes; ++i)
      pOut[i] = static_cast<KaUInt8>((p[i] << s) | (p[i + 1] >> (8 - s)));
  }
  m_nPos += KaUInt64(nBytes) * 8;
}

// Unlike a single byte, a run clears the low bits of the last byte it touches.
void KaDwgStream::wrBytes(const void* pBuffer, KaUInt32 nBytes)
{
  if (nBytes == 0)
    return;
  const KaUInt8* pIn = static_cast<const KaUInt8*>(pBuffer);
  const KaUInt64 byte = m_nPos >> 3;
  const unsigned s = static_cast<unsigned>(m_nPos & 7);
  if (s == 0)
  {
    KaUInt8* p = writableUpTo(byte + nBytes - 1) + byte;
    std::memcpy(p, pIn, nBytes);
  }
  else
  {
    KaUInt8* p = writableUpTo(byte + nBytes) + byte;
    p[0] = static_cast<KaUInt8>((p[0] & (0xFF00u >> s)) | (pIn[0] >> s));
    KaUInt32 i = 1;
    // Seven bytes a step from one load of eight (a byte a step was the most of a DWG save's copying of
    // an object's parts); the eighth byte stored is written again by the next step or the last byte.
    for (; i + 7 <= nBytes; i += 7)
    {
      KaUInt64 window;
      std::memcpy(&window, pIn + i - 1, 8);
      window = __builtin_bswap64(__builtin_bswap64(window) << (8 - s));
      std::memcpy(p + i, &window, 8);
    }
    for (; i < nBytes; ++i)
      p[i] = static_cast<KaUInt8>((pIn[i - 1] << (8 - s)) | (pIn[i] >> s));
    p[nBytes] = static_cast<KaUInt8>(pIn[nBytes - 1] << (8 - s));
  }
  m_nPos += KaUInt64(nBytes) * 8;
  raiseLength();
}

void KaDwgStream::wrInt8(KaInt8 value)
{
  wrByte(static_cast<KaUInt8>(value));
}

void KaDwgStream::wrUInt8(KaUInt8 value)
{
  wrByte(value);
}

KaUInt16 KaDwgStream::rdRawUInt16()
{
  return __builtin_bswap16(static_cast<KaUInt16>(takeBits(16)));
}

void KaDwgStream::wrRawUInt16(KaUInt16 value)
{
  const KaUInt64 pos = m_nPos;
  const unsigned end = static_cast<unsigned>(pos & 7) + 16;
  const KaUInt64 nLast = (pos >> 3) + ((end - 1) >> 3);
  if (nLast >= m_nRoom) [[unlikely]]
    return [](KaDwgStream* pStream, KaUInt16 word, KaUInt64 last) __attribute__((noinline)) {
      pStream->extendTo(last);
      pStream->wrRawUInt16(word);
    }(this, value, nLast);
  wrWord(__builtin_bswap16(value), 16);
}

KaUInt32 KaDwgStream::rdRawUInt32()
{
  return __builtin_bswap32(static_cast<KaUInt32>(takeBits(32)));
}

void KaDwgStream::wrRawUInt32(KaUInt32 value)
{
  const KaUInt64 pos = m_nPos;
  const unsigned end = static_cast<unsigned>(pos & 7) + 32;
  const KaUInt64 nLast = (pos >> 3) + ((end - 1) >> 3);
  if (nLast >= m_nRoom) [[unlikely]]
    return [](KaDwgStream* pStream, KaUInt32 word, KaUInt64 last) __attribute__((noinline)) {
      pStream->extendTo(last);
      pStream->wrRawUInt32(word);
    }(this, value, nLast);
  wrWord(__builtin_bswap32(value), 32);
}

inline double KaDwgStream::rawDouble(bool check)
{
  if (!fits(64))
    improperlyRead();
  const KaUInt64 high = takeBits(32);
  const KaUInt64 bits = __builtin_bswap64((high << 32) | takeBits(32));
  return check && hasZeroedExponent(bits) ? 0.0 : doubleOf(bits);
}

double KaDwgStream::rdRawDoubleStepwise(bool check)
{
  return rawDouble(check);
}

// As a run of eight bytes: the bits after the last one in its byte are cleared.
void KaDwgStream::wrRawDouble(double value)
{
  wrCodedDouble(0, 0, __builtin_bswap64(bitsOf(value)));
}

void KaDwgStream::wrCodedDouble(KaUInt64 code, unsigned nCodeBits, KaUInt64 raw)
{
  wrWord((code << 32) | (raw >> 32), nCodeBits + 32);
  wrWord(raw & 0xFFFFFFFF, 32, true);
}

// Bit-coded numbers. A read that fails after its code has been read puts the position back.

KaInt16 KaDwgStream::rdInt16Stepwise()
{
  const KaUInt64 start = m_nPos;
  const KaUInt8 code = rdBB();
  const unsigned follows = code == 0 ? 16 : code == 1 ? 8 : 0;
  if (!fits(follows))
  {
    setPosition(start);
    improperlyRead();
  }
  switch (code)
  {
  case 0:
    return static_cast<KaInt16>(rdRawUInt16());
  case 1:
    return rdByte();
  case 2:
    return 0;
  default:
    return 256;
  }
}

void KaDwgStream::wrInt16(KaInt16 value)
{
  // The code and its value in one write, its room made first as for a byte.
  const KaUInt16 u = static_cast<KaUInt16>(value);
  const KaUInt64 word = u == 0 ? 2 : u <= 255 ? (1u << 8) | u : u == 256 ? 3 : __builtin_bswap16(u);
  const unsigned nBits = u == 0 || u == 256 ? 2 : u <= 255 ? 10 : 18;
  const KaUInt64 pos = m_nPos;
  const unsigned end = static_cast<unsigned>(pos & 7) + nBits;
  const KaUInt64 nLast = (pos >> 3) + ((end - 1) >> 3);
  if (nLast >= m_nRoom) [[unlikely]]
    return [](KaDwgStream* pStream, KaInt16 number, KaUInt64 last) __attribute__((noinline)) {
      pStream->extendTo(last);
      pStream->wrInt16(number);
    }(this, value, nLast);
  wrWord(word, nBits);
}

KaInt32 KaDwgStream::rdInt32Stepwise()
{
  const KaUInt64 start = m_nPos;
  const KaUInt8 code = rdBB();
  const unsigned follows = code == 0 ? 32 : code == 1 ? 8 : 0;
  if (code == 3 || !fits(follows))
  {
    setPosition(start);
    improperlyRead();
  }
  if (code == 0)
    return static_cast<KaInt32>(rdRawUInt32());
  if (code == 1)
    return rdByte();
  return 0;
}

void KaDwgStream::wrInt32(KaInt32 value)
{
  const KaUInt32 u = static_cast<KaUInt32>(value);
  const KaUInt64 word = u == 0 ? 2 : u <= 255 ? (1u << 8) | u : __builtin_bswap32(u);
  const unsigned nBits = u == 0 ? 2 : u <= 255 ? 10 : 34;
  const KaUInt64 pos = m_nPos;
  const unsigned end = static_cast<unsigned>(pos & 7) + nBits;
  const KaUInt64 nLast = (pos >> 3) + ((end - 1) >> 3);
  if (nLast >= m_nRoom) [[unlikely]]
    return [](KaDwgStream* pStream, KaInt32 number, KaUInt64 last) __attribute__((noinline)) {
      pStream->extendTo(last);
      pStream->wrInt32(number);
    }(this, value, nLast);
  wrWord(word, nBits);
}

KaInt64 KaDwgStream::rdInt64()
{
  const KaUInt64 start = m_nPos;
  const KaUInt8 count = rd3B();
  unsigned nBytes = count;
  bool oldForm = false;
  if (count == 7)
  {
    // Data of the old form holds 7 bytes here; only the filer controller of a load knows which form
    // it reads. The value is repaired by reading it whole, which the audit counts.
    oldForm = controller() && controller()->oldInt64();
    nBytes = oldForm ? 7 : 8;
  }
  if (!fits(nBytes * 8u))
  {
    setPosition(start);
    improperlyRead();
  }
  KaUInt64 value = 0;
  for (unsigned i = 0; i < nBytes; ++i)
    value |= KaUInt64(rdByte()) << (8 * i);
  if (oldForm)
    if (KaDbAuditInfo* pAuditInfo = controller()->getAuditInfo())
    {
      pAuditInfo->errorsFound(1);
      pAuditInfo->errorsFixed(1);
    }
  return static_cast<KaInt64>(value);
}

void KaDwgStream::wrInt64(KaInt64 value)
{
  const KaUInt64 u = static_cast<KaUInt64>(value);
  unsigned count = 0;
  if (u >> 56)
    count = 7;
  else
    while (count < 7 && (u >> (8 * count)) != 0)
      ++count;
  wr3B(static_cast<KaUInt8>(count));
  const unsigned nBytes = count == 7 ? 8 : count;
  for (unsigned i = 0; i < nBytes; ++i)
    wrByte(static_cast<KaUInt8>(u >> (8 * i)));
}

double KaDwgStream::rdDoubleStepwise()
{
  const KaUInt64 start = m_nPos;
  const KaUInt8 code = rdBB();
  if (code == 3 || (code == 0 && !fits(64)))
  {
    setPosition(start);
    improperlyRead();
  }
  if (code == 0)
    return rawDouble(true);
  return code == 1 ? 1.0 : 0.0;
}

double KaDwgStream::rdDoubleNoCheck()
{
  const KaUInt64 start = m_nPos;
  const KaUInt8 code = rdBB();
  if (code == 3 || (code == 0 && !fits(64)))
  {
    setPosition(start);
    improperlyRead();
  }
  if (code == 0)
    return rawDouble(false);
  return code == 1 ? 1.0 : 0.0;
}

void KaDwgStream::wrDouble(double value)
{
  if (value == 1.0)
    wrBB(1);
  else if (value == 0.0)
    wrBB(2);
  else
    wrCodedDouble(0, 2, __builtin_bswap64(bitsOf(value)));
}

double KaDwgStream::rdDoubleWithDefaultStepwise(double defaultValue)
{
  const KaUInt64 start = m_nPos;
  const KaUInt8 code = rdBB();
  const unsigned follows = code == 0 ? 0 : code == 1 ? 32 : code == 2 ? 48 : 64;
  if (!fits(follows))
  {
    setPosition(start);
    improperlyRead();
  }
  if (code == 0)
    return defaultValue;
  if (code == 3)
    return rawDouble(true);
  KaUInt64 bits = bitsOf(defaultValue);
  if (code == 2)
    bits = (bits & ~(KaUInt64(0xFFFF) << 32)) | (KaUInt64(rdRawUInt16()) << 32);
  bits = (bits & ~KaUInt64(0xFFFFFFFF)) | rdRawUInt32();
  return hasZeroedExponent(bits) ? 0.0 : doubleOf(bits);
}

void KaDwgStream::wrDoubleWithDefault(double value, double defaultValue)
{
  if (value == defaultValue)
  {
    wrBB(0);
    return;
  }
  const KaUInt64 bits = bitsOf(value);
  const KaUInt64 defaultBits = bitsOf(defaultValue);
  const KaUInt64 low = __builtin_bswap32(static_cast<KaUInt32>(bits));
  if ((bits >> 48) == (defaultBits >> 48))
  {
    if (((bits >> 32) & 0xFFFF) == ((defaultBits >> 32) & 0xFFFF))
      wrWord((KaUInt64(1) << 32) | low, 34);
    else
      wrWord((KaUInt64(2) << 48) | (KaUInt64(__builtin_bswap16(static_cast<KaUInt16>(bits >> 32))) << 32) | low, 50);
    return;
  }
  wrCodedDouble(3, 2, __builtin_bswap64(bits));
}

KaGePoint3d KaDwgStream::rdPointWithDefault(const KaGePoint3d& defaultPoint)
{
  ReadGuard guard(*this);
  const double x = rdDoubleWithDefault(defaultPoint.x);
  const double y = rdDoubleWithDefault(defaultPoint.y);
  const double z = rdDoubleWithDefault(defaultPoint.z);
  guard.done();
  return KaGePoint3d(x, y, z);
}

void KaDwgStream::wrPointWithDefault(const KaGePoint3d& point, const KaGePoint3d& defaultPoint)
{
  wrDoubleWithDefault(point.x, defaultPoint.x);
  wrDoubleWithDefault(point.y, defaultPoint.y);
  wrDoubleWithDefault(point.z, defaultPoint.z);
}

void KaDwgStream::rdPoint3PairWDef(KaGePoint3d& first, KaGePoint3d& second)
{
  ReadGuard guard(*this);
  KaGePoint3d p, q;
  const bool flat = rdBool();
  p.x = rawDouble(true);
  q.x = rdDoubleWithDefault(p.x);
  p.y = rawDouble(true);
  q.y = rdDoubleWithDefault(p.y);
  if (!flat)
  {
    p.z = rawDouble(true);
    q.z = rdDoubleWithDefault(p.z);
  }
  guard.done();
  first = p;
  second = q;
}

void KaDwgStream::wrPoint3PairWDef(const KaGePoint3d& first, const KaGePoint3d& second)
{
  const bool flat = first.z == 0.0 && second.z == 0.0;
  wrBool(flat);
  wrRawDouble(first.x);
  wrDoubleWithDefault(second.x, first.x);
  wrRawDouble(first.y);
  wrDoubleWithDefault(second.y, first.y);
  if (!flat)
  {
    wrRawDouble(first.z);
    wrDoubleWithDefault(second.z, first.z);
  }
}

// Handles and ids

KaDbHandle KaDwgStream::rdHandlePartsStepwise(KaUInt8& header)
{
  const KaUInt64 start = m_nPos;
  const KaUInt8 head = rdByte();
  const unsigned count = head & 0x0F;
  if (count > 8 || !fits(count * 8u))
  {
    setPosition(start);
    improperlyRead();
  }
  KaUInt64 value = 0;
  if (count == 8)
  {
    value = takeBits(32) << 32;
    value |= takeBits(32);
  }
  else if (count)
    value = takeBits(count * 8);
  header = head;
  return KaDbHandle(value);
}

void KaDwgStream::wrTaggedHandle(KaUInt8 code, KaUInt64 value)
{
  // The value's significant bytes counted from its highest bit (a byte at a time, then put together again, was
  // most of a save's handle writes); none for 0.
  const unsigned count = value == 0 ? 0u : (64u - static_cast<unsigned>(__builtin_clzll(value)) + 7u) / 8u;
  const KaUInt8 head = static_cast<KaUInt8>((code << 4) | count);
  if (count < 7)
  {
    // The common handle in one write, as the run of bytes it stands for.
    wrWord((KaUInt64(head) << (8 * count)) | value, (count + 1) * 8, true);
    return;
  }
  KaUInt8 bytes[9];
  bytes[0] = head;
  for (unsigned i = 0; i < count; ++i)
    bytes[1 + i] = static_cast<KaUInt8>(value >> (8 * (count - 1 - i)));
  wrBytes(bytes, count + 1);
}

void KaDwgStream::wrHandleParts(KaUInt8 code, const KaDbHandle& handle)
{
  if (code > 15)
    throw KaError(eInvalidInput, KaString(L"handle code"));
  wrTaggedHandle(code, handle);
}

KaDbHandle KaDwgStream::rdDbHandle()
{
  KaUInt8 header = 0;
  return rdHandleParts(header);
}

void KaDwgStream::wrDbHandle(const KaDbHandle& handle)
{
  wrTaggedHandle(0, handle);
}

KaDbObjectId KaDwgStream::rdId(KaDb::ReferenceType* pRefType)
{
  const KaUInt64 start = m_nPos;
  const KaUInt8 code = rdBB();
  if (!fits(64))
  {
    setPosition(start);
    improperlyRead();
  }
  KaUInt64 value = 0;
  rdBytes(&value, sizeof(value));
  if (pRefType)
    *pRefType = static_cast<KaDb::ReferenceType>(code);
  return KaDbObjectId(reinterpret_cast<KaDbStub*>(static_cast<std::uintptr_t>(value)));
}

void KaDwgStream::wrId(KaDb::ReferenceType refType, const KaDbObjectId& id)
{
  wrBB(static_cast<KaUInt8>(refType));
  const KaUInt64 value = reinterpret_cast<std::uintptr_t>(static_cast<KaDbStub*>(id));
  wrBytes(&value, sizeof(value));
}

KaDbObjectId KaDwgStream::rdObjectId(KaDb::ReferenceType* pRefType)
{
  return rdId(pRefType);
}

KaDbObjectId KaDwgStream::rdSoftOwnershipId()
{
  return rdId(nullptr);
}

KaDbObjectId KaDwgStream::rdHardOwnershipId()
{
  return rdId(nullptr);
}

KaDbObjectId KaDwgStream::rdHardPointerId()
{
  return rdId(nullptr);
}

KaDbObjectId KaDwgStream::rdSoftPointerId()
{
  return rdId(nullptr);
}

void KaDwgStream::wrSoftOwnershipId(const KaDbObjectId& id)
{
  wrId(KaDb::kSoftOwnershipRef, id);
}

void KaDwgStream::wrHardOwnershipId(const KaDbObjectId& id)
{
  wrId(KaDb::kHardOwnershipRef, id);
}

void KaDwgStream::wrSoftPointerId(const KaDbObjectId& id)
{
  wrId(KaDb::kSoftPointerRef, id);
}

void KaDwgStream::wrHardPointerId(const KaDbObjectId& id)
{
  wrId(KaDb::kHardPointerRef, id);
}

// Text: the 8-bit form here, 16-bit units in the later-version stream.

void KaDwgStream::wrTextCount(std::size_t count)
{
  // A cut count would leave bytes behind that the reader takes for the next values.
  if (count > 0xFFFF)
    throw KaError(eStringTooLong, KaString(L"more than 65535 units for a 16-bit count"));
  wrInt16(static_cast<KaInt16>(static_cast<KaUInt16>(count)));
}

KaString KaDwgStream::rdString()
{
  const KaUInt64 start = m_nPos;
  const KaUInt16 count = static_cast<KaUInt16>(rdInt16());
  if (count == 0)
    return KaString();
  if (!fits(count * 8u))
  {
    setPosition(start);
    improperlyRead();
  }
  std::string bytes(count, '\0');
  rdBytes(bytes.data(), count);
  if (bytes.back() == 0)
    bytes.pop_back();
  return KaString(kaUtf8ToWide(bytes));
}

void KaDwgStream::wrString(const KaString& value)
{
  const std::string bytes = value.toUtf8();
  wrTextCount(bytes.size());
  wrBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
}

// Geometry

KaGePoint2d KaDwgStream::rdPoint2d()
{
  if (!fits(128))
    improperlyRead();
  const double x = clamped(rawDouble(true));
  return KaGePoint2d(x, clamped(rawDouble(true)));
}

KaGeVector2d KaDwgStream::rdVector2d()
{
  const KaGePoint2d p = rdPoint2d();
  return KaGeVector2d(p.x, p.y);
}

KaGeScale3d KaDwgStream::rdScale3d()
{
  ReadGuard guard(*this);
  const double x = rdDouble();
  const double y = rdDouble();
  const double z = rdDouble();
  guard.done();
  return KaGeScale3d(x, y, z);
}

void KaDwgStream::wrPoint2d(const KaGePoint2d& value)
{
  wrRawDouble(value.x);
  wrRawDouble(value.y);
}

void KaDwgStream::wrPoint3d(const KaGePoint3d& value)
{
  wrDouble(value.x);
  wrDouble(value.y);
  wrDouble(value.z);
}

void KaDwgStream::wrVector2d(const KaGeVector2d& value)
{
  wrRawDouble(value.x);
  wrRawDouble(value.y);
}

void KaDwgStream::wrVector3d(const KaGeVector3d& value)
{
  wrDouble(value.x);
  wrDouble(value.y);
  wrDouble(value.z);
}

void KaDwgStream::wrScale3d(const KaGeScale3d& value)
{
  wrDouble(value.sx);
  wrDouble(value.sy);
  wrDouble(value.sz);
}

void KaDwgStream::wrThickness(double value)
{
  if (dwgVersion() > KaDb::kDHL_R14)
  {
    const bool zero = value <= 1e-10 && value >= -1e-10;
    wrBool(zero);
    if (zero)
      return;
  }
  wrDouble(value);
}

void KaDwgStream::wrExtrusion(const KaGeVector3d& value)
{
  if (dwgVersion() > KaDb::kDHL_R14)
  {
    const bool unitZ = value.x == 0.0 && value.y == 0.0 && value.z == 1.0;
    wrBool(unitZ);
    if (unitZ)
      return;
  }
  wrVector3d(r13Extrusion(value));
}

// Remaining bits

KaUInt64 KaDwgStream::rdEndBits(KaBitBinaryData& bits)
{
  const KaUInt64 pos = m_nPos;
  const KaUInt64 n = m_nBitLength > pos ? m_nBitLength - pos : 0;
  bits.setBitSize(n);
  if (n == 0)
    return 0;
  KaUInt8* p = bits.asArrayPtr();
  rdBytes(p, static_cast<KaUInt32>(n / 8));
  const unsigned rest = static_cast<unsigned>(n % 8);
  if (rest)
  {
    KaUInt8& last = p[n / 8];
    last = 0;
    for (unsigned i = 0; i < rest; ++i)
      if (rdBool())
        last |= static_cast<KaUInt8>(0x80u >> i);
  }
  return n;
}

KaUInt64 KaDwgStream::wrEndBits(const KaBitBinaryData& bits)
{
  const KaUInt64 n = bits.bitSize();
  if (n > KaUInt64(bits.length()) * 8)
    throw KaError(eInvalidInput, KaString(L"bit size beyond the bytes"));
  wrBitRun(bits.getPtr(), n);
  return n;
}

void KaDwgStream::wrBitRun(const KaUInt8* pBytes, KaUInt64 nBits)
{
  if (nBits == 0)
    return;
  wrBytes(pBytes, static_cast<KaUInt32>(nBits / 8));
  if (const unsigned rest = static_cast<unsigned>(nBits % 8))
    wrBits(static_cast<KaUInt8>(pBytes[nBits / 8] >> (8 - rest)), rest);
}

KaDwgStream* KaDwgStream::textStream() const
{
  return nullptr;
}

KaDwgStream* KaDwgStream::referenceStream() const
{
  return nullptr;
}

int KaDwgStream::standsForClass() const
{
  return 0;
}

void KaDwgStream::setWrittenType(int)
{
}

namespace
{
KaSmartPtr<KaDwgStream> asDwgStream(KaDbDwgFiler* pFiler)
{
  if (!pFiler)
    throw KaError(eNullObjectPointer, KaString(L"filer"));
  // Throws 63 for a filer of any other kind.
  return KaSmartPtr<KaDwgStream>(static_cast<const KaRxObject*>(pFiler));
}
} // namespace

KaUInt64 kaDwgReadEndBits(KaDbDwgFiler* pFiler, KaBitBinaryData& bits)
{
  return asDwgStream(pFiler)->rdEndBits(bits);
}

KaUInt64 kaDwgWriteEndBits(KaDbDwgFiler* pFiler, const KaBitBinaryData& bits)
{
  return asDwgStream(pFiler)->wrEndBits(bits);
}

KaDwgStream* kaDwgStreamOf(KaDbDwgFiler* pFiler)
{
  return pFiler ? pFiler->bitStream() : nullptr;
}
