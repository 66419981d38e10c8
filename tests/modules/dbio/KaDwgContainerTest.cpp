// The pieces of the DWG container of R13 to 2000, against bytes worked out by hand: check sums,
// modular numbers, the object map, the file header and its end mark.
#include "KaDwgCrc.h"
#include "KaDwgFileHeader.h"
#include "KaDwgModular.h"
#include "KaDwgObjectMap.h"
#include "KaDwgSentinel.h"
#include "KaError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Takes ints so that values above 0x7F can be listed without a narrowing error, and builds byte by
// byte so that zeros are kept.
std::string bytes(std::initializer_list<int> list)
{
  std::string s;
  for (int b : list)
    s.push_back(static_cast<char>(b));
  return s;
}
// The pointer is into the string's own buffer, so the string must outlive it and stay unchanged;
// callers pass named strings, not temporaries.
const KaUInt8* ptr(const std::string& s)
{
  return reinterpret_cast<const KaUInt8*>(s.data());
}
} // namespace

TEST(DwgCrc, TableCrcFromItsSeed)
{
  struct Case
  {
    KaUInt16 seed;
    std::string input;
    KaUInt16 expected;
  };
  // The two byte rows are the parts of the object map that DeltaPairsInPartsWithTheirCheckSums
  // expects, where 0x763E and 0x01D0 appear again as stored check sums. Empty input must give the
  // seed back unchanged.
  const Case cases[] = {
      {0, "123456789", 0xBB3D},
      {KaDwgCrc::kSeed, "123456789", 0x7E6C},
      {KaDwgCrc::kSeed, bytes({0x00, 0x0A, 0x01, 0x80, 0x02, 0x01, 0xD0, 0x00, 0x03, 0x50}), 0x763E},
      {KaDwgCrc::kSeed, bytes({0x00, 0x02}), 0x01D0},
      {KaDwgCrc::kSeed, "", KaDwgCrc::kSeed},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KaDwgCrc::compute(c.seed, c.input.data(), c.input.size()), c.expected) << c.input;
  EXPECT_EQ(KaDwgCrc::fileHeaderMask(3), 0xA598);
  EXPECT_EQ(KaDwgCrc::fileHeaderMask(4), 0x8101);
  EXPECT_EQ(KaDwgCrc::fileHeaderMask(5), 0x3CC4);
  EXPECT_EQ(KaDwgCrc::fileHeaderMask(6), 0x8461);
  // An argument beyond the four masks above gives 0, not an error.
  EXPECT_EQ(KaDwgCrc::fileHeaderMask(7), 0);
}

TEST(DwgCrc, EveryLengthAndSeedAsBitByBit)
{
  // Eight and four bytes go at once, the rest one by one: each length up to 13 against the bit-by-bit form.
  auto bitwise = [](KaUInt16 seed, const std::string& s) {
    // Wider than the sum, but the loop only shifts right and XORs 16-bit values, so c stays within
    // 16 bits and the cast on return loses nothing.
    unsigned c = seed;
    for (unsigned char b : s)
    {
      c ^= b;
      // Low bit first: the bit shifted out decides whether 0xA001 is XORed in. From seed 0 the
      // byte 0x01 goes 0x0001, 0xA001, 0xF001, 0xD801 and so on to 0xC0C1 after eight rounds.
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? (c >> 1) ^ 0xA001u : c >> 1;
    }
    return static_cast<KaUInt16>(c);
  };
  // The explicit length is needed: the data begins with a zero byte, at which a plain literal
  // would end and leave the string empty.
  const std::string data("\x00\xFF\x10\x80\x7F\x01\xC0\xC1\x55\xAA\x33\xCC\x99", 13);
  for (KaUInt16 seed : {KaUInt16(0), KaDwgCrc::kSeed, KaUInt16(0xFFFF)})
    for (std::size_t n = 0; n <= data.size(); ++n)
      EXPECT_EQ(KaDwgCrc::compute(seed, ptr(data), n), bitwise(seed, data.substr(0, n))) << seed << " " << n;
  // Longer data goes 16 bytes at a time where the processor multiplies without carries: around 32 bytes, each
  // remainder of 16 (one byte over goes first), and long runs.
  std::string longer;
  // A fixed start value gives the same bytes on every run. The assignment inside the push advances
  // x, whose unsigned overflow wraps as defined, and the loop stops at exactly 1100 bytes, the
  // greatest length tried below.
  for (unsigned x = 7; longer.size() < 1100;)
    longer.push_back(static_cast<char>((x = x * 1103515245 + 12345) >> 16));
  for (KaUInt16 seed : {KaUInt16(0), KaDwgCrc::kSeed, KaUInt16(0x1234)})
    for (std::size_t n : {31, 32, 33, 34, 45, 46, 47, 48, 49, 50, 63, 64, 65, 81, 255, 1024, 1100})
      EXPECT_EQ(KaDwgCrc::compute(seed, ptr(longer), n), bitwise(seed, longer.substr(0, n))) << seed << " " << n;
}

TEST(DwgModular, CharsBothWays)
{
  struct Case
  {
    KaInt64 value;
    std::string form;
  };
  // Seven bits a byte, lowest first, with 0x80 meaning more follows; the last byte gives 0x40 to
  // the sign and keeps six bits. 300 is 0x2C + 2 * 128, hence AC 02, and -300 only adds 0x40 to
  // the last byte. 0x40 itself no longer fits six bits and takes a second byte, as 0x2000 takes a
  // third.
  const Case cases[] = {
      {0, bytes({0x00})},          {4, bytes({0x04})},          {-4, bytes({0x44})},
      {0x3F, bytes({0x3F})},       {0x40, bytes({0xC0, 0x00})}, {300, bytes({0xAC, 0x02})},
      {-300, bytes({0xAC, 0x42})}, {0x2000, bytes({0x80, 0xC0, 0x00})},
  };
  for (const Case& c : cases)
  {
    std::string out;
    KaDwgModular::appendChar(out, c.value);
    EXPECT_EQ(out, c.form) << c.value;
    const KaUInt8* p = ptr(c.form);
    KaInt64 back = 0;
    ASSERT_TRUE(KaDwgModular::readChar(p, ptr(c.form) + c.form.size(), back));
    EXPECT_EQ(back, c.value);
    // The reader must move the cursor just past the number, as the next one starts there.
    EXPECT_EQ(p, ptr(c.form) + c.form.size());
  }
  // Unsigned, the last byte's 0x40 counts; a run that never ends fails and leaves the cursor.
  const std::string twoBytes = bytes({0x82, 0x41});
  const KaUInt8* p = ptr(twoBytes);
  KaUInt64 u = 0;
  ASSERT_TRUE(KaDwgModular::readUnsignedChar(p, p + 2, u));
  // 2 + 0x41 * 128 = 8322; read as signed, the same two bytes would be -130.
  EXPECT_EQ(u, 2u + (0x41u << 7));
  const std::string open = bytes({0x80, 0x80});
  p = ptr(open);
  KaInt64 v = 0;
  EXPECT_FALSE(KaDwgModular::readChar(p, p + 2, v));
  EXPECT_EQ(p, ptr(open));
}

TEST(DwgModular, ShortsBothWays)
{
  struct Case
  {
    KaUInt32 value;
    std::string form;
  };
  // Little-endian words of 15 bits each, lowest first, with 0x8000 meaning another follows.
  // 0x12345 leaves 0x2345 in the first word, stored as 0xA345, and 2 in the second.
  const Case cases[] = {
      {0, bytes({0x00, 0x00})},
      {0x1234, bytes({0x34, 0x12})},
      {0x8000, bytes({0x00, 0x80, 0x01, 0x00})},
      {0x12345, bytes({0x45, 0xA3, 0x02, 0x00})},
  };
  for (const Case& c : cases)
  {
    std::string out;
    KaDwgModular::appendShort(out, c.value);
    EXPECT_EQ(out, c.form) << c.value;
    const KaUInt8* p = ptr(c.form);
    KaUInt32 back = 0;
    ASSERT_TRUE(KaDwgModular::readShort(p, ptr(c.form) + c.form.size(), back));
    EXPECT_EQ(back, c.value);
  }
  // The first word announces a second, of which only one byte is there, so the read must fail
  // rather than run past the end.
  const std::string cut = bytes({0x00, 0x80, 0x01});
  const KaUInt8* p = ptr(cut);
  KaUInt32 back = 0;
  EXPECT_FALSE(KaDwgModular::readShort(p, p + cut.size(), back));
}

TEST(DwgObjectMap, DeltaPairsInPartsWithTheirCheckSums)
{
  // The last offset is lower than the one before, so a negative step is covered. The steps are
  // handles 1, 1, 3 and offsets 0x100, 0x50, -0x10, written as 80 02, D0 00 and 50.
  const std::vector<KaDwgObjectMap::Entry> entries = {{1, 0x100}, {2, 0x150}, {5, 0x140}};
  const std::string map = KaDwgObjectMap::write(entries);
  // Size 10 (big-endian, the two size bytes counted), pairs from zero, check sum big-endian; then the
  // closing part of size 2.
  EXPECT_EQ(map, bytes({0x00, 0x0A, 0x01, 0x80, 0x02, 0x01, 0xD0, 0x00, 0x03, 0x50, 0x76, 0x3E, 0x00, 0x02, 0x01, 0xD0}));
  const std::vector<KaDwgObjectMap::Entry> back = KaDwgObjectMap::read(ptr(map), map.size(), false, nullptr);
  ASSERT_EQ(back.size(), entries.size());
  for (std::size_t i = 0; i < back.size(); ++i)
  {
    EXPECT_EQ(back[i].handle, entries[i].handle);
    EXPECT_EQ(back[i].offset, entries[i].offset);
  }
}

TEST(DwgObjectMap, LongMapsSplitIntoPartsOfAtMost2032Bytes)
{
  std::vector<KaDwgObjectMap::Entry> entries;
  // Each step of 3 in the handle takes one byte and each step of 1000 in the offset two, so the
  // pairs need about 9000 bytes and cannot fit in a few parts.
  for (KaUInt64 h = 1; h <= 3000; ++h)
    entries.push_back({h * 3, static_cast<KaInt64>(h * 1000)});
  const std::string map = KaDwgObjectMap::write(entries);
  std::size_t at = 0;
  int parts = 0;
  for (;;)
  {
    const std::size_t size = (std::size_t(KaUInt8(map[at])) << 8) | KaUInt8(map[at + 1]);
    EXPECT_LE(size, KaDwgObjectMap::kMaxPart);
    ++parts;
    // The size counts its own two bytes but not the check sum, hence the 2 more. The step comes
    // before the test for the closing part, so that at ends past the last check sum and can be
    // compared with the map's length.
    at += size + 2;
    if (size == 2)
      break;
  }
  EXPECT_EQ(at, map.size());
  EXPECT_GT(parts, 3);
  const std::vector<KaDwgObjectMap::Entry> back = KaDwgObjectMap::read(ptr(map), map.size(), false, nullptr);
  ASSERT_EQ(back.size(), entries.size());
  EXPECT_EQ(back.back().handle, 9000u);
  EXPECT_EQ(back.back().offset, 3000000);
}

TEST(DwgObjectMap, DamageIsNamedAndRecoverReadsOn)
{
  const std::string good = KaDwgObjectMap::write({{1, 0x100}, {2, 0x150}});
  struct Case
  {
    const char* what;
    std::string map;
    std::size_t recovered;
  };
  // The good map is 14 bytes: a part of size 8 with its check sum, then the four bytes of the
  // closing part. Flipping the handle delta leaves the pairs readable, so recovery still gives
  // both entries; a cut at 5 bytes leaves the first part incomplete and gives none.
  std::string badCrc = good;
  badCrc[2] ^= 0x01; // the first handle delta
  const Case cases[] = {
      {"check sum", badCrc, 2},
      {"cut inside the first part", good.substr(0, 5), 0},
      {"no closing part", good.substr(0, good.size() - 4), 2},
      {"empty", std::string(), 0},
  };
  for (const Case& c : cases)
  {
    try
    {
      KaDwgObjectMap::read(ptr(c.map), c.map.size(), false, nullptr);
      // Reached only when the strict read did not throw.
      ADD_FAILURE() << c.what << " read";
    }
    catch (const KaError& e)
    {
      EXPECT_EQ(e.code(), eDwgNeedsRecovery) << c.what;
      EXPECT_NE(e.description().toUtf8().find("object map"), std::string::npos) << c.what;
    }
    std::vector<KaString> notes;
    // With recovery on, the same damage gives what could be read and exactly one note in place of
    // the exception.
    EXPECT_EQ(KaDwgObjectMap::read(ptr(c.map), c.map.size(), true, &notes).size(), c.recovered) << c.what;
    ASSERT_EQ(notes.size(), 1u) << c.what;
    EXPECT_EQ(notes[0].left(20), KaString(L"Section object map: ")) << c.what;
  }
}

TEST(DwgObjectMap, CursorStepsGiveTheEntriesOfEveryStepForm)
{
  // Handle steps of one byte and more; offset steps of one, two and more bytes, both signs, at their bounds.
  const KaUInt64 handleSteps[] = {1, 5, 127, 128, 300, 20000, KaUInt64(1) << 40};
  const KaInt64 offsetSteps[] = {0, 1, 63, 64, -1, -63, -64, 8191, 8192, -8191, -8192, 100000, -100000, KaInt64(1) << 35};
  std::vector<KaDwgObjectMap::Entry> entries;
  KaUInt64 handle = 0;
  // A high start keeps every offset positive through the negative steps; those in one pass over
  // the list cancel out, leaving a gain of 2^35.
  KaInt64 offset = KaInt64(1) << 36;
  // 40 rounds of 7 handle steps by 14 offset steps make 3920 entries. Both running values are
  // updated inside the braces, so each entry differs from the last by exactly the pair of steps.
  for (int round = 0; round < 40; ++round)
    for (KaUInt64 h : handleSteps)
      for (KaInt64 o : offsetSteps)
        entries.push_back({handle += h, offset += o});
  const std::string map = KaDwgObjectMap::write(entries);
  std::string damaged = map;
  // This is the first byte of the first offset, 0x80, which becomes 0x81: its continuation bit
  // stays, so the bytes after it still split into the same pairs.
  damaged[3] ^= 0x01;                   // a check sum that no longer matches
  damaged.resize(damaged.size() - 700); // cut inside a part
  // The cast gives both pointers one type, without which the braced list could not be deduced.
  for (const std::string* pMap : {&map, static_cast<const std::string*>(&damaged)})
  {
    std::vector<KaString> notes;
    const std::vector<KaDwgObjectMap::Entry> read = KaDwgObjectMap::read(ptr(*pMap), pMap->size(), true, &notes);
    EXPECT_EQ(notes.empty(), pMap == &map);
    for (const bool quiet : {false, true})
    {
      std::vector<KaString> told;
      // The cursor hands out entries one at a time and must agree with read() on intact and
      // damaged maps alike; quiet may silence the notes but not change the entries.
      KaDwgObjectMap::Cursor cursor(ptr(*pMap), pMap->size(), true, &told, quiet);
      std::size_t i = 0;
      for (KaDwgObjectMap::Entry e; cursor.next(e); ++i)
      {
        // Fatal on purpose, as a cursor that gave too many entries would index past the end of
        // read.
        ASSERT_LT(i, read.size());
        EXPECT_EQ(e.handle, read[i].handle) << i;
        EXPECT_EQ(e.offset, read[i].offset) << i;
      }
      EXPECT_EQ(i, read.size()) << quiet;
      EXPECT_EQ(told.size(), quiet ? 0u : notes.size());
    }
  }
  const std::vector<KaDwgObjectMap::Entry> back = KaDwgObjectMap::read(ptr(map), map.size(), false, nullptr);
  ASSERT_EQ(back.size(), entries.size());
  for (std::size_t i = 0; i < back.size(); ++i)
  {
    EXPECT_EQ(back[i].handle, entries[i].handle) << i;
    EXPECT_EQ(back[i].offset, entries[i].offset) << i;
  }
}

TEST(DwgSentinel, EndMarksAreTheStartMarksTurned)
{
  const std::pair<KaDwgSentinel::Kind, KaDwgSentinel::Kind> pairs[] = {
      {KaDwgSentinel::kHeaderStart, KaDwgSentinel::kHeaderEnd},
      {KaDwgSentinel::kClassesStart, KaDwgSentinel::kClassesEnd},
      {KaDwgSentinel::kSecondHeaderStart, KaDwgSentinel::kSecondHeaderEnd},
      {KaDwgSentinel::kImageStart, KaDwgSentinel::kImageEnd},
  };
  for (const auto& [start, end] : pairs)
    for (std::size_t i = 0; i < KaDwgSentinel::kSize; ++i)
      EXPECT_EQ(KaDwgSentinel::bytes(end)[i], KaUInt8(~KaDwgSentinel::bytes(start)[i]));
  EXPECT_EQ(KaDwgSentinel::bytes(KaDwgSentinel::kHeaderStart)[0], 0xCF);
  EXPECT_EQ(KaDwgSentinel::bytes(KaDwgSentinel::kFileHeaderEnd)[15], 0x00);
}

TEST(DwgFileHeader, LocatorsAndTheirCheckSum)
{
  KaDwgFileHeader head;
  head.m_version = KaDb::kDHL_R14;
  head.m_maintRelease = 0;
  head.m_imageSeeker = 0x1299;
  head.m_codePage = 30;
  // Number, offset and size of each section. 25 bytes up to the count, five locators of 9, the
  // check sum of 2 and the mark of 16 make 88, or 0x58, just where section 0 begins.
  head.m_locators = {{0, 0x58, 0x22D}, {1, 0x285, 0x56}, {2, 0x1149, 0x8C}, {3, 0x11D5, 0x35}, {4, 0x2DB, 4}};
  const std::string out = head.write();
  // The head of a real R14 file, byte for byte: locators, check sum 0xB358, end mark.
  const std::string expected =
      bytes({0x41, 0x43, 0x31, 0x30, 0x31, 0x34, 0, 0, 0, 0, 0, 0, 1, 0x99, 0x12, 0, 0, 0, 0, 0x1E, 0, 5, 0, 0, 0,
             0, 0x58, 0, 0, 0, 0x2D, 2, 0, 0, 1, 0x85, 2, 0, 0, 0x56, 0, 0, 0, 2, 0x49, 0x11, 0, 0, 0x8C, 0, 0, 0,
             3, 0xD5, 0x11, 0, 0, 0x35, 0, 0, 0, 4, 0xDB, 2, 0, 0, 4, 0, 0, 0, 0x58, 0xB3}) +
      std::string(reinterpret_cast<const char*>(KaDwgSentinel::bytes(KaDwgSentinel::kFileHeaderEnd)), 16);
  EXPECT_EQ(out, expected);
  EXPECT_EQ(out.size(), head.size());

  KaDwgFileHeader back;
  back.read(ptr(out), out.size(), false, nullptr);
  EXPECT_EQ(back.m_version, KaDb::kDHL_R14);
  EXPECT_EQ(back.m_imageSeeker, 0x1299u);
  ASSERT_NE(back.locator(2), nullptr);
  EXPECT_EQ(back.locator(2)->offset, 0x1149u);
  // The locators are numbered 0 to 4; asking for an absent one gives null, so callers must test
  // the result.
  EXPECT_EQ(back.locator(5), nullptr);

  std::string damaged = out;
  damaged[0x1A] ^= 0x01; // the header section's offset
  // The changed offset is still a plausible number, so only the check sum can tell. The strict
  // read throws, and the recovering read of the same bytes into the same object goes through with
  // one note.
  EXPECT_THROW(back.read(ptr(damaged), damaged.size(), false, nullptr), KaError);
  std::vector<KaString> notes;
  back.read(ptr(damaged), damaged.size(), true, &notes);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].left(12), KaString(L"File header:"));

  struct Bad
  {
    const char* what;
    std::string file;
    KaResult code;
  };
  std::string tooMany = out;
  // 0x15 is the low byte of the locator count, which now claims 9 where 5 are stored.
  tooMany[0x15] = 9;
  // 0x20 ends inside the first locator and 0x19 right after the count. Another version has its own
  // code, so that a caller can tell a file of a different container from a damaged one.
  const Bad bad[] = {
      {"cut", out.substr(0, 0x20), eDwgNeedsRecovery},
      {"no locators' room", out.substr(0, 0x19), eDwgNeedsRecovery},
      {"locator count", tooMany, eDwgNeedsRecovery},
      {"other version", "AC1018" + out.substr(6), eInvalidFileVersion},
  };
  for (const Bad& b : bad)
  {
    try
    {
      // A fresh header for each row, so nothing left by one failed read can affect the next.
      KaDwgFileHeader h;
      h.read(ptr(b.file), b.file.size(), false, nullptr);
      ADD_FAILURE() << b.what;
    }
    catch (const KaError& e)
    {
      EXPECT_EQ(e.code(), b.code) << b.what;
    }
  }
}

TEST(DwgFileHeader, VersionsOfTheContainer)
{
  EXPECT_EQ(KaDwgFileHeader::versionOf("AC1012"), KaDb::kDHL_R13);
  EXPECT_EQ(KaDwgFileHeader::versionOf("AC1014"), KaDb::kDHL_R14);
  EXPECT_EQ(KaDwgFileHeader::versionOf("AC1015"), KaDb::kDHL_2000);
  // Versions outside this container are answered, not thrown: versionOf gives kDHL_Unknown and
  // versionText a null pointer, which callers must check before using the text.
  EXPECT_EQ(KaDwgFileHeader::versionOf("AC1018"), KaDb::kDHL_Unknown);
  EXPECT_STREQ(KaDwgFileHeader::versionText(KaDb::kDHL_2000), "AC1015");
  EXPECT_EQ(KaDwgFileHeader::versionText(KaDb::kDHL_2004), nullptr);
}
