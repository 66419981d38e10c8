#include "KaDxfCodePage.h"
#include "KaDxfGroupReader.h"
#include "KaDxfGroupWriter.h"
#include "KaDxfTestCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include <limits>

namespace
{
struct Group
{
  int code;
  std::string text;
};

// Read ahead as a file's reader reads, unless told otherwise.
std::vector<Group> groupsOf(const std::string& bytes, bool readAhead = true)
{
  KaSmartPtr<KaStreamBuf> p = KaDxfTestCore::memoryStream(bytes);
  KaDxfGroupReader r(p.get());
  r.setReadAhead(readAhead);
  std::vector<Group> out;
  while (r.next())
  {
    std::string value(r.text());
    if (r.kind() == KaDxfGroupKind::kReal)
      value = std::to_string(r.real());
    else if (r.kind() != KaDxfGroupKind::kString && r.kind() != KaDxfGroupKind::kBinary)
      value = std::to_string(r.integer());
    else if (r.kind() == KaDxfGroupKind::kBinary)
      value = std::string(r.bytes());
    out.push_back({r.code(), value});
  }
  return out;
}

KaResult failureOf(const std::string& bytes, std::string* pMessage = nullptr)
{
  try
  {
    groupsOf(bytes);
  }
  catch (const KaError& e)
  {
    if (pMessage)
      *pMessage = e.detail().toUtf8();
    return e.code();
  }
  return eOk;
}

// A memory stream whose reads or writes fail past a byte, as a file on a failing disk does.
class FailingStreamBase : public KaMemoryStreamImpl<KaStreamBuf>
{
public:
  using KaMemoryStreamImpl<KaStreamBuf>::KaMemoryStreamImpl;
  KaUInt64 failAt = ~KaUInt64(0);
  void getBytes(void* p, KaUInt32 n) override
  {
    if (tell() + n > failAt)
      throw KaError(eEndOfFile);
    KaMemoryStreamImpl<KaStreamBuf>::getBytes(p, n);
  }
  void putBytes(const void* p, KaUInt32 n) override
  {
    if (tell() + n > failAt)
      throw KaError(eFileWriteError);
    KaMemoryStreamImpl<KaStreamBuf>::putBytes(p, n);
  }
};
using FailingStream = KaRxObjectImpl<FailingStreamBase, KaStreamBuf>;

std::string binary(bool longCodes, std::initializer_list<std::pair<int, std::string>> strings)
{
  std::string s(KaDxfGroupReader::kBinarySentinel, KaDxfGroupReader::kBinarySentinelSize);
  for (const auto& [code, text] : strings)
  {
    if (longCodes)
      s += std::string(1, char(code & 0xFF)) + char(code >> 8);
    else
      s += char(code);
    s += text;
    s += '\0';
  }
  return s;
}
} // namespace

TEST(DxfGroupReader, AsciiLineEndsPaddingAndComments)
{
  struct Case
  {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"LF", "0\nSECTION\n2\nHEADER\n"},
      {"CRLF", "  0\r\nSECTION\r\n  2\r\nHEADER\r\n"},
      {"padded codes", "   0  \nSECTION\n\t2\nHEADER\n"},
      {"comment", "999\nmade by hand\n  0\nSECTION\n  2\nHEADER\n"},
      {"no final line end", "  0\nSECTION\n  2\nHEADER"},
      {"byte-order mark", "\xEF\xBB\xBF  0\nSECTION\n  2\nHEADER\n"},
      {"CR alone", "  0\rSECTION\r  2\rHEADER\r"},
      {"CR alone, no final line end", "  0\rSECTION\r  2\rHEADER"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::vector<Group> g = groupsOf(c.bytes);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].code, 0);
    EXPECT_EQ(g[0].text, "SECTION");
    EXPECT_EQ(g[1].code, 2);
    EXPECT_EQ(g[1].text, "HEADER");
  }
}

TEST(DxfGroupReader, ValuesByTheKindOfTheirCode)
{
  const std::vector<Group> g = groupsOf(" 10\n +1.5e3 \n 70\n   -4\n 90\n1.0\n290\n1\n310\n0aFF\n  1\n  lead\n");
  ASSERT_EQ(g.size(), 6u);
  EXPECT_EQ(g[0].text, std::to_string(1500.0));
  EXPECT_EQ(g[1].text, "-4");
  EXPECT_EQ(g[2].text, "1"); // an integer spelled as a real
  EXPECT_EQ(g[3].text, "1");
  EXPECT_EQ(g[4].text, std::string("\x0a\xff", 2));
  EXPECT_EQ(g[5].text, "  lead"); // text keeps its leading blanks
}

TEST(DxfGroupReader, RealsReadAsFromCharsReadsThem)
{
  // Decimals of up to 19 digits take a quicker way than from_chars: the value must be the same to the bit.
  const char* const texts[] = {"0.0", "-0.0", "1.0", "-12.75", "0.1", "0.3", "2.675", "1234.5678", "123456789012345",
                               "-99999999999999.9", "0.000000000000001", "9.999999999999999", "1.", "-0", "00012.5",
                               "1e5", "1.5E-3", ".5", "-.25", "6572.6829273602", "3514.075121575029",
                               "0.30000000000000004", "9007199254740993", "12345678901234567890.5",
                               // halfway between two doubles, to the even one or, with more after it, up
                               "4503599627370496.5", "4503599627370497.5", "2251799813685248.25",
                               "4503599627370496.51", "9007199254740995", "18014398509481982",
                               // 19 digits, 20 digits, 19 after the point, leading zeros after it
                               "9999999999999999999", "18446744073709551615", "0.1234567890123456789",
                               "0.00000000000000000012", "-0.000000000000000001", "12345678.90123456789",
                               "000000000000000000001.5", "1.00000000000000000000", "-0.00000000", "7.00000001e3",
                               "123456789.0000000001", "1234567.1234567.5", "12345678a", "99.9999999999999999999",
                               // the point within the first eight characters, the text nine or more
                               "1234567.89", "1234567.", "123.4x5678", "1.2.3456789", "-6.1234567e-5", "1.2345678",
                               "12.34567890123456789", "0001.23456789",
                               // one digit each side of the point; ties of 17 to 19 digits and their neighbours
                               "9.9", "-7.5", "0.5", "5.a", "a.5", "1.23", "45035996273704975.5",
                               "1.0000000000000002220446049250313", "1.00000000000000011102230246251565",
                               "1.0000000000000001110223024625156", "0.50000000000000005551115123125783",
                               "72057594037927937.5", "8.6736173798840355e-19", "7.0000000000000008881784197001252"};
  std::vector<std::string> all(std::begin(texts), std::end(texts));
  // Doubles printed with 0 to 19 digits after the point, over the magnitudes drawings use.
  std::uint64_t seed = 11;
  auto next = [&seed] { return seed = seed * 6364136223846793005u + 1442695040888963407u; };
  for (int i = 0; i < 20000; ++i)
  {
    const std::uint64_t bits = (std::uint64_t(980 + next() % 110) << 52) | (next() >> 12);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    char text[80];
    const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, int(next() % 20));
    all.emplace_back(text, r.ptr);
    // and in the shortest form that reads back (as writers put reals: mostly 17 digits)
    const auto s = std::to_chars(text, text + sizeof text, i % 2 ? v : -v, std::chars_format::fixed);
    all.emplace_back(text, s.ptr);
  }
  // The valid ones in one stream (a reader per text would cost its buffer each time).
  std::string bytes;
  std::vector<double> expected;
  for (const std::string& text : all)
  {
    SCOPED_TRACE(text);
    double v = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (end != text.data() + text.size() || ec != std::errc())
    {
      EXPECT_EQ(failureOf(" 10\n" + text + "\n"), eInvalidDrawing);
      continue;
    }
    bytes += " 10\n" + text + "\n";
    expected.push_back(v);
  }
  KaSmartPtr<KaStreamBuf> p = KaDxfTestCore::memoryStream(bytes);
  KaDxfGroupReader r(p.get());
  for (double v : expected)
  {
    ASSERT_TRUE(r.next());
    const double got = r.real();
    ASSERT_EQ(std::memcmp(&got, &v, sizeof got), 0) << r.text() << ": " << got << " vs " << v;
  }
  EXPECT_FALSE(r.next());
  // The same through the reader's loop, which reads the common shapes its own way.
  KaSmartPtr<KaStreamBuf> q = KaDxfTestCore::memoryStream(bytes);
  KaDxfGroupReader loop(q.get());
  KaDxfGroupList::Builder b;
  for (bool more = loop.next(); more; more = loop.nextAddingPlain(b))
    b.addRealOfItsKind(loop.code(), loop.real());
  const KaDxfGroupList list = b.freeze();
  ASSERT_EQ(list.count(), expected.size());
  KaDxfGroupList::Cursor c(list);
  KaDxfGroupList::Group g;
  for (std::size_t i = 0; i < expected.size(); ++i)
  {
    ASSERT_TRUE(c.next(g));
    ASSERT_EQ(std::memcmp(&g.real, &expected[i], sizeof g.real), 0) << i << ": " << g.real << " vs " << expected[i];
  }
}

TEST(DxfGroupReader, CodeFormsReadAlike)
{
  // Codes as writers spell them: right-aligned, left-aligned with blanks after, leading zeros, a plus sign.
  const char* const codes[] = {"10", " 10", "  10", "10  ", "010", "+10", "\t10", "00000000010", "10\r"};
  for (const char* code : codes)
  {
    SCOPED_TRACE(code);
    const std::vector<Group> g = groupsOf(std::string(code) + "\n2.5\n");
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].code, 10);
    EXPECT_EQ(g[0].text, std::to_string(2.5));
  }
  std::string message;
  EXPECT_EQ(failureOf("40000\n1\n", &message), eInvalidDrawing);
  EXPECT_NE(message.find("Group code out of range at line 1"), std::string::npos) << message;
  EXPECT_EQ(failureOf("12a\n1\n", &message), eInvalidDrawing);
  EXPECT_NE(message.find("Invalid group code at line 1"), std::string::npos) << message;
}

// After the first line the three-column code lines take a quicker way: each form must read as before,
// and forms near them (not right-aligned, other blanks) take the general way.
TEST(DxfGroupReader, CodeLinesAfterTheFirstReadAlike)
{
  struct Case
  {
    const char* line;
    int code;
  };
  constexpr int kInvalid = 99999;
  const Case cases[] = {{"  0", 0},        {"  7", 7},        {" 10", 10},  {"330", 330},     {"420", 420},
                        {"010", 10},       {"000", 0},        {"1001", 1001}, {"7  ", 7},     {"  7\r", 7},
                        {" -5", -5},       {"\t 8", 8},       {" 1 ", 1},   {"5 ", 5},         {"0 1", kInvalid},
                        {"1 5", kInvalid}, {"a10", kInvalid}, {" 1a", kInvalid}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.line);
    const std::string bytes = std::string("  0\nSECTION\n") + c.line + "\n1\n";
    if (c.code == kInvalid)
    {
      EXPECT_EQ(failureOf(bytes), eInvalidDrawing);
      continue;
    }
    const std::vector<Group> g = groupsOf(bytes);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[1].code, c.code);
  }
}

TEST(DxfGroupReader, BinaryWithBothCodeWidths)
{
  for (bool longCodes : {true, false})
  {
    SCOPED_TRACE(longCodes ? "two-byte codes" : "one-byte codes");
    const std::vector<Group> g = groupsOf(binary(longCodes, {{0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDSEC"}}));
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[1].text, "ENTITIES");
  }
  // One-byte codes reach codes above 254 through the escape 255.
  std::string s = binary(false, {{0, "SECTION"}});
  s += std::string("\xff\x3c\x01", 3) + std::string("\x05\x00", 2); // 316: binary chunk of 5 bytes
  s.replace(s.size() - 2, 2, std::string("\x02\xAB\xCD", 3));
  const std::vector<Group> g = groupsOf(s);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[1].code, 316);
  EXPECT_EQ(g[1].text, std::string("\xAB\xCD"));
}

TEST(DxfGroupReader, MalformedDataFailsWithWhere)
{
  struct Case
  {
    const char* name;
    std::string bytes;
    KaResult code;
    const char* where;
  };
  const std::string sentinel(KaDxfGroupReader::kBinarySentinel, KaDxfGroupReader::kBinarySentinelSize);
  const Case cases[] = {
      {"code not a number", "  0\nSECTION\nabc\nHEADER\n", eInvalidDrawing, "line 3"},
      {"code out of range", "99999\nx\n", eInvalidDrawing, "line 1"},
      {"group without value", "  0\nSECTION\n  2\n", eEndOfFile, "line 3"},
      {"bad real", " 10\n1.5.5\n", eInvalidDrawing, "line 1"},
      {"bad integer", " 70\nseven\n", eInvalidDrawing, "line 1"},
      {"odd hexadecimal", "310\nABC\n", eInvalidDrawing, "line 1"},
      {"bad hexadecimal", "310\nZZ\n", eInvalidDrawing, "line 1"},
      {"binary string not ended", sentinel + std::string("\0\0SECT", 6), eEndOfFile, "byte offset 22"},
      {"binary real cut short", sentinel + std::string("\x0a\0\x01\x02", 4), eEndOfFile, "byte offset 22"},
      {"binary chunk cut short", sentinel + std::string("\x36\x01\x09\x01", 4), eEndOfFile, "byte offset 22"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::string message;
    EXPECT_EQ(failureOf(c.bytes, &message), c.code);
    EXPECT_NE(message.find(c.where), std::string::npos) << message;
  }
}

TEST(DxfGroupReader, PlainGroupsAddedInTheReadersLoopAsGroupByGroup)
{
  // nextAddingPlain adds what a caller adding group by group adds (numbers as spelled, plain text under codes
  // that hold no reference) and leaves it the same other groups, at the same lines: over the forms that leave
  // its loop, and across the buffer's edges.
  const char* const forms[] = {" 10\n1.5\n", " 20\n-123.45678901234567\n", " 30\n1e5\n", " 40\n\n", " 40\n+2.5\n",
                               "  5\n1A\n", "330\n1F\n", "  8\n0\n", "  1\nna\xC3\xAFve\n", "  1\nback\\slash\n",
                               "999\nnote\n", " 62\n7\n", "  0\nLINE\n", "1000\ntext\n", "1040\n2.25\n",
                               " 10\r\n3.75\r\n", "   10\n4.5\n", "10\n5.5\n", " 11\n 6.5 \n", "310\nABCD\n",
                               " 70\n1.5\n", " 21\n0.30000000000000004\n", "  2\nsome longer plain text here\n",
                               "290\n1\n", "290\n2\n", " 90\n-70000\n", "160\n12345678901\n", "310\n0A1b\n",
                               " 62\n99999\n", "370\n\n", "340\n01F\n", "340\nXYZ\n", "330\n\n", "330\n 1F\n",
                               "360\n12345678901234567\n", "331\nFFFFFFFFFFFFFFFF\n",
                               // integers at their code's ends and beyond; reals of four to eight characters
                               " 62\n-32768\n", " 62\n32767\n", " 62\n32768\n", " 62\n007\n", " 62\n+5\n",
                               " 90\n-12345678\n", " 90\n123456789\n", " 62\n1 \n", " 40\n1.25\n", " 40\n-0.5\n",
                               " 40\n12345.5\n", " 40\n1234567.\n", " 40\n5.\n", " 40\n-1234.5\n",
                               // texts and references about sixteen bytes long, backslashes and other bytes at
                               // their ends
                               "  1\nsixteen bytes ab\n", "  1\nseventeen bytes a\n", "  1\nfifteen bytes\\\n",
                               "  1\n\\sixteen bytes a\n", "  1\nsixteen bytes \xC3\xAF\n", "330\nabcdef\n",
                               "330\nAbC1\n", "330\n1FFFFFFFFFFFFFFFF\n", "330\n1G\n", "330\n1:\n", "330\n1@\n",
                               "005\n1A\n", " 05\n1B\n",
                               "160\n-12345678\n", "290\n0\n", "290\n-0\n", "290\n-1\n", "1001\nACAD\n"};
  std::string bytes;
  std::uint64_t seed = 5;
  for (int i = 0; i < 40000; ++i)
  {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    bytes += forms[(seed >> 33) % std::size(forms)];
  }
  bytes += "  0\nEOF\n";
  struct Left
  {
    int code;
    std::string value;
    std::string where;
    bool operator==(const Left&) const = default;
  };
  auto take = [](const KaDxfGroupReader& r, KaDxfGroupList::Builder& b, std::vector<Left>& left) {
    const int code = r.code();
    if (r.change() == KaDxfGroupReader::kAsSpelled && r.kind() == KaDxfGroupKind::kReal)
      return b.addRealOfItsKind(code, r.real());
    const std::string_view text = r.text();
    const bool plainReference =
        !text.empty() && text.size() <= 16 && text.front() != '0' &&
        std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
    if (r.change() == KaDxfGroupReader::kAsSpelled && r.kind() == KaDxfGroupKind::kString && code != 0 &&
        (!KaDxfGroupKind::isHandle(code) || code == 5 || code == 105 || plainReference) &&
        KaDxfCodePage::isPlain(text))
      return b.addTextOfItsKind(code, text);
    if (r.change() == KaDxfGroupReader::kAsSpelled && r.kind() == KaDxfGroupKind::kBinary)
      return b.addBytes(code, r.bytes());
    if (r.change() == KaDxfGroupReader::kAsSpelled && r.kind() != KaDxfGroupKind::kString &&
        r.kind() != KaDxfGroupKind::kReal)
      return b.addInteger(code, r.integer());
    std::string value = r.kind() == KaDxfGroupKind::kString ? std::string(r.text())
                        : r.kind() == KaDxfGroupKind::kBinary ? std::string(r.bytes())
                        : r.kind() == KaDxfGroupKind::kReal   ? std::to_string(r.real())
                                                              : std::to_string(r.integer());
    left.push_back({code, value + "|" + std::to_string(r.change()), r.where().toUtf8()});
  };
  auto compare = [&take](const std::string& bytes) {
    KaDxfGroupList::Builder one, loop;
    std::vector<Left> leftOne, leftLoop;
    {
      KaSmartPtr<KaStreamBuf> p = KaDxfTestCore::memoryStream(bytes);
      KaDxfGroupReader r(p.get());
      while (r.next())
        take(r, one, leftOne);
    }
    {
      KaSmartPtr<KaStreamBuf> p = KaDxfTestCore::memoryStream(bytes);
      KaDxfGroupReader r(p.get());
      for (bool more = r.next(); more; more = r.nextAddingPlain(loop))
        take(r, loop, leftLoop);
      EXPECT_EQ(r.bytesRead(), bytes.size());
    }
    ASSERT_GT(bytes.size(), KaDxfGroupReader::kBufferSize);
    EXPECT_GT(leftOne.size(), 5000u);
    EXPECT_EQ(one.count(), loop.count());
    EXPECT_TRUE(one.bytes() == loop.bytes());
    EXPECT_TRUE(leftOne == leftLoop);
  };
  compare(bytes);
  // The binary form, with either width of codes.
  for (bool longCodes : {true, false})
  {
    SCOPED_TRACE(longCodes ? "binary, long codes" : "binary, short codes");
    KaSmartPtr<KaStreamBuf> p = KaDxfTestCore::memoryStream();
    {
      KaDxfGroupWriter w(p.get(), true, longCodes);
      w.writeString(0, "SECTION"); // its code's second byte tells the width of codes
      for (int i = 0; i < 40000; ++i)
      {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        switch ((seed >> 33) % 16)
        {
        case 0: w.writeReal(10, 1.5); break;
        case 1: w.writeReal(1040, -0.25); break;
        case 2: w.writeReal(40, std::numeric_limits<double>::infinity()); break;
        case 3: w.writeString(1, "plain"); break;
        case 4: w.writeString(1, "na\xC3\xAFve"); break;
        case 5: w.writeHandle(5, 0x1A); break;
        case 6: w.writeHandle(330, 0x1F); break;
        case 15: w.writeString(340, "01F"); break;
        case 7: w.writeString(999, "note"); break;
        case 8: w.writeInteger(62, 7); break;
        case 9: w.writeString(0, "LINE"); break;
        case 10: w.writeString(1000, std::string(40, 'x')); break;
        case 12: w.writeInteger(90, -70000); break;
        case 13: w.writeInteger(160, 1LL << 40); break;
        case 14: w.writeInteger(290, 1); break;
        default: w.writeBinary(310, "ab"); break;
        }
      }
      w.writeString(0, "EOF");
      w.flush();
    }
    compare(KaDxfTestCore::bytesOf(p.get()));
  }
}

TEST(DxfGroupReader, LinesAndStringsLongerThanTheBuffer)
{
  // Also a CR file whose line ends fall on the edges of the buffer.
  const std::string text(KaDxfGroupReader::kBufferSize + 1000, 'x');
  std::string cr;
  for (int i = 0; i < 60000; ++i)
    cr += "  1\r" + std::to_string(i) + "\r";
  struct Case
  {
    const char* name;
    std::string bytes;
    std::size_t groups;
    std::string last;
  };
  const Case cases[] = {
      {"ASCII line", "  1\n" + text + "\n  0\nEOF\n", 2, "EOF"},
      {"ASCII line with CR LF", "  1\r\n" + text + "\r\n  0\r\nEOF\r\n", 2, "EOF"},
      {"binary string", binary(true, {{1, text}, {0, "EOF"}}), 2, "EOF"},
      {"CR file", cr, 60000, "59999"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::vector<Group> g = groupsOf(c.bytes);
    ASSERT_EQ(g.size(), c.groups);
    if (c.groups == 2)
    {
      EXPECT_EQ(g[0].text, text);
    }
    EXPECT_EQ(g.back().text, c.last);
  }
}

// The stream's next buffer is read while one is parsed: groups of every length across many buffers (the
// last line of a buffer short, as most are, or longer than the room before the next) come whole, as without
// reading ahead, and a stream that fails further on fails the read at that buffer, with the stream's own
// error; a reader told to stop reading ahead leaves the stream where its buffers end.
TEST(DxfGroupReader, GroupsAcrossManyBuffersComeWholeAndAFailureReachesTheReader)
{
  std::string bytes;
  std::vector<std::string> values;
  for (int i = 0; bytes.size() < 5 * KaDxfGroupReader::kBufferSize; ++i)
  {
    const std::size_t n = i % 7 == 6 ? 5000 + i % 13 : 1 + i % 97;
    values.push_back(std::string(n, char('a' + i % 26)));
    bytes += "  1\n" + values.back() + "\n";
  }
  bytes += "  0\nEOF\n";
  const std::vector<Group> g = groupsOf(bytes);
  ASSERT_EQ(g.size(), values.size() + 1);
  for (std::size_t i = 0; i < values.size(); ++i)
    ASSERT_EQ(g[i].text, values[i]) << "group " << i;
  EXPECT_EQ(g.back().text, "EOF");
  const std::vector<Group> without = groupsOf(bytes, false);
  ASSERT_EQ(without.size(), g.size());
  EXPECT_TRUE(std::equal(g.begin(), g.end(), without.begin(),
                         [](const Group& a, const Group& b) { return a.code == b.code && a.text == b.text; }));
  {
    // Stopped in the second buffer, with the third being read: the rest still reads whole.
    KaSmartPtr<KaStreamBuf> p = KaDxfTestCore::memoryStream(bytes);
    KaDxfGroupReader r(p.get());
    r.setReadAhead(true);
    std::size_t i = 0;
    for (; r.bytesRead() < KaDxfGroupReader::kBufferSize + 1000; ++i)
      ASSERT_TRUE(r.next());
    r.setReadAhead(false);
    EXPECT_GT(p->tell(), r.bytesRead());
    for (; i < values.size(); ++i)
      ASSERT_TRUE(r.next() && r.text() == values[i]) << "group " << i;
  }

  for (const KaUInt64 failAt : {KaUInt64(KaDxfGroupReader::kBufferSize) + 10, KaUInt64(3 * KaDxfGroupReader::kBufferSize)})
  {
    KaSmartPtr<KaStreamBuf> p = FailingStream::createObject(65536u);
    p->putBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
    p->seek(0, KaDb::kSeekFromStart);
    static_cast<FailingStreamBase*>(p.get())->failAt = failAt;
    std::size_t read = 0;
    try
    {
      KaDxfGroupReader r(p.get());
      r.setReadAhead(true);
      while (r.next())
        ++read;
      ADD_FAILURE() << "no failure";
    }
    catch (const KaError& e)
    {
      EXPECT_EQ(e.code(), eEndOfFile);
    }
    EXPECT_GT(read, 0u);
    EXPECT_LT(read, values.size());
  }
}

TEST(DxfGroupReader, NumbersTheirCodeCannotHoldAreChangedAndNoted)
{
  using R = KaDxfGroupReader;
  const std::string sentinel(R::kBinarySentinel, R::kBinarySentinelSize);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::string binaryNan = sentinel + std::string("\x0a\0", 2) + std::string(reinterpret_cast<const char*>(&nan), 8);
  struct Case
  {
    std::string bytes;
    std::string value;
    R::Change change;
    const char* note;
  };
  const Case cases[] = {
      {" 62\n70000\n", "32767", R::kOutOfRange, "group 62 value 70000 out of range, read as 32767 (line 2)"},
      {" 90\n99999999999999999999999\n", "2147483647", R::kOutOfRange, "out of range, read as 2147483647"},
      {"160\n-99999999999999999999\n", "-9223372036854775808", R::kOutOfRange, "out of range"},
      {" 70\n1e30\n", "32767", R::kOutOfRange, "group 70 value 1e30 out of range"},
      {" 70\n2.7\n", "2", R::kNotWhole, "group 70 value 2.7 is no whole number, read as 2"},
      {" 70\n+5\n", "5", R::kAsSpelled, ""},
      {"290\n2\n", "1", R::kOutOfRange, "group 290 value 2 out of range, read as 1"},
      {" 40\nnan\n", "0.000000", R::kNotFinite, "group 40 value nan is no finite number, read as 0 (line 2)"},
      {" 40\n-inf\n", "0.000000", R::kNotFinite, "value -inf is no finite number"},
      {" 40\n1e999\n", "0.000000", R::kOutOfRange, "group 40 value 1e999 out of range, read as 0"},
      {" 40\n1e-400\n", "0.000000", R::kAsSpelled, ""}, // as near zero as a double gets
      {" 40\n1e-320\n", std::to_string(1e-320), R::kAsSpelled, ""},
      {" 40\n\n", "0.000000", R::kEmpty, "group 40 has no value, read as 0 (line 2)"},
      {binaryNan, "0.000000", R::kNotFinite, "group 10 value nan is no finite number, read as 0 (byte offset 22)"},
      // One-byte codes: 290 through the escape 255.
      {sentinel + std::string("\xff\x22\x01\x07", 4), "1", R::kOutOfRange, "group 290 value 7 out of range, read as 1"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.bytes.substr(0, 30));
    KaSmartPtr<KaStreamBuf> p = KaDxfTestCore::memoryStream(c.bytes);
    R r(p.get());
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.kind() == KaDxfGroupKind::kReal ? std::to_string(r.real()) : std::to_string(r.integer()), c.value);
    EXPECT_EQ(r.change(), c.change);
    if (*c.note)
    {
      const std::string note = r.note().text().toUtf8();
      EXPECT_NE(note.find(c.note), std::string::npos) << note;
    }
  }
}

TEST(DxfGroupWriter, WhatIsWrittenReadsBack)
{
  for (bool binaryForm : {false, true})
    for (bool longCodes : {true, false})
    {
      SCOPED_TRACE(testing::Message() << (binaryForm ? "binary" : "ASCII") << (longCodes ? " long" : " short"));
      KaSmartPtr<KaStreamBuf> p = KaDxfTestCore::memoryStream();
      {
        KaDxfGroupWriter w(p.get(), binaryForm, longCodes);
        w.writeString(0, "LINE");
        w.writeReal(10, 0.1);
        w.writeReal(40, 1e20);
        w.writeInteger(70, -3);
        w.writeInteger(90, 100000);
        w.writeInteger(160, 1LL << 40);
        w.writeInteger(290, 1);
        w.writeBinary(310, std::string(300, '\x7f'));
        w.writeHandle(5, 0xABC);
        w.writeString(1, "two\nlines");
        w.flush();
      }
      p->seek(0, KaDb::kSeekFromStart);
      KaDxfGroupReader r(p.get());
      ASSERT_TRUE(r.next());
      EXPECT_EQ(r.text(), "LINE");
      ASSERT_TRUE(r.next());
      EXPECT_EQ(r.real(), 0.1); // the shortest text that reads back exactly
      ASSERT_TRUE(r.next());
      EXPECT_EQ(r.real(), 1e20);
      ASSERT_TRUE(r.next());
      EXPECT_EQ(r.integer(), -3);
      ASSERT_TRUE(r.next());
      EXPECT_EQ(r.integer(), 100000);
      ASSERT_TRUE(r.next());
      EXPECT_EQ(r.integer(), 1LL << 40);
      ASSERT_TRUE(r.next());
      EXPECT_EQ(r.integer(), 1);
      // Binary data is split into pieces a group can hold.
      std::string bytes;
      while (r.next() && r.code() == 310)
        bytes += r.bytes();
      EXPECT_EQ(bytes, std::string(300, '\x7f'));
      EXPECT_EQ(r.code(), 5);
      EXPECT_EQ(r.text(), "ABC");
      ASSERT_TRUE(r.next());
      EXPECT_EQ(r.text(), binaryForm ? "two\nlines" : "two lines"); // a line break would split the group
      EXPECT_FALSE(r.next());
    }
}

// Texts are looked at eight characters at a time: a line break at any place of any length is found.
TEST(DxfGroupWriter, LineBreaksAnywhereInATextBecomeBlanks)
{
  KaSmartPtr<KaStreamBuf> p = KaDxfTestCore::memoryStream();
  std::string expected;
  {
    KaDxfGroupWriter w(p.get(), false, true);
    for (std::size_t n = 1; n <= 20; ++n)
    {
      const std::string plain(n, '\x8a'); // a byte that is a line feed but for its high bit
      w.writeString(1, plain);
      expected += "  1\n" + plain + "\n";
      for (std::size_t at = 0; at < n; ++at)
        for (char lineBreak : {'\r', '\n'})
        {
          std::string text = plain;
          text[at] = lineBreak;
          w.writeString(1, text);
          text[at] = ' ';
          expected += "  1\n" + text + "\n";
        }
    }
    w.flush();
  }
  EXPECT_EQ(KaDxfTestCore::bytesOf(p.get()), expected);
}

TEST(DxfGroupWriter, PrecisionBelowSixteenRounds)
{
  KaSmartPtr<KaStreamBuf> p = KaDxfTestCore::memoryStream();
  KaDxfGroupWriter w(p.get(), false, true);
  w.setPrecision(6);
  w.writeReal(40, 1.0 / 3.0);
  w.writeReal(40, 2.0);
  w.setPrecision(16);
  w.writeReal(40, 1.0 / 3.0);
  w.flush();
  EXPECT_EQ(KaDxfTestCore::bytesOf(p.get()), " 40\n0.333333\n 40\n2.0\n 40\n0.3333333333333333\n");
}

// Whole numbers take a shorter road than other reals: the text must be what the general forms give.
TEST(DxfGroupWriter, RealsKeepTheirTextForm)
{
  struct Row
  {
    double value;
    int precision;
    const char* text;
  } rows[] = {
      {0.0, -1, "0.0"},        {-0.0, -1, "-0.0"},       {5.0, -1, "5.0"},        {-42.0, -1, "-42.0"},
      {99999.0, -1, "99999.0"}, {100000.0, -1, "1e+05"},  {1e6, -1, "1e+06"},      {12000.0, -1, "12000.0"},
      {2.5, -1, "2.5"},        {12345.0, 5, "12345.0"},  {12345.0, 4, "1.234e+04"}, {-0.0, 6, "-0.0"},
      {7.0, 6, "7.0"},         {std::numeric_limits<double>::quiet_NaN(), -1, "0.0"},
      // Past the fixed range of the writer's own road, ties of a precision, the ends of the doubles.
      {std::numeric_limits<double>::infinity(), -1, "0.0"}, {-std::numeric_limits<double>::infinity(), 6, "0.0"},
      {1e-7, -1, "1e-07"},     {-1e-7, -1, "-1e-07"},    {1e-7, 6, "1e-07"},      {0.0001, -1, "1e-04"},
      {0.001, -1, "0.001"},    {1e-5, -1, "1e-05"},      {1e15, -1, "1e+15"},     {1e16, -1, "1e+16"},
      {1e16, 6, "1e+16"},      {1e22, -1, "1e+22"},      {1.2345678901234568e17, -1, "123456789012345680.0"},
      {5e-324, -1, "5e-324"},  {5e-324, 6, "4.94066e-324"}, {2.2250738585072014e-308, -1, "2.2250738585072014e-308"},
      {1.7976931348623157e308, -1, "1.7976931348623157e+308"}, {99999.5, -1, "99999.5"},
      {0.125, 2, "0.12"},      {0.375, 2, "0.38"},       {2.5, 1, "2.0"},         {3.5, 1, "4.0"},
      {-2.5, 1, "-2.0"},       {123456.5, 6, "123456.0"}, {0.1, 15, "0.1"},       {1.0 / 3.0, 15, "0.333333333333333"},
      {100000.0, 6, "100000.0"}, {99999.0, 4, "1e+05"},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.text);
    KaSmartPtr<KaStreamBuf> p = KaDxfTestCore::memoryStream();
    KaDxfGroupWriter w(p.get(), false, true);
    w.writeReal(40, row.value, row.precision);
    w.flush();
    EXPECT_EQ(KaDxfTestCore::bytesOf(p.get()), std::string(" 40\n") + row.text + "\n");
  }
}

// A point's or vector's coordinates written in one call are the groups written one real at a time: ASCII
// and binary, codes of reals and of other kinds, precisions, and across the buffer's end.
TEST(DxfGroupWriter, CoordinatesWriteAsTheirReals)
{
  struct Row
  {
    int code;
    int count;
    int precision;
  } rows[] = {{10, 3, -1}, {11, 2, -1}, {39, 3, -1}, {40, 1, 6}, {110, 3, 4}, {1010, 3, -1}, {60, 2, -1}, {50, 3, -1}, {1, 2, -1}};
  const double values[][3] = {{0.0, -0.0, 1.5}, {123.456789012345, -98765.4321, 1e-7}, {1e16, 99999.0, 0.1},
                              {std::numeric_limits<double>::quiet_NaN(), 5e-324, -2.5}};
  for (const bool binary : {false, true})
    for (const Row& row : rows)
    {
      SCOPED_TRACE(std::to_string(row.code) + (binary ? " binary" : " ascii"));
      KaSmartPtr<KaStreamBuf> together = KaDxfTestCore::memoryStream();
      KaSmartPtr<KaStreamBuf> apart = KaDxfTestCore::memoryStream();
      {
        KaDxfGroupWriter a(together.get(), binary, true);
        KaDxfGroupWriter b(apart.get(), binary, true);
        // Enough groups to pass the buffer's end at every place of a point.
        for (int i = 0; i < 40000; ++i)
        {
          const double* v = values[i % 4];
          a.writeReals(row.code, v, row.count, row.precision);
          for (int k = 0; k < row.count; ++k)
            b.writeReal(row.code + 10 * k, v[k], row.precision);
          if (i % 7 == 0)
          {
            a.writeString(1, "x");
            b.writeString(1, "x");
          }
        }
        a.flush();
        b.flush();
      }
      EXPECT_EQ(KaDxfTestCore::bytesOf(together.get()), KaDxfTestCore::bytesOf(apart.get()));
    }
}

// Integers stand right-aligned in six columns; longer ones as they are.
TEST(DxfGroupWriter, IntegersAreRightAligned)
{
  const std::pair<KaInt64, const char*> rows[] = {{0, "     0"},       {-1, "    -1"},      {12345, " 12345"},
                                                  {123456, "123456"}, {999999, "999999"},   {1000000, "1000000"},
                                                  {-123456, "-123456"}, {1LL << 40, "1099511627776"},
                                                  {std::numeric_limits<KaInt64>::min(), "-9223372036854775808"}};
  for (const auto& [value, text] : rows)
  {
    SCOPED_TRACE(text);
    KaSmartPtr<KaStreamBuf> p = KaDxfTestCore::memoryStream();
    KaDxfGroupWriter w(p.get(), false, true);
    w.writeInteger(160, value);
    w.flush();
    EXPECT_EQ(KaDxfTestCore::bytesOf(p.get()), std::string("160\n") + text + "\n");
  }
}

// Handles are upper-case hexadecimal without leading zeros, in ASCII and binary files alike.
TEST(DxfGroupWriter, HandlesAreHexadecimal)
{
  const std::pair<KaUInt64, const char*> rows[] = {
      {0, "0"}, {0xF, "F"}, {0x10, "10"}, {0xABC, "ABC"}, {0x1234567890ABCDEFull, "1234567890ABCDEF"},
      {~KaUInt64(0), "FFFFFFFFFFFFFFFF"}};
  for (bool binary : {false, true})
    for (const auto& [handle, text] : rows)
    {
      SCOPED_TRACE(text);
      KaSmartPtr<KaStreamBuf> p = KaDxfTestCore::memoryStream();
      {
        KaDxfGroupWriter w(p.get(), binary, true);
        w.writeHandle(330, handle);
        w.flush();
      }
      const std::string bytes = KaDxfTestCore::bytesOf(p.get());
      if (!binary)
        EXPECT_EQ(bytes, std::string("330\n") + text + "\n");
      else
        EXPECT_EQ(bytes.substr(bytes.size() - std::strlen(text) - 1), std::string(text) + '\0');
    }
}

// Reals of the fixed form are printed by the writer's own road: the text must be to_chars's shortest
// form, for hand-picked cases (ties, powers of two, the ends of the range, exact bounds) and a sweep.
TEST(DxfGroupWriter, RealsAreTheShortestForm)
{
  std::vector<double> values = {0.1, 0.2, 0.3, 1.0 / 3.0, 2.0 / 3.0, 0.5, 0.25, 1.5, 2.5, 0.01, 0.015,
                                0.010000000000000002, 0.009999999999999998, 0.09999999999999999, 9.999999999999998,
                                99999.5, 123456.789, 1e14 + 0.5, 999999999999999.9, 1e15 - 0.125, 5e-324, 1e300,
                                -7.25, -0.001, 4503599627370495.5, 1.0000000000000002, 0.30000000000000004};
  // Powers of two and their neighbours (the gap below them is half the one above).
  for (int e = -7; e < 50; ++e)
    for (double v : {std::ldexp(1.0, e), std::ldexp(1.0, e) * 1.5})
      values.insert(values.end(), {v, std::nextafter(v, 0.0), std::nextafter(v, 1e300)});
  // Short decimals (as drawings hold) and values of every digit count, with their neighbours.
  std::uint64_t seed = 7;
  auto next = [&seed] { return seed = seed * 6364136223846793005u + 1442695040888963407u; };
  for (int i = 0; i < 20000; ++i)
  {
    const std::string digits = std::to_string(next() >> 8).substr(0, 1 + next() % 17);
    const double v = std::strtod((digits + "e-" + std::to_string(next() % 18)).c_str(), nullptr);
    values.insert(values.end(), {v, std::nextafter(v, 0.0), std::nextafter(v, 1e300), -v});
    const std::uint64_t bits = (std::uint64_t(1016 + next() % 57) << 52) | (next() >> 12);
    double raw;
    std::memcpy(&raw, &bits, sizeof raw);
    values.push_back(raw);
  }
  KaSmartPtr<KaStreamBuf> p = KaDxfTestCore::memoryStream();
  std::string expected;
  {
    KaDxfGroupWriter w(p.get(), false, true);
    w.setPrecision(16);
    for (double v : values)
    {
      w.writeReal(40, v);
      char text[64];
      const auto r = std::to_chars(text, text + sizeof text, v);
      std::string form(text, r.ptr);
      if (form.find_first_of(".e") == std::string::npos)
        form += ".0";
      expected += " 40\n" + form + "\n";
    }
    w.flush();
  }
  const std::string written = KaDxfTestCore::bytesOf(p.get());
  for (std::size_t at = 0; at < expected.size();)
  {
    const std::size_t end = expected.find('\n', expected.find('\n', at) + 1) + 1;
    ASSERT_EQ(written.substr(at, end - at), expected.substr(at, end - at));
    at = end;
  }
  EXPECT_EQ(written.size(), expected.size());
}

// Values longer than the buffer, and many small ones across its end, arrive whole and in order.
TEST(DxfGroupWriter, LongValuesPassTheBuffer)
{
  KaSmartPtr<KaStreamBuf> p = KaDxfTestCore::memoryStream();
  const std::string huge(600000, 'x');
  const std::string broken = std::string(300000, 'y') + "\n" + std::string(10, 'z');
  std::string expected;
  {
    KaDxfGroupWriter w(p.get(), false, true);
    for (int i = 0; i < 30000; ++i)
    {
      w.writeString(1, "abc");
      expected += "  1\nabc\n";
    }
    w.writeString(1, huge);
    expected += "  1\n" + huge + "\n";
    w.writeString(1, broken);
    expected += "  1\n" + std::string(300000, 'y') + " " + std::string(10, 'z') + "\n";
    EXPECT_EQ(w.bytesWritten(), expected.size());
    w.flush();
  }
  EXPECT_EQ(KaDxfTestCore::bytesOf(p.get()), expected);
}

// Full buffers are written on a thread of their own while the next fills (when asked) or at once: what goes out
// is the groups in order, and a stream that fails is the writer's failure, by flush() at the latest when written
// behind, at the full buffer itself when not.
TEST(DxfGroupWriter, BuffersWrittenBesideTheWritingArriveInOrderAndFailuresAreThrown)
{
  for (const bool behind : {true, false})
  {
    SCOPED_TRACE(behind ? "written behind" : "written at once");
    std::string expected;
    const auto writeMany = [&expected](KaDxfGroupWriter& w, int count) {
      for (int i = 0; i < count; ++i)
      {
        const std::string text = std::to_string(i);
        w.writeString(1, text);
        expected += "  1\n" + text + "\n";
      }
    };
    {
      KaSmartPtr<KaStreamBuf> p = KaDxfTestCore::memoryStream();
      KaDxfGroupWriter w(p.get(), false, true);
      w.setWriteBehind(behind);
      writeMany(w, 200000);
      w.flush();
      EXPECT_EQ(w.bytesWritten(), expected.size());
      EXPECT_EQ(KaDxfTestCore::bytesOf(p.get()), expected);
    }
    for (const KaUInt64 failAt : {KaUInt64(100000), KaUInt64(1500000)})
    {
      KaSmartPtr<KaStreamBuf> p = FailingStream::createObject(65536u);
      static_cast<FailingStreamBase*>(p.get())->failAt = failAt;
      KaDxfGroupWriter w(p.get(), false, true);
      w.setWriteBehind(behind);
      bool failedInWrites = false;
      try
      {
        try
        {
          writeMany(w, 200000);
        }
        catch (const KaError&)
        {
          failedInWrites = true;
          throw;
        }
        w.flush();
        ADD_FAILURE() << "no failure";
      }
      catch (const KaError& e)
      {
        EXPECT_EQ(e.code(), eFileWriteError);
      }
      // Written at once, the buffer that meets the failure fails its own write; the groups are far more than
      // one buffer past either failing offset.
      if (!behind)
      {
        EXPECT_TRUE(failedInWrites);
      }
      EXPECT_LE(p->length(), failAt);
    }
  }
}

// Codes stand right-aligned in three columns; longer ones and negative ones as they are.
TEST(DxfGroupWriter, CodesAreRightAligned)
{
  const std::pair<int, const char*> rows[] = {{0, "  0"}, {5, "  5"}, {70, " 70"}, {999, "999"},
                                              {1000, "1000"}, {1071, "1071"}, {-1, " -1"}, {-5, " -5"}};
  for (const auto& [code, text] : rows)
  {
    SCOPED_TRACE(text);
    KaSmartPtr<KaStreamBuf> p = KaDxfTestCore::memoryStream();
    KaDxfGroupWriter w(p.get(), false, true);
    w.writeString(code, "x");
    w.flush();
    EXPECT_EQ(KaDxfTestCore::bytesOf(p.get()), std::string(text) + "\nx\n");
  }
}

// Short texts are copied by words and wide ASCII text narrowed in steps of eight, with the code line:
// every length across the steps, line breaks at either end, the first and the middle, and texts that
// are not ASCII (wide ones refused and nothing written), in ASCII and binary files.
TEST(DxfGroupWriter, TextsOfEveryLengthArriveWhole)
{
  for (bool binary : {false, true})
    for (std::size_t n = 0; n <= 70; ++n)
      for (std::size_t breakAt : {std::size_t(0), n / 2, n - 1, ~std::size_t(0)})
        for (wchar_t odd : {L'\0', L'\x7F', L'\xE9', L'\x263A'})
        {
          std::wstring wide;
          for (std::size_t i = 0; i < n; ++i)
            wide += static_cast<wchar_t>(L'a' + i % 26);
          if (n > 0 && breakAt < n)
            wide[breakAt] = breakAt % 2 ? L'\r' : L'\n';
          if (n > 0 && odd)
            wide[(n * 3) / 4] = odd;
          const bool ascii = n == 0 || (odd != L'\xE9' && odd != L'\x263A');
          const bool taken = ascii && n <= 64; // longer wide text goes by the code page
          std::string narrow(wide.begin(), wide.end()); // the ASCII ones only are looked at
          SCOPED_TRACE(testing::Message() << "binary " << binary << " length " << n << " break at " << breakAt
                                          << " character " << int(odd));
          std::string expected;
          KaSmartPtr<KaStreamBuf> p = KaDxfTestCore::memoryStream();
          {
            KaDxfGroupWriter w(p.get(), binary, true);
            w.writeString(1, "x");
            if (ascii)
              w.writeString(3, narrow);
            EXPECT_EQ(w.writeAscii(1071, wide.data(), wide.size()), taken);
            w.writeString(1, "y");
            w.flush();
          }
          const std::string bytes = KaDxfTestCore::bytesOf(p.get());
          if (binary)
          {
            const std::string cut = narrow.substr(0, narrow.find('\0'));
            const std::string value = (ascii ? std::string("\x03\0", 2) + cut + '\0' : "") +
                                      (taken ? std::string("\x2F\x04") + cut + '\0' : "");
            const std::string tail = std::string("\x01\0x\0", 4) + value + std::string("\x01\0y\0", 4);
            ASSERT_GE(bytes.size(), tail.size());
            EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
            continue;
          }
          std::string blanked = narrow;
          for (char& ch : blanked)
            if (ch == '\r' || ch == '\n')
              ch = ' ';
          expected = "  1\nx\n" + (ascii ? "  3\n" + blanked + "\n" : "") + (taken ? "1071\n" + blanked + "\n" : "") + "  1\ny\n";
          EXPECT_EQ(bytes, expected);
        }
}
