#ifndef KA_DWG_STREAM_H
#define KA_DWG_STREAM_H

#include "KaBinaryData.h"
#include "KaDbDwgFiler.h"

#include <algorithm>
#include <cstring>

class KaBitBinaryData;

// A binary filer that packs values bit by bit into a caller's byte array with the variable-length
// codes of the DWG object format. Bits fill each byte from its high bit down; positions count bits.
// Ids travel as their in-memory value, so the data reads back only in the process that wrote it.
// Reading past the written bits fails with 83 and leaves the position where it was.
class KaDwgStream : public KaDbDwgFiler
{
public:
  KA_DECLARE_MEMBERS(KaDwgStream);

  KaDwgStream() = default;
  ~KaDwgStream() override;
  KaDwgStream(const KaDwgStream&) = delete;
  KaDwgStream& operator=(const KaDwgStream&) = delete;

  // Reads the whole array; a null array reads nothing. The array must not change while the stream reads it.
  virtual void openR(KaBinaryData* pData);
  // Reads the array's bits only.
  virtual void openR(KaBitBinaryData* pData);
  // Reads nBits of bytes the caller keeps, unchanged, while the stream reads them: no copy is made.
  void openR(const KaUInt8* pBytes, KaUInt64 nBits);
  // Writes over the array from its start. An empty array is given 4096 bytes and grows by doubling.
  virtual void openW(KaBinaryData* pData);
  KaUInt64 bitPosition() const { return m_nPos; }
  // In write mode, cuts the array to the position rounded up to whole bytes and lets go of it.
  virtual void close();
  // The id with the reference code it was written with.
  virtual KaDbObjectId rdObjectId(KaDb::ReferenceType* pRefType = nullptr);
  // With check, a double whose exponent is all zeros or all ones reads as 0.0.
  double rdRawDouble(bool check = true);
  virtual void wrRawDouble(double value);
  // Every bit left in the stream; gives the number of bits.
  virtual KaUInt64 rdEndBits(KaBitBinaryData& bits);
  virtual KaUInt64 wrEndBits(const KaBitBinaryData& bits);
  // The first nBits of bytes the caller keeps (no copy of them made first).
  void wrBitRun(const KaUInt8* pBytes, KaUInt64 nBits);
  // What a file's filer gives an object that keeps its data unread (a proxy): its text stream (from
  // 2007) and its references stream, null where they are in line; the class number it is read as when
  // it stands for an object of a class the system lacks (0: it is read from its own record); and the
  // object type it asks to be written as (0: its class's).
  virtual KaDwgStream* textStream() const;
  virtual KaDwgStream* referenceStream() const;
  virtual int standsForClass() const;
  virtual void setWrittenType(int type);

  // KaDbFiler
  KaDb::FilerType filerType() const override;
  KaDb::DwgVersion dwgVersion(KaDb::MaintReleaseVer* pMaintReleaseVer = nullptr) const override;

  // KaDbDwgFiler. The value reads are final: a filer that is a stream reads its values as the stream
  // does, so that readers holding the stream read them without a virtual call (the commonest are
  // inline, below); text and ids are the filer's own.
  KaDwgStream* bitStream() final { return this; }
  void seek(KaInt64 offset, KaDb::FilerSeekType seekType) final;
  KaUInt64 tell() const final { return bitPosition(); }
  bool rdBool() final;
  KaString rdString() override;
  void rdBytes(void* pBuffer, KaUInt32 nBytes) final;
  KaInt8 rdInt8() final;
  KaUInt8 rdUInt8() final;
  KaInt16 rdInt16() final;
  KaInt32 rdInt32() final;
  KaInt64 rdInt64() final;
  double rdDouble() final;
  double rdDoubleNoCheck() final;
  KaDbHandle rdDbHandle() final;
  KaDbObjectId rdSoftOwnershipId() override;
  KaDbObjectId rdHardOwnershipId() override;
  KaDbObjectId rdHardPointerId() override;
  KaDbObjectId rdSoftPointerId() override;
  KaGePoint2d rdPoint2d() final;
  KaGePoint3d rdPoint3d() final;
  KaGeVector2d rdVector2d() final;
  KaGeVector3d rdVector3d() final;
  KaGeScale3d rdScale3d() final;
  double rdThickness() final;
  KaGeVector3d rdExtrusion() final;

  void wrBool(bool value) override;
  void wrString(const KaString& value) override;
  void wrBytes(const void* pBuffer, KaUInt32 nBytes) override;
  void wrInt8(KaInt8 value) override;
  void wrUInt8(KaUInt8 value) override;
  void wrInt16(KaInt16 value) override;
  void wrInt32(KaInt32 value) override;
  void wrInt64(KaInt64 value) override;
  void wrDouble(double value) override;
  void wrDbHandle(const KaDbHandle& handle) override;
  void wrSoftOwnershipId(const KaDbObjectId& id) override;
  void wrHardOwnershipId(const KaDbObjectId& id) override;
  void wrSoftPointerId(const KaDbObjectId& id) override;
  void wrHardPointerId(const KaDbObjectId& id) override;
  void wrPoint2d(const KaGePoint2d& value) override;
  void wrPoint3d(const KaGePoint3d& value) override;
  void wrVector2d(const KaGeVector2d& value) override;
  void wrVector3d(const KaGeVector3d& value) override;
  void wrScale3d(const KaGeScale3d& value) override;
  void wrThickness(double value) override;
  void wrExtrusion(const KaGeVector3d& value) override;

  // Positions and the array.
  KaUInt64 length() const { return m_nBitLength; }
  // In read mode, ends what reads at nBits (never past the array), so a part of an array reads without a copy.
  void limitR(KaUInt64 nBits)
  {
    if (!m_bWriteMode && nBits < m_nBitLength)
    {
      m_nBitLength = nBits;
      setFastEnd();
    }
  }
  // In read mode, the bytes from the start that reads may load (never fewer than the bits'): a caller's
  // bytes that go on past the bits let the reads near their end go as fast as the others.
  void setLoadable(KaUInt64 nBytes)
  {
    if (!m_bWriteMode && nBytes > m_nLoadable)
    {
      m_nLoadable = nBytes;
      setFastEnd();
    }
  }
  KaBinaryData* buffer() const { return m_pData; }
  bool isEof() const { return m_nPos >= m_nBitLength; }
  bool isWriting() const { return m_bWriteMode; }

  // The codes the values above are built from, for callers that file their own layouts.
  KaUInt8 rdBB();
  void wrBB(KaUInt8 code);
  KaUInt8 rd3B();
  void wr3B(KaUInt8 code);
  KaUInt16 rdRawUInt16();
  void wrRawUInt16(KaUInt16 value);
  KaUInt32 rdRawUInt32();
  void wrRawUInt32(KaUInt32 value);
  // A handle value with its 4-bit code; the reader gives the header byte (code and byte count).
  KaDbHandle rdHandleParts(KaUInt8& header);
  void wrHandleParts(KaUInt8 code, const KaDbHandle& handle);
  double rdDoubleWithDefault(double defaultValue);
  void wrDoubleWithDefault(double value, double defaultValue);
  KaGePoint3d rdPointWithDefault(const KaGePoint3d& defaultPoint);
  void wrPointWithDefault(const KaGePoint3d& point, const KaGePoint3d& defaultPoint);
  void rdPoint3PairWDef(KaGePoint3d& first, KaGePoint3d& second);
  void wrPoint3PairWDef(const KaGePoint3d& first, const KaGePoint3d& second);

protected:
  // The 16-bit count of a text, refused when the text is longer than the count can say.
  void wrTextCount(std::size_t count);
  // Fails with 83 unless nBits more bits lie below the bit length.
  void needBits(KaUInt64 nBits) const;
  [[noreturn]] static void improperlyRead();
  [[noreturn]] static void outOfRange();

private:
  // Puts the position back when a read of several values fails part way.
  class ReadGuard
  {
  public:
    explicit ReadGuard(KaDwgStream& stream) : m_stream(stream), m_start(stream.bitPosition()) {}
    ~ReadGuard()
    {
      if (!m_done)
        m_stream.setPosition(m_start);
    }
    void done() { m_done = true; }

  private:
    KaDwgStream& m_stream;
    KaUInt64 m_start;
    bool m_done = false;
  };

  // The reads above value by value, each part checked: near the end of the loadable bytes, and for
  // bad data. Kept out of line so that the common reads stay small.
  [[gnu::noinline]] KaInt16 rdInt16Stepwise();
  [[gnu::noinline]] KaInt32 rdInt32Stepwise();
  [[gnu::noinline]] double rdDoubleStepwise();
  [[gnu::noinline]] double rdDoubleWithDefaultStepwise(double defaultValue);
  [[gnu::noinline]] double rdRawDoubleStepwise(bool check);
  [[gnu::noinline]] KaDbHandle rdHandlePartsStepwise(KaUInt8& header);
  [[gnu::noinline]] KaUInt64 takeBitsStepwise(unsigned nBits);
  KaUInt8 rdBits(unsigned nBits); // at most 8
  // The next nBits (1 to 57) as a number, the first bit highest; fails with 83 past the bit length,
  // the position unchanged.
  KaUInt64 takeBits(unsigned nBits);
  double rawDouble(bool check);

  // Bounds checks inline: an out-of-line call per read cost more than the read.
  bool fits(KaUInt64 nBits) const { return nBits <= m_nBitLength && m_nPos <= m_nBitLength - nBits; }
  // Reads of nBits (at least one) from a position pos with pos + nBits <= m_nFastEnd lie within the
  // bit length and may load ten bytes from the position's byte: one check instead of two a read.
  static constexpr unsigned kFastBytes = 10;
  void setFastEnd()
  {
    m_nFastEnd = m_nLoadable >= kFastBytes ? std::min(m_nBitLength, (m_nLoadable - kFastBytes) * 8 + 1) : 0;
  }
  // Eight bytes as one number, the first byte highest.
  static KaUInt64 loadHighFirst(const KaUInt8* p)
  {
    KaUInt64 value;
    std::memcpy(&value, p, sizeof(value));
    return __builtin_bswap64(value);
  }
  // The bits from position pos on, the first highest: 57 at least, from eight bytes that must be loadable.
  KaUInt64 headAt(KaUInt64 pos) const { return loadHighFirst(m_pRead + (pos >> 3)) << (pos & 7); }
  // The 64 bits from bit `bit` (0 to 7) of p on, the first highest: nine bytes from p must be loadable.
  // A value and its code taken from such windows cost one check instead of one for each part.
  static KaUInt64 window64(const KaUInt8* p, unsigned bit)
  {
    return (loadHighFirst(p) << bit) | (KaUInt64(p[8]) >> (8 - bit));
  }
  // The same from `skip` bits further on.
  static KaUInt64 window64(const KaUInt8* p, unsigned bit, unsigned skip)
  {
    return window64(p + ((bit + skip) >> 3), (bit + skip) & 7);
  }
  static double doubleOf(KaUInt64 bits)
  {
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
  }
  // Zero, denormals, infinities and not-a-number are not trusted from stored data.
  static bool hasZeroedExponent(KaUInt64 bits)
  {
    const KaUInt64 exponent = (bits >> 52) & 0x7FF;
    return exponent == 0 || exponent == 0x7FF;
  }
  static double clamped(double value)
  {
    constexpr double kLimit = 1e100;
    return value > kLimit ? kLimit : value < -kLimit ? -kLimit : value;
  }
  // The older extrusion form: a vector along the z axis is stored as a unit vector.
  static KaGeVector3d r13Extrusion(const KaGeVector3d& v)
  {
    if (v.x == 0.0 && v.y == 0.0)
      return KaGeVector3d(0.0, 0.0, v.z > 0.0 ? 1.0 : -1.0);
    return v;
  }
  void wrBits(KaUInt8 value, unsigned nBits);
  void wrBitsOneByOne(KaUInt8 value, unsigned nBits);
  void wrWord(KaUInt64 value, unsigned nBits, bool clearTail = false);
  // A double's eight bytes (raw, already in file order) after a code of nCodeBits: the code with the first
  // half, then the second as the run of bytes it stands for (the bits after its last byte cleared).
  void wrCodedDouble(KaUInt64 code, unsigned nCodeBits, KaUInt64 raw);
  KaUInt8 rdByte();
  void wrByte(KaUInt8 value);
  KaDbObjectId rdId(KaDb::ReferenceType* pRefType);
  void wrId(KaDb::ReferenceType refType, const KaDbObjectId& id);
  void wrTaggedHandle(KaUInt8 code, KaUInt64 value);
  // Makes the array hold byte index nLast; new bytes are zero. The array's bytes and length are kept
  // here while writing (asking the array for them at every value was a tenth of a save); only the
  // stream changes the array until it is closed.
  KaUInt8* writableUpTo(KaUInt64 nLast)
  {
    if (nLast < m_nRoom) [[likely]]
      return m_pRoom;
    return extendTo(nLast);
  }
  KaUInt8* extendTo(KaUInt64 nLast);
  KaUInt8* growTo(KaUInt64 nLast);
  void forgetRoom()
  {
    m_pRoom = nullptr;
    m_nRoom = 0;
    m_nCapacity = 0;
    m_nCleared = 0;
  }
  void openRead(KaBinaryData* pData, const KaUInt8* pBytes, KaUInt64 nBits, KaUInt64 nLoadable)
  {
    m_bWriteMode = false;
    forgetRoom();
    m_pData = pData;
    m_pRead = pBytes;
    m_nBitLength = pBytes ? nBits : 0;
    m_nLoadable = pBytes ? nLoadable : 0;
    setFastEnd();
    m_nPos = 0;
  }
  void raiseLength();
  void setPosition(KaUInt64 bitPos) { m_nPos = bitPos; }

  // One counter of bits for the position (a byte, a bit and a mask kept apart made a bool cost three
  // times its read).
  KaUInt64 m_nPos = 0;
  KaUInt64 m_nBitLength = 0;
  KaUInt64 m_nFastEnd = 0;
  // The bytes reads take: the caller's or the array's, taken once at the opening; while writing, the room.
  const KaUInt8* m_pRead = nullptr;
  KaBinaryData* m_pData = nullptr;
  KaUInt8* m_pRoom = nullptr; // while writing: the array's bytes,
  KaUInt64 m_nRoom = 0;       // its length (0 otherwise),
  KaUInt64 m_nCapacity = 0;   // and the length it may take without moving (0 until known);
  KaUInt64 m_nCleared = 0;    // the room's bytes from its length up to this one are zeros already
  KaUInt64 m_nLoadable = 0; // bytes from the start that may be loaded while reading, whatever limitR says
  bool m_bWriteMode = false;
};

// Opening and moving, inline: a DWG read opens several streams on each object's bytes.

inline void KaDwgStream::openR(const KaUInt8* pBytes, KaUInt64 nBits)
{
  openRead(nullptr, pBytes, nBits, nBits / 8);
}

inline void KaDwgStream::seek(KaInt64 offset, KaDb::FilerSeekType seekType)
{
  KaInt64 base = 0;
  if (seekType == KaDb::kSeekFromCurrent)
    base = static_cast<KaInt64>(bitPosition());
  else if (seekType == KaDb::kSeekFromEnd)
    base = static_cast<KaInt64>(m_nBitLength);
  KaInt64 target = 0;
  if (__builtin_add_overflow(base, offset, &target) || target < 0 || KaUInt64(target) > m_nBitLength) [[unlikely]]
    outOfRange();
  setPosition(static_cast<KaUInt64>(target));
}

// The commonest reads, inline for readers that hold the stream.

// One load of eight bytes serves any value up to 57 bits (a read byte by byte, each checked, was a
// fifth of a DWG read); only the last bytes of the data are put together one by one. Bits past the
// bit length (an object's handles after its data) may be loaded, never used.
inline KaUInt64 KaDwgStream::takeBits(unsigned nBits)
{
  const KaUInt64 pos = m_nPos;
  if (pos + nBits > m_nFastEnd) [[unlikely]]
    return takeBitsStepwise(nBits);
  const KaUInt64 head = headAt(pos);
  m_nPos = pos + nBits;
  return head >> (64 - nBits);
}

// The commonest read of all, kept free of the general bit read.
inline bool KaDwgStream::rdBool()
{
  const KaUInt64 pos = m_nPos;
  if (pos >= m_nBitLength) [[unlikely]]
    improperlyRead();
  m_nPos = pos + 1;
  return ((m_pRead[pos >> 3] << (pos & 7)) & 0x80) != 0;
}

inline KaUInt8 KaDwgStream::rdBB()
{
  return static_cast<KaUInt8>(takeBits(2));
}

inline KaInt8 KaDwgStream::rdInt8()
{
  return static_cast<KaInt8>(takeBits(8));
}

inline KaUInt8 KaDwgStream::rdUInt8()
{
  return static_cast<KaUInt8>(takeBits(8));
}

// Bit-coded numbers. A read that fails after its code has been read puts the position back.

inline KaInt16 KaDwgStream::rdInt16()
{
  const KaUInt64 pos = m_nPos;
  if (pos < m_nFastEnd)
  {
    const KaUInt64 window = headAt(pos);
    const unsigned code = static_cast<unsigned>(window >> 62);
    const unsigned nBits = 2 + (code == 0 ? 16 : code == 1 ? 8 : 0);
    if (pos + nBits <= m_nFastEnd)
    {
      m_nPos = pos + nBits;
      switch (code)
      {
      case 0:
        return static_cast<KaInt16>(__builtin_bswap16(static_cast<KaUInt16>(window >> 46)));
      case 1:
        return static_cast<KaUInt8>(window >> 54);
      case 2:
        return 0;
      default:
        return 256;
      }
    }
  }
  return rdInt16Stepwise();
}

inline KaInt32 KaDwgStream::rdInt32()
{
  const KaUInt64 pos = m_nPos;
  if (pos < m_nFastEnd)
  {
    const KaUInt64 window = headAt(pos);
    const unsigned code = static_cast<unsigned>(window >> 62);
    const unsigned nBits = 2 + (code == 0 ? 32 : code == 1 ? 8 : 0);
    if (code != 3 && pos + nBits <= m_nFastEnd)
    {
      m_nPos = pos + nBits;
      if (code == 0)
        return static_cast<KaInt32>(__builtin_bswap32(static_cast<KaUInt32>(window >> 30)));
      if (code == 1)
        return static_cast<KaUInt8>(window >> 54);
      return 0;
    }
  }
  return rdInt32Stepwise();
}

inline double KaDwgStream::rdDouble()
{
  const KaUInt64 pos = m_nPos;
  if (pos < m_nFastEnd)
  {
    const KaUInt8* p = m_pRead + (pos >> 3);
    const unsigned bit = static_cast<unsigned>(pos & 7);
    const unsigned code = static_cast<unsigned>(headAt(pos) >> 62);
    const unsigned nBits = code == 0 ? 66 : 2;
    if (code != 3 && pos + nBits <= m_nFastEnd)
    {
      m_nPos = pos + nBits;
      if (code != 0)
        return code == 1 ? 1.0 : 0.0;
      const KaUInt64 bits = __builtin_bswap64(window64(p, bit, 2));
      return hasZeroedExponent(bits) ? 0.0 : doubleOf(bits);
    }
  }
  return rdDoubleStepwise();
}

inline double KaDwgStream::rdRawDouble(bool check)
{
  const KaUInt64 pos = m_nPos;
  if (pos + 64 <= m_nFastEnd)
  {
    const KaUInt64 bits = __builtin_bswap64(window64(m_pRead + (pos >> 3), static_cast<unsigned>(pos & 7)));
    m_nPos = pos + 64;
    return check && hasZeroedExponent(bits) ? 0.0 : doubleOf(bits);
  }
  return rdRawDoubleStepwise(check);
}

inline double KaDwgStream::rdDoubleWithDefault(double defaultValue)
{
  const KaUInt64 pos = m_nPos;
  if (pos < m_nFastEnd)
  {
    const KaUInt8* p = m_pRead + (pos >> 3);
    const unsigned bit = static_cast<unsigned>(pos & 7);
    const KaUInt64 head = headAt(pos);
    const unsigned code = static_cast<unsigned>(head >> 62);
    const unsigned nBits = 2 + (code == 0 ? 0 : code == 1 ? 32 : code == 2 ? 48 : 64);
    if (pos + nBits <= m_nFastEnd)
    {
      m_nPos = pos + nBits;
      if (code == 0)
        return defaultValue;
      KaUInt64 bits;
      if (code == 3)
        bits = __builtin_bswap64(window64(p, bit, 2));
      else
      {
        std::memcpy(&bits, &defaultValue, sizeof(bits));
        if (code == 2)
          bits = (bits & ~(KaUInt64(0xFFFF) << 32)) | (KaUInt64(__builtin_bswap16(static_cast<KaUInt16>(head >> 46))) << 32);
        const KaUInt64 low = head << (code == 2 ? 18 : 2); // 50 bits at most: within the 57
        bits = (bits & ~KaUInt64(0xFFFFFFFF)) | __builtin_bswap32(static_cast<KaUInt32>(low >> 32));
      }
      return hasZeroedExponent(bits) ? 0.0 : doubleOf(bits);
    }
  }
  return rdDoubleWithDefaultStepwise(defaultValue);
}

inline KaGePoint3d KaDwgStream::rdPoint3d()
{
  ReadGuard guard(*this);
  const double x = clamped(rdDouble());
  const double y = clamped(rdDouble());
  const double z = clamped(rdDouble());
  guard.done();
  return KaGePoint3d(x, y, z);
}

inline KaGeVector3d KaDwgStream::rdVector3d()
{
  return rdPoint3d().asVector();
}

inline double KaDwgStream::rdThickness()
{
  ReadGuard guard(*this);
  const double value = dwgVersion() > KaDb::kDHL_R14 && rdBool() ? 0.0 : rdDouble();
  guard.done();
  return value;
}

inline KaGeVector3d KaDwgStream::rdExtrusion()
{
  ReadGuard guard(*this);
  const KaGeVector3d value =
      dwgVersion() > KaDb::kDHL_R14 && rdBool() ? KaGeVector3d(0.0, 0.0, 1.0) : r13Extrusion(rdVector3d());
  guard.done();
  return value;
}

// The header and its bytes from two loads (two checked reads of bits were a tenth of an object's
// decoding); near the end of the loadable bytes, or for a bad header, read step by step.
inline KaDbHandle KaDwgStream::rdHandleParts(KaUInt8& header)
{
  const KaUInt64 pos = m_nPos;
  if (pos < m_nFastEnd)
  {
    const KaUInt8* p = m_pRead + (pos >> 3);
    const unsigned bit = static_cast<unsigned>(pos & 7);
    const KaUInt8 head = static_cast<KaUInt8>(window64(p, bit) >> 56);
    const unsigned count = head & 0x0F;
    const unsigned nBits = 8 + count * 8;
    if (count <= 8 && pos + nBits <= m_nFastEnd)
    {
      const KaUInt64 value = count ? window64(p + 1, bit) >> (64 - count * 8) : 0;
      m_nPos = pos + nBits;
      header = head;
      return KaDbHandle(value);
    }
  }
  return rdHandlePartsStepwise(header);
}

// The remaining bits of a filer that is a bit stream; 63 for any other filer.
KaUInt64 kaDwgReadEndBits(KaDbDwgFiler* pFiler, KaBitBinaryData& bits);
KaUInt64 kaDwgWriteEndBits(KaDbDwgFiler* pFiler, const KaBitBinaryData& bits);
// The filer as a bit stream, null for any other filer (and for none).
KaDwgStream* kaDwgStreamOf(KaDbDwgFiler* pFiler);

#endif
