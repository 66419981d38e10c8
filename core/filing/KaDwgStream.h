#ifndef KA_DWG_STREAM_H
#define KA_DWG_STREAM_H

#include "KaBinaryData.h"
#include "KaDbDwgFiler.h"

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

  // Reads the whole array; a null array reads nothing.
  virtual void openR(KaBinaryData* pData);
  // Reads the array's bits only.
  virtual void openR(KaBitBinaryData* pData);
  // Reads nBits of bytes the caller keeps, unchanged, while the stream reads them: no copy is made.
  void openR(const KaUInt8* pBytes, KaUInt64 nBits);
  // Writes over the array from its start. An empty array is given 4096 bytes and grows by doubling.
  virtual void openW(KaBinaryData* pData);
  virtual KaUInt64 bitPosition() const;
  // In write mode, cuts the array to the position rounded up to whole bytes and lets go of it.
  virtual void close();
  // The id with the reference code it was written with.
  virtual KaDbObjectId rdObjectId(KaDb::ReferenceType* pRefType = nullptr);
  // With check, a double whose exponent is all zeros or all ones reads as 0.0.
  virtual double rdRawDouble(bool check = true);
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

  // KaDbDwgFiler
  void seek(KaInt64 offset, KaDb::FilerSeekType seekType) override;
  KaUInt64 tell() const override;
  bool rdBool() override;
  KaString rdString() override;
  void rdBytes(void* pBuffer, KaUInt32 nBytes) override;
  KaInt8 rdInt8() override;
  KaUInt8 rdUInt8() override;
  KaInt16 rdInt16() override;
  KaInt32 rdInt32() override;
  KaInt64 rdInt64() override;
  double rdDouble() override;
  double rdDoubleNoCheck() override;
  KaDbHandle rdDbHandle() override;
  KaDbObjectId rdSoftOwnershipId() override;
  KaDbObjectId rdHardOwnershipId() override;
  KaDbObjectId rdHardPointerId() override;
  KaDbObjectId rdSoftPointerId() override;
  KaGePoint2d rdPoint2d() override;
  KaGePoint3d rdPoint3d() override;
  KaGeVector2d rdVector2d() override;
  KaGeVector3d rdVector3d() override;
  KaGeScale3d rdScale3d() override;
  double rdThickness() override;
  KaGeVector3d rdExtrusion() override;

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
      m_nBitLength = nBits;
  }
  // In read mode, the bytes from the start that reads may load (never fewer than the bits'): a caller's
  // bytes that go on past the bits let the reads near their end go as fast as the others.
  void setLoadable(KaUInt64 nBytes)
  {
    if (!m_bWriteMode && nBytes > m_nLoadable)
      m_nLoadable = nBytes;
  }
  KaBinaryData* buffer() const { return m_pData; }
  bool isEof() const { return bitPosition() >= m_nBitLength; }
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
  [[gnu::noinline]] KaDbHandle rdHandlePartsStepwise(KaUInt8& header);
  KaUInt8 rdBits(unsigned nBits); // at most 8
  // The next nBits (1 to 57) as a number, the first bit highest; fails with 83 past the bit length,
  // the position unchanged.
  KaUInt64 takeBits(unsigned nBits);
  double rawDouble(bool check);
  void wrBits(KaUInt8 value, unsigned nBits);
  void wrBitsOneByOne(KaUInt8 value, unsigned nBits);
  KaUInt8 rdByte();
  void wrByte(KaUInt8 value);
  KaDbObjectId rdId(KaDb::ReferenceType* pRefType);
  void wrId(KaDb::ReferenceType refType, const KaDbObjectId& id);
  void wrTaggedHandle(KaUInt8 code, KaUInt64 value);
  // The bytes read: the array's, or the caller's of a stream opened on bytes.
  const KaUInt8* readBase() const { return m_pView ? m_pView : static_cast<const KaBinaryData*>(m_pData)->getPtr(); }
  // Makes the array hold byte index nLast; new bytes are zero. The array's bytes and length are kept
  // here while writing (asking the array for them at every value was a tenth of a save); only the
  // stream changes the array until it is closed.
  KaUInt8* writableUpTo(KaUInt64 nLast)
  {
    if (nLast < m_nRoom)
      return m_pRoom;
    if (nLast < m_nCapacity)
    {
      // Inside the array's own room: its bytes stay where they are, only its length moves.
      for (KaUInt64 i = m_nRoom; i <= nLast; ++i)
        m_pRoom[i] = 0;
      m_nRoom = nLast + 1;
      m_pData->resize(static_cast<KaBinaryData::size_type>(m_nRoom));
      return m_pRoom;
    }
    return growTo(nLast);
  }
  KaUInt8* growTo(KaUInt64 nLast);
  void forgetRoom()
  {
    m_pRoom = nullptr;
    m_nRoom = 0;
    m_nCapacity = 0;
  }
  void raiseLength();
  void setPosition(KaUInt64 bitPos);
  // One bit on: the mask follows the bit, the byte the eighth.
  void stepBit()
  {
    if (++m_nBit == 8)
    {
      m_nBit = 0;
      m_nMask = 0x80;
      ++m_nByte;
    }
    else
      m_nMask >>= 1;
  }

  bool m_bWriteMode = false;
  KaUInt64 m_nBitLength = 0;
  KaBinaryData* m_pData = nullptr;
  const KaUInt8* m_pView = nullptr;
  KaUInt8* m_pRoom = nullptr; // while writing: the array's bytes,
  KaUInt64 m_nRoom = 0;       // its length (0 otherwise),
  KaUInt64 m_nCapacity = 0;   // and the length it may take without moving (0 until known)
  KaUInt64 m_nLoadable = 0; // bytes from the start that may be loaded while reading, whatever limitR says
  KaUInt32 m_nByte = 0;
  KaUInt8 m_nMask = 0x80;
  KaUInt32 m_nBit = 0;
};

// The remaining bits of a filer that is a bit stream; 63 for any other filer.
KaUInt64 kaDwgReadEndBits(KaDbDwgFiler* pFiler, KaBitBinaryData& bits);
KaUInt64 kaDwgWriteEndBits(KaDbDwgFiler* pFiler, const KaBitBinaryData& bits);
// The filer as a bit stream, null for any other filer: dynamic_cast's answer, remembered per filer
// type (a cast per compressed value was a tenth of a DWG read).
KaDwgStream* kaDwgStreamOf(KaDbDwgFiler* pFiler);

#endif
