// The data store of DWG 2013 and later: records and schemas read from the corpus' files, their DXF form
// (section ACDSDATA) against the corpus' DXF of the same drawing, and damaged stores refused by name.
#include "KaDbHandle.h"
#include "KaDbModelerAsmData.h"
#include "KaDwgDataStore.h"
#include "KaDxfDrawingData.h"
#include "KaDwgTestCore.h"
#include "KaDwgR18Container.h"
#include "KaError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Unpacks the whole DWG file with the R18 container reader and returns the bytes of its data store
// section, still unparsed, ready for KaDwgDataStore::read. The stream is not checked, so a missing
// file reaches the container as zero bytes; callers ask haveCorpus() first. The notes the
// container gathers are dropped here.
std::vector<KaUInt8> corpusStore(const char* name)
{
  const std::string path = std::string(KA_CORPUS) + "/dwg/" + name;
  std::ifstream in(path, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), {});
  KaDwgR18Container c;
  std::vector<KaString> notes;
  c.read(reinterpret_cast<const KaUInt8*>(file.data()), file.size(), false, &notes);
  return c.section(KaDwgDataStore::kSectionName);
}

// One file stands for the whole corpus: where it is present the tests run, and another drawing
// they name, such as 2013_Arc.dwg, is then expected to be there as well.
bool haveCorpus()
{
  return std::filesystem::exists(std::string(KA_CORPUS) + "/dwg/example_2018.dwg");
}

// Overwrites four bytes in little-endian order: 0x12345678 at 0 becomes 78 56 34 12. It does not
// grow the vector or check the range, so at + 3 must lie inside it.
void put32(std::vector<KaUInt8>& b, std::size_t at, KaUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<KaUInt8>(v >> (8 * i));
}

// Flattens groups to "code value" strings that compare with a DXF file read as text, so a string
// group 320 with 2E1 gives "320 2E1". A group of another kind prints its integer field, so the
// result is meaningful for string and integer groups.
std::vector<std::string> dxfLines(const KaDxfGroupList& groups)
{
  std::vector<std::string> out;
  KaDxfGroupList::Cursor c(groups);
  KaDxfGroupList::Group g;
  while (c.next(g))
    out.push_back(std::to_string(g.code) + " " +
                  (g.kind == KaDxfGroupKind::kString ? std::string(g.text) : std::to_string(g.integer)));
  return out;
}
} // namespace

TEST(DwgDataStore, CorpusStoresGiveTheirRecords)
{
  if (!haveCorpus())
    GTEST_SKIP() << "no corpus at " << KA_CORPUS;
  struct Case
  {
    const char* file;
    std::size_t schemas;
    // The records are compared by position, so their order here must be the order in the store.
    std::vector<std::pair<KaUInt64, std::size_t>> records; // handle, size
  };
  const Case cases[] = {
      {"example_2018.dwg", 6, {{0x22, 2017}, {0x176, 1709}, {0x2E1, 8798}, {0x37D, 2196}}},
      {"2018_Arc.dwg", 6, {{0x22, 1088}}},
      {"sample_2018.dwg", 5, {{0x22, 1236}}},
      {"2013_Arc.dwg", 5, {{0x22, 1088}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.file);
    const std::vector<KaUInt8> bytes = corpusStore(c.file);
    KaDwgDataStore store;
    store.read(bytes.data(), bytes.size());
    EXPECT_EQ(store.m_schemas.size(), c.schemas);
    ASSERT_EQ(store.m_records.size(), c.records.size());
    for (std::size_t i = 0; i < c.records.size(); ++i)
    {
      EXPECT_EQ(store.m_records[i].handle, c.records[i].first);
      EXPECT_EQ(store.m_records[i].data.size(), c.records[i].second);
      // A record holds an index into m_schemas, not a name. The schema it points to decides which
      // signature the data must begin with, and whether the handle counts as a solid's.
      const bool asm_ = store.m_schemas[store.m_records[i].schema] == "AcDb3DSolid_ASM_Data";
      // rfind with position 0 can match at the start alone, so it works as a "begins with" test: 0
      // on a match, npos otherwise. The escape \x89 ends before P because P is no hex digit.
      EXPECT_EQ(store.m_records[i].data.rfind(asm_ ? "ASM BinaryFile" : "\x89PNG", 0), 0u);
      EXPECT_EQ(store.hasModelerData(c.records[i].first), asm_);
    }
    // A store that reads well must also have a DXF form, so each schema met in these four drawings
    // has to be one toDxf knows. If it is not, why says which one failed.
    KaDxfGroupList::Builder groups;
    std::string why;
    EXPECT_TRUE(store.toDxf(groups, why)) << why;
  }
}

// The schemas' DXF form as the corpus' DXF of the same drawing gives it (the records differ only in their data).
TEST(DwgDataStore, DxfFormOfTheSchemas)
{
  if (!haveCorpus())
    GTEST_SKIP() << "no corpus at " << KA_CORPUS;
  const std::vector<KaUInt8> bytes = corpusStore("example_2018.dwg");
  KaDwgDataStore store;
  store.read(bytes.data(), bytes.size());
  KaDxfGroupList::Builder groups;
  std::string why;
  ASSERT_TRUE(store.toDxf(groups, why));
  const std::vector<std::string> lines = dxfLines(groups.freeze());
  // The corpus DXF's section, up to its first data record.
  std::ifstream in(std::string(KA_CORPUS) + "/dxf/example_2018.dxf");
  std::vector<std::string> file;
  for (std::string line; std::getline(in, line);)
  {
    // The DXF file may pad its group codes and end its lines with a carriage return, while
    // dxfLines gives bare codes and values. Both ends are trimmed so the two sides compare equal.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
      line.pop_back();
    // A line left empty by the trimming has no first non-blank, and substr would throw on npos as
    // a start, so such a line starts at 0 instead.
    file.push_back(line.substr(line.find_first_not_of(' ') == std::string::npos ? 0 : line.find_first_not_of(' ')));
  }
  // Finds the section's name and then steps past it, so that at stands on a group code and each
  // step of two keeps code and value paired. If the name is absent, expected stays empty and the
  // size check below fails the test.
  std::size_t at = 0;
  while (at < file.size() && file[at] != "ACDSDATA")
    ++at;
  std::vector<std::string> expected;
  for (++at; at + 1 < file.size(); at += 2)
  {
    // Stops at the first record after the sixth schema, six being the count example_2018 has. A
    // record that comes before the sixth schema does not end the loop and is compared along with
    // the schemas.
    if (file[at] == "0" && file[at + 1] == "ACDSRECORD" && file[at + 2] == "90" && !expected.empty() &&
        std::count(expected.begin(), expected.end(), "0 ACDSSCHEMA") == 6)
      break;
    expected.push_back(file[at] + " " + file[at + 1]);
  }
  // The lower bound keeps a nearly empty section from passing as a match. The upper bound holds
  // because the generated form goes on to the data records, and it keeps the iterator range in the
  // comparison inside lines.
  ASSERT_GT(expected.size(), 80u);
  ASSERT_LT(expected.size(), lines.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(expected.size())), expected);
  // A data record: schema, handle, field and the data's size.
  const auto record = std::find(lines.begin(), lines.end(), "320 2E1");
  // The groups that follow the handle are checked by their distance from it: the field name comes
  // next, and the size two groups later. 8798 is the size CorpusStoresGiveTheirRecords expects for
  // handle 2E1.
  ASSERT_NE(record, lines.end());
  EXPECT_EQ(*(record + 1), "2 ASM_Data");
  EXPECT_EQ(*(record + 3), "94 8798");
}

// The store is filled by hand with a schema and no records, so the refusal comes from the schema
// name alone, and the reason must quote that name.
TEST(DwgDataStore, UnknownSchemaHasNoDxfForm)
{
  KaDwgDataStore store;
  store.m_schemas = {"SomeoneElse_Schema"};
  KaDxfGroupList::Builder groups;
  std::string why;
  EXPECT_FALSE(store.toDxf(groups, why));
  EXPECT_NE(why.find("SomeoneElse_Schema"), std::string::npos);
}

TEST(DwgDataStore, DamageIsRefusedByName)
{
  if (!haveCorpus())
    GTEST_SKIP() << "no corpus at " << KA_CORPUS;
  const std::vector<KaUInt8> good = corpusStore("example_2018.dwg");
  struct Case
  {
    const char* what;
    std::size_t at;
    KaUInt32 value;
  };
  // Each case overwrites one 32-bit field of example_2018's store and expects the message for that
  // field. The offsets fit the layout of this one file and must be worked out again if it is
  // replaced. The data segment's size, for instance, is at 0x80 + 0x30 + 12 * 3 + 8 = 0xDC, and
  // the record's schema at 0x180 + 0x30 + 8 + 8 = 0x1C0.
  const Case cases[] = {
      {"no data store head", 0, 0x12345678},
      {"segment segidx has no segment head", 24, 0x200},
      {"its segment count is larger than the section", 32, 0x7FFFFFFF},
      {"segment datidx is not in the segment index", 40, 99},
      {"a segment runs past the section's end", 0x80 + 0x30 + 12 * 3 + 8, 0x7FFFFFFF}, // the data segment's size
      {"a record names a schema the store does not have", 0x180 + 0x30 + 8 + 8, 77},
      {"a record's data runs past its segment", 0x280, 0x7FFFFFF0}, // the thumbnail's size
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Each case damages a new copy, so faults do not add up and the message can come from this
    // case's field alone.
    std::vector<KaUInt8> bad = good;
    put32(bad, c.at, c.value);
    KaDwgDataStore store;
    try
    {
      store.read(bad.data(), bad.size());
      // Reached when read returns without throwing, which is itself the failure: damage has to end
      // in an error, not in a store with odd contents.
      ADD_FAILURE() << "read";
    }
    catch (const KaError& e)
    {
      EXPECT_EQ(e.code(), eInvalidInput);
      EXPECT_NE(std::string(e.detail().toUtf8()).find(c.what), std::string::npos) << e.detail().toUtf8();
    }
  }
  // Cut anywhere: refused, never read past its end.
  for (std::size_t n = 0; n < good.size(); n += 37)
  {
    // The lengths tried are 0, 37, 74 and so on, so an empty section must be refused too. A new
    // store each time keeps a failed read from affecting the next.
    KaDwgDataStore store;
    EXPECT_THROW(store.read(good.data(), n), KaError) << n;
  }
}

// Through the loader: a DWG 2018 drawing's solids reach DXF 2018 and DWG 2018 with their data; what older
// versions cannot hold is named.
class KaDwgDataStoreDrawingTest : public KaDwgTestCore
{
protected:
  // Looks for a piece of text in all warnings gathered so far. They pile up across reads and
  // writes, so a test clears m_host.warnings before the step it wants to judge.
  bool warned(const std::string& text) const { return warningsText().find(text) != std::string::npos; }
};

TEST_F(KaDwgDataStoreDrawingTest, SolidsKeepTheirDataOrAreNamed)
{
  if (!haveCorpus())
    GTEST_SKIP() << "no corpus at " << KA_CORPUS;
  std::ifstream in(std::string(KA_CORPUS) + "/dwg/example_2018.dwg", std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), {});
  KaDbDatabasePtr pDb = readBytes(file);
  // The load itself must find the data of each solid. Otherwise the writes below would be tested
  // on a drawing that had already lost some.
  EXPECT_FALSE(warned("modeler data")) << warningsText();
  EXPECT_FALSE(warned("AcDsPrototype")) << warningsText();
  struct Case
  {
    KaDb::SaveType type;
    KaDb::DwgVersion version;
    bool keeps;          // section ACDSDATA with the solids' data in the DXF (written back first for DWG)
    const char* named;   // a warning of the write
  };
  // The same drawing is written five times in turn, so a write must not use up or change the
  // solids' data that a later case needs. The versions from 2013 on keep the data in a store; the
  // 2010 cases must name the section they drop, by its DXF name for DXF and its DWG name for DWG.
  const Case cases[] = {
      {KaDb::kDxf, KaDb::kDHL_2018, true, nullptr},
      {KaDb::kDxf, KaDb::kDHL_2013, true, nullptr},
      {KaDb::kDwg, KaDb::kDHL_2018, true, nullptr},
      {KaDb::kDxf, KaDb::kDHL_2010, false, "Section ACDSDATA: left out, DXF AC1024 cannot hold it"},
      {KaDb::kDwg, KaDb::kDHL_2010, false, "Section AcDb:AcDsPrototype_1b: left out, DWG AC1024 cannot hold it"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.version));
    m_host.warnings.clear();
    std::string out = writeBytes(pDb.get(), c.type, c.version);
    if (c.named)
      EXPECT_TRUE(warned(c.named)) << warningsText();
    else
      EXPECT_FALSE(warned("Section AcDb:AcDs") || warned("Section ACDSDATA")) << warningsText();
    // Older versions get the text form of the data in the entity ("22300 ..." enciphered).
    EXPECT_FALSE(warned("modeler data")) << warningsText();
    if (c.type == KaDb::kDxf && c.version <= KaDb::kDHL_2010)
      EXPECT_NE(out.find("\nmmloo o m k\n"), std::string::npos);
    // The section cannot be looked for as text in a DWG file, so the file is read back and written
    // as DXF 2018, and that text takes the place of out. The check below then serves both file
    // types, and a store lost on the way through DWG shows up there.
    if (c.type == KaDb::kDwg && c.keeps)
    {
      m_host.warnings.clear();
      KaDbDatabasePtr pBack = readBytes(out);
      EXPECT_FALSE(warned("modeler data")) << warningsText();
      out = writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_2018);
    }
    EXPECT_EQ(out.find("ACDSDATA") != std::string::npos && out.find("ASM_Data") != std::string::npos, c.keeps);
  }
}

// A store that cannot be read, or none: every solid whose data it should hold is named.
TEST_F(KaDwgDataStoreDrawingTest, SolidsWithoutTheirStoreAreNamed)
{
  if (!haveCorpus())
    GTEST_SKIP() << "no corpus at " << KA_CORPUS;
  std::ifstream in(std::string(KA_CORPUS) + "/dwg/example_2018.dwg", std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), {});
  std::vector<KaUInt8> damaged = corpusStore("example_2018.dwg");
  // Cutting the section in half leaves its head in place but breaks what follows, as with the cut
  // lengths DamageIsRefusedByName tries.
  damaged.resize(damaged.size() / 2);
  for (const std::vector<KaUInt8>& store : {damaged, std::vector<KaUInt8>()})
  {
    // The drawing is loaded from the sound file and then given the other store by hand, so its
    // solids are all there and their data alone is at stake. Warnings of the load are cleared
    // first, and the callback puts those of attach in the list that warned() searches.
    KaDbDatabasePtr pDb = readBytes(file);
    m_host.warnings.clear();
    KaDwgDataStore::attach(pDb.get(), store, [this](const KaString& t) { m_host.warnings.push_back(t); });
    // A damaged store gives a message about the section as well as one for each solid. An empty
    // one means the file has no such section, so the solids alone are named.
    EXPECT_EQ(warned("Section AcDb:AcDsPrototype_1b: "), !store.empty()) << warningsText();
    for (const char* solid : {"REGION handle 176", "3DSOLID handle 2E1", "REGION handle 37D"})
      EXPECT_TRUE(warned(std::string(solid) + ": modeler data left out, the DWG file's data store section does not hold it"))
          << warningsText();
  }
}

// A DXF file's section ACDSDATA: the store made of it is the one the corpus' DWG of the same drawing holds,
// byte for byte once the records' data are the DWG file's (the DXF file was saved apart: another thumbnail,
// and other save dates inside the modeler data).
TEST_F(KaDwgDataStoreDrawingTest, StoreMadeOfDxfIsTheDwgFilesStore)
{
  if (!haveCorpus())
    GTEST_SKIP() << "no corpus at " << KA_CORPUS;
  std::ifstream in(std::string(KA_CORPUS) + "/dxf/example_2018.dxf", std::ios::binary);
  KaDbDatabasePtr pDb = readBytes(std::string((std::istreambuf_iterator<char>(in)), {}));
  const KaDxfDrawingData* pData = KaDxfDrawingData::of(pDb.get());
  ASSERT_NE(pData, nullptr);
  const auto section = std::find_if(pData->sections.begin(), pData->sections.end(), [](const auto& s) { return s.name == "ACDSDATA"; });
  ASSERT_NE(section, pData->sections.end());
  KaDwgDataStore store;
  std::string why;
  ASSERT_TRUE(store.fromDxf(section->groups, why)) << why;
  const std::vector<KaUInt8> corpus = corpusStore("example_2018.dwg");
  KaDwgDataStore dwg;
  dwg.read(corpus.data(), corpus.size());
  // Shows first that reading and writing the DWG's store changes no byte. With that settled, a
  // difference in the later comparison points to fromDxf and not to write.
  EXPECT_EQ(dwg.write(), corpus);
  ASSERT_EQ(store.m_records.size(), dwg.m_records.size());
  for (std::size_t i = 0; i < dwg.m_records.size(); ++i)
  {
    EXPECT_EQ(store.m_records[i].handle, dwg.m_records[i].handle);
    // Record 0 is the thumbnail, which differs between the two files: 2279 bytes in the DXF, 2017
    // in the DWG. The modeler data differ in content but must agree in size.
    EXPECT_EQ(store.m_records[i].data.size(), i == 0 ? 2279u : dwg.m_records[i].data.size());
    // Only the data is replaced. Handles, schemas and record order still come from the DXF, so the
    // byte comparison below is a test of those.
    store.m_records[i].data = dwg.m_records[i].data;
  }
  const std::vector<KaUInt8> bytes = store.write();
  EXPECT_EQ(bytes, corpus);
  KaDwgDataStore back;
  back.read(bytes.data(), bytes.size());
  EXPECT_EQ(back.m_schemas, store.m_schemas);
  ASSERT_EQ(back.m_records.size(), store.m_records.size());
  for (std::size_t i = 0; i < store.m_records.size(); ++i)
    EXPECT_TRUE(back.m_records[i].handle == store.m_records[i].handle && back.m_records[i].data == store.m_records[i].data) << i;
}

// Sections ACDSDATA that give no store made faithfully here are refused by name.
TEST(DwgDataStore, DxfSectionsRefusedByName)
{
  struct Case
  {
    const char* what;
    std::vector<std::pair<int, std::string>> groups;
  };
  // Five schemas of three groups each, 15 in all, numbered 0 to 4. Number 0 describes the solids'
  // data, the other four are the attribute schemas a section must also bring.
  const std::vector<std::pair<int, std::string>> schemas = {
      {0, "ACDSSCHEMA"}, {90, "0"}, {1, "AcDb3DSolid_ASM_Data"},
      {0, "ACDSSCHEMA"}, {90, "1"}, {1, "AcDbDs::TreatedAsObjectDataSchema"},
      {0, "ACDSSCHEMA"}, {90, "2"}, {1, "AcDbDs::LegacySchema"},
      {0, "ACDSSCHEMA"}, {90, "3"}, {1, "AcDbDs::IndexedPropertySchema"},
      {0, "ACDSSCHEMA"}, {90, "4"}, {1, "AcDbDs::HandleAttributeSchema"}};
  // Builds a section from the first schemaCount groups, counted in groups and not in schemas,
  // followed by the tail. With 12 the last schema is cut off whole, which gives the case of the
  // missing attribute schemas.
  auto with = [&](std::vector<std::pair<int, std::string>> tail, std::size_t schemaCount = 15) {
    std::vector<std::pair<int, std::string>> g(schemas.begin(), schemas.begin() + static_cast<long>(schemaCount));
    g.insert(g.end(), tail.begin(), tail.end());
    return g;
  };
  const std::vector<std::pair<int, std::string>> record = {{0, "ACDSRECORD"}, {90, "0"}, {2, "AcDbDs::ID"}, {320, "2E1"},
                                                           {2, "ASM_Data"}, {94, "3"}, {310, "abc"}};
  // A null text marks the one section that must be accepted; the others give part of the reason
  // expected. Schema 1 exists but has no data fields, and schema 9 is past the five given, yet
  // both get the same message. In the size case group 94 declares 4 bytes while "abc" has 3.
  const Case cases[] = {
      {nullptr, with(record)},
      {"schema \"Other_Schema\" has fields not known here", {{0, "ACDSSCHEMA"}, {90, "0"}, {1, "Other_Schema"}}},
      {"its schemas are not numbered in order", {{0, "ACDSSCHEMA"}, {90, "3"}, {1, "AcDb3DSolid_ASM_Data"}}},
      {"a part \"ACDSOTHER\" not known here", with({{0, "ACDSOTHER"}})},
      {"the attribute schemas of its records are missing", with({}, 12)},
      {"a record names a schema the section does not give data fields", with({{0, "ACDSRECORD"}, {90, "1"}})},
      {"a record names a schema the section does not give data fields", with({{0, "ACDSRECORD"}, {90, "9"}})},
      {"a record's data is not of the size it declares", with({{0, "ACDSRECORD"}, {90, "0"}, {2, "AcDbDs::ID"}, {320, "2E1"}, {94, "4"}, {310, "abc"}})},
      {"a record's handle \"G1\" is no handle", with({{0, "ACDSRECORD"}, {90, "0"}, {2, "AcDbDs::ID"}, {320, "G1"}})},
      {"a record without its handle", with({{0, "ACDSRECORD"}, {90, "0"}, {94, "0"}})},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what ? c.what : "good");
    // Codes 90 and 94 are added as integers and the rest as text, so a handle such as "G1" reaches
    // fromDxf unparsed and is refused there, not while the list is built.
    KaDxfGroupList::Builder b;
    for (const auto& [code, value] : c.groups)
      if (code == 90 || code == 94)
        b.addInteger(code, std::stoll(value));
      else
        b.addText(code, value);
    KaDwgDataStore store;
    std::string why;
    EXPECT_EQ(store.fromDxf(b.freeze(), why), c.what == nullptr);
    if (c.what)
      EXPECT_NE(why.find(c.what), std::string::npos) << why;
    else
    {
      ASSERT_EQ(store.m_records.size(), 1u);
      EXPECT_EQ(store.m_records[0].handle, 0x2E1u);
      EXPECT_EQ(store.m_records[0].data, "abc");
    }
  }
}

// Through the loader: a DXF 2018 drawing's solids reach DWG 2013 and later with their data, read back whole;
// older DWG files name the section.
TEST_F(KaDwgDataStoreDrawingTest, DxfSolidsReachDwgWithTheirData)
{
  if (!haveCorpus())
    GTEST_SKIP() << "no corpus at " << KA_CORPUS;
  std::ifstream in(std::string(KA_CORPUS) + "/dxf/example_2018.dxf", std::ios::binary);
  KaDbDatabasePtr pDb = readBytes(std::string((std::istreambuf_iterator<char>(in)), {}));
  for (KaDb::DwgVersion version : {KaDb::kDHL_2018, KaDb::kDHL_2013, KaDb::kDHL_2010})
  {
    SCOPED_TRACE(version);
    m_host.warnings.clear();
    const std::string dwg = writeBytes(pDb.get(), KaDb::kDwg, version);
    // The comparison works both ways: the warning must appear for 2010 and must be absent for 2013
    // and 2018.
    EXPECT_EQ(warned("Section ACDSDATA: left out, DWG AC1024 cannot hold it"), version == KaDb::kDHL_2010) << warningsText();
    if (version == KaDb::kDHL_2010)
      continue;
    m_host.warnings.clear();
    KaDbDatabasePtr pBack = readBytes(dwg);
    EXPECT_FALSE(warned("modeler data") || warned("AcDsPrototype")) << warningsText();
    const std::string dxf = writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_2018);
    // The line breaks around code and value make this a match of whole lines, so handle 176 is not
    // found inside a longer one.
    for (const char* handle : {"\n320\n176\n", "\n320\n2E1\n", "\n320\n37D\n"})
      EXPECT_NE(dxf.find(handle), std::string::npos) << handle;
  }
}

// Through the loader: the solids of older files (text of modeler versions 400 and 106) reach DWG 2013 and later
// in a store made of their binary form, and DXF 2013 and later in a section ACDSDATA made of it (the entity
// without its text, as such files give it); either reads back to the same data.
TEST_F(KaDwgDataStoreDrawingTest, OlderSolidsReachDwgInAStoreMadeOfThem)
{
  if (!haveCorpus())
    GTEST_SKIP() << "no corpus at " << KA_CORPUS;
  // Gives a solid's binary modeler data, whatever form the drawing holds it in. The null test
  // comes first, so an object of another class fails the expectation without a call through a null
  // pointer. A failed solid may return empty data, and two empty results would compare equal, but
  // the expectation here has failed the test by then.
  auto asmOf = [](KaDbDatabase* pDb, KaUInt64 handle) {
    std::vector<KaUInt8> data;
    std::string why;
    KaDbObjectPtr pObject = pDb->getKaDbObjectId(KaDbHandle(handle)).openObject(KaDb::kForRead);
    auto* pAsm = dynamic_cast<KaDbModelerAsmData*>(pObject.get());
    EXPECT_TRUE(pAsm && pAsm->asmData(data, why)) << std::hex << handle << ": " << why;
    return data;
  };
  for (const char* file : {"example_2000.dxf", "example_r13.dxf"})
  {
    SCOPED_TRACE(file);
    std::ifstream in(std::string(KA_CORPUS) + "/dxf/" + file, std::ios::binary);
    KaDbDatabasePtr pDb = readBytes(std::string((std::istreambuf_iterator<char>(in)), {}));
    for (KaDb::DwgVersion version : {KaDb::kDHL_2018, KaDb::kDHL_2013})
    {
      SCOPED_TRACE(version);
      m_host.warnings.clear();
      const std::string dwg = writeBytes(pDb.get(), KaDb::kDwg, version);
      // The write is held to the wider word "modeler", so a complaint about converting the old
      // text counts too. The read back is checked for the narrower "modeler data".
      EXPECT_FALSE(warned("modeler") || warned("AcDsPrototype")) << warningsText();
      KaDbDatabasePtr pBack = readBytes(dwg);
      EXPECT_FALSE(warned("modeler data") || warned("AcDsPrototype")) << warningsText();
      for (KaUInt64 handle : {0x176u, 0x2E1u, 0x37Du})
        EXPECT_EQ(asmOf(pBack.get(), handle), asmOf(pDb.get(), handle)) << std::hex << handle;
      const std::string dxf = writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_2018);
      for (const char* handle : {"\n320\n176\n", "\n320\n2E1\n", "\n320\n37D\n"})
        EXPECT_NE(dxf.find(handle), std::string::npos) << handle;
    }
    for (KaDb::DwgVersion version : {KaDb::kDHL_2018, KaDb::kDHL_2013, KaDb::kDHL_2010})
    {
      SCOPED_TRACE(version);
      m_host.warnings.clear();
      const std::string dxf = writeBytes(pDb.get(), KaDb::kDxf, version);
      EXPECT_FALSE(warned("modeler") || warned("ACDSDATA")) << warningsText();
      // Relies on the version constants rising with the release. From 2013 on the data goes to the
      // section; 2010 keeps it as text in the entity.
      const bool section = version >= KaDb::kDHL_2013;
      EXPECT_EQ(dxf.find("\nACDSDATA\n") != std::string::npos, section);
      // Group 70 directly after the subclass marker shows that the entity carries the modeler text
      // itself. It must be there exactly when the section is not, so the data is not written twice
      // or lost. The blank before 70 is the padding of the group code.
      EXPECT_EQ(dxf.find("\nAcDbModelerGeometry\n 70\n") != std::string::npos, !section);
      KaDbDatabasePtr pBack = readBytes(dxf);
      EXPECT_FALSE(warned("modeler data") || warned("ACDSDATA")) << warningsText();
      if (section)
        for (KaUInt64 handle : {0x176u, 0x2E1u, 0x37Du})
          EXPECT_EQ(asmOf(pBack.get(), handle), asmOf(pDb.get(), handle)) << std::hex << handle;
    }
  }
}

// The drawing's own section ACDSDATA takes the binary form of its solids of another source; one of schemas not
// known here stays as it is in DXF, the solids that cannot join it named, and DWG gives them a store of their own.
TEST_F(KaDwgDataStoreDrawingTest, OlderSolidsJoinTheDrawingsOwnSection)
{
  if (!haveCorpus())
    GTEST_SKIP() << "no corpus at " << KA_CORPUS;
  auto read = [this](const char* file) {
    std::ifstream in(std::string(KA_CORPUS) + "/dxf/" + file, std::ios::binary);
    return readBytes(std::string((std::istreambuf_iterator<char>(in)), {}));
  };
  KaDbDatabasePtr pOwn = read("ezdxf_issue_1359_1.dxf"); // a thumbnail record (handle 22) and the schemas
  KaDxfDrawingData* pOwnData = KaDxfDrawingData::of(pOwn.get());
  ASSERT_NE(pOwnData, nullptr);
  const auto own = std::find_if(pOwnData->sections.begin(), pOwnData->sections.end(), [](const auto& s) { return s.name == "ACDSDATA"; });
  ASSERT_NE(own, pOwnData->sections.end());
  // A section made by hand with one schema that fromDxf does not know, so nothing can be added to
  // it.
  KaDxfGroupList::Builder unknown;
  unknown.addInteger(70, 2);
  unknown.addText(0, "ACDSSCHEMA");
  unknown.addInteger(90, 0);
  unknown.addText(1, "Some_Other_Schema");
  struct Case
  {
    const char* name;
    KaDxfGroupList groups;
    bool joined;
  };
  // The groups are moved out of pOwn's section, which is left without them; pOwn is not used after
  // this.
  Case cases[] = {{"own", std::move(own->groups), true}, {"unknown", unknown.freeze(), false}};
  for (Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    KaDbDatabasePtr pDb = read("example_2000.dxf");
    KaDxfDrawingData* pData = KaDxfDrawingData::of(pDb.get());
    ASSERT_NE(pData, nullptr);
    // Puts the section into the drawing's data as if it had come with the file. The groups are
    // moved again, so a case can be run once, which is why the loop takes it by non-const
    // reference.
    pData->sections.push_back({"ACDSDATA", std::move(c.groups)});
    m_host.warnings.clear();
    const std::string dxf = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
    for (const char* handle : {"176", "2E1", "37D"})
    {
      // For each solid one of two things must hold: its record is in the section, or a warning
      // names its handle. A solid that is neither written nor named fails one of the two checks.
      EXPECT_EQ(dxf.find(std::string("\n320\n") + handle + "\n") != std::string::npos, c.joined) << handle;
      EXPECT_EQ(warned(std::string("Section ACDSDATA: modeler data of handle ") + handle + " left out, the drawing's own section"),
                !c.joined) << warningsText();
    }
    // Handle 22 is the thumbnail record the section had from the start, so the solids must be
    // added beside it and not in its place.
    EXPECT_EQ(dxf.find("\n320\n22\n") != std::string::npos, c.joined);
    EXPECT_EQ(dxf.find("Some_Other_Schema") != std::string::npos, !c.joined);
    // DWG 2018: a section not known here is left out, named, and the solids get a store of their own.
    m_host.warnings.clear();
    // Write and read back share one list of warnings, so the checks below cover both steps.
    KaDbDatabasePtr pBack = readBytes(writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2018));
    EXPECT_EQ(warned("Section ACDSDATA: left out, schema \"Some_Other_Schema\""), !c.joined) << warningsText();
    EXPECT_FALSE(warned("modeler data")) << warningsText();
    // Unlike the DXF above, both cases must end with all three solids, since in DWG an unknown
    // section gives way to a store made for them.
    const std::string back = writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_2018);
    for (const char* handle : {"\n320\n176\n", "\n320\n2E1\n", "\n320\n37D\n"})
      EXPECT_NE(back.find(handle), std::string::npos) << handle;
  }
}
