// The pieces of the paged DWG container of 2004 against bytes worked out by hand: the page check sum,
// the CRC-32 and the encryption of the file head, the compression both ways, the page and section
// maps; then a file of the container's own making, read back and damaged part by part.
#include "KaDwgR18Checksum.h"
#include "KaDwgR18Compression.h"
#include "KaDwgR18Container.h"
#include "KaDwgPagedOutputRecorder.h"
#include "KaError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
std::vector<KaUInt8> bytes(std::initializer_list<int> list)
{
  std::vector<KaUInt8> v;
  for (int b : list)
    v.push_back(static_cast<KaUInt8>(b));
  return v;
}
std::vector<KaUInt8> text(const std::string& s)
{
  return std::vector<KaUInt8>(s.begin(), s.end());
}
void putRl(std::vector<KaUInt8>& v, KaUInt32 x)
{
  for (int i = 0; i < 4; ++i)
    v.push_back(static_cast<KaUInt8>(x >> (8 * i)));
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
} // namespace

TEST(DwgR18Checksum, PageSumsAndCrc)
{
  struct Case
  {
    KaUInt32 seed;
    std::vector<KaUInt8> data;
    KaUInt32 expected;
  };
  const Case cases[] = {
      {0, {}, 0},
      {0, bytes({1, 2, 3}), 0x000A0006},          // sums 6 and 1+3+6
      {0x00020001, bytes({1}), 0x00040002},       // the seed's halves start the sums
      {0, std::vector<KaUInt8>(0x15B1, 0xFF), 0x78789C8A}, // past one block, reduced modulo 0xFFF1
  };
  for (const Case& c : cases)
    EXPECT_EQ(KaDwgR18Checksum::page(c.seed, c.data.data(), c.data.size()), c.expected) << c.data.size();
  const std::string check = "123456789";
  EXPECT_EQ(KaDwgR18Checksum::crc32(check.data(), check.size()), 0xCBF43926u);
}

// The sums taken many bytes at a time give what the byte by byte definition gives, whatever the length and
// where the data starts.
TEST(DwgR18Checksum, PageSumMatchesTheBytewiseDefinition)
{
  const auto bytewise = [](KaUInt32 seed, const KaUInt8* p, std::size_t n) {
    KaUInt32 sum1 = seed & 0xFFFF, sum2 = seed >> 16;
    for (std::size_t at = 0; at < n; ++at)
    {
      sum1 += p[at];
      sum2 += sum1;
      if ((at + 1) % 0x15B0 == 0 || at + 1 == n)
      {
        sum1 %= 0xFFF1;
        sum2 %= 0xFFF1;
      }
    }
    return (sum2 << 16) | sum1;
  };
  std::vector<KaUInt8> data(4 * 0x15B0 + 64);
  KaUInt32 x = 12345;
  for (KaUInt8& b : data)
    b = static_cast<KaUInt8>((x = x * 1103515245u + 12345u) >> 23);
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 48; ++n)
    lengths.push_back(n);
  for (std::size_t n : {std::size_t(0x15B0 - 17), std::size_t(0x15B0), std::size_t(0x15B0 + 1), std::size_t(3 * 0x15B0 + 31)})
    lengths.push_back(n);
  for (std::size_t from = 0; from < 4; ++from)
    for (std::size_t n : lengths)
      for (KaUInt32 seed : {0u, 0xFFF0FFF0u})
        EXPECT_EQ(KaDwgR18Checksum::page(seed, data.data() + from, n), bytewise(seed, data.data() + from, n))
            << "from " << from << ", " << n << " bytes";
  const std::vector<KaUInt8> ones(3 * 0x15B0 + 5, 0xFF);
  EXPECT_EQ(KaDwgR18Checksum::page(0x12345678u % 0xFFF1, ones.data(), ones.size()),
            bytewise(0x12345678u % 0xFFF1, ones.data(), ones.size()));
}

TEST(DwgR18Container, HeadEncryptionIsItsOwnInverse)
{
  std::vector<KaUInt8> zeros(4, 0);
  KaDwgR18Container::crypt(zeros.data(), zeros.size());
  EXPECT_EQ(zeros, bytes({0x29, 0x23, 0xBE, 0x84}));
  KaDwgR18Container::crypt(zeros.data(), zeros.size());
  EXPECT_EQ(zeros, bytes({0, 0, 0, 0}));
}

TEST(DwgR18Compression, HandWorkedStreams)
{
  struct Case
  {
    const char* what;
    std::vector<KaUInt8> in;
    std::string out;
  };
  const Case cases[] = {
      {"nothing", bytes({0x11}), ""},
      {"a literal run", bytes({0x01, 'a', 'b', 'c', 'd', 0x11}), "abcd"},
      {"a short reference 4 back", bytes({0x01, 'a', 'b', 'c', 'd', 0x5C, 0x00, 0x11}), "abcdabcd"},
      {"a reference into itself", bytes({0x01, 'a', 'a', 'a', 'a', 0xB0, 0x00, 0x11}), std::string(14, 'a')},
      {"a two-byte offset and two literals after", bytes({0x01, 'a', 'b', 'c', 'd', 0x22, 0x0E, 0x00, 'x', 'y', 0x11}),
       "abcdabcdxy"},
      {"a long literal run", [] {
         std::vector<KaUInt8> v = bytes({0x00, 0x01});
         for (int i = 0; i < 19; ++i)
           v.push_back('z');
         v.push_back(0x11);
         return v;
       }(),
       std::string(19, 'z')},
      // 0x20: length 0x21 + 1 after it, 4 back.
      {"a long reference", bytes({0x01, 'a', 'b', 'c', 'd', 0x20, 0x01, 0x0C, 0x00, 0x11}),
       "abcdabcdabcdabcdabcdabcdabcdabcdabcdab"},
      // 34 bytes from 9 back: the reference repeats what it writes, 9 bytes at a time.
      {"a long reference closer than its length",
       bytes({0x06, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 0x20, 0x01, 0x20, 0x00, 0x11}),
       "abcdefghiabcdefghiabcdefghiabcdefghiabcdefg"},
  };
  for (const Case& c : cases)
  {
    const std::vector<KaUInt8> out = KaDwgR18Compression::decompress(c.in.data(), c.in.size(), 100);
    EXPECT_EQ(std::string(out.begin(), out.end()), c.out) << c.what;
  }
}

TEST(DwgR18Compression, DamagedStreamsFailSayingWhy)
{
  struct Case
  {
    std::vector<KaUInt8> in;
    std::size_t expected;
    const char* says;
  };
  const Case cases[] = {
      {bytes({0x22, 0x00, 0x00, 0x11}), 100, "back reference"},
      {bytes({0x01, 'a', 'b'}), 100, "past the end"},
      {bytes({0x01, 'a', 'b', 'c', 'd'}), 100, "ends inside"},
      {bytes({0x01, 'a', 'b', 'c', 'd', 0x11}), 3, "more than the 3 bytes"},
      {bytes({0x01, 'a', 'b', 'c', 'd', 0xB0, 0x00, 0x11}), 8, "more than the 8 bytes"},
      {bytes({0x01, 'a', 'b', 'c', 'd', 0x05, 0x11}), 100, "opcode 05"},
  };
  for (const Case& c : cases)
  {
    const std::string error = errorOf([&] { KaDwgR18Compression::decompress(c.in.data(), c.in.size(), c.expected); });
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(DwgR18Compression, DamageFarIntoALongStreamFailsAlike)
{
  std::vector<KaUInt8> pattern;
  for (int i = 0; i < 4000; ++i)
    pattern.push_back(static_cast<KaUInt8>((i * 7) % 13 + (i / 100)));
  const std::string packed = KaDwgR18Compression::compress(pattern.data(), pattern.size());
  const auto* p = reinterpret_cast<const KaUInt8*>(packed.data());
  EXPECT_NE(errorOf([&] { KaDwgR18Compression::decompress(p, packed.size(), 3000); }).find("more than the 3000 bytes"),
            std::string::npos);
  // Cut before its end mark (11 00 00): the last opcode or run is cut short.
  const std::string cut = errorOf([&] { KaDwgR18Compression::decompress(p, packed.size() - 4, pattern.size()); });
  EXPECT_TRUE(cut.find("ends inside") != std::string::npos || cut.find("past the end") != std::string::npos) << cut;
}

TEST(DwgR18Compression, WhatItCompressesComesBack)
{
  std::vector<std::vector<KaUInt8>> inputs = {{}, text("abcd"), text("abcdefgh"), text("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa")};
  std::vector<KaUInt8> pattern;
  for (int i = 0; i < 4000; ++i)
    pattern.push_back(static_cast<KaUInt8>((i * 7) % 13 + (i / 100)));
  inputs.push_back(pattern);
  // Far references: a block repeated after more than 0x4000 bytes of other data.
  std::vector<KaUInt8> far;
  KaUInt32 x = 12345;
  std::vector<KaUInt8> block;
  for (int i = 0; i < 300; ++i)
    block.push_back(static_cast<KaUInt8>((x = x * 1103515245 + 12345) >> 16));
  far = block;
  for (int i = 0; i < 0x5000; ++i)
    far.push_back(static_cast<KaUInt8>((x = x * 1103515245 + 12345) >> 16));
  far.insert(far.end(), block.begin(), block.end());
  far.insert(far.end(), block.begin(), block.begin() + 12);
  inputs.push_back(far);
  for (const std::vector<KaUInt8>& in : inputs)
  {
    const std::string packed = KaDwgR18Compression::compress(in.data(), in.size());
    const std::vector<KaUInt8> out =
        KaDwgR18Compression::decompress(reinterpret_cast<const KaUInt8*>(packed.data()), packed.size(), in.size());
    EXPECT_EQ(out, in) << in.size();
  }
  EXPECT_LT(KaDwgR18Compression::compress(pattern.data(), pattern.size()).size(), pattern.size() / 2);
  EXPECT_NE(errorOf([] { KaDwgR18Compression::compress(reinterpret_cast<const KaUInt8*>("ab"), 2); })
                .find("1 to 3 bytes have no compressed form"),
            std::string::npos);
}

TEST(DwgR18Compression, ChoosesTheSameReferencesAsBefore)
{
  // Files written before stay byte for byte the same: which earlier bytes a position is matched with
  // rests on its hash ("abq" and "aca" share one), on near, far and repeating references and on three
  // bytes at the very end met before ("wvu").
  const std::string in = "abqXacaYwvuZabqabqabq" + std::string(40, 'z') + "0123456789abqXacaYabq-aca#wvu";
  const std::vector<KaUInt8> expected = bytes(
      {0x0C, 0x61, 0x62, 0x71, 0x58, 0x61, 0x63, 0x61, 0x59, 0x77, 0x76, 0x75, 0x5A, 0x61, 0x62, 0x71, 0x79,
       0x00, 0x7A, 0x20, 0x06, 0x00, 0x00, 0x07, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39,
       0x4C, 0x0D, 0x68, 0x11, 0x4C, 0x01, 0x02, 0x2D, 0x61, 0x63, 0x61, 0x23, 0x48, 0x13, 0x11, 0x00, 0x00});
  const std::vector<KaUInt8> data = text(in);
  const std::string packed = KaDwgR18Compression::compress(data.data(), data.size());
  EXPECT_EQ(std::vector<KaUInt8>(packed.begin(), packed.end()), expected);
}

// A reference more than 0x4000 bytes back gives its length in the low three bits of its opcode, up to 9;
// a longer one follows a 0x10 (files never set the opcode's bit 3, which other readers take for the
// offset's). The stream ends 11 00 00.
TEST(DwgR18Compression, FarReferencesTakeTheFormsFilesGive)
{
  struct Case
  {
    std::size_t length;
    std::vector<KaUInt8> form;
  };
  const Case cases[] = {{4, {0x12}}, {9, {0x17}}, {10, {0x10, 0x01}}, {17, {0x10, 0x08}}, {18, {0x10, 0x09}}};
  for (const Case& c : cases)
  {
    // 20 bytes unlike each other, 0x5000 zeros, the first length of those bytes again, then 4 others.
    std::vector<KaUInt8> in;
    for (int i = 0; i < 20; ++i)
      in.push_back(static_cast<KaUInt8>('A' + i));
    in.resize(20 + 0x5000, 0);
    in.insert(in.end(), in.begin(), in.begin() + static_cast<std::ptrdiff_t>(c.length));
    for (char k : std::string("wxyz"))
      in.push_back(static_cast<KaUInt8>(k));
    // 21 literals (the first zero with them), the zeros as one reference 1 back, then the far one 0x5014 back.
    std::vector<KaUInt8> expected = {0x00, 0x03};
    expected.insert(expected.end(), in.begin(), in.begin() + 21);
    expected.push_back(0x20);
    expected.resize(expected.size() + 80, 0);
    expected.insert(expected.end(), {0x2E, 0x00, 0x00});
    expected.insert(expected.end(), c.form.begin(), c.form.end());
    expected.insert(expected.end(), {0x50, 0x40, 0x01, 'w', 'x', 'y', 'z', 0x11, 0x00, 0x00});
    const std::string packed = KaDwgR18Compression::compress(in.data(), in.size());
    EXPECT_EQ(std::vector<KaUInt8>(packed.begin(), packed.end()), expected) << c.length;
    EXPECT_EQ(KaDwgR18Compression::decompress(reinterpret_cast<const KaUInt8*>(packed.data()), packed.size(), in.size()), in)
        << c.length;
  }
}

TEST(DwgR18Compression, PagesDecodeIntoOneRoomKeptBetweenThem)
{
  // A long page then a short one into the same room: each gives its own bytes, whatever the room held.
  std::vector<KaUInt8> pattern;
  for (int i = 0; i < 3000; ++i)
    pattern.push_back(static_cast<KaUInt8>((i * 5) % 11 + i / 250));
  const std::vector<std::vector<KaUInt8>> pages = {pattern, text("abcdabcdabcdxyz"), text("qrst")};
  std::vector<KaUInt8> room;
  for (const std::vector<KaUInt8>& page : pages)
  {
    const std::string packed = KaDwgR18Compression::compress(page.data(), page.size());
    const std::size_t n =
        KaDwgR18Compression::decompress(reinterpret_cast<const KaUInt8*>(packed.data()), packed.size(), page.size(), room);
    ASSERT_EQ(n, page.size());
    EXPECT_GE(room.size(), page.size());
    EXPECT_EQ(std::vector<KaUInt8>(room.begin(), room.begin() + static_cast<std::ptrdiff_t>(n)), page);
    // Into a room of its exact size (a section's own bytes): nothing written past it.
    std::vector<KaUInt8> exact(page.size());
    EXPECT_EQ(KaDwgR18Compression::decompress(reinterpret_cast<const KaUInt8*>(packed.data()), packed.size(), page.size(),
                                              exact.data(), exact.size()),
              page.size());
    EXPECT_EQ(exact, page);
  }
  // A failing page leaves the room usable for the next.
  const std::vector<KaUInt8> bad = bytes({0x01, 'a', 'b', 'c', 'd', 0xB0, 0x00, 0x11});
  EXPECT_NE(errorOf([&] { KaDwgR18Compression::decompress(bad.data(), bad.size(), 8, room); }).find("more than the 8 bytes"),
            std::string::npos);
}

TEST(DwgR18Container, PageAndSectionMaps)
{
  std::vector<KaUInt8> pageMap;
  for (KaUInt32 v : {1u, 0x100u, 2u, 0x200u, 0xFFFFFFFDu, 0x80u, 0u, 0u, 0u, 0u, 4u, 0x40u})
    putRl(pageMap, v);
  const auto pages = KaDwgR18Container::parsePageMap(pageMap);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages.at(1).address, 0x100u);
  EXPECT_EQ(pages.at(2).address, 0x200u);
  EXPECT_EQ(pages.at(4).address, 0x480u); // after the gap of 0x80
  EXPECT_EQ(pages.at(4).size, 0x40u);
  std::vector<KaUInt8> twice;
  for (KaUInt32 v : {1u, 0x100u, 1u, 0x100u})
    putRl(twice, v);
  EXPECT_NE(errorOf([&] { KaDwgR18Container::parsePageMap(twice); }).find("Page map: page 1 is given twice"),
            std::string::npos);
  std::vector<KaUInt8> gap;
  for (KaUInt32 v : {0xFFFFFFFFu, 0x100u, 0u})
    putRl(gap, v);
  EXPECT_NE(errorOf([&] { KaDwgR18Container::parsePageMap(gap); }).find("Page map: a gap entry ends early"),
            std::string::npos);

  std::vector<KaUInt8> sectionMap;
  for (KaUInt32 v : {1u, 2u, 0x7400u, 0u, 1u})
    putRl(sectionMap, v);
  for (KaUInt32 v : {0x9000u, 0u, 2u, 0x7400u, 1u, 2u, 7u, 0u})
    putRl(sectionMap, v);
  const std::string name = "AcDb:AcDbObjects";
  sectionMap.insert(sectionMap.end(), name.begin(), name.end());
  sectionMap.resize(sectionMap.size() + 64 - name.size(), 0);
  for (KaUInt32 v : {5u, 0x300u, 0u, 0u, 6u, 0x80u, 0x7400u, 0u})
    putRl(sectionMap, v);
  const auto sections = KaDwgR18Container::parseSectionMap(sectionMap);
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].name, name);
  EXPECT_EQ(sections[0].size, 0x9000u);
  EXPECT_EQ(sections[0].id, 7u);
  ASSERT_EQ(sections[0].pages.size(), 2u);
  EXPECT_EQ(sections[0].pages[1].number, 6u);
  EXPECT_EQ(sections[0].pages[1].start, 0x7400u);
  std::vector<KaUInt8> tooMany = sectionMap;
  tooMany[0] = 9;
  EXPECT_NE(errorOf([&] { KaDwgR18Container::parseSectionMap(tooMany); }).find("more than its"), std::string::npos);
  std::vector<KaUInt8> pagesPast(sectionMap.begin(), sectionMap.end() - 16);
  EXPECT_NE(errorOf([&] { KaDwgR18Container::parseSectionMap(pagesPast); }).find("gives 2 pages"), std::string::npos);
}

namespace
{
// A small file of two sections, the second over two pages.
std::string smallFile()
{
  std::vector<KaUInt8> big;
  for (int i = 0; i < 0x9000; ++i)
    big.push_back(static_cast<KaUInt8>(i % 251));
  return KaDwgR18Container::build("AC1018", 3, 0, 30, {{"AcDb:Header", text("header data")}, {"AcDb:AcDbObjects", big}});
}
} // namespace

// The page map names its own page too, whose size rests on the map: the size it gives is the room the page
// takes, whatever the count of pages, so the pages lie end to end up to the closing head.
TEST(DwgR18Container, ThePagesLieEndToEndAsTheMapSays)
{
  // Sections of 4 to 43 bytes: with 14 of them the map's page took 0xA0 bytes when it named 0x80 for
  // itself, and 0x80 when it named 0xA0.
  std::vector<KaDwgR18Container::SectionData> sections;
  KaUInt32 x = 1;
  const auto next = [&x] { return x = x * 1103515245u + 12345u; };
  for (int n = 1; n <= 30; ++n)
  {
    std::vector<KaUInt8> data(4 + next() % 40);
    for (KaUInt8& b : data)
      b = static_cast<KaUInt8>(next() >> 23);
    sections.push_back({"AcDb:Part" + std::to_string(n), data});
    const std::string file = KaDwgR18Container::build("AC1018", 0, 0, 30, sections);
    KaUInt8 head[KaDwgR18Container::kEncryptedSize];
    std::memcpy(head, file.data() + KaDwgR18Container::kEncryptedAt, sizeof head);
    KaDwgR18Container::crypt(head, sizeof head);
    const auto rl = [&head](std::size_t at) { return head[at] | (head[at + 1] << 8) | (head[at + 2] << 16) | (KaUInt32(head[at + 3]) << 24); };
    const KaUInt64 pageMapAt = rl(0x54) + 0x100;
    KaDwgR18Container c;
    c.read(reinterpret_cast<const KaUInt8*>(file.data()), file.size(), false, nullptr);
    const auto pages = KaDwgR18Container::parsePageMap(c.systemPage(pageMapAt, KaDwgR18Container::kPageMapType, L"Page map"));
    KaUInt64 end = 0x100;
    for (const auto& [number, page] : pages)
    {
      EXPECT_EQ(page.address, end) << n << " sections, page " << number;
      end = page.address + page.size;
    }
    // After the last page: the closing page head of 20 bytes and the copy of the head's encrypted part.
    EXPECT_EQ(end, file.size() - 20 - KaDwgR18Container::kEncryptedSize) << n << " sections";
    EXPECT_EQ(rl(0x2C) + 0x100, end) << n << " sections";
  }
}

TEST(DwgR18Container, ItsOwnFileReadsBack)
{
  const std::string file = smallFile();
  KaDwgR18Container c;
  std::vector<KaString> notes;
  c.read(reinterpret_cast<const KaUInt8*>(file.data()), file.size(), false, &notes);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(c.m_maintRelease, 3);
  EXPECT_EQ(c.m_codePage, 30);
  EXPECT_EQ(c.section("AcDb:Header"), text("header data"));
  const std::vector<KaUInt8> big = c.section("AcDb:AcDbObjects");
  ASSERT_EQ(big.size(), 0x9000u);
  EXPECT_EQ(big[0x8FFF], 0x8FFF % 251);
  EXPECT_TRUE(c.section("AcDb:Preview").empty());
  ASSERT_NE(c.info("AcDb:AcDbObjects"), nullptr);
  EXPECT_EQ(c.info("AcDb:AcDbObjects")->pages.size(), 2u);
}

// Each damage names its part; a check sum that does not match or a page that does not read is a note in
// recover mode (the page's data left out).
TEST(DwgR18Container, DamageIsNamed)
{
  const std::string good = smallFile();
  struct Case
  {
    const char* what;
    std::size_t at; // byte flipped; npos: the file cut to 0x180 bytes
    const char* says;
    bool recoverable;
  };
  const std::size_t npos = std::string::npos;
  const Case cases[] = {
      {"mark", 0x80, "does not decrypt to the file's mark", false},
      {"head CRC", 0x80 + 0x68, "File header: CRC does not match", true},
      {"data page check sum", 0x100 + 28, "Section AcDb:Header: page 1: data check sum does not match", true},
      {"data page type", 0x100, "Section AcDb:Header: page 1: page type", true},
      {"cut", npos, "Page map: its page at", false},
  };
  for (const Case& c : cases)
  {
    std::string file = good;
    if (c.at == npos)
      file.resize(0x180);
    else
      file[c.at] = static_cast<char>(file[c.at] ^ 0x10);
    for (bool recover : {false, true})
    {
      KaDwgR18Container r;
      std::vector<KaString> notes;
      const std::string error = errorOf([&] {
        r.read(reinterpret_cast<const KaUInt8*>(file.data()), file.size(), recover, &notes);
        r.section("AcDb:Header");
      });
      if (recover && c.recoverable)
      {
        EXPECT_EQ(error, "no error") << c.what;
        ASSERT_GE(notes.size(), 1u) << c.what;
        EXPECT_NE(notes[0].toUtf8().find(c.says), std::string::npos) << notes[0].toUtf8();
      }
      else
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
  }
}

// Pages read side by side (here in reverse order) give the bytes and the notes, in page order, of pages read
// one after the other, into room that is not cleared first; a damaged page fails a read without recover
// naming the first damage either way.
TEST(DwgR18Container, PagesReadSideBySideAsOneAfterTheOther)
{
  std::vector<KaUInt8> objects;
  KaUInt32 seed = 12345;
  for (int i = 0; i < 0x7400 * 4 + 0x123; ++i)
  {
    seed = seed * 1103515245u + 12345u;
    objects.push_back(static_cast<KaUInt8>(seed >> 16));
  }
  const std::string good = KaDwgR18Container::build("AC1018", 3, 0, 30, {{"AcDb:Header", text("header data")}, {"AcDb:AcDbObjects", objects}});
  const KaDwgPagedContainer::Spread backwards = [](std::size_t count, const std::function<void(std::size_t)>& task) {
    for (std::size_t i = count; i-- > 0;)
      task(i);
  };
  // The data pages by their heads, which are masked by their addresses: the header's, then the objects' five.
  std::vector<std::size_t> pages;
  for (std::size_t at = 0x100; at + 32 <= good.size(); at += 32)
  {
    const auto* p = reinterpret_cast<const KaUInt8*>(good.data()) + at;
    const KaUInt32 type = (p[0] | (KaUInt32(p[1]) << 8) | (KaUInt32(p[2]) << 16) | (KaUInt32(p[3]) << 24)) ^ 0x4164536B ^
                          static_cast<KaUInt32>(at);
    if (type == KaDwgR18Container::kDataPageType)
      pages.push_back(at);
  }
  ASSERT_EQ(pages.size(), 6u);
  struct Case
  {
    const char* what;
    std::vector<std::size_t> flipped; // bytes of the file
  };
  const Case cases[] = {
      {"sound", {}},
      {"one page's data", {pages[3] + 0x500}},
      {"a page's type", {pages[2]}},
      {"pages' data, type and section", {pages[1] + 0x40, pages[3] + 0x500, pages[4], pages[5] + 4}},
  };
  for (const Case& c : cases)
  {
    std::string file = good;
    for (std::size_t at : c.flipped)
      file[at] = static_cast<char>(file[at] ^ 0x5A);
    for (bool recover : {false, true})
    {
      std::vector<KaUInt8> plain, spread;
      std::vector<KaString> plainNotes, spreadNotes;
      KaDwgR18Container one;
      const std::string plainError = errorOf([&] {
        one.read(reinterpret_cast<const KaUInt8*>(file.data()), file.size(), recover, &plainNotes);
        plain = one.section("AcDb:AcDbObjects");
      });
      KaDwgR18Container many;
      many.setSpread(backwards);
      const std::string spreadError = errorOf([&] {
        many.read(reinterpret_cast<const KaUInt8*>(file.data()), file.size(), recover, &spreadNotes);
        many.sectionInto("AcDb:AcDbObjects", [&](std::size_t n) {
          spread.assign(n, 0xCD);
          return spread.data();
        });
      });
      EXPECT_EQ(spreadError, plainError) << c.what;
      EXPECT_EQ(spreadNotes, plainNotes) << c.what;
      if (recover)
        EXPECT_EQ(spread, plain) << c.what;
      if (c.flipped.empty())
        EXPECT_EQ(plain, objects);
      else if (recover)
        EXPECT_FALSE(plainNotes.empty()) << c.what;
      else
        EXPECT_NE(plainError, "no error") << c.what;
    }
  }
}

// Data given in order a page at a time makes the same file as data held whole, put out a page at a time with
// the head last over its place.
TEST(DwgR18Container, DataGivenInOrderMakesTheSameFileAPageAtATime)
{
  std::vector<KaUInt8> big;
  for (int i = 0; i < 3 * 0x7400 + 77; ++i)
    big.push_back(static_cast<KaUInt8>((i * 7) ^ (i >> 9)));
  const std::vector<KaDwgR18Container::SectionData> whole = {
      {"AcDb:Preview", text("picture"), true}, {"AcDb:Header", text("header data")}, {"AcDb:AcDbObjects", big}};
  const std::string expected = KaDwgR18Container::build("AC1032", 0, 0x120, 30, whole);

  std::vector<KaDwgR18Container::SectionData> given = whole;
  KaDwgPagedOutputRecorder out;
  out.feed(given[2]);
  KaDwgR18Container::write(out.output(), "AC1032", 0, 0x120, 30, given);
  EXPECT_TRUE(out.file == expected) << "sizes " << out.file.size() << " and " << expected.size();
  EXPECT_EQ(out.asked, (std::vector<std::size_t>{0x7400, 0x7400, 0x7400, 77}));
  EXPECT_LT(out.largest, std::size_t(0x8000)); // a page, never the file
  EXPECT_EQ(out.putAt, std::vector<KaUInt64>{0});
}

// Pages compressed side by side, in whatever order the threads take them, make the same file as pages compressed
// one after the other: sections held whole and given in order, over several groups of pages.
TEST(DwgR18Container, PagesCompressedSideBySideMakeTheSameFile)
{
  std::vector<KaUInt8> objects, header;
  KaUInt32 seed = 777;
  for (int i = 0; i < 40 * 0x7400 + 1234; ++i)
  {
    seed = seed * 1103515245u + 12345u;
    objects.push_back(static_cast<KaUInt8>((seed >> 28) + (i & 0x30)));
  }
  for (int i = 0; i < 3 * 0x7400 + 5; ++i)
    header.push_back(static_cast<KaUInt8>(i % 251));
  const std::vector<KaDwgR18Container::SectionData> whole = {
      {"AcDb:Preview", text("picture"), true}, {"AcDb:Header", header}, {"AcDb:AcDbObjects", objects}};
  const std::string expected = KaDwgR18Container::build("AC1032", 0, 0x120, 30, whole);

  std::vector<std::size_t> counts;
  const KaDwgPagedContainer::Spread backwards = [&counts](std::size_t count, const std::function<void(std::size_t)>& task) {
    counts.push_back(count);
    for (std::size_t i = count; i-- > 0;)
      task(i);
  };
  std::vector<KaDwgR18Container::SectionData> given = whole;
  KaDwgPagedOutputRecorder out;
  out.feed(given[2]);
  KaDwgR18Container::write(out.output(), "AC1032", 0, 0x120, 30, given, backwards);
  EXPECT_TRUE(out.file == expected) << "sizes " << out.file.size() << " and " << expected.size();
  EXPECT_GE(counts.size(), std::size_t(3)); // the header's pages, then the objects' in more than one group
  std::vector<std::size_t> pages(40, 0x7400);
  pages.push_back(1234);
  EXPECT_EQ(out.asked, pages);
  EXPECT_LT(out.largest, std::size_t(0x8000));
}
