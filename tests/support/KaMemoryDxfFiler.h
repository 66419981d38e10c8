/*
 * Holds groups in a public list with a cursor that counts those already taken. Writers append
 * through add() and fill the field that suits their value; nextItem() moves the cursor, and
 * readers look at the group just behind it without moving, so a value can be read repeatedly. The
 * end and marker tests look at the group ahead instead. Since writing leaves the cursor alone, a
 * test can write an object and read it back from the first group, or fill the list by hand.
 */
#ifndef KA_MEMORY_DXF_FILER_H
#define KA_MEMORY_DXF_FILER_H

#include "KaDbDxfFiler.h"
#include "KaStaticRxObject.h"

#include <string>
#include <vector>

// A text filer for tests: a list of groups. Each writer appends one group and notes which writer made
// it and with what precision; nextItem makes the next group current and the readers give its value.
// Reading past the last group fails with 46.
class KaMemoryDxfFilerBase : public KaDbDxfFiler
{
public:
  // One record serves all kinds of value, and a writer sets only its own field. Reading a group
  // with a reader of another kind therefore gives a zero or an empty value, not an error.
  struct Group
  {
    int code = 0;
    // The name of the writing method; it tells wrInt16 from wrInt32, whose values both land in
    // integer.
    std::string writer;
    // Stays 0 for writers that take no precision.
    int precision = 0;
    KaString text;
    KaInt64 integer = 0;
    double real = 0.0;
    KaGePoint3d point;
    KaBinaryData bytes;
    KaDbObjectId id;
    KaDbHandle handle;
  };

  using KaDbDxfFiler::rdString;
  using KaDbDxfFiler::wrBinaryChunk;

  KaDb::FilerType filerType() const override { return m_type; }
  KaDb::DwgVersion dwgVersion(KaDb::MaintReleaseVer* pMaint = nullptr) const override
  {
    // With no version set, the base answers and fills pMaint as it sees fit.
    if (m_version == KaDb::kDHL_Unknown)
      return KaDbDxfFiler::dwgVersion(pMaint);
    if (pMaint)
      *pMaint = KaDb::kMReleaseCurrent;
    return m_version;
  }
  // Has no fallback to the base, so it is null until setDatabase() is called.
  KaDbDatabase* database() const override { return m_pDb; }
  bool includesDefaultValues() const override { return m_includeDefaults; }
  bool atEOF() override { return m_pos >= groups.size(); }
  // An object's groups end at the next group 0 or at the end of the list.
  bool atEndOfObject() override { return m_pos >= groups.size() || groups[m_pos].code == 0; }
  // Only looks ahead; the group is still there for nextItem().
  bool atExtendedData() override { return m_pos < groups.size() && groups[m_pos].code == 1001; }
  // The marker is taken when it is the next group.
  bool atSubclassData(const KaString& className) override
  {
    // On a mismatch the cursor stays, so the caller can try another class name or read the group
    // as data.
    if (m_pos >= groups.size() || groups[m_pos].code != 100 || groups[m_pos].text != className)
      return false;
    ++m_pos;
    return true;
  }
  int nextItem() override
  {
    // The first call returns the code of groups[0] and leaves the cursor at 1, which makes that
    // group current.
    if (m_pos >= groups.size())
      throw KaError(eEndOfFile);
    return groups[m_pos++].code;
  }
  void pushBackItem() override
  {
    // There must be a group to give back. Afterwards nextItem() returns the same code again, while
    // the readers see the group before it, or throw if there is none.
    if (m_pos == 0)
      throw KaError(eInvalidInput);
    --m_pos;
  }

  void setVersion(KaDb::DwgVersion version) { m_version = version; }
  void setFilerType(KaDb::FilerType type) { m_type = type; }
  void setDatabase(KaDbDatabase* pDb) { m_pDb = pDb; }
  void setIncludesDefaultValues(bool include) { m_includeDefaults = include; }
  std::size_t position() const { return m_pos; }

  void rdString(KaString& value) override { value = current().text; }
  bool rdBool() override { return current().integer != 0; }
  // The integer readers cut the stored 64-bit value to their width: a group holding 300 reads as
  // 44 through rdUInt8().
  KaInt8 rdInt8() override { return static_cast<KaInt8>(current().integer); }
  KaInt16 rdInt16() override { return static_cast<KaInt16>(current().integer); }
  KaInt32 rdInt32() override { return static_cast<KaInt32>(current().integer); }
  KaInt64 rdInt64() override { return current().integer; }
  KaUInt8 rdUInt8() override { return static_cast<KaUInt8>(current().integer); }
  KaUInt16 rdUInt16() override { return static_cast<KaUInt16>(current().integer); }
  KaUInt32 rdUInt32() override { return static_cast<KaUInt32>(current().integer); }
  KaUInt64 rdUInt64() override { return static_cast<KaUInt64>(current().integer); }
  KaDbHandle rdHandle() override { return current().handle; }
  KaDbObjectId rdObjectId() override { return current().id; }
  double rdAngle() override { return current().real; }
  double rdDouble() override { return current().real; }
  // Takes x and y and ignores any z the group holds.
  void rdPoint2d(KaGePoint2d& v) override { v = {current().point.x, current().point.y}; }
  void rdPoint3d(KaGePoint3d& v) override { v = current().point; }
  void rdVector2d(KaGeVector2d& v) override { v = {current().point.x, current().point.y}; }
  void rdVector3d(KaGeVector3d& v) override { v = current().point.asVector(); }
  void rdScale3d(KaGeScale3d& v) override { v = {current().point.x, current().point.y, current().point.z}; }
  void rdBinaryChunk(KaBinaryData& v) override { v = current().bytes; }

  void wrName(int code, const KaString& v) override { add(code, "wrName").text = v; }
  void wrString(int code, const KaString& v) override { add(code, "wrString").text = v; }
  void wrBool(int code, bool v) override { add(code, "wrBool").integer = v; }
  void wrInt8(int code, KaInt8 v) override { add(code, "wrInt8").integer = v; }
  void wrUInt8(int code, KaUInt8 v) override { add(code, "wrUInt8").integer = v; }
  void wrInt16(int code, KaInt16 v) override { add(code, "wrInt16").integer = v; }
  void wrUInt16(int code, KaUInt16 v) override { add(code, "wrUInt16").integer = v; }
  void wrInt32(int code, KaInt32 v) override { add(code, "wrInt32").integer = v; }
  void wrUInt32(int code, KaUInt32 v) override { add(code, "wrUInt32").integer = v; }
  void wrInt64(int code, KaInt64 v) override { add(code, "wrInt64").integer = v; }
  // Values above the signed range are kept as the negative number with the same bits, the largest
  // as -1; rdUInt64() casts them back unchanged.
  void wrUInt64(int code, KaUInt64 v) override { add(code, "wrUInt64").integer = static_cast<KaInt64>(v); }
  void wrHandle(int code, const KaDbHandle& v) override { add(code, "wrHandle").handle = v; }
  void wrObjectId(int code, const KaDbObjectId& v) override { add(code, "wrObjectId").id = v; }
  // The precision is only noted. The value is kept unrounded, here and in the other writers that
  // take one.
  void wrAngle(int code, double v, int precision) override { add(code, "wrAngle", precision).real = v; }
  void wrDouble(int code, double v, int precision) override { add(code, "wrDouble", precision).real = v; }
  void wrPoint2d(int code, const KaGePoint2d& v, int precision) override
  {
    // All points, vectors and scales share one 3D field, so the 2D writers fill z with zero.
    add(code, "wrPoint2d", precision).point = {v.x, v.y, 0.0};
  }
  void wrPoint3d(int code, const KaGePoint3d& v, int precision) override
  {
    add(code, "wrPoint3d", precision).point = v;
  }
  void wrVector2d(int code, const KaGeVector2d& v, int precision) override
  {
    add(code, "wrVector2d", precision).point = {v.x, v.y, 0.0};
  }
  void wrVector3d(int code, const KaGeVector3d& v, int precision) override
  {
    add(code, "wrVector3d", precision).point = {v.x, v.y, v.z};
  }
  void wrScale3d(int code, const KaGeScale3d& v, int precision) override
  {
    add(code, "wrScale3d", precision).point = {v.sx, v.sy, v.sz};
  }
  void wrBinaryChunk(int code, const KaUInt8* p, KaUInt32 n) override
  {
    // The reference holds only until the next add(), which may move the groups in memory.
    Group& g = add(code, "wrBinaryChunk");
    for (KaUInt32 i = 0; i < n; ++i)
      g.bytes.append(p[i]);
  }

  std::vector<Group> groups;

private:
  const Group& current() const
  {
    // A cursor at 0 means that no group has been taken, or that all were pushed back, so there is
    // nothing to read.
    if (m_pos == 0)
      throw KaError(eInvalidInput);
    // The cursor is one past the current group: after two calls of nextItem() it is 2 and
    // groups[1] is read.
    return groups[m_pos - 1];
  }
  Group& add(int code, const char* writer, int precision = 0)
  {
    Group g;
    g.code = code;
    g.writer = writer;
    g.precision = precision;
    groups.push_back(g);
    // Returns the stored copy, not the local g, so that the writer can fill in its value.
    return groups.back();
  }

  std::size_t m_pos = 0;
  KaDb::DwgVersion m_version = KaDb::kDHL_Unknown;
  KaDb::FilerType m_type = KaDb::kCopyFiler;
  KaDbDatabase* m_pDb = nullptr;
  bool m_includeDefaults = false;
};

using KaMemoryDxfFiler = KaStaticRxObject<KaMemoryDxfFilerBase>;

#endif
