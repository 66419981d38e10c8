/*
 * Files values one after another through an attached byte stream, with no type tags, padding or
 * bit codes added here. Single bytes and raw runs go straight to the stream, while wider numbers
 * and coordinates go through KaPlatformStreamer, which takes the same stream. Nothing stored says
 * what a value is, so a reader must ask for the same types in the same order as they were written.
 * Object ids have no form here, and reading or writing one throws.
 */
#include "KaFlatFiler.h"
#include "KaError_DwgObjectImproperlyRead.h"
#include "KaPlatformStreamer.h"

#include <string>

namespace
{
// Being noreturn, this lets the id reads below end in a call to it without returning a value.
[[noreturn]] void noReferences()
{
  throw KaError(eNotApplicable, KaString(L"object references on a flat filer"));
}
} // namespace

// The reads, writes and moves below reach the stream through here, so a filer with nothing
// attached fails with eInvalidFiler instead of following a null pointer.
KaStreamBuf* KaFlatFiler::stream() const
{
  if (!m_pStream.get())
    throw KaError(eInvalidFiler, KaString(L"no stream attached"));
  return m_pStream.get();
}

KaDb::FilerType KaFlatFiler::filerType() const
{
  return KaDb::kCopyFiler;
}

// Throws rather than giving null, so no caller can go on as if it had a controller.
KaDbFilerController* KaFlatFiler::controller() const
{
  throw KaError(eNotApplicable, KaString(L"controller of a flat filer"));
}

void KaFlatFiler::seek(KaInt64 offset, KaDb::FilerSeekType seekType)
{
  stream()->seek(offset, seekType);
}

KaUInt64 KaFlatFiler::tell() const
{
  return static_cast<KaUInt32>(stream()->tell());
}

// Takes a whole byte, and any nonzero value counts as true, though wrBool stores only 1 or 0.
bool KaFlatFiler::rdBool()
{
  return stream()->getByte() != 0;
}

KaString KaFlatFiler::rdString()
{
  const KaInt16 count = rdInt16();
  // The count is signed: stored bits 0xFFFF read as -1, which would become an enormous size in the
  // cast below. Zero passes and gives an empty text.
  if (count < 0)
    throw KaError_DwgObjectImproperlyRead(KaString(L"negative text length"));
  std::string bytes(static_cast<std::size_t>(count), '\0');
  rdBytes(bytes.data(), static_cast<KaUInt32>(count));
  return KaString(kaUtf8ToWide(bytes));
}

void KaFlatFiler::rdBytes(void* pBuffer, KaUInt32 nBytes)
{
  stream()->getBytes(pBuffer, nBytes);
}

KaInt8 KaFlatFiler::rdInt8()
{
  return static_cast<KaInt8>(stream()->getByte());
}

KaUInt8 KaFlatFiler::rdUInt8()
{
  return stream()->getByte();
}

KaInt16 KaFlatFiler::rdInt16()
{
  return KaPlatformStreamer::rdInt16(stream());
}

KaInt32 KaFlatFiler::rdInt32()
{
  return KaPlatformStreamer::rdInt32(stream());
}

KaInt64 KaFlatFiler::rdInt64()
{
  return KaPlatformStreamer::rdInt64(stream());
}

double KaFlatFiler::rdDouble()
{
  return KaPlatformStreamer::rdDouble(stream());
}

// The handle travels as a plain 64-bit integer, without the code and byte count that KaDwgStream
// puts before one.
KaDbHandle KaFlatFiler::rdDbHandle()
{
  return KaDbHandle(static_cast<KaUInt64>(rdInt64()));
}

KaDbObjectId KaFlatFiler::rdSoftOwnershipId()
{
  noReferences();
}

KaDbObjectId KaFlatFiler::rdHardOwnershipId()
{
  noReferences();
}

KaDbObjectId KaFlatFiler::rdHardPointerId()
{
  noReferences();
}

KaDbObjectId KaFlatFiler::rdSoftPointerId()
{
  noReferences();
}

// Coordinates are filed bare in x, y order, the same layout as rdVector2d.
KaGePoint2d KaFlatFiler::rdPoint2d()
{
  double v[2];
  KaPlatformStreamer::rd2Doubles(stream(), v);
  return KaGePoint2d(v[0], v[1]);
}

KaGePoint3d KaFlatFiler::rdPoint3d()
{
  double v[3];
  KaPlatformStreamer::rd3Doubles(stream(), v);
  return KaGePoint3d(v[0], v[1], v[2]);
}

KaGeVector2d KaFlatFiler::rdVector2d()
{
  double v[2];
  KaPlatformStreamer::rd2Doubles(stream(), v);
  return KaGeVector2d(v[0], v[1]);
}

KaGeVector3d KaFlatFiler::rdVector3d()
{
  double v[3];
  KaPlatformStreamer::rd3Doubles(stream(), v);
  return KaGeVector3d(v[0], v[1], v[2]);
}

KaGeScale3d KaFlatFiler::rdScale3d()
{
  double v[3];
  KaPlatformStreamer::rd3Doubles(stream(), v);
  return KaGeScale3d(v[0], v[1], v[2]);
}

void KaFlatFiler::wrBool(bool value)
{
  stream()->putByte(value ? 1 : 0);
}

// The count is of UTF-8 bytes, not characters: 20000 characters of two bytes each make 40000 and
// are refused. The check comes before the first write, so a refused text leaves nothing in the
// stream.
void KaFlatFiler::wrString(const KaString& value)
{
  const std::string bytes = value.toUtf8();
  // A cut count would leave bytes behind that the reader takes for the next values.
  if (bytes.size() > 0x7FFF)
    throw KaError(eStringTooLong, KaString(L"more than 32767 bytes for a 16-bit count"));
  wrInt16(static_cast<KaInt16>(bytes.size()));
  wrBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
}

// No length is stored, so the reader must know nBytes by other means, as rdString does from its
// count.
void KaFlatFiler::wrBytes(const void* pBuffer, KaUInt32 nBytes)
{
  stream()->putBytes(pBuffer, nBytes);
}

void KaFlatFiler::wrInt8(KaInt8 value)
{
  stream()->putByte(static_cast<KaUInt8>(value));
}

void KaFlatFiler::wrUInt8(KaUInt8 value)
{
  stream()->putByte(value);
}

void KaFlatFiler::wrInt16(KaInt16 value)
{
  KaPlatformStreamer::wrInt16(stream(), value);
}

void KaFlatFiler::wrInt32(KaInt32 value)
{
  KaPlatformStreamer::wrInt32(stream(), value);
}

void KaFlatFiler::wrInt64(KaInt64 value)
{
  KaPlatformStreamer::wrInt64(stream(), value);
}

void KaFlatFiler::wrDouble(double value)
{
  KaPlatformStreamer::wrDouble(stream(), value);
}

void KaFlatFiler::wrDbHandle(const KaDbHandle& handle)
{
  wrInt64(static_cast<KaInt64>(static_cast<KaUInt64>(handle)));
}

void KaFlatFiler::wrSoftOwnershipId(const KaDbObjectId&)
{
  noReferences();
}

void KaFlatFiler::wrHardOwnershipId(const KaDbObjectId&)
{
  noReferences();
}

void KaFlatFiler::wrSoftPointerId(const KaDbObjectId&)
{
  noReferences();
}

void KaFlatFiler::wrHardPointerId(const KaDbObjectId&)
{
  noReferences();
}

void KaFlatFiler::wrPoint2d(const KaGePoint2d& value)
{
  const double v[2] = {value.x, value.y};
  KaPlatformStreamer::wr2Doubles(stream(), v);
}

void KaFlatFiler::wrPoint3d(const KaGePoint3d& value)
{
  const double v[3] = {value.x, value.y, value.z};
  KaPlatformStreamer::wr3Doubles(stream(), v);
}

void KaFlatFiler::wrVector2d(const KaGeVector2d& value)
{
  const double v[2] = {value.x, value.y};
  KaPlatformStreamer::wr2Doubles(stream(), v);
}

void KaFlatFiler::wrVector3d(const KaGeVector3d& value)
{
  const double v[3] = {value.x, value.y, value.z};
  KaPlatformStreamer::wr3Doubles(stream(), v);
}

// The order sx, sy, sz must stay the one rdScale3d passes to its constructor, or the factors would
// change axes.
void KaFlatFiler::wrScale3d(const KaGeScale3d& value)
{
  const double v[3] = {value.sx, value.sy, value.sz};
  KaPlatformStreamer::wr3Doubles(stream(), v);
}
