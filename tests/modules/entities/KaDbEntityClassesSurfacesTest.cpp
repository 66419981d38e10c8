/*
 * Checks the conversion between the two forms against one fixed pair: a token writer builds the
 * bytes of a small body, and a text constant holds the lines they must become. The first tests
 * call the converter alone, both ways, with input it accepts and input it refuses. The fixture
 * tests then put the same bytes into a region and take them through DXF, DWG and copy filers. The
 * last test repeats the round trip on sample drawings. A change to the sample body has to be made
 * in the bytes and the text together.
 */
#include "KaDbModelerGeometryImpl.h"
#include "KaDbRegion.h"
#include "KaDwgStream.h"
#include "KaEntityClassFixture.h"
#include "KaSatSabConverter.h"
#include "KaSatSabTestSupport.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

// Modeler data between its binary form (files of 2013 on) and its text form (older files), record by record,
// and the modeler entities giving older versions the text form of the binary data a newer file kept.
namespace
{
using Surfaces = KaEntityClassDbTest;
using Bytes = std::vector<KaUInt8>;

// Binary data written token by token.
struct Sab
{
  Bytes b;
  Sab& raw(const std::string& s)
  {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Sab& u32(KaUInt32 v)
  {
    for (int i = 0; i < 4; ++i)
      b.push_back(static_cast<KaUInt8>(v >> (8 * i)));
    return *this;
  }
  Sab& tag(KaUInt8 t)
  {
    b.push_back(t);
    return *this;
  }
  // Integers (tag 4) and record pointers (tag 12) have the same four bytes, low byte first; only
  // the tag makes the text show 3 for one and $3 for the other.
  Sab& i(KaInt32 v) { return tag(4).u32(static_cast<KaUInt32>(v)); }
  Sab& p(KaInt32 v) { return tag(12).u32(static_cast<KaUInt32>(v)); }
  Sab& d(double v)
  {
    tag(6);
    KaUInt8 x[8];
    std::memcpy(x, &v, 8);
    b.insert(b.end(), x, x + 8);
    return *this;
  }
  Sab& v3(KaUInt8 t, double x, double y, double z)
  {
    tag(t);
    for (double v : {x, y, z})
    {
      KaUInt8 c[8];
      std::memcpy(c, &v, 8);
      b.insert(b.end(), c, c + 8);
    }
    return *this;
  }
  // Tag, one count byte, characters. The count is cast to a byte, so a text written here must not
  // exceed 255 characters.
  Sab& counted(KaUInt8 t, const std::string& s)
  {
    tag(t).b.push_back(static_cast<KaUInt8>(s.size()));
    return raw(s);
  }
  Sab& s(const std::string& text) { return counted(7, text); }
  // Each part before a dash goes out under tag 14 and the last part under 13, so "plane-surface"
  // is 14, 5, "plane", 13, 7, "surface". A name without a dash is a single 13 token.
  Sab& name(const std::string& n)
  {
    std::size_t from = 0;
    for (std::size_t dash; (dash = n.find('-', from)) != std::string::npos; from = dash + 1)
      counted(14, n.substr(from, dash - from));
    return counted(13, n.substr(from));
  }
  Sab& end() { return tag(17); }
};

// A small body: its head, a header record, a body, a face (double-sided) and its plane, the end mark.
Sab sample()
{
  Sab s;
  s.raw("ASM BinaryFile4").u32(22300).u32(0).u32(1).u32(0).s("Ka").s("ASM 1").s("d").d(1).d(1e-6).d(1e-10);
  // Pointers count records from 0, this header included: body is 1, face 2, plane-surface 3, so
  // the body's 2 is its face. A record inserted in between shifts these numbers.
  s.name("asmheader").p(-1).i(-1).s("223.0").end();
  s.name("body").p(-1).i(-1).p(-1).p(2).p(-1).p(-1).end();
  // A flag is a bare byte whose word depends on the record and the place: here 11, 10, 11 read
  // forward, double, out, while in the plane below the first 10 reads reversed_v.
  s.name("face").p(-1).i(-1).p(-1).p(-1).p(-1).p(1).p(-1).p(3).tag(11).tag(10).tag(11).end();
  s.name("plane-surface").p(-1).i(-1).p(-1).v3(19, 0, 0, 0).v3(20, 0, 0, 1).v3(20, 1, 0, 0);
  // After the first flag come four range ends: 11 stands alone as I, 10 is F and takes the double
  // behind it, so 11, 11, 10, 2.5, 11 gives I I F 2.5 I.
  s.tag(10).tag(11).tag(11).tag(10).d(2.5).tag(11).end();
  s.name("persubent-acadSolidHistory-attrib").p(-1).i(-1).p(-1).p(-1).p(1).i(3).i(1).i(4).end();
  s.name("ellipse-curve").p(-1).i(-1).p(-1).v3(19, 1, 2, 3).v3(20, 0, 0, 1).v3(20, 2, 0, 0).d(0.5);
  s.tag(10).d(0).tag(10).d(1.5).end();
  s.name("End-of-ASM-data");
  return s;
}

// Header strings have their length in front (5 ASM 1), strings in records an @ as well (@5 223.0).
// Doubles get enough digits to read back to the same bits, which the byte comparison of the round
// trip depends on.
const std::string kSampleText = "22300 0 1 0\n"
                                "2 Ka 5 ASM 1 1 d\n"
                                "1 9.999999999999999547e-07 1.000000000000000036e-10\n"
                                "asmheader $-1 -1 @5 223.0 #\n"
                                "body $-1 -1 $-1 $2 $-1 $-1 #\n"
                                "face $-1 -1 $-1 $-1 $-1 $1 $-1 $3 forward double out #\n"
                                "plane-surface $-1 -1 $-1 0 0 0 0 0 1 1 0 0 reversed_v I I F 2.5 I #\n"
                                "persubent-acadSolidHistory-attrib $-1 -1 $-1 $-1 $1 3 1 4 #\n"
                                "ellipse-curve $-1 -1 $-1 1 2 3 0 0 1 2 0 0 0.5 F 0 F 1.5 #\n"
                                "End-of-ASM-data\n";


// Joins the groups into lines, then deciphers each line. One line end is put back per line, so a
// single empty line gives "\n" and no line an empty string.
std::string plainText(const std::vector<std::pair<KaInt16, KaString>>& text)
{
  std::string out;
  std::istringstream in(KaDbModelerGeometryImpl::bytesOfText(text));
  for (std::string line; std::getline(in, line);)
    out += KaSatSabConverter::decipher(line) + '\n';
  return out;
}

KaDbRegionPtr regionWith(KaDbDatabase* pDb, const Bytes& sab)
{
  KaDbRegionPtr p = KaDbRegion::createObject();
  p->setAsmDataFromFile(sab.data(), sab.size());
  if (pDb)
    pDb->addKaDbObject(p.get());
  return p;
}
} // namespace

TEST(SatSab, BinaryToTextAndBack)
{
  const Bytes sab = sample().b;
  std::string text, why;
  ASSERT_TRUE(KaSatSabConverter::toText(sab, text, why)) << why;
  EXPECT_EQ(text, kSampleText);
  Bytes back;
  ASSERT_TRUE(KaSatSabConverter::toBinary(text, back, why)) << why;
  EXPECT_EQ(back, sab);
  // The optional last flag of a single-sided face left off; empty names; a long string counted in two bytes.
  Sab single;
  single.raw("ASM BinaryFile4").u32(21800).u32(0).u32(1).u32(0).s("").s("v").s("").d(1).d(1e-6).d(1e-10);
  single.name("face").p(-1).i(-1).p(-1).p(-1).p(-1).p(-1).p(-1).p(-1).tag(10).tag(11).end();
  single.name("End-of-ASM-data");
  ASSERT_TRUE(KaSatSabConverter::toText(single.b, text, why)) << why;
  EXPECT_EQ(text, "21800 0 1 0\n0 1 v 0\n1 9.999999999999999547e-07 1.000000000000000036e-10\n"
                  "face $-1 -1 $-1 $-1 $-1 $-1 $-1 $-1 reversed single #\nEnd-of-ASM-data\n");
  ASSERT_TRUE(KaSatSabConverter::toBinary(text, back, why)) << why;
  EXPECT_EQ(back, single.b);
  const std::string longText = text.substr(0, text.find("face")) + "asmheader $-1 -1 @300 " + std::string(300, 'x') +
                               " #\nEnd-of-ASM-data\n";
  ASSERT_TRUE(KaSatSabConverter::toBinary(longText, back, why)) << why;
  // 300 is 1 * 256 + 44, so the string goes out under tag 8 with the count bytes 44, 1, low byte
  // first.
  const Bytes twoByteCount{8, 44, 1, 'x'};
  EXPECT_NE(std::search(back.begin(), back.end(), twoByteCount.begin(), twoByteCount.end()), back.end());
  ASSERT_TRUE(KaSatSabConverter::toText(back, text, why)) << why;
  EXPECT_EQ(text, longText);
}

// What does not convert faithfully fails, naming why; nothing is given.
TEST(SatSab, RefusesWhatItDoesNotKnow)
{
  struct Row
  {
    const char* name;
    Bytes sab;
    const char* why;
  };
  const Bytes good = sample().b;
  // The cut falls inside the body record: its third field starts at offset 117 with the tag, and
  // only two of the four value bytes are left.
  Bytes cut(good.begin(), good.begin() + 120);
  Bytes magic = good;
  magic[0] = 'X';
  Bytes trailing = good;
  trailing.push_back(0);
  Sab flagged = sample();
  // The 20 bytes are End (5), of (4), ASM (5) and data (6), each part with its tag and count byte.
  flagged.b.resize(flagged.b.size() - 20); // the end mark off
  // A bare 11 could be forward, single, out or I, and for a record the converter does not know
  // nothing tells which.
  flagged.name("wobble").p(-1).tag(11).end().name("End-of-ASM-data");
  Sab wrongForm = sample();
  wrongForm.b.resize(wrongForm.b.size() - 20);
  wrongForm.name("vertex").p(-1).i(-1).d(1).end().name("End-of-ASM-data");
  Sab enumerated = sample();
  enumerated.b.resize(enumerated.b.size() - 20);
  enumerated.name("loop").p(-1).tag(21).u32(1).end().name("End-of-ASM-data");
  Sab wide = sample();
  wide.b.resize(wide.b.size() - 20);
  wide.name("asmheader").p(-1).i(-1).s("caf\xC3\xA9").end().name("End-of-ASM-data");
  const Row rows[] = {
      {"not ASCII", wide.b, "cannot carry"},
      {"cut", cut, "ends"},
      {"magic", magic, "does not begin"},
      {"trailing", trailing, "bytes follow"},
      {"unknown flag", flagged.b, "record wobble holds a flag"},
      {"wrong form", wrongForm.b, "record vertex is not of the form"},
      {"enumeration", enumerated.b, "kind 21"},
  };
  for (const Row& row : rows)
  {
    // Filled beforehand, so the last check shows that a failed call leaves the output as it was.
    std::string text = "kept", why;
    EXPECT_FALSE(KaSatSabConverter::toText(row.sab, text, why)) << row.name;
    EXPECT_NE(why.find(row.why), std::string::npos) << row.name << ": " << why;
    EXPECT_EQ(text, "kept") << row.name;
  }
  const std::string head = kSampleText.substr(0, kSampleText.find("asmheader"));
  // The first row swaps the version line for 700. The others keep the whole head and go wrong in
  // the records: an unknown name, a word that is no flag, a point with two coordinates, no end
  // mark.
  const struct
  {
    std::string text;
    const char* why;
  } texts[] = {
      {"700 26 1 0\n" + head.substr(head.find('\n') + 1) + "body $-1 $1 $-1 $-1 #\n", "modeler version 700 have no binary form"},
      {head + "wobble $-1 #\nEnd-of-ASM-data\n", "record wobble has no binary form"},
      {head + "face $-1 -1 $-1 $-1 $-1 $1 $-1 $3 sideways double #\nEnd-of-ASM-data\n", "record face is not of the form"},
      {head + "point $-1 -1 $-1 1 2 #\nEnd-of-ASM-data\n", "record point is not of the form"},
      {head + "body $-1 -1 $-1 $2 $-1 $-1 #\n", "ends before its end mark"},
  };
  for (const auto& row : texts)
  {
    Bytes sab{1, 2};
    std::string why;
    EXPECT_FALSE(KaSatSabConverter::toBinary(row.text, sab, why)) << row.why;
    EXPECT_NE(why.find(row.why), std::string::npos) << why;
    EXPECT_EQ(sab, (Bytes{1, 2}));
  }
}

TEST(SatSab, CipherAndDxfCaretForms)
{
  // Each character c becomes 159 - c and a space stays: b (98) gives 61, '=', and $ (36) gives
  // 123, '{'. The mapping is its own inverse.
  EXPECT_EQ(KaSatSabConverter::encipher("body $-1 #"), std::string("=0;& {rn |"));
  EXPECT_EQ(KaSatSabConverter::decipher(KaSatSabConverter::encipher("A b^")), "A b^");
  // A caret gets a space behind it; a control character becomes a caret and the character 64 above
  // it, so 1 gives ^A.
  EXPECT_EQ(KaSatSabConverter::toDxfValue(std::string("a^b\x01", 4)), "a^ b^A");
  EXPECT_EQ(KaSatSabConverter::fromDxfValue("a^ b^A^"), std::string("a^b\x01^", 5));
  // A line longer than a group goes on in groups 3, a caret form never split between two.
  const std::string line = std::string(254, 'x') + "^" + std::string(20, 'y');
  const auto text = KaDbModelerGeometryImpl::textOfBytes("a^b\n" + line + "\n\n");
  ASSERT_EQ(text.size(), 4u);
  EXPECT_EQ(text[0], (std::pair<KaInt16, KaString>(1, KaString(L"a^ b"))));
  EXPECT_EQ(text[1].first, 1);
  EXPECT_EQ(text[1].second.getLength(), 254);
  EXPECT_EQ(text[2].first, 3);
  EXPECT_EQ(text[2].second.left(2), KaString(L"^ "));
  EXPECT_EQ(text[3], (std::pair<KaInt16, KaString>(1, KaString())));
  EXPECT_EQ(KaDbModelerGeometryImpl::bytesOfText(text), "a^b\n" + line + "\n\n");
}

// A file of 2013 kept the binary form: older DXF and DWG get its text form in the entity.
TEST_F(Surfaces, BinaryDataGoesToOlderVersionsAsText)
{
  KaDbRegionPtr p = regionWith(m_pDb, sample().b);
  for (const KaDb::DwgVersion version : {KaDb::kDHL_R14, KaDb::kDHL_2000, KaDb::kDHL_2010, KaDb::kDHL_2013})
  {
    KaMemoryDxfFiler dxf;
    dxf.setVersion(version);
    dxf.setFilerType(KaDb::kFileFiler);
    p->dxfOutFields(&dxf);
    std::vector<std::pair<KaInt16, KaString>> text;
    for (const auto& g : dxf.groups)
      if (g.code == 1 || g.code == 3)
        text.emplace_back(static_cast<KaInt16>(g.code), g.text);
    // R14, 2000 and 2010 get the full text, 2013 just one empty line.
    EXPECT_EQ(plainText(text), version >= KaDb::kDHL_2013 ? "\n" : kSampleText) << version;
  }
  EXPECT_TRUE(m_host.lines.empty());
  // DWG 2000 and 2010: the text form, read back to the same lines.
  for (const KaDb::DwgVersion version : {KaDb::kDHL_2000, KaDb::kDHL_2010})
  {
    KaBinaryData data;
    KaStaticRxObject<KaFileDwgStream> out;
    out.version = version;
    out.openW(&data);
    KaDbModelerGeometryImpl::getImpl(p.get())->dwgOutData(&out);
    out.close();
    KaStaticRxObject<KaFileDwgStream> in;
    in.version = version;
    in.openR(&data);
    KaDbRegionPtr q = KaDbRegion::createObject();
    ASSERT_EQ(KaDbModelerGeometryImpl::getImpl(q.get())->dwgInData(&in), eOk);
    EXPECT_EQ(plainText(q->modelerText()), kSampleText) << version;
  }
  // And the binary form taken back from either.
  Bytes sab;
  std::string why;
  // p still gives the bytes it was set with after text was made for older versions; q below is
  // given text only, so its bytes have to be converted from it.
  ASSERT_TRUE(p->asmData(sab, why)) << why;
  EXPECT_EQ(sab, sample().b);
  KaDbRegionPtr q = KaDbRegion::createObject();
  ASSERT_EQ(q->setModelerText(1, kaSatDxfLines(kSampleText)), eOk);
  ASSERT_TRUE(q->asmData(sab, why)) << why;
  EXPECT_EQ(sab, sample().b);
  EXPECT_FALSE(KaDbRegion::createObject()->asmData(sab, why));
  EXPECT_NE(why.find("no modeler data"), std::string::npos);
}

// Binary data of records not known here: left out of DXF, named; DWG refuses the entity with the reason.
TEST_F(Surfaces, UnconvertibleBinaryDataIsNamed)
{
  Sab s = sample();
  s.b.resize(s.b.size() - 20);
  s.name("wobble").p(-1).tag(11).end().name("End-of-ASM-data");
  KaDbRegionPtr p = regionWith(m_pDb, s.b);
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2000);
  dxf.setFilerType(KaDb::kFileFiler);
  p->dxfOutFields(&dxf);
  EXPECT_TRUE(logged(L"REGION handle"));
  EXPECT_TRUE(logged(L"modeler data left out, its binary form does not convert to the text form DXF AC1015 holds "
                     L"(record wobble holds a flag whose words are not known here)"));
  KaBinaryData data;
  KaStaticRxObject<KaFileDwgStream> out;
  out.openW(&data);
  try
  {
    // DXF output went on after logging; this call has to throw, so reaching the line after it is
    // the failure.
    KaDbModelerGeometryImpl::getImpl(p.get())->dwgOutData(&out);
    ADD_FAILURE() << "written";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eNotImplementedYet);
  }
  std::string why;
  Bytes sab;
  EXPECT_TRUE(p->asmData(sab, why)); // as the file gave it
}

// The copy filers carry the binary form; new text drops it.
TEST_F(Surfaces, CopiesCarryTheBinaryForm)
{
  KaDbRegionPtr p = regionWith(nullptr, sample().b);
  KaMemoryDwgFiler copy;
  p->dwgOutFields(&copy);
  KaDbRegionPtr q = KaDbRegion::createObject();
  // Writing leaves the position behind the data, and reading has to start at its beginning.
  copy.seek(0, KaDb::kSeekFromStart);
  ASSERT_EQ(q->dwgInFields(&copy), eOk);
  Bytes sab;
  std::string why;
  ASSERT_TRUE(q->asmData(sab, why));
  EXPECT_EQ(sab, sample().b);
  EXPECT_FALSE(q->isNull());
  // Even an empty text replaces the binary form, and then nothing is left, hence the null region.
  ASSERT_EQ(q->setModelerText(1, {}), eOk);
  EXPECT_TRUE(q->isNull());
}

// Every record of modeler data the corpus' DXF files of 2013 on keep in section ACDSDATA: to the text form
// and back to the same bytes.
TEST(SatSab, CorpusBinaryDataRoundTrips)
{
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(KA_CORPUS) / "dxf";
  if (!fs::is_directory(dir))
    GTEST_SKIP() << "no corpus at " << dir;
  int converted = 0;
  for (const auto& entry : fs::directory_iterator(dir))
  {
    std::string hex;
    // Set by a group 2 of "ASM_Data" and cleared at the next group 0, so 310 chunks of other
    // records are not gathered.
    bool asmData = false;
    // A record's bytes may be spread over several 310 groups; they are joined in hex and converted
    // once a group 0 ends the record. With nothing gathered only the state is reset.
    auto flush = [&] {
      if (!hex.empty())
      {
        const Bytes sab = kaBytesOfHex(hex);
        std::string text, why;
        ASSERT_TRUE(KaSatSabConverter::toText(sab, text, why)) << entry.path() << ": " << why;
        Bytes back;
        ASSERT_TRUE(KaSatSabConverter::toBinary(text, back, why)) << entry.path() << ": " << why;
        EXPECT_EQ(back, sab) << entry.path();
        ++converted;
      }
      hex.clear();
      asmData = false;
    };
    kaForEachDxfGroup(entry.path(), [&](int c, const std::string& value) {
      if (c == 0)
        flush();
      else if (c == 2 && value == "ASM_Data")
        asmData = true;
      else if (c == 310 && asmData)
        hex += value;
    });
    // Converts what is still gathered when the groups run out without another group 0.
    flush();
  }
  // A lower bound, so that a run which finds no modeler data in the drawings does not pass.
  EXPECT_GE(converted, 5);
}
