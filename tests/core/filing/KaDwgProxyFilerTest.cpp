#include "KaBitBinaryData.h"
#include "KaDwgProxyFiler.h"
#include "KaProxyStuff.h"
#include "KaResultOf.h"
#include "KaStaticRxObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
using Filer = KaStaticRxObject<KaDwgProxyFiler>;
using Bytes = std::vector<KaUInt8>;

class ProxyData : public KaProxyStuff
{
public:
  explicit ProxyData(KaDb::DwgVersion version) : m_version(version) {}
  KaDb::DwgVersion drawingFormat(KaDb::MaintReleaseVer* pMaint) const override
  {
    if (pMaint)
      *pMaint = static_cast<KaDb::MaintReleaseVer>(8);
    return m_version;
  }
  int originalClassNumber() const override { return 500; }
  void setOriginalClassNumber(int) override {}
  const KaRxClass* originalClass() const override { return nullptr; }
  void setOriginalClass(const KaRxClass*) override {}

private:
  KaDb::DwgVersion m_version;
};

// Ids are never followed by the filer, so any address stands for a stub; compared as addresses.
KaDbObjectId idAt(std::uintptr_t address)
{
  return KaDbObjectId(reinterpret_cast<KaDbStub*>(address));
}

std::uintptr_t addressOf(const KaDbObjectId& id)
{
  return reinterpret_cast<std::uintptr_t>(static_cast<KaDbStub*>(id));
}

Bytes bytesOf(const KaBinaryData& data)
{
  return Bytes(data.getPtr(), data.getPtr() + data.length());
}
} // namespace

TEST(KaDwgProxyFiler, KeepsBitsStringsAndIdsApartAndReplaysThem)
{
  const ProxyData r14(KaDb::kDHL_R14);
  KaBitBinaryData data, strings;
  Filer out;
  out.setProxyData(&r14);
  out.openW(&data, &strings);
  out.wrBool(true);
  out.wrString(KaString(L"A"));
  out.wrHardOwnershipId(idAt(0x10));
  out.wrSoftPointerId(idAt(0x20));
  out.wrThickness(0.0); // the older form: a plain BD, here code 2
  EXPECT_EQ(out.getStringStreamSizeInBits(), 2u + 8u + 16u);
  out.seek(0, KaDb::kSeekFromStart);
  out.close();
  // Bits: 1, then BD code 10: 110 and the pad.
  EXPECT_EQ(data.bitSize(), 3u);
  EXPECT_EQ(bytesOf(data), Bytes{0xC0});
  // Strings as 16-bit units: BS 01 00000001, then 41 00.
  EXPECT_EQ(strings.bitSize(), 26u);
  EXPECT_EQ(bytesOf(strings), (Bytes{0x40, 0x50, 0x40, 0x00}));

  Filer in;
  in.setProxyData(&r14);
  KaDb::MaintReleaseVer maint = KaDb::kMRelease0;
  EXPECT_EQ(in.dwgVersion(&maint), KaDb::kDHL_R14);
  EXPECT_EQ(maint, 8);
  EXPECT_EQ(in.filerType(), KaDb::kFileFiler);
  EXPECT_TRUE(in.isPersistentMode());
  in.openR(&data, &strings);
  EXPECT_TRUE(in.rdBool());
  EXPECT_EQ(in.rdString(), L"A");
  // Nothing went through this filer's id list: the list belongs to the filer that wrote it.
  EXPECT_EQ(kaResultOf([&] { in.rdSoftPointerId(); }), eInvalidIndex);

  out.openR(&data, &strings);
  EXPECT_TRUE(out.rdBool());
  EXPECT_EQ(out.rdString(), L"A");
  KaDb::ReferenceType type = KaDb::kSoftPointerRef;
  EXPECT_EQ(addressOf(out.rdObjectIdRef(&type)), 0x10u);
  EXPECT_EQ(type, KaDb::kHardOwnershipRef);
  EXPECT_EQ(addressOf(out.rdHardOwnershipId()), 0x20u); // in write order, whatever kind is asked for
  EXPECT_EQ(out.rdThickness(), 0.0);
  EXPECT_EQ(kaResultOf([&] { out.rdHardPointerId(); }), eInvalidIndex);
}

TEST(KaDwgProxyFiler, WithoutStringBitsTextStaysInTheData)
{
  KaBitBinaryData data, noStrings;
  Filer f;
  f.openW(&data, nullptr);
  f.wrString(KaString(L"AB"));
  EXPECT_EQ(f.getStringStreamSizeInBits(), 0u);
  f.close();
  EXPECT_EQ(data.bitSize(), 26u);
  EXPECT_EQ(data.length(), 4u);
  EXPECT_EQ(bytesOf(data), (Bytes{0x40, 0x90, 0x50, 0x80}));

  f.openR(&data, &noStrings);
  EXPECT_EQ(f.getStringStreamSizeInBits(), 0u);
  EXPECT_EQ(f.rdString(), L"AB");
  EXPECT_TRUE(f.isEof());
  EXPECT_EQ(kaResultOf([&] { f.rdBool(); }), eDwgObjectImproperlyRead);
  // Without proxy data the filer speaks the stream's own version.
  EXPECT_EQ(f.dwgVersion(), KaDb::kDHL_2018);
  f.close();
}
