// The pieces of the paged DWG container of 2007 against bytes worked out by hand: the order of the
// bytes of literal runs, the four forms of back references, the Reed-Solomon code both ways, the order
// of the running sums; then a file of the container's own making, read back and damaged part by part;
// the name hashes of the corpus drawings.
#include "KaCorpusFiles.h"
#include "KaDwgCrc64.h"
#include "KaDwgR21Checksum.h"
#include "KaDwgR21Compression.h"
#include "KaDwgR21Container.h"
#include "KaDwgR21ReedSolomon.h"
#include "KaDwgPagedOutputRecorder.h"
#include "KaError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
std::vector<KaUInt8> hex(const std::string& s)
{
  std::vector<KaUInt8> v;
  for (std::size_t i = 0; i + 1 < s.size(); i += 2)
    v.push_back(static_cast<KaUInt8>(std::stoi(s.substr(i, 2), nullptr, 16)));
  return v;
}
std::vector<KaUInt8> text(const std::string& s)
{
  return std::vector<KaUInt8>(s.begin(), s.end());
}
std::vector<KaUInt8> cat(std::vector<KaUInt8> a, const std::vector<KaUInt8>& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::string errorOf(const std::function<void()>& body)
{
  try
  {
    body();
  }
  catch (const KaError& e)
  {
    return e.description().toUtf8();
  }
  return "no error";
}
std::vector<KaUInt8> decompress(const std::vector<KaUInt8>& in, std::size_t size)
{
  return KaDwgR21Compression::decompress(in.data(), in.size(), size);
}
} // namespace

TEST(DwgR21Compression, LiteralRunsKeepTheirOwnByteOrder)
{
  struct Case
  {
    const char* stream;
    const char* expected;
  };
  const Case cases[] = {
      // 9 bytes (opcode 1): the last one first, then the first 8
      {"01" "101112131415161718", "181011121314151617"},
      // 17 bytes (opcode 9): the last 8, the middle one, the first 8: a section name of a real file
      {"09" "00460069006c00653a4100630044006200", "41006300440062003a00460069006c0065"},
      // 23 bytes (opcode 15, no more length): three single bytes, 4, 8, 8: a section's start mark
      {"0f00" "5fee020000bf1400a95f7c68b84e6d3323fdde381f7bcf",
       "cf7b1f23fdde38a95f7c68b84e6d335fee020000bf1400"},
  };
  for (const Case& c : cases)
  {
    const std::vector<KaUInt8> expected = hex(c.expected);
    EXPECT_EQ(decompress(hex(c.stream), expected.size()), expected) << c.stream;
  }
  // Every run length's order is a permutation of its bytes.
  for (std::size_t n = 1; n <= 32; ++n)
  {
    std::vector<bool> seen(n);
    for (std::size_t i = 0; i < n; ++i)
      seen[KaDwgR21Compression::literalSource(n, i)] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), static_cast<long>(n)) << n;
  }
}

TEST(DwgR21Compression, BackReferencesInEachForm)
{
  const std::vector<KaUInt8> abc = text("ABCDEFGH");
  const std::vector<KaUInt8> lead = cat(hex("00"), abc); // 8 literal bytes, kept in order
  struct Case
  {
    const char* what;
    std::vector<KaUInt8> stream;
    std::string expected;
  };
  const Case cases[] = {
      // opcode 0x37: length 3, distance 7 + 1; its next byte gives no further literal
      {"short", cat(lead, hex("3700")), "ABCDEFGHABC"},
      // opcode 0x12: length 5, distance 7 + 1, then 2 literal bytes (stored last first)
      {"second form", cat(cat(lead, hex("120702")), text("YX")), "ABCDEFGHABCDEXY"},
      // opcode 0x23: distance 8 in 16 bits, length 3 + 8, overlapping what it writes
      {"third form", cat(lead, hex("23080008")), "ABCDEFGHABCDEFGHABC"},
      // after a literal run, opcode 0x00: length 0x13, distance 7 + 1
      {"long form", cat(lead, hex("000700")), "ABCDEFGHABCDEFGHABCDEFGHABC"},
      // a back reference, then another (0x3x) and, with no literal bits, opcode 0xF0 for the long form
      {"chained", cat(lead, hex("37003700f00800")), "ABCDEFGHABCDEFFGHABCDEFFGHABCDEFF"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(decompress(c.stream, c.expected.size()), text(c.expected)) << c.what;
}

TEST(DwgR21Compression, DamagedStreamsFailClearly)
{
  const std::vector<KaUInt8> lead = cat(hex("00"), text("ABCDEFGH"));
  struct Case
  {
    std::vector<KaUInt8> stream;
    std::size_t size;
    const char* text;
  };
  const Case cases[] = {
      {{}, 1, "empty"},
      {hex("0141"), 9, "literal run goes past the end"},
      {cat(lead, hex("37")), 11, "ends inside an opcode"},
      {cat(lead, hex("3f00")), 11, "before the start"},
      {cat(lead, hex("3700")), 10, "past the size"},
      {cat(lead, hex("3700")), 12, "gives 11 bytes, not the 12"},
  };
  for (const Case& c : cases)
    EXPECT_NE(errorOf([&] { decompress(c.stream, c.size); }).find(c.text), std::string::npos)
        << errorOf([&] { decompress(c.stream, c.size); });
}

TEST(DwgR21Compression, CompressedDataComesBack)
{
  std::vector<std::vector<KaUInt8>> inputs;
  for (std::size_t n : {8, 9, 23, 31, 32, 33, 64, 300, 70000})
  {
    std::vector<KaUInt8> v(n);
    KaUInt32 x = 12345;
    for (std::size_t i = 0; i < n; ++i)
    {
      x = x * 1103515245 + 12345;
      v[i] = static_cast<KaUInt8>(i % 5 == 0 ? x >> 16 : i / 3); // repeats and noise
    }
    inputs.push_back(v);
  }
  inputs.push_back(std::vector<KaUInt8>(100000, 0));
  std::vector<KaUInt8> noise(5000);
  KaUInt32 x = 7;
  for (KaUInt8& b : noise)
    b = static_cast<KaUInt8>((x = x * 69069 + 1) >> 24); // one long literal run
  inputs.push_back(noise);
  for (const std::vector<KaUInt8>& in : inputs)
  {
    const std::string packed = KaDwgR21Compression::compress(in.data(), in.size());
    const std::vector<KaUInt8> bytes(packed.begin(), packed.end());
    EXPECT_EQ(decompress(bytes, in.size()), in) << in.size();
  }
  EXPECT_LT(KaDwgR21Compression::compress(inputs[9].data(), inputs[9].size()).size(), 2000u);
  EXPECT_THROW(KaDwgR21Compression::compress(noise.data(), 7), KaError);
}

TEST(DwgR21ReedSolomon, CheckBytesOfBothCodes)
{
  struct Case
  {
    KaDwgR21ReedSolomon::Kind kind;
    std::vector<KaUInt8> data;
    const char* check;
  };
  std::vector<KaUInt8> one239(239), one251(251), count(239), sevens(251);
  one239[0] = one251[0] = 1;
  for (int i = 0; i < 239; ++i)
    count[i] = static_cast<KaUInt8>(i);
  for (int i = 0; i < 251; ++i)
    sevens[i] = static_cast<KaUInt8>(i * 7);
  const Case cases[] = {
      {KaDwgR21ReedSolomon::kSystem, one239, "6ae3631fa1249e44131e2ffcfdcea9db"},
      {KaDwgR21ReedSolomon::kData, one251, "74e7d81e"},
      {KaDwgR21ReedSolomon::kSystem, count, "acd464ed899006a1f7afe8d36a8deae7"},
      {KaDwgR21ReedSolomon::kData, sevens, "50f29ec8"},
  };
  for (const Case& c : cases)
  {
    std::vector<KaUInt8> check(16);
    KaDwgR21ReedSolomon::encodeBlock(c.kind, c.data.data(), check.data());
    check.resize(c.kind == KaDwgR21ReedSolomon::kSystem ? 16 : 4);
    EXPECT_EQ(check, hex(c.check)) << c.check;
  }
}

TEST(DwgR21ReedSolomon, DamagedBlocksAreMendedUpToHalfTheirCheckBytes)
{
  struct Case
  {
    KaDwgR21ReedSolomon::Kind kind;
    std::vector<int> hits;
    int expected;
  };
  const Case cases[] = {
      {KaDwgR21ReedSolomon::kSystem, {}, 0},
      {KaDwgR21ReedSolomon::kSystem, {0, 17, 100, 200, 238, 239, 250, 254}, 8},
      {KaDwgR21ReedSolomon::kData, {3}, 1},
      {KaDwgR21ReedSolomon::kData, {0, 254}, 2},
      {KaDwgR21ReedSolomon::kData, {0, 50, 100}, -1},
  };
  for (const Case& c : cases)
  {
    const std::size_t nData = KaDwgR21ReedSolomon::dataBytes(c.kind);
    std::vector<KaUInt8> block(255);
    for (std::size_t i = 0; i < nData; ++i)
      block[i] = static_cast<KaUInt8>(i * 31 + 5);
    KaDwgR21ReedSolomon::encodeBlock(c.kind, block.data(), block.data() + nData);
    std::vector<KaUInt8> damaged = block;
    for (std::size_t k = 0; k < c.hits.size(); ++k)
      damaged[c.hits[k]] ^= static_cast<KaUInt8>(1 + k);
    EXPECT_EQ(KaDwgR21ReedSolomon::correctBlock(c.kind, damaged.data()), c.expected) << c.hits.size();
    if (c.expected >= 0)
    {
      EXPECT_EQ(damaged, block);
    }
  }
}

TEST(DwgR21Checksum, SumsTakeEachEightBytesLastPieceFirst)
{
  std::vector<KaUInt8> ones(0x10000, 0xFF), ramp(0x6005);
  for (std::size_t i = 0; i < ramp.size(); ++i)
    ramp[i] = static_cast<KaUInt8>(i * 7 + 3);
  struct Case
  {
    KaUInt32 seed;
    std::vector<KaUInt8> data;
    KaUInt32 expected;
  };
  const Case cases[] = {
      // taken as 07 08 05 06 03 04 01 02: first sum 36, second 7+15+20+26+29+33+34+36 = 200
      {0, hex("0102030405060708"), 0x00C80024},
      // four bytes as 03 04 01 02, then 05 06: 21, and 3+7+8+10+15+21 = 64
      {0, hex("010203040506"), 0x00400015},
      // two bytes as they are, then the odd one: 6, and 1+3+6 = 10
      {0, hex("010203"), 0x000A0006},
      // the seed's low half starts the first sum, its high half the second: 1+1 = 2, 2+2 = 4
      {0x00020001, hex("01"), 0x00040002},
      // beyond the blocks in which the sums are reduced modulo 0xFFF1
      {0, ones, 0x77880EF1},
      {0x00050003, ramp, 0xD1EED319},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KaDwgR21Checksum::sum(c.seed, c.data.data(), c.data.size()), c.expected) << c.data.size();
}

TEST(DwgR21Checksum, PageCheckSumsAsTheFilesOf2007GiveThem)
{
  // Data pages of 2007_Line.dwg, as decompressed, and the check sums its section map gives them.
  struct Case
  {
    const char* data;
    KaUInt32 checksum;
  };
  const Case cases[] = {
      // AcDb:Template: the seed 6 * 0x343FD + 0x269EC3 = 0x3A36B1; the bytes as 00 00 01 00, 00 00:
      // first sum 0x36B1 + 1 = 0x36B2, second 0x3A + 2 * 0x36B1 + 4 * 0x36B2 = 84068 = 0x4873 modulo 0xFFF1
      {"010000000000", 0x487336b2},
      // AcDb:RevHistory
      {"00000000000000000100000000000000", 0xea4fde94},
      // AcDb:SummaryInfo
      {"0100000001000000010000000100000001000000060054004800450041004900000001000000010000000000000040160500"
       "db7c2500b7afc300fb7c2500675e8a0100000000000000000000",
       0xfbc7d643},
  };
  for (const Case& c : cases)
  {
    const std::vector<KaUInt8> data = hex(c.data);
    EXPECT_EQ(KaDwgR21Checksum::page(data.data(), data.size()), c.checksum) << c.data;
  }
}

TEST(DwgCrc64, BothFormsOverBytesInTheFilesOrder)
{
  const std::vector<KaUInt8> top = hex("80"), one = hex("01"), sixth = hex("0000000000008000"), zeros7(7);
  // 0x80 goes 7 steps to the low bit and leaves the polynomial; 0x01 at the top leaves the other one.
  EXPECT_EQ(KaDwgCrc64::mirrored(0, top.data(), 1), 0x95AC9329AC4BC9B5ull);
  EXPECT_EQ(KaDwgCrc64::normal(0, one.data(), 1), 0x42F0E1EBA9EA3693ull);
  // Byte 6 of 8 is taken first: as the 0x80 alone, then seven zeros.
  EXPECT_EQ(KaDwgCrc64::mirrored(0, sixth.data(), 8), KaDwgCrc64::mirrored(KaDwgCrc64::mirrored(0, top.data(), 1), zeros7.data(), 7));
  // No data: the start, the complement of the size 0 stepped twice (0x1E278E7A) and once (0x00269EC3).
  EXPECT_EQ(KaDwgCrc64::page(nullptr, 0), ~0x1E278E7A00269EC3ull);
}

TEST(DwgCrc64, PagesAndTheFileHeaderAsTheFilesOf2007GiveThem)
{
  // Pages of 2007_Line.dwg as stored (the second compressed), and the CRCs its section map gives them.
  struct Case
  {
    const char* data;
    KaUInt64 crc;
  };
  const Case cases[] = {
      {"010000000000", 0xeeab8decfb074960ull},
      {"20000001007001017700", 0x22503377bf3ded13ull},
      {"0100000001000000010000000100000001000000060054004800450041004900000001000000010000000000000040160500"
       "db7c2500b7afc300fb7c2500675e8a0100000000000000000000",
       0xcb4be4bc56dbf9e5ull},
  };
  for (const Case& c : cases)
  {
    const std::vector<KaUInt8> data = hex(c.data);
    EXPECT_EQ(KaDwgCrc64::page(data.data(), data.size()), c.crc) << c.data;
  }
  // Its file header's 34 fields; the last is the CRC, over the others and itself as 0.
  std::vector<KaUInt8> fields = hex(
      "70000000000000008024010000000000549aa88461c914190700000000000000889631150044da05000400000000000018000000"
      "0000000000000000000000001700000000000000001c0100000000007200000000000000400100000000000014000000000000"
      "001800000000000000200000000000000040000000000000001aa723c14081a60b00f80000000000000400000000000000010000"
      "00000000000e0000000000000050d9c423693dd25a8c03000000000000140000000000000013000000000000008c08000000000000"
      "92a41481df563e9c0400000000000000c60634df4329c6c000010600000000000000000000000000951331562119df214d95e2ed"
      "de5a7fa808c34266f2f5f47f");
  ASSERT_EQ(fields.size(), 0x110u);
  std::fill(fields.end() - 8, fields.end(), KaUInt8(0));
  EXPECT_EQ(KaDwgCrc64::fileHeader(fields.data(), fields.size()), 0x7ff4f5f26642c308ull);
}

TEST(DwgCrc64, TheFileHeadersCompressedFieldsAsTheFilesOf2007GiveThem)
{
  // The compressed fields at the head of the file header's coded block, and the CRC before them, of
  // 2007_Line.dwg and 2007_Polyline.dwg: the size seeds it.
  struct Case
  {
    const char* data;
    KaUInt64 crc;
  };
  const Case cases[] = {
      {"20000002007060030124805800019aa88461c914190754770802049631150044da050088600918770886011788011c6f1972"
       "7f01406e0214007f008719208f08770002f8a723c14081a60b001a60087631007e1a0e0077100203d9c423693dd25a8c5060"
       "088729137f0a088c68000092a41481df563e9c8720030634df4329c6c0000106c6791066000f0108c34266f2f5f47f4d95e2"
       "edde5a7fa8951331562119df21",
       0x3eb32c14c27d9d50ull},
      {"20000002007060030128a058000133336f4b240a3607e1770802046454cda0454c44000e6009187708860117780220206f19"
       "717f01406e0214007f008719208f08770002f8512adfbd4d0c58000a60087631007e1a0e0077100203dad0d9bbf2543c8705"
       "60088729137f0a088c680001e79f6b59fa700a056677080306345603655e4100013799710866000f014c6b60b6d2a4e79a55"
       "50072f45fd665c57c1798e441444b2",
       0x8f09434fdd242cd7ull},
  };
  for (const Case& c : cases)
  {
    const std::vector<KaUInt8> data = hex(c.data);
    EXPECT_EQ(KaDwgCrc64::headerData(data.data(), data.size()), c.crc) << data.size();
  }
}

TEST(DwgR21Checksum, NameHashesAsTheFilesOf2007GiveThem)
{
  // The section map's hashes of real files, each over the name in UTF-16 with its terminator.
  struct Case
  {
    const char* name;
    KaUInt32 hash;
  };
  const Case cases[] = {
      {"AcDb:Header", 0x32b803d9},      {"AcDb:Classes", 0x3f54045f},       {"AcDb:Handles", 0x3f6e0450},
      {"AcDb:Template", 0x4a1404ce},    {"AcDb:AuxHeader", 0x54f0050a},     {"AcDb:RevHistory", 0x60a205b3},
      {"AcDb:AcDbObjects", 0x674c05a9}, {"AcDb:ObjFreeSpace", 0x77e2061f}, {"AcDb:AppInfoHistory", 0x96de0737},
  };
  for (const Case& c : cases)
  {
    std::vector<KaUInt8> name16;
    for (const char* q = c.name; *q; ++q)
      name16.insert(name16.end(), {static_cast<KaUInt8>(*q), 0});
    name16.insert(name16.end(), {0, 0});
    EXPECT_EQ(KaDwgR21Checksum::nameHash(name16.data(), name16.size()), c.hash) << c.name;
  }
}

namespace
{
std::vector<KaDwgR21Container::SectionData> sampleSections()
{
  std::vector<KaUInt8> big(0x20000);
  for (std::size_t i = 0; i < big.size(); ++i)
    big[i] = static_cast<KaUInt8>((i * 13) ^ (i >> 7));
  return {{"AcDb:Header", text("header data, repeated: header data"), true},
          {"AcDb:AppInfo", text("plain"), false},
          {"AcDb:AcDbObjects", big, true}};
}
} // namespace

TEST(DwgR21Container, AFileOfItsOwnMakingReadsBack)
{
  const std::vector<KaDwgR21Container::SectionData> sections = sampleSections();
  const std::string file = KaDwgR21Container::build(0, 0, 30, sections);
  KaDwgR21Container c;
  std::vector<KaString> notes;
  c.read(reinterpret_cast<const KaUInt8*>(file.data()), file.size(), false, &notes);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(c.m_codePage, 30);
  for (const auto& s : sections)
  {
    EXPECT_EQ(c.section(s.name.c_str()), s.data) << s.name;
    ASSERT_NE(c.info(s.name.c_str()), nullptr);
    EXPECT_EQ(c.info(s.name.c_str())->encoding, s.coded ? 4u : 1u);
    EXPECT_EQ(c.info(s.name.c_str())->hash, c.info(s.name.c_str())->nameHash) << s.name;
    for (const auto& page : c.info(s.name.c_str())->pages)
    {
      EXPECT_EQ(page.checksum, KaDwgR21Checksum::page(s.data.data() + page.offset, page.dataSize)) << s.name;
      EXPECT_NE(page.crc, 0u) << s.name;
    }
  }
  for (int field : {KaDwgR21Container::kPageMapCrcStored, KaDwgR21Container::kPageMapCrc, KaDwgR21Container::kSectionMapCrc,
                    KaDwgR21Container::kSectionMapCrcStored, KaDwgR21Container::kHeaderCrc})
    EXPECT_NE(c.m_fields[field], 0u) << field;
  EXPECT_EQ(c.info("AcDb:Header")->hash, 0x32b803d9u);
  EXPECT_EQ(c.info("AcDb:AcDbObjects")->pages.size(), 3u); // pages of 0xF800
  EXPECT_TRUE(c.section("AcDb:Preview").empty());
}

// A data page's stored bytes are coded in whole units of 8: the other writers' files take a block more where
// the size rounded up to 8 passes a block's 251 bytes, and so must ours, or the readers de-interleave its bytes
// wrongly.
TEST(DwgR21Container, DataPagesAreCodedInUnitsOf8Bytes)
{
  struct Case
  {
    std::size_t stored;
    std::size_t blocks;
  };
  for (const Case c : {Case{1248, 5}, Case{1249, 6}, Case{1255, 6}, Case{1504, 6}, Case{1505, 7}})
  {
    EXPECT_EQ(KaDwgR21ReedSolomon::pageBlocks(KaDwgR21ReedSolomon::kData, c.stored), c.blocks) << c.stored;
    std::vector<KaUInt8> data(c.stored);
    for (std::size_t i = 0; i < data.size(); ++i)
      data[i] = static_cast<KaUInt8>(i * 7 + 1);
    // Not packed: stored as they are, so the stored size is the data's.
    KaDwgR21Container::SectionData section{"AcDb:Header", data, true, false};
    const std::string file = KaDwgR21Container::build(0, 0, 30, {section});
    std::size_t bad = 0;
    const std::vector<KaUInt8> page =
        KaDwgR21ReedSolomon::decode(KaDwgR21ReedSolomon::kData, reinterpret_cast<const KaUInt8*>(file.data()) + 0x480,
                                    c.blocks, &bad);
    EXPECT_EQ(bad, 0u) << c.stored;
    EXPECT_TRUE(std::equal(data.begin(), data.end(), page.begin())) << c.stored;
    KaDwgR21Container back;
    std::vector<KaString> notes;
    back.read(reinterpret_cast<const KaUInt8*>(file.data()), file.size(), false, &notes);
    EXPECT_EQ(back.section("AcDb:Header"), data) << c.stored;
    EXPECT_TRUE(notes.empty()) << c.stored;
  }
}

TEST(DwgR21Container, DamageIsMendedNamedOrFailsClearly)
{
  const std::string good = KaDwgR21Container::build(0, 0, 30, sampleSections());
  auto read = [](const std::string& file, bool recover, std::vector<KaString>* pNotes) {
    KaDwgR21Container c;
    c.read(reinterpret_cast<const KaUInt8*>(file.data()), file.size(), recover, pNotes);
    return c.section("AcDb:AcDbObjects");
  };
  const std::vector<KaUInt8> objects = sampleSections()[2].data;
  // The objects' first page follows the header's page (whole blocks, padded to 32) and the plain one.
  KaDwgR21Container c;
  c.read(reinterpret_cast<const KaUInt8*>(good.data()), good.size(), false, nullptr);
  auto padded = [](std::size_t n) { return (n + 31) / 32 * 32; };
  auto pageBlocks = [](KaUInt64 stored) {
    return KaDwgR21ReedSolomon::pageBlocks(KaDwgR21ReedSolomon::kData, static_cast<std::size_t>(stored));
  };
  const std::size_t headerBlocks = pageBlocks(c.info("AcDb:Header")->pages[0].compressedSize);
  const std::size_t objectsAt = 0x480 + padded(headerBlocks * 255) + padded(5);
  const std::size_t blocks = pageBlocks(c.info("AcDb:AcDbObjects")->pages[0].compressedSize);
  // A byte hit in the file header and one in a data page: mended, and told.
  {
    std::string file = good;
    file[0x90] ^= 0x11;
    file[objectsAt + 40] ^= 0x22;
    std::vector<KaString> notes;
    EXPECT_EQ(read(file, false, &notes), objects);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NE(notes[0].toUtf8().find("File header: 1 damaged bytes mended"), std::string::npos) << notes[0].toUtf8();
    EXPECT_NE(notes[1].toUtf8().find("Section AcDb:AcDbObjects: page"), std::string::npos) << notes[1].toUtf8();
  }
  // Three hits in one block of a data page: more than the code mends (or mended into another code
  // word, which the decompression then refuses): the page is named.
  {
    std::string file = good;
    for (std::size_t k = 0; k < 3; ++k)
      file[objectsAt + k * 50 * blocks] ^= static_cast<char>(0x31 + k);
    EXPECT_NE(errorOf([&] { read(file, false, nullptr); }).find("Section AcDb:AcDbObjects: page"), std::string::npos)
        << errorOf([&] { read(file, false, nullptr); });
    std::vector<KaString> notes;
    EXPECT_EQ(errorOf([&] { read(file, true, &notes); }), "no error");
    ASSERT_FALSE(notes.empty());
    EXPECT_NE(notes.back().toUtf8().find("in recover mode"), std::string::npos) << notes[0].toUtf8();
  }
  // A byte hit in the plain page, which no code guards: its check sum tells, naming the page.
  {
    std::string file = good;
    file[0x480 + padded(headerBlocks * 255) + 2] ^= 0x01;
    auto appInfo = [&](bool recover, std::vector<KaString>* pNotes) {
      KaDwgR21Container damaged;
      damaged.read(reinterpret_cast<const KaUInt8*>(file.data()), file.size(), recover, pNotes);
      return damaged.section("AcDb:AppInfo");
    };
    EXPECT_NE(errorOf([&] { appInfo(false, nullptr); }).find("Section AcDb:AppInfo: page 2: CRC does not match"),
              std::string::npos)
        << errorOf([&] { appInfo(false, nullptr); });
    std::vector<KaString> notes;
    EXPECT_EQ(appInfo(true, &notes), text("pl`in")); // 0x61 ^ 1: kept as read
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NE(notes[0].toUtf8().find("page 2: CRC does not match"), std::string::npos) << notes[0].toUtf8();
    EXPECT_NE(notes[1].toUtf8().find("page 2: check sum does not match"), std::string::npos) << notes[1].toUtf8();
    EXPECT_NE(notes[1].toUtf8().find("read on in recover mode"), std::string::npos) << notes[1].toUtf8();
  }
  // A byte of the page map changed under a sound Reed-Solomon code (the last page's number): its CRCs tell.
  {
    const std::size_t mapAt = 0x480 + c.m_fields[KaDwgR21Container::kPageMapOffset];
    const std::size_t mapBytes = c.m_fields[KaDwgR21Container::kPageMapSize];
    const std::size_t mapBlocks = ((mapBytes + 7) / 8 * 8 * 3 + 238) / 239;
    std::size_t bad = 0;
    std::vector<KaUInt8> map =
        KaDwgR21ReedSolomon::decode(KaDwgR21ReedSolomon::kSystem, reinterpret_cast<const KaUInt8*>(good.data()) + mapAt, mapBlocks, &bad);
    ASSERT_EQ(bad, 0u);
    map[mapBytes - 8] ^= 0x40;
    const std::string coded = KaDwgR21ReedSolomon::encode(KaDwgR21ReedSolomon::kSystem, map.data(), map.size());
    std::string file = good;
    file.replace(mapAt, coded.size(), coded);
    EXPECT_NE(errorOf([&] { read(file, false, nullptr); }).find("Page map: CRC of its stored data does not match"),
              std::string::npos)
        << errorOf([&] { read(file, false, nullptr); });
    std::vector<KaString> notes;
    EXPECT_EQ(read(file, true, &notes), objects);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NE(notes[1].toUtf8().find("Page map: CRC does not match"), std::string::npos) << notes[1].toUtf8();
  }
  // Cut anywhere: an error, never a crash.
  for (std::size_t n = 0; n < good.size(); n += 997)
    EXPECT_THROW(read(good.substr(0, n), false, nullptr), KaError) << n;
}

namespace
{
void putRll(std::vector<KaUInt8>& v, KaUInt64 x)
{
  for (int i = 0; i < 8; ++i)
    v.push_back(static_cast<KaUInt8>(x >> (8 * i)));
}
std::vector<KaUInt8> rlls(std::initializer_list<KaUInt64> list)
{
  std::vector<KaUInt8> v;
  for (KaUInt64 x : list)
    putRll(v, x);
  return v;
}
} // namespace

TEST(DwgR21Container, PageMapGivesAddressesFrom0x480)
{
  // size and number of each page in file order; a negative number is a free page
  const auto pages =
      KaDwgR21Container::parsePageMap(rlls({0x400, 1, 0x100, static_cast<KaUInt64>(-2), 0x200, 3}), 0x2000);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages.at(1).address, 0x480u);
  EXPECT_EQ(pages.at(1).size, 0x400u);
  EXPECT_EQ(pages.at(3).address, 0x980u);
  EXPECT_EQ(pages.at(3).size, 0x200u);
  EXPECT_NE(errorOf([] { KaDwgR21Container::parsePageMap(rlls({0x400, 1, 0x2000, 2}), 0x2000); }).find("page 2 of 8192 bytes at 2176 lies outside the file"),
            std::string::npos);
  EXPECT_NE(errorOf([] { KaDwgR21Container::parsePageMap(rlls({0x20, 1, 0x20, 1}), 0x2000); }).find("page 1 is given twice"),
            std::string::npos);
}

TEST(DwgR21Container, SectionMapGivesNamesAndPages)
{
  auto entry = [](KaUInt64 nameBytes, KaUInt64 nPages) {
    std::vector<KaUInt8> v = rlls({0x20, 0xF800, 0, 0x1234, nameBytes, 0, 4, nPages});
    for (char c : std::string("AcDb:Header"))
    {
      v.push_back(static_cast<KaUInt8>(c));
      v.push_back(0);
    }
    v.push_back(0);
    v.push_back(0);
    return v;
  };
  const std::vector<KaUInt8> good = cat(entry(24, 1), rlls({0, 0x20, 5, 0x20, 0x10, 0, 0}));
  const auto sections = KaDwgR21Container::parseSectionMap(good);
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].name, "AcDb:Header");
  EXPECT_EQ(sections[0].size, 0x20u);
  EXPECT_EQ(sections[0].encoding, 4u);
  ASSERT_EQ(sections[0].pages.size(), 1u);
  EXPECT_EQ(sections[0].pages[0].id, 5);
  EXPECT_EQ(sections[0].pages[0].dataSize, 0x20u);
  EXPECT_EQ(sections[0].pages[0].compressedSize, 0x10u);
  EXPECT_NE(errorOf([&] { KaDwgR21Container::parseSectionMap(entry(25, 1)); }).find("a name of 25 bytes"), std::string::npos);
  // The hash given (0x1234) is not the name's; one of 0 is not given.
  EXPECT_EQ(sections[0].nameHash, 0x32b803d9u);
  EXPECT_EQ(KaDwgR21Container::hashMismatch(sections[0]).toUtf8(),
            "Section map: section AcDb:Header: its hash 00001234 does not match its name (32b803d9)");
  KaDwgR21Container::SectionInfo unhashed = sections[0];
  unhashed.hash = 0;
  EXPECT_TRUE(KaDwgR21Container::hashMismatch(unhashed).isEmpty());
  EXPECT_NE(errorOf([&] { KaDwgR21Container::parseSectionMap(entry(24, 2)); }).find("gives 2 pages, more than the map holds"),
            std::string::npos);
}

TEST(DwgR21Container, TheCorpusDrawingsOf2007ReadWithTheirHashesCheckSumsAndCrcs)
{
  std::size_t files = 0;
  for (const auto& path : kaCorpusFiles("dwg"))
  {
    const std::string bytes = kaReadFile(path);
    if (bytes.compare(0, 6, "AC1021") != 0)
      continue;
    ++files;
    KaDwgR21Container c;
    std::vector<KaString> notes;
    ASSERT_EQ(errorOf([&] { c.read(reinterpret_cast<const KaUInt8*>(bytes.data()), bytes.size(), false, &notes); }),
              "no error")
        << path;
    EXPECT_TRUE(notes.empty()) << path;
    ASSERT_TRUE(c.has("AcDb:Header")) << path;
    for (const char* name : {"AcDb:Header", "AcDb:Classes", "AcDb:Handles", "AcDb:AcDbObjects"})
    {
      ASSERT_NE(c.info(name), nullptr) << path << " " << name;
      EXPECT_NE(c.info(name)->hash, 0u) << path << " " << name;
      EXPECT_EQ(c.info(name)->hash, c.info(name)->nameHash) << path << " " << name;
    }
    for (int field : {KaDwgR21Container::kPageMapCrcStored, KaDwgR21Container::kPageMapCrc, KaDwgR21Container::kSectionMapCrc,
                      KaDwgR21Container::kSectionMapCrcStored, KaDwgR21Container::kHeaderCrc})
      EXPECT_NE(c.m_fields[field], 0u) << path << " " << field;
    // Every page's check sum and CRC are checked as its section is put together.
    for (const char* name : {"AcDb:Header", "AcDb:Classes", "AcDb:Handles", "AcDb:AcDbObjects", "AcDb:ObjFreeSpace",
                             "AcDb:Template", "AcDb:AuxHeader", "AcDb:RevHistory", "AcDb:SummaryInfo", "AcDb:Preview",
                             "AcDb:AppInfo", "AcDb:AppInfoHistory", "AcDb:FileDepList"})
    {
      if (!c.has(name))
        continue;
      for (const auto& page : c.info(name)->pages)
      {
        EXPECT_NE(page.checksum, 0u) << path << " " << name;
        EXPECT_NE(page.crc, 0u) << path << " " << name;
      }
      EXPECT_EQ(errorOf([&] { c.section(name); }), "no error") << path << " " << name;
    }
    EXPECT_TRUE(notes.empty()) << path;
  }
  if (files == 0)
    GTEST_SKIP() << "no DWG 2007 drawings in the corpus at " << KA_CORPUS << "/dwg";
}

// Each coded data page of the corpus drawings holds as many blocks as its stored bytes rounded up to 8 fill,
// interleaved: read so, no block has an error, and coding the blocks' data again gives the page's bytes.
// (Their writer fills the room after the stored bytes with bytes of no meaning; ours with zeros.)
TEST(DwgR21Container, TheCorpusDrawingsCodedPagesAreMadeAgainFromTheirStoredBytes)
{
  std::size_t pages = 0;
  for (const auto& path : kaCorpusFiles("dwg"))
  {
    const std::string bytes = kaReadFile(path);
    if (bytes.compare(0, 6, "AC1021") != 0)
      continue;
    const auto* p = reinterpret_cast<const KaUInt8*>(bytes.data());
    KaDwgR21Container c;
    c.read(p, bytes.size(), false, nullptr);
    for (const char* name : {"AcDb:Header", "AcDb:Classes", "AcDb:Handles", "AcDb:AcDbObjects", "AcDb:ObjFreeSpace",
                             "AcDb:Template", "AcDb:AuxHeader", "AcDb:RevHistory"})
    {
      if (!c.has(name) || c.info(name)->encoding != 4)
        continue;
      for (const auto& page : c.info(name)->pages)
      {
        const auto& loc = c.pageLocations().at(page.id);
        const auto n = static_cast<std::size_t>(page.compressedSize);
        const std::size_t blocks = KaDwgR21ReedSolomon::pageBlocks(KaDwgR21ReedSolomon::kData, n);
        ASSERT_LE(blocks * 255, loc.size) << path << " " << name;
        std::size_t bad = 0;
        const std::vector<KaUInt8> stored =
            KaDwgR21ReedSolomon::decode(KaDwgR21ReedSolomon::kData, p + loc.address, blocks, &bad);
        ASSERT_EQ(bad, 0u) << path << " " << name;
        const std::string again =
            KaDwgR21ReedSolomon::encode(KaDwgR21ReedSolomon::kData, stored.data(), stored.size(), blocks);
        EXPECT_TRUE(again == bytes.substr(static_cast<std::size_t>(loc.address), blocks * 255)) << path << " " << name;
        ++pages;
      }
    }
  }
  if (pages == 0)
    GTEST_SKIP() << "no DWG 2007 drawings in the corpus at " << KA_CORPUS << "/dwg";
}

// Data given in order a page at a time makes the same file as data held whole, put out a page at a time with
// the head and file header last over their place.
TEST(DwgR21Container, DataGivenInOrderMakesTheSameFileAPageAtATime)
{
  const std::vector<KaDwgR21Container::SectionData> whole = sampleSections();
  const std::string expected = KaDwgR21Container::build(0, 0, 30, whole);
  std::vector<KaDwgR21Container::SectionData> given = whole;
  KaDwgPagedOutputRecorder out;
  out.feed(given[2]);
  KaDwgR21Container::write(out.output(), 0, 0, 30, given);
  EXPECT_TRUE(out.file == expected) << "sizes " << out.file.size() << " and " << expected.size();
  EXPECT_EQ(out.asked, (std::vector<std::size_t>{0xF800, 0xF800, 0x20000 - 2 * 0xF800}));
  EXPECT_LT(out.largest, std::size_t(0x14000)); // a coded page, never the file
  EXPECT_EQ(out.putAt, std::vector<KaUInt64>{0});
}
