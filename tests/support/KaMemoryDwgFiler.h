/*
 * Keeps a byte buffer to which writers append and from which readers copy at a position of their
 * own. Writing doesn't move that position, so a test can write and then read from the start at
 * once; rewind() serves a second pass. Typed calls go through wr() and rd() down to append() and
 * rdBytes(). The bytes carry no type marks, so reads must mirror the writes in order and width.
 * Stored ids are addresses, good only in the same process while their stubs live.
 */
#ifndef KA_MEMORY_DWG_FILER_H
#define KA_MEMORY_DWG_FILER_H

#include "KaDbDwgFiler.h"
#include "KaStaticRxObject.h"

#include <cstring>
#include <string>
#include <vector>

// A binary filer for tests: every value is appended raw (native byte order) and read back in the same
// order; ids travel as their stub addresses, strings as a 32-bit length and the code units. Reading past
// the end fails with 46. Each writer also logs its name, so tests can see which operation a caller used.
// Filer type, version and database are settable; the version defaults to the base's answer.
class KaMemoryDwgFilerBase : public KaDbDwgFiler
{
public:
  KaDb::FilerType filerType() const override { return m_type; }
  KaDb::DwgVersion dwgVersion(KaDb::MaintReleaseVer* pMaint = nullptr) const override
  {
    // kDHL_Unknown means that no version was set, and the base then answers for the maintenance
    // release too.
    if (m_version == KaDb::kDHL_Unknown)
      return KaDbDwgFiler::dwgVersion(pMaint);
    if (pMaint)
      *pMaint = KaDb::kMReleaseCurrent;
    return m_version;
  }
  // Without a database of its own the filer falls back on the base's answer.
  KaDbDatabase* database() const override { return m_pDb ? m_pDb : KaDbDwgFiler::database(); }

  void setFilerType(KaDb::FilerType type) { m_type = type; }
  void setVersion(KaDb::DwgVersion version) { m_version = version; }
  void setDatabase(KaDbDatabase* pDb) { m_pDb = pDb; }

  void seek(KaInt64 offset, KaDb::FilerSeekType origin) override
  {
    // Offsets from the end are normally negative: with 10 bytes held, -4 leads to position 6. Only
    // reading is affected, as writers append at the end wherever the position is.
    const KaInt64 base = origin == KaDb::kSeekFromStart     ? 0
                         : origin == KaDb::kSeekFromCurrent ? static_cast<KaInt64>(m_pos)
                                                            : static_cast<KaInt64>(m_data.size());
    const KaInt64 target = base + offset;
    // The position just past the last byte is allowed; a read of one byte or more there fails. On
    // a throw the old position stays.
    if (target < 0 || target > static_cast<KaInt64>(m_data.size()))
      throw KaError(eOutOfRange);
    m_pos = static_cast<std::size_t>(target);
  }
  KaUInt64 tell() const override { return m_pos; }
  void rewind() { m_pos = 0; }

  bool rdBool() override { return rd<bool>(); }
  KaString rdString() override
  {
    const KaInt32 n = rd<KaInt32>();
    // Checked before the string is allocated, so a wrong length read from misaligned data can't
    // ask for a huge buffer. The length counts wchar_t units: 5 take 10 bytes where wchar_t has 2
    // bytes and 20 where it has 4.
    if (n < 0 || static_cast<std::size_t>(n) * sizeof(wchar_t) > m_data.size() - m_pos)
      throw KaError(eEndOfFile);
    std::wstring s(static_cast<std::size_t>(n), L'\0');
    rdBytes(s.data(), static_cast<KaUInt32>(s.size() * sizeof(wchar_t)));
    return KaString(s);
  }
  void rdBytes(void* pBuffer, KaUInt32 nBytes) override
  {
    // Compares with what is left instead of adding to m_pos, which could overflow. The subtraction
    // can't wrap, because m_pos never passes the size. A failed read moves nothing.
    if (nBytes > m_data.size() - m_pos)
      throw KaError(eEndOfFile);
    // An empty read may come with a null buffer, which memcpy must not be given even for zero
    // bytes.
    if (nBytes)
      std::memcpy(pBuffer, m_data.data() + m_pos, nBytes);
    m_pos += nBytes;
  }
  KaInt8 rdInt8() override { return rd<KaInt8>(); }
  KaUInt8 rdUInt8() override { return rd<KaUInt8>(); }
  KaInt16 rdInt16() override { return rd<KaInt16>(); }
  KaInt32 rdInt32() override { return rd<KaInt32>(); }
  KaInt64 rdInt64() override { return rd<KaInt64>(); }
  double rdDouble() override { return rd<double>(); }
  KaDbHandle rdDbHandle() override { return KaDbHandle(rd<KaUInt64>()); }
  // All four id readers take the same bytes; the kind of reference shows only in the writer's log.
  KaDbObjectId rdSoftOwnershipId() override { return rdId(); }
  KaDbObjectId rdHardOwnershipId() override { return rdId(); }
  KaDbObjectId rdHardPointerId() override { return rdId(); }
  KaDbObjectId rdSoftPointerId() override { return rdId(); }
  KaGePoint2d rdPoint2d() override { return rd<KaGePoint2d>(); }
  KaGePoint3d rdPoint3d() override { return rd<KaGePoint3d>(); }
  KaGeVector2d rdVector2d() override { return rd<KaGeVector2d>(); }
  KaGeVector3d rdVector3d() override { return rd<KaGeVector3d>(); }
  KaGeScale3d rdScale3d() override { return rd<KaGeScale3d>(); }

  void wrBool(bool v) override { wr("wrBool", v); }
  void wrString(const KaString& v) override
  {
    // The length goes through wr(), the characters straight to append(), so a string makes a
    // single log entry.
    wr("wrString", static_cast<KaInt32>(v.getLength()));
    append(v.c_str(), static_cast<KaUInt32>(v.getLength() * sizeof(wchar_t)));
  }
  void wrBytes(const void* pBuffer, KaUInt32 nBytes) override
  {
    // No length is stored, so the reader has to know nBytes.
    log.push_back("wrBytes");
    append(pBuffer, nBytes);
  }
  void wrInt8(KaInt8 v) override { wr("wrInt8", v); }
  void wrUInt8(KaUInt8 v) override { wr("wrUInt8", v); }
  void wrInt16(KaInt16 v) override { wr("wrInt16", v); }
  void wrInt32(KaInt32 v) override { wr("wrInt32", v); }
  void wrInt64(KaInt64 v) override { wr("wrInt64", v); }
  void wrDouble(double v) override { wr("wrDouble", v); }
  // Stored as a 64-bit integer, the form rdDbHandle() reads back.
  void wrDbHandle(const KaDbHandle& v) override { wr("wrDbHandle", static_cast<KaUInt64>(v)); }
  void wrSoftOwnershipId(const KaDbObjectId& id) override { wrId("wrSoftOwnershipId", id); }
  void wrHardOwnershipId(const KaDbObjectId& id) override { wrId("wrHardOwnershipId", id); }
  void wrSoftPointerId(const KaDbObjectId& id) override { wrId("wrSoftPointerId", id); }
  void wrHardPointerId(const KaDbObjectId& id) override { wrId("wrHardPointerId", id); }
  void wrPoint2d(const KaGePoint2d& v) override { wr("wrPoint2d", v); }
  void wrPoint3d(const KaGePoint3d& v) override { wr("wrPoint3d", v); }
  void wrVector2d(const KaGeVector2d& v) override { wr("wrVector2d", v); }
  void wrVector3d(const KaGeVector3d& v) override { wr("wrVector3d", v); }
  void wrScale3d(const KaGeScale3d& v) override { wr("wrScale3d", v); }

  const std::vector<KaUInt8>& bytes() const { return m_data; }
  std::vector<std::string> log;

private:
  // T must be trivially copyable, as its bytes are copied straight over it. The same holds for
  // wr().
  template <class T>
  T rd()
  {
    T v{};
    rdBytes(&v, sizeof v);
    return v;
  }
  template <class T>
  void wr(const char* name, const T& v)
  {
    log.push_back(name);
    append(&v, sizeof v);
  }
  void append(const void* p, KaUInt32 n)
  {
    const auto* b = static_cast<const KaUInt8*>(p);
    m_data.insert(m_data.end(), b, b + n);
  }
  // The address is taken as it stands, without a lookup in the database.
  KaDbObjectId rdId() { return KaDbObjectId(rd<KaDbStub*>()); }
  void wrId(const char* name, const KaDbObjectId& id) { wr(name, static_cast<KaDbStub*>(id)); }

  std::vector<KaUInt8> m_data;
  std::size_t m_pos = 0;
  KaDb::FilerType m_type = KaDb::kCopyFiler;
  KaDb::DwgVersion m_version = KaDb::kDHL_Unknown;
  KaDbDatabase* m_pDb = nullptr;
};

using KaMemoryDwgFiler = KaStaticRxObject<KaMemoryDwgFilerBase>;

#endif
