/*
 * Turns the typed reads and writes of a filer into plain byte copies on the stream that TBase
 * supplies through liveStream(). Numbers and handles go through rdRaw and wrRaw, ids through rdId
 * and wrId, points, vectors and scales through small arrays of doubles; all of them end in rdBytes
 * or wrBytes. Nothing in the stream says what a value is, so reads must mirror the writes exactly,
 * after a rewind to where they began.
 */
#ifndef KA_COPY_FILER_IMPL_H
#define KA_COPY_FILER_IMPL_H

#include "KaDbHandle.h"
#include "KaDbObjectId.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"
#include "KaGeScale3d.h"
#include "KaGeVector2d.h"
#include "KaGeVector3d.h"

#include <cstdint>
#include <cstring>

// The binary filer operations as raw in-memory bytes on the stream of TBase: no tags, no alignment,
// no lengths, native byte order. A value reads back only through the operation of its own kind, in
// the order written, and ids and addresses only inside the process that wrote them.
template <class TBase>
class KaCopyFilerImpl : public TBase
{
public:
  KaDb::FilerType filerType() const override { return KaDb::kCopyFiler; }

  void rewind() { seek(0, KaDb::kSeekFromStart); }
  void seek(KaInt64 offset, KaDb::FilerSeekType seekType) override { this->liveStream().seek(offset, seekType); }
  KaUInt64 tell() const override { return this->liveStream().tell(); }

  // One byte, whatever the size of bool; any value but zero reads as true.
  bool rdBool() override { return rdRaw<KaUInt8>() != 0; }
  KaInt8 rdInt8() override { return rdRaw<KaInt8>(); }
  KaUInt8 rdUInt8() override { return rdRaw<KaUInt8>(); }
  KaInt16 rdInt16() override { return rdRaw<KaInt16>(); }
  KaInt32 rdInt32() override { return rdRaw<KaInt32>(); }
  KaInt64 rdInt64() override { return rdRaw<KaInt64>(); }
  double rdDouble() override { return rdRaw<double>(); }
  KaDbHandle rdDbHandle() override { return KaDbHandle(rdRaw<KaUInt64>()); }
  // The four kinds of id share one form and the kind is not recorded, so reading an id back as
  // another kind goes unnoticed.
  KaDbObjectId rdSoftOwnershipId() override { return rdId(); }
  KaDbObjectId rdHardOwnershipId() override { return rdId(); }
  KaDbObjectId rdHardPointerId() override { return rdId(); }
  KaDbObjectId rdSoftPointerId() override { return rdId(); }
  KaGePoint2d rdPoint2d() override
  {
    // Read through a plain array, so the bytes filed do not depend on how the point class lays out
    // its members.
    double v[2];
    rdBytes(v, sizeof(v));
    return KaGePoint2d(v[0], v[1]);
  }
  KaGePoint3d rdPoint3d() override
  {
    double v[3];
    rdBytes(v, sizeof(v));
    return KaGePoint3d(v[0], v[1], v[2]);
  }
  KaGeVector2d rdVector2d() override
  {
    double v[2];
    rdBytes(v, sizeof(v));
    return KaGeVector2d(v[0], v[1]);
  }
  KaGeVector3d rdVector3d() override
  {
    double v[3];
    rdBytes(v, sizeof(v));
    return KaGeVector3d(v[0], v[1], v[2]);
  }
  KaGeScale3d rdScale3d() override
  {
    double v[3];
    rdBytes(v, sizeof(v));
    return KaGeScale3d(v[0], v[1], v[2]);
  }
  // A 16-bit count, or the escape 0xFFFF and a 32-bit count for longer text; the count is checked
  // against the data left before anything is allocated.
  KaString rdString() override
  {
    // The cast undoes the sign: a count of 40000 is filed as the 16-bit value -25536 and would
    // otherwise widen to a huge 64-bit number.
    KaUInt64 n = static_cast<KaUInt16>(rdInt16());
    if (n == kLongTextEscape)
      n = static_cast<KaUInt32>(rdInt32());
    auto& stream = this->liveStream();
    const KaUInt64 left = stream.length() - stream.tell();
    // The division rounds down: with a 2-byte wchar_t and 11 bytes left, 5 characters pass and 6
    // throw.
    if (n > left / sizeof(wchar_t))
      throw KaError(eEndOfFile);
    std::wstring text(static_cast<std::size_t>(n), L'\0');
    rdBytes(text.data(), static_cast<KaUInt32>(n * sizeof(wchar_t)));
    return KaString(std::move(text));
  }
  void rdBytes(void* pBuffer, KaUInt32 nBytes) override { this->liveStream().getBytes(pBuffer, nBytes); }

  void wrBool(bool value) override { wrRaw<KaUInt8>(value ? 1 : 0); }
  void wrInt8(KaInt8 value) override { wrRaw(value); }
  void wrUInt8(KaUInt8 value) override { wrRaw(value); }
  void wrInt16(KaInt16 value) override { wrRaw(value); }
  void wrInt32(KaInt32 value) override { wrRaw(value); }
  void wrInt64(KaInt64 value) override { wrRaw(value); }
  void wrDouble(double value) override { wrRaw(value); }
  void wrDbHandle(const KaDbHandle& handle) override { wrRaw<KaUInt64>(handle); }
  void wrSoftOwnershipId(const KaDbObjectId& id) override { wrId(id); }
  void wrHardOwnershipId(const KaDbObjectId& id) override { wrId(id); }
  void wrSoftPointerId(const KaDbObjectId& id) override { wrId(id); }
  void wrHardPointerId(const KaDbObjectId& id) override { wrId(id); }
  void wrPoint2d(const KaGePoint2d& p) override
  {
    const double v[2] = {p.x, p.y};
    wrBytes(v, sizeof(v));
  }
  void wrPoint3d(const KaGePoint3d& p) override
  {
    const double v[3] = {p.x, p.y, p.z};
    wrBytes(v, sizeof(v));
  }
  void wrVector2d(const KaGeVector2d& p) override
  {
    const double v[2] = {p.x, p.y};
    wrBytes(v, sizeof(v));
  }
  void wrVector3d(const KaGeVector3d& p) override
  {
    const double v[3] = {p.x, p.y, p.z};
    wrBytes(v, sizeof(v));
  }
  void wrScale3d(const KaGeScale3d& s) override
  {
    const double v[3] = {s.sx, s.sy, s.sz};
    wrBytes(v, sizeof(v));
  }
  // Text of any length comes back whole: counts from 0xFFFF up follow the escape as 32 bits.
  void wrString(const KaString& value) override
  {
    const std::size_t n = value.str().size();
    // wrBytes takes a 32-bit byte count, so with a 2-byte wchar_t the limit is 2147483647
    // characters. Tested before the count is written, so that a refused text leaves nothing in the
    // stream.
    if (n > 0xFFFFFFFFu / sizeof(wchar_t))
      throw KaError(eStringTooLong);
    // Strictly less, since a count equal to the escape would be taken for it: 65534 is filed in 16
    // bits, 65535 as the escape and then 65535 in 32 bits.
    if (n < kLongTextEscape)
      wrInt16(static_cast<KaInt16>(static_cast<KaUInt16>(n)));
    else
    {
      wrInt16(static_cast<KaInt16>(kLongTextEscape));
      wrInt32(static_cast<KaInt32>(static_cast<KaUInt32>(n)));
    }
    // No terminating zero is filed; the count alone tells the reader where the text ends.
    wrBytes(value.c_str(), static_cast<KaUInt32>(n * sizeof(wchar_t)));
  }
  void wrBytes(const void* pBuffer, KaUInt32 nBytes) override { this->liveStream().putBytes(pBuffer, nBytes); }

protected:
  static constexpr KaUInt16 kLongTextEscape = 0xFFFF;

  // T has to be a type that may be filled byte by byte. The bytes come through the virtual
  // rdBytes, so a derived filer that overrides it sees these values too.
  template <class T>
  T rdRaw()
  {
    T value;
    rdBytes(&value, sizeof(T));
    return value;
  }
  // sizeof(T) decides how much is filed, which is why wrBool names its type: deduced from value ?
  // 1 : 0, T would be int and rdBool would read back only its first byte.
  template <class T>
  void wrRaw(T value)
  {
    wrBytes(&value, sizeof(T));
  }
  // An id travels as the address of its stub.
  KaDbObjectId rdId() { return KaDbObjectId(reinterpret_cast<KaDbStub*>(static_cast<std::uintptr_t>(rdRaw<KaUInt64>()))); }
  // Filed as 64 bits whatever the pointer size. Only the address is kept, so the stub must still
  // exist when the id is read back.
  void wrId(const KaDbObjectId& id)
  {
    wrRaw<KaUInt64>(reinterpret_cast<std::uintptr_t>(static_cast<KaDbStub*>(id)));
  }
};

#endif
