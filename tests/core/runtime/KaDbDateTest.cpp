#include "KaDbDate.h"
#include "KaDbDwgFiler.h"
#include "KaStaticRxObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// An in-memory DWG filer: values are appended raw and read back in the same order.
class MemoryDwgFiler : public KaDbDwgFiler
{
public:
  KaDb::FilerType filerType() const override { return static_cast<KaDb::FilerType>(1); }
  KaDb::DwgVersion dwgVersion(KaDb::MaintReleaseVer* pMaint) const override
  {
    if (pMaint)
      *pMaint = static_cast<KaDb::MaintReleaseVer>(0);
    return static_cast<KaDb::DwgVersion>(33);
  }

  bool rdBool() override { return rd<bool>(); }
  KaUInt8 rdUInt8() override { return rd<KaUInt8>(); }
  KaInt16 rdInt16() override { return rd<KaInt16>(); }
  KaInt32 rdInt32() override { return rd<KaInt32>(); }
  KaInt64 rdInt64() override { return rd<KaInt64>(); }
  double rdDouble() override { return rd<double>(); }
  KaString rdString() override
  {
    std::wstring s(static_cast<std::size_t>(rd<KaInt32>()), L'\0');
    rdBytes(s.data(), static_cast<KaUInt32>(s.size() * sizeof(wchar_t)));
    return KaString(s);
  }
  KaGePoint3d rdPoint3d() override { return rd<KaGePoint3d>(); }
  void rdBytes(void* pBuffer, KaUInt32 nBytes) override
  {
    if (m_pos + nBytes > m_data.size())
      throw KaError(eEndOfFile);
    std::memcpy(pBuffer, m_data.data() + m_pos, nBytes);
    m_pos += nBytes;
  }

  void wrBool(bool v) override { wr(v); }
  void wrUInt8(KaUInt8 v) override { wr(v); }
  void wrInt16(KaInt16 v) override { wr(v); }
  void wrInt32(KaInt32 v) override { wr(v); }
  void wrInt64(KaInt64 v) override { wr(v); }
  void wrDouble(double v) override { wr(v); }
  void wrString(const KaString& v) override
  {
    wr(static_cast<KaInt32>(v.getLength()));
    wrBytes(v.c_str(), static_cast<KaUInt32>(v.getLength() * sizeof(wchar_t)));
  }
  void wrPoint3d(const KaGePoint3d& v) override { wr(v); }
  void wrBytes(const void* pBuffer, KaUInt32 nBytes) override
  {
    const auto* p = static_cast<const KaUInt8*>(pBuffer);
    m_data.insert(m_data.end(), p, p + nBytes);
  }

  void wrDbHandle(const KaDbHandle&) override { throw KaError(eNotImplementedYet); }
  void wrSoftPointerId(const KaDbObjectId&) override { throw KaError(eNotImplementedYet); }
  void wrHardPointerId(const KaDbObjectId&) override { throw KaError(eNotImplementedYet); }
  void wrSoftOwnershipId(const KaDbObjectId&) override { throw KaError(eNotImplementedYet); }
  void wrHardOwnershipId(const KaDbObjectId&) override { throw KaError(eNotImplementedYet); }

  void seek(KaInt64 offset, KaDb::FilerSeekType) override
  {
    if (offset < 0 || static_cast<std::size_t>(offset) > m_data.size())
      throw KaError(eOutOfRange);
    m_pos = static_cast<std::size_t>(offset);
  }
  KaUInt64 tell() const override { return m_pos; }

private:
  template <class T>
  T rd()
  {
    T v;
    rdBytes(&v, sizeof v);
    return v;
  }
  template <class T>
  void wr(const T& v)
  {
    wrBytes(&v, sizeof v);
  }

  std::vector<KaUInt8> m_data;
  std::size_t m_pos = 0;
};

using Filer = KaStaticRxObject<MemoryDwgFiler>;

TEST(KaDbDate, WritesDayThenTimeAndReadsThemBack)
{
  KaDbDate date(KaTimeStamp(7, 14, 2023, 10, 20, 30, 400));
  Filer filer;
  date.dwgOut(&filer);
  filer.seek(0, static_cast<KaDb::FilerSeekType>(0));
  // The form on file: two 32-bit integers, the day first.
  EXPECT_EQ(filer.rdInt32(), date.julianDay());
  EXPECT_EQ(filer.rdInt32(), date.msecsPastMidnight());
  filer.seek(0, static_cast<KaDb::FilerSeekType>(0));
  KaDbDate back;
  back.dwgIn(&filer);
  EXPECT_EQ(back.julianDay(), date.julianDay());
  EXPECT_EQ(back.msecsPastMidnight(), date.msecsPastMidnight());
}

TEST(KaDbDate, ReadsStoredFieldsWithTimeOfDayClamped)
{
  struct Case
  {
    KaInt32 day, msecs;
    KaInt32 expectedDay, expectedMsecs;
  };
  const Case cases[] = {
      {2451545, 0, 2451545, 0},
      {2451545, 86399999, 2451545, 86399999},
      {2451545, 86400000, 2451545, 86399999}, // one past the end of the day
      {2451545, -1, 2451545, 86399999},       // negative: taken as a large unsigned number
      {-5, 1000, -5, 1000},                   // the day is passed on unchecked
      {0x7fffffff, 12, 0x7fffffff, 12},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.day << " " << c.msecs);
    Filer filer;
    filer.wrInt32(c.day);
    filer.wrInt32(c.msecs);
    filer.seek(0, static_cast<KaDb::FilerSeekType>(0));
    KaDbDate date;
    date.dwgIn(&filer);
    EXPECT_EQ(date.julianDay(), c.expectedDay);
    EXPECT_EQ(date.msecsPastMidnight(), c.expectedMsecs);
  }
}

TEST(KaDbDate, ConstructionAndAssignment)
{
  EXPECT_EQ(KaDbDate(), KaDbDate(KaTimeStamp::kInitZero));
  KaTimeStamp stamp(2, 29, 2024, 23, 59, 59, 999);
  KaDbDate date;
  date = stamp;
  EXPECT_EQ(static_cast<const KaTimeStamp&>(date), stamp);
  static_assert(sizeof(KaDbDate) == sizeof(KaTimeStamp), "a date is its time stamp and nothing else");
}
} // namespace
