/*
 * Converts a drawing's data store between three forms: the bytes of the DWG section, the schema
 * names and records held in memory, and the groups of the DXF section ACDSDATA. A record names its
 * schema by position in m_schemas, so schemas are appended and never reordered. On load, attach
 * reads the bytes, keeps them both raw and as DXF groups with the drawing, and hands the modeler
 * data to its entities. On save, sectionFor and dxfSectionFor pick the kept form that suits the
 * target, join what entities and layouts give, and rebuild the section where that changes
 * something.
 */
#include "KaDwgDataStore.h"

#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbEntity.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbHandle.h"
#include "KaDbLayoutImpl.h"
#include "KaDbModelerAsmData.h"
#include "KaDbStub.h"
#include "KaDsRecordsSet.h"
#include "KaDxfDrawingData.h"
#include "KaError.h"
#include "KaRxClass.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

namespace
{
constexpr std::size_t kHeadSize = 0x80;
constexpr std::size_t kSegmentHeadSize = 0x30;
constexpr std::size_t kRecordHeadSize = 20;
// A 310 group's bytes are hex digits in ASCII DXF, so 127 bytes make a text of 254 characters.
constexpr std::size_t kDxfChunk = 127;

// Does not return, which the checks below rely on: the code after each of them takes the tested
// condition as met. The text becomes the error's detail, which attach turns into a warning.
[[noreturn]] void damaged(const std::string& what)
{
  throw KaError(eInvalidInput, KaString(L"Section AcDb:AcDsPrototype_1b: ") + KaString(what.c_str()));
}

// A view of the section that does not own its bytes. Numbers are put together byte by byte, low
// byte first, so neither the alignment of an offset nor the byte order of the machine matters.
struct Reader
{
  const KaUInt8* p;
  std::size_t n;

  void need(std::size_t at, std::size_t size, const char* what) const
  {
    // Comparing with n - at, after at > n is ruled out, keeps the sum at + size from wrapping.
    // With n = 100, four bytes at 96 pass and four at 98 fail, as 4 > 2.
    if (at > n || size > n - at)
      damaged(std::string(what) + " runs past the section's end");
  }
  KaUInt32 u32(std::size_t at, const char* what) const
  {
    need(at, 4, what);
    return p[at] | (KaUInt32(p[at + 1]) << 8) | (KaUInt32(p[at + 2]) << 16) | (KaUInt32(p[at + 3]) << 24);
  }
  KaUInt64 u64(std::size_t at, const char* what) const
  {
    return u32(at, what) | (KaUInt64(u32(at + 4, what)) << 32);
  }
};

// Stays 0/0 for an unused entry of the segment index; the size test in read's segment lambda then
// refuses it.
struct Segment
{
  std::size_t offset = 0;
  std::size_t size = 0;
};

// The fields of the schemas whose DXF form is known: a handle and one block of bytes, kept by the
// system's own attribute schemas (those have a single field each).
struct KnownSchema
{
  const char* name;
  const char* field; // the data field of a user schema, the attribute's name of a system one
  int type;          // of a system schema's field
  bool system;
};
// Two user schemas and the four system ones they depend on, hence the count of 4 that toDxf asks
// for. A name absent here still reads from DWG, but toDxf and fromDxf then fail with a reason and
// write throws.
constexpr KnownSchema kKnown[] = {
    {"AcDb_Thumbnail_Schema", "Thumbnail_Data", 15, false},
    {"AcDb3DSolid_ASM_Data", "ASM_Data", 15, false},
    {"AcDbDs::TreatedAsObjectDataSchema", "AcDbDs::TreatedAsObjectData", 1, true},
    {"AcDbDs::LegacySchema", "AcDbDs::Legacy", 1, true},
    {"AcDbDs::IndexedPropertySchema", "AcDs:Indexable", 1, true},
    {"AcDbDs::HandleAttributeSchema", "AcDbDs::HandleAttribute", 7, true},
};

// Whether the handle names a live entity of one of the modeler classes.
bool isModelerEntity(KaDbDatabase* pDb, KaUInt64 handle)
{
  const KaDbObjectId id = pDb->getKaDbObjectId(KaDbHandle(handle));
  if (id.isNull() || id.isErased())
    return false;
  // The class comes from the id and its ancestors are compared by name, so this function neither
  // opens the object nor needs the class looked up in the dictionary.
  for (const KaRxClass* pClass = id.objectClass(); pClass; pClass = pClass->myParent())
    if (pClass->name() == L"AcDbModelerGeometry")
      return true;
  return false;
}

// Null for a name outside the table. Code that dereferences the result without a test comes after
// a loop, or after fromDxf, that has refused such names.
const KnownSchema* known(const std::string& name)
{
  for (const KnownSchema& k : kKnown)
    if (name == k.name)
      return &k;
  return nullptr;
}
} // namespace

// Follows the store's own pointers: the head gives the segment index, that gives the schema index
// (names) and the data index, whose entries lead to the record heads and their data. Counts and
// offsets are checked before use, and the first one that does not fit throws. Attribute entries
// and the search index are not kept, as write makes them anew.
void KaDwgDataStore::read(const KaUInt8* p, std::size_t n)
{
  const Reader r{p, n};
  // The length is tested first, so the comparison and the head fields read below stay inside the
  // section.
  if (n < kHeadSize || std::memcmp(p, "jard", 4) != 0)
    damaged("no data store head");
  m_unknown = r.u32(8, "the head");
  m_version = r.u32(12, "the head");
  const std::size_t indexAt = r.u32(24, "the head");
  const KaUInt32 segmentCount = r.u32(32, "the head");
  const KaUInt32 schemaIndex = r.u32(36, "the head");
  const KaUInt32 dataIndex = r.u32(40, "the head");
  // An index entry takes 12 bytes, so a larger count cannot be true; a section of 4096 bytes
  // allows 341. Testing it here keeps a damaged count from sizing the vector below.
  if (segmentCount > n / 12)
    damaged("its segment count is larger than the section");

  // A segment head starts with the bytes AC D5 and a six-letter name. The room for the whole head
  // is checked first, since the comparisons read p directly.
  auto checkHead = [&](std::size_t at, const char* name) {
    r.need(at, kSegmentHeadSize, name);
    if (p[at] != 0xAC || p[at + 1] != 0xD5 || std::memcmp(p + at + 2, name, 6) != 0)
      damaged(std::string("segment ") + name + " has no segment head");
  };
  checkHead(indexAt, "segidx");
  std::vector<Segment> segments(segmentCount);
  for (KaUInt32 i = 0; i < segmentCount; ++i)
  {
    const std::size_t at = indexAt + kSegmentHeadSize + 12 * std::size_t(i);
    const KaUInt64 offset = r.u64(at, "the segment index");
    const KaUInt32 size = r.u32(at + 8, "the segment index");
    // Offset 0 marks an unused entry, such as entry 0 in what write produces. It keeps its place,
    // because segments are referred to by their position in this index.
    if (offset == 0)
      continue;
    // The offset has 64 bits. Capping it at n + 1, which need refuses, keeps a huge value from
    // being cut down to a plausible one where size_t is narrower.
    r.need(static_cast<std::size_t>(std::min<KaUInt64>(offset, n + 1)), size, "a segment");
    segments[i] = {static_cast<std::size_t>(offset), size};
  }
  // Checks the name as well as the index, so an index that leads to a segment of another kind is
  // refused instead of being read with the wrong layout.
  auto segment = [&](KaUInt32 index, const char* name) {
    if (index >= segments.size() || segments[index].size < kSegmentHeadSize)
      damaged(std::string("segment ") + name + " is not in the segment index");
    checkHead(segments[index].offset, name);
    return segments[index];
  };

  // Schema names: after the schemas' own entries and the entries of their attributes.
  const Segment schemas = segment(schemaIndex, "schidx");
  // The index holds a count and 4 more bytes, 12 bytes a schema, 8 bytes, the attribute count and
  // 4 more bytes, then 12 bytes an attribute. With 5 schemas and 4 attributes the attribute count
  // lies at 8 + 60 + 8 = 76 from here, and the part before the names ends at 76 + 8 + 48 = 132.
  std::size_t at = schemas.offset + kSegmentHeadSize;
  const std::size_t schemasEnd = schemas.offset + schemas.size;
  const KaUInt32 schemaCount = r.u32(at, "the schema index");
  at += 8;
  if (schemaCount > schemas.size / 12)
    damaged("the schema index lists more schemas than it can hold");
  at += 12 * std::size_t(schemaCount) + 8;
  const KaUInt32 attributeCount = r.u32(at, "the schema index");
  if (attributeCount > schemas.size / 12)
    damaged("the schema index lists more attributes than it can hold");
  at += 8 + 12 * std::size_t(attributeCount);
  // Some files fill up to the next 16-byte step before the names.
  if (at % 16 != 0)
  {
    // The gap is skipped when it consists wholly of 's'; otherwise the name count is taken to
    // start right here. In the example above, 132 moves on to 144 if the twelve bytes between are
    // all 's'.
    const std::size_t next = (at + 15) / 16 * 16;
    r.need(at, next - at, "the schema index");
    if (std::all_of(p + at, p + next, [](KaUInt8 c) { return c == 's'; }))
      at = next;
  }
  // Names carry no number of their own and belong to schemas by order, so a differing count would
  // leave some record's schema index without a name or with the wrong one.
  const KaUInt32 nameCount = r.u32(at, "the schema index");
  at += 4;
  if (nameCount != schemaCount)
    damaged("the schema index names another count of schemas than it lists");
  m_schemas.clear();
  for (KaUInt32 i = 0; i < nameCount; ++i)
  {
    // The search for the closing zero ends at the segment's end, and a start beyond that end gives
    // null, so a name cannot run on into the next segment.
    const void* pEnd = at < schemasEnd ? std::memchr(p + at, 0, schemasEnd - at) : nullptr;
    if (!pEnd)
      damaged("a schema name runs past its segment");
    const std::size_t end = static_cast<const KaUInt8*>(pEnd) - p;
    m_schemas.emplace_back(reinterpret_cast<const char*>(p + at), end - at);
    at = end + 1;
  }

  // Records: each data segment holds the heads of its records, then (from the next 16-byte step) their data.
  const Segment index = segment(dataIndex, "datidx");
  const KaUInt32 recordCount = r.u32(index.offset + kSegmentHeadSize, "the data index");
  if (recordCount > index.size / 12)
    damaged("the data index lists more records than it can hold");
  struct Entry
  {
    KaUInt32 segment, offset, schema;
  };
  std::vector<Entry> entries;
  // How many records each data segment holds. This must be complete before a record is read,
  // because the data of a segment begins behind all of its heads; hence the two passes over the
  // entries.
  std::map<KaUInt32, std::size_t> headCount;
  for (KaUInt32 i = 0; i < recordCount; ++i)
  {
    const std::size_t e = index.offset + kSegmentHeadSize + 8 + 12 * std::size_t(i);
    entries.push_back({r.u32(e, "the data index"), r.u32(e + 4, "the data index"), r.u32(e + 8, "the data index")});
    ++headCount[entries.back().segment];
  }
  m_records.clear();
  for (const Entry& e : entries)
  {
    const Segment data = segment(e.segment, "_data_");
    const std::size_t start = data.offset + kSegmentHeadSize;
    const std::size_t end = data.offset + data.size;
    if (e.schema >= m_schemas.size())
      damaged("a record names a schema the store does not have");
    // The min keeps the subtraction from wrapping when the offset exceeds the room behind the
    // segment head. In a segment of 128 bytes that room is 80: a head at 60 just fits its 20
    // bytes, one at 64 has 16 left and is refused.
    if (e.offset > data.size || kRecordHeadSize > end - start - std::min<std::size_t>(e.offset, end - start))
      damaged("a record head lies outside its segment");
    const std::size_t head = start + e.offset;
    Record rec;
    rec.schema = e.schema;
    rec.handle = r.u64(head + 8, "a record head");
    // The rounding is done on the position in the section, not in the segment. Heads that start at
    // 944 and number three end at 1004, so their data begins at 1008.
    const std::size_t dataStart = (start + headCount[e.segment] * kRecordHeadSize + 15) / 16 * 16;
    const std::size_t where = dataStart + r.u32(head + 16, "a record head");
    const KaUInt32 size = r.u32(where, "a record's data");
    // A record's data is a 4-byte size and then the bytes. Testing where + 4 against the end first
    // keeps the subtraction after it from wrapping.
    if (where + 4 > end || size > end - where - 4)
      damaged("a record's data runs past its segment");
    // The bytes are copied, so the store stays valid after the section's buffer is gone.
    rec.data.assign(reinterpret_cast<const char*>(p + where + 4), size);
    m_records.push_back(std::move(rec));
  }
}

bool KaDwgDataStore::hasModelerData(KaUInt64 handle) const
{
  return modelerData(handle) != nullptr;
}

// The schema is compared by name because its index differs from store to store. The first match
// wins. The pointer leads into m_records and is good until that vector changes.
const KaDwgDataStore::Record* KaDwgDataStore::modelerData(KaUInt64 handle) const
{
  for (const Record& rec : m_records)
    if (rec.handle == handle && m_schemas[rec.schema] == "AcDb3DSolid_ASM_Data")
      return &rec;
  return nullptr;
}

// Gives false and a reason for what has no known DXF form. That can happen after groups were
// added, when a record belongs to a system schema, so the builder is not to be used then; attach
// leaves it unfrozen.
bool KaDwgDataStore::toDxf(KaDxfGroupList::Builder& g, std::string& why) const
{
  std::map<std::string, KaUInt32> systemIndex;
  for (std::size_t i = 0; i < m_schemas.size(); ++i)
  {
    const KnownSchema* k = known(m_schemas[i]);
    if (!k)
    {
      why = "schema \"" + m_schemas[i] + "\" has fields not known here";
      return false;
    }
    if (k->system)
      systemIndex[k->field] = static_cast<KaUInt32>(i);
  }
  // The loop above has refused unknown names, so the result of known is not null here. A store
  // with system schemas alone needs no complete set; user schemas do, as their attributes point to
  // all four.
  const bool hasUser = std::any_of(m_schemas.begin(), m_schemas.end(), [](const std::string& s) { return !known(s)->system; });
  if (hasUser && systemIndex.size() != 4)
  {
    why = "the attribute schemas of its records are missing";
    return false;
  }
  g.addInteger(70, m_version);
  g.addInteger(71, m_unknown);
  for (std::size_t i = 0; i < m_schemas.size(); ++i)
  {
    const KnownSchema& k = *known(m_schemas[i]);
    g.addText(0, "ACDSSCHEMA");
    g.addInteger(90, static_cast<KaInt64>(i));
    g.addText(1, k.name);
    if (k.system)
    {
      g.addText(2, k.field);
      g.addInteger(280, k.type);
      // Type 7 carries one thing more than type 1: 91 becomes 1 and a 284 group follows. The
      // withDefault branch in write makes the same distinction in binary.
      g.addInteger(91, k.type == 7 ? 1 : 0);
      if (k.type == 7)
        g.addInteger(284, 1);
      continue;
    }
    g.addText(2, "AcDbDs::ID");
    g.addInteger(280, 10);
    g.addInteger(91, 8);
    g.addText(2, k.field);
    g.addInteger(280, 15);
    g.addInteger(91, 0);
    struct Attribute
    {
      const char* name;
      bool onId; // of the ID field, else of the schema
      int type;
    };
    static constexpr Attribute kAttributes[] = {{"AcDbDs::TreatedAsObjectData", false, 1},
                                                {"AcDbDs::Legacy", false, 1},
                                                {"AcDs:Indexable", true, 1},
                                                {"AcDbDs::HandleAttribute", true, 7}};
    // The attributes: object data of a legacy object, indexed by its handle.
    for (const Attribute& a : kAttributes)
    {
      // An attribute hangs on the schema itself (95 with its number) or on its ID field (1 with
      // the field's name), and 90 points to the system schema that defines it. With the user
      // schema at 0 and the system ones at 1 to 4, the first attribute gives 95 = 0 and 90 = 1.
      g.addText(101, "ACDSRECORD");
      if (a.onId)
        g.addText(1, "AcDbDs::ID");
      else
        g.addInteger(95, static_cast<KaInt64>(i));
      g.addInteger(90, systemIndex[a.name]);
      g.addText(2, a.name);
      g.addInteger(280, a.type);
      g.addInteger(a.type == 7 ? 282 : 291, 1);
    }
  }
  for (const Record& rec : m_records)
  {
    const KnownSchema& k = *known(m_schemas[rec.schema]);
    if (k.system)
    {
      why = "a record of attribute schema \"" + m_schemas[rec.schema] + "\" has no DXF form known here";
      return false;
    }
    // Upper-case hex without leading zeros: 0x2A becomes "2A". A 64-bit handle takes at most 16
    // digits and the closing zero.
    char handle[24];
    std::snprintf(handle, sizeof handle, "%llX", static_cast<unsigned long long>(rec.handle));
    g.addText(0, "ACDSRECORD");
    g.addInteger(90, rec.schema);
    g.addText(2, "AcDbDs::ID");
    g.addInteger(280, 10);
    g.addText(320, handle);
    g.addText(2, k.field);
    g.addInteger(280, 15);
    // The whole size goes ahead of the pieces, and fromDxf compares it with what the pieces add up
    // to. 300 bytes give 94 = 300 and 310 groups of 127, 127 and 46 bytes; an empty record gives
    // 94 = 0 and no 310 group.
    g.addInteger(94, static_cast<KaInt64>(rec.data.size()));
    for (std::size_t at = 0; at < rec.data.size(); at += kDxfChunk)
      g.addBytes(310, std::string_view(rec.data).substr(at, kDxfChunk));
  }
  return true;
}

namespace
{
// The system schemas' fields each user schema carries: two on the schema, two on its ID field.
constexpr const char* kUserAttributes[] = {"AcDbDs::TreatedAsObjectData", "AcDbDs::Legacy", "AcDs:Indexable",
                                           "AcDbDs::HandleAttribute"};

// Collects bytes, low byte first, as Reader takes them apart.
struct Out
{
  std::vector<KaUInt8> b;
  void u8(KaUInt8 v) { b.push_back(v); }
  void u16(KaUInt32 v)
  {
    for (int i = 0; i < 2; ++i)
      b.push_back(static_cast<KaUInt8>(v >> (8 * i)));
  }
  void u32(KaUInt32 v)
  {
    for (int i = 0; i < 4; ++i)
      b.push_back(static_cast<KaUInt8>(v >> (8 * i)));
  }
  void u64(KaUInt64 v)
  {
    u32(static_cast<KaUInt32>(v));
    u32(static_cast<KaUInt32>(v >> 32));
  }
  // The closing zero is what read searches for to find a name's end.
  void text(const std::string& t)
  {
    b.insert(b.end(), t.begin(), t.end());
    b.push_back(0);
  }
  // Fills up to a multiple counted from this buffer's own start, and adds nothing when already
  // there. For a segment's body that agrees with positions in the section, because its head has 48
  // bytes and segments start at multiples of 128.
  void fill(std::size_t step, KaUInt8 c)
  {
    while (b.size() % step != 0)
      b.push_back(c);
  }
};

// A segment: its head, then its content filled up to the next 128-byte step.
struct SegmentOut
{
  const char* name;
  KaUInt32 count = 0;   // what the head counts of its content
  KaUInt32 records = 0; // a data segment's
  Out body;
};

// Sizes and offsets of records and segments have 32 bits in the store. A larger one throws, as a
// value cut short would give a section that reads wrongly.
KaUInt32 size32(std::size_t n)
{
  if (n > 0xFFFFFFF0u)
    throw KaError(eInvalidInput, KaString(L"Section AcDb:AcDsPrototype_1b: larger than a store can hold"));
  return static_cast<KaUInt32>(n);
}
} // namespace

// Walks the groups as a small state machine: part is empty before the first 0 group, and pRecord
// is set while a record's groups are being read. Any failure gives false with a reason and leaves
// the store partly filled, so callers then turn to a fresh one or give up the section.
bool KaDwgDataStore::fromDxf(const KaDxfGroupList& groups, std::string& why)
{
  m_schemas.clear();
  m_records.clear();
  KaDxfGroupList::Cursor c(groups);
  KaDxfGroupList::Group g;
  std::string part; // what the groups read belong to
  Record* pRecord = nullptr;
  std::string field;
  // The size from the record's 94 group. It starts at -1, which equals no size, so a record
  // without a 94 group fails even when it has no data.
  KaInt64 declared = -1;
  auto fail = [&](const std::string& text) {
    why = text;
    return false;
  };
  // Has to run before each new part and once more after the last group, or the final record would
  // go unchecked. With no record open it passes.
  auto closeRecord = [&]() {
    if (pRecord && declared != static_cast<KaInt64>(pRecord->data.size()))
      return fail("a record's data is not of the size it declares");
    pRecord = nullptr;
    declared = -1;
    return true;
  };
  while (c.next(g))
  {
    if (g.code == 0)
    {
      if (!closeRecord())
        return false;
      part = std::string(g.text);
      if (part != "ACDSSCHEMA" && part != "ACDSRECORD")
        return fail("it holds a part \"" + part + "\" not known here");
      if (!c.next(g) || g.code != 90)
        return fail("a " + part + " without its index");
      if (part == "ACDSSCHEMA")
      {
        // Record::schema is a position in m_schemas, so the number a schema gives must be its
        // position: the third one has to say 2.
        if (g.integer != static_cast<KaInt64>(m_schemas.size()))
          return fail("its schemas are not numbered in order");
        if (!c.next(g) || g.code != 1)
          return fail("a schema without its name");
        if (!known(std::string(g.text)))
          return fail("schema \"" + std::string(g.text) + "\" has fields not known here");
        m_schemas.emplace_back(g.text);
        continue;
      }
      // The range is tested before the number is used as an index. A schema must therefore stand
      // before its records, and a system schema, which takes no records here, is refused.
      if (g.integer < 0 || g.integer >= static_cast<KaInt64>(m_schemas.size()) || known(m_schemas[static_cast<std::size_t>(g.integer)])->system)
        return fail("a record names a schema the section does not give data fields");
      m_records.push_back({0, static_cast<KaUInt32>(g.integer), {}});
      // Taken anew after each push_back, since growth of the vector moves the records.
      pRecord = &m_records.back();
      field.clear();
      continue;
    }
    if (part.empty())
    {
      if (g.code == 70)
        m_version = static_cast<KaUInt32>(g.integer);
      else if (g.code == 71)
        m_unknown = static_cast<KaUInt32>(g.integer);
      continue;
    }
    if (!pRecord)
      continue; // a schema's fields and attributes: those of the known schemas are made anew
    if (g.code == 2)
      field = std::string(g.text);
    else if (g.code == 320 && field == "AcDbDs::ID")
    {
      const std::string text(g.text);
      char* pEnd = nullptr;
      // The whole text has to be hex digits: "2A" gives 42, while "2AX" stops at the X and fails.
      // Zero is refused too, as a handle of 0 stands for a missing 320 group in the check after
      // the loop.
      pRecord->handle = std::strtoull(text.c_str(), &pEnd, 16);
      if (text.empty() || *pEnd != 0 || pRecord->handle == 0)
        return fail("a record's handle \"" + text + "\" is no handle");
    }
    else if (g.code == 94)
      declared = g.integer;
    else if (g.code == 310)
      pRecord->data.append(g.text);
  }
  if (!closeRecord())
    return false;
  for (const Record& rec : m_records)
    if (rec.handle == 0)
      return fail("a record without its handle");
  // DWG files keep their records by handle; DXF gives them in another order.
  std::stable_sort(m_records.begin(), m_records.end(), [](const Record& a, const Record& b) { return a.handle < b.handle; });
  // Keyed by field, so a system schema listed twice counts once and cannot stand in for a missing
  // one.
  std::map<std::string, int> system;
  for (const std::string& s : m_schemas)
    if (known(s)->system)
      ++system[known(s)->field];
  const bool hasUser = std::any_of(m_schemas.begin(), m_schemas.end(), [](const std::string& s) { return !known(s)->system; });
  if (hasUser && system.size() != std::size(kUserAttributes))
    return fail("the attribute schemas of its records are missing");
  return true;
}

// Builds the bodies of all segments first, because offsets in the indexes and in the file head
// depend on their sizes, and joins them at the end. Throws for an unknown schema, or for a user
// schema without the four system ones. Records go out in the order of m_records, which fromDxf and
// the joining functions sort by handle.
std::vector<KaUInt8> KaDwgDataStore::write() const
{
  // Positions in the segment index, 1 to 6, with entry 0 left unused. The array order further down
  // must list the segments from kDatIdx on in just this sequence.
  enum : KaUInt32 { kSegIdx = 1, kDatIdx, kData, kSchIdx, kSchDat, kSearch, kCount };
  std::map<std::string, KaUInt32> systemIndex;
  for (std::size_t i = 0; i < m_schemas.size(); ++i)
  {
    const KnownSchema* k = known(m_schemas[i]);
    if (!k)
      throw KaError(eInvalidInput, KaString(L"Section AcDb:AcDsPrototype_1b: schema \"") + KaString(m_schemas[i].c_str()) +
                                       L"\" has fields not known here");
    if (k->system)
      systemIndex[k->field] = static_cast<KaUInt32>(i);
  }

  // The attribute entries: four per user schema, the last schema's first, as files give them.
  std::vector<std::pair<KaUInt32, bool>> attributes; // the system schema, and whether its value is set
  std::map<std::size_t, KaUInt32> firstAttribute;
  // Counts down and tests before decrementing, so an empty list ends at once. With user schemas at
  // 0 and 1, schema 1 gets attributes 0 to 3 and schema 0 gets 4 to 7.
  for (std::size_t i = m_schemas.size(); i-- > 0;)
  {
    if (known(m_schemas[i])->system)
      continue;
    firstAttribute[i] = static_cast<KaUInt32>(attributes.size());
    for (const char* a : kUserAttributes)
    {
      const auto it = systemIndex.find(a);
      if (it == systemIndex.end())
        throw KaError(eInvalidInput, KaString(L"Section AcDb:AcDsPrototype_1b: the attribute schemas of its records are missing"));
      attributes.emplace_back(it->second, std::string(a) != "AcDbDs::HandleAttribute");
    }
  }

  SegmentOut schdat{"schdat"};
  std::vector<std::string> names;
  std::vector<KaUInt32> schemaAt;
  // Eight bytes an attribute at the body's very start, so attribute j lies at 8 * j; the schema
  // index below counts on that.
  for (const auto& [schema, set] : attributes)
  {
    schdat.body.u32(8);
    schdat.body.u32(set ? 1 : 0);
  }
  for (std::size_t i = 0; i < m_schemas.size(); ++i)
  {
    const KnownSchema& k = *known(m_schemas[i]);
    Out& o = schdat.body;
    schemaAt.push_back(size32(o.b.size()));
    // Fields refer to their names by number. The number is taken before the name is appended, so
    // it is the position that name gets; a name used by two schemas is listed twice.
    auto fieldHead = [&](KaUInt32 flags, const char* name, KaUInt32 type) {
      o.u32(flags);
      o.u32(static_cast<KaUInt32>(names.size()));
      names.emplace_back(name);
      o.u32(type);
    };
    if (k.system)
    {
      o.u16(0);
      o.u16(1);
      const bool withDefault = k.type == 7;
      fieldHead(withDefault ? 8 : 0, k.field, static_cast<KaUInt32>(k.type));
      if (withDefault)
      {
        o.u32(1);
        o.u8(1);
      }
      o.u16(0);
      continue;
    }
    // The schema takes attributes first and first + 1, its ID field the next two. This depends on
    // the order of kUserAttributes, where the two kinds for the schema stand ahead of the two for
    // the field.
    const KaUInt32 first = firstAttribute[i];
    o.u16(2);
    o.u64(first);
    o.u64(first + 1);
    o.u16(2);
    fieldHead(0, "AcDbDs::ID", 10);
    o.u16(2);
    o.u64(first + 2);
    o.u64(first + 3);
    fieldHead(0, k.field, 15);
    o.u16(0);
  }
  schdat.body.fill(16, 's');
  schdat.body.u32(static_cast<KaUInt32>(names.size()));
  for (const std::string& n : names)
    schdat.body.text(n);
  // names holds the fields' names, two for a user schema and one for a system one. One user schema
  // with the four system ones gives 4 + 6 + 4 = 14.
  schdat.count = static_cast<KaUInt32>(attributes.size() + names.size() + 4);

  SegmentOut schidx{"schidx"};
  {
    Out& o = schidx.body;
    o.u32(static_cast<KaUInt32>(m_schemas.size()));
    o.u32(0);
    for (std::size_t i = 0; i < m_schemas.size(); ++i)
    {
      // A schema's number, the segment that describes it and its offset in that segment's body, as
      // noted in schemaAt while the body was built.
      o.u32(static_cast<KaUInt32>(i));
      o.u32(kSchDat);
      o.u32(schemaAt[i]);
    }
    o.u32(0x000AF10C);
    o.u32(0);
    o.u32(static_cast<KaUInt32>(attributes.size()));
    o.u32(0);
    for (std::size_t j = 0; j < attributes.size(); ++j)
    {
      o.u32(kSchDat);
      o.u32(static_cast<KaUInt32>(8 * j));
      o.u32(attributes[j].first);
    }
    o.fill(16, 's');
    o.u32(static_cast<KaUInt32>(m_schemas.size()));
    for (const std::string& n : m_schemas)
      o.text(n);
    schidx.count = static_cast<KaUInt32>(m_schemas.size() + names.size() + 1);
  }

  SegmentOut data{"_data_"};
  SegmentOut datidx{"datidx"};
  {
    datidx.body.u32(static_cast<KaUInt32>(m_records.size()));
    datidx.body.u32(0);
    // Where a record's data starts, counted from the start of the data block. Each takes 4 bytes
    // for its size and then its bytes, with no filling between: data of 100 and 30 bytes lies at 0
    // and 104.
    KaUInt64 at = 0;
    for (std::size_t i = 0; i < m_records.size(); ++i)
    {
      datidx.body.u32(kData);
      datidx.body.u32(static_cast<KaUInt32>(kRecordHeadSize * i));
      datidx.body.u32(m_records[i].schema);
      data.body.u32(kRecordHeadSize);
      data.body.u32(1);
      data.body.u64(m_records[i].handle);
      data.body.u32(size32(at));
      at += 4 + m_records[i].data.size();
    }
    // The heads end where the segment's head began a 16-byte step.
    while ((data.body.b.size() + kSegmentHeadSize) % 16 != 0)
      data.body.u8('b');
    // Same order as the heads above, whose offsets were added up on that assumption. Three heads
    // take 60 bytes, so four 'b' come before the first size.
    for (const Record& rec : m_records)
    {
      data.body.u32(size32(rec.data.size()));
      data.body.b.insert(data.body.b.end(), rec.data.begin(), rec.data.end());
    }
    data.records = static_cast<KaUInt32>(m_records.size() + 4);
  }

  // For each user schema, the numbers of its records, then the same numbers grouped by handle. A
  // record's number is its position in m_records, which is also its entry in the data index; the
  // map gives the handles in rising order.
  SegmentOut search{"search"};
  {
    Out& o = search.body;
    std::vector<std::size_t> user;
    for (std::size_t i = 0; i < m_schemas.size(); ++i)
      if (!known(m_schemas[i])->system)
        user.push_back(i);
    o.u32(static_cast<KaUInt32>(user.size()));
    for (std::size_t schema : user)
    {
      std::map<KaUInt64, std::vector<KaUInt64>> byHandle;
      std::vector<KaUInt64> all;
      for (std::size_t r = 0; r < m_records.size(); ++r)
        if (m_records[r].schema == schema)
        {
          all.push_back(r);
          byHandle[m_records[r].handle].push_back(r);
        }
      o.u32(static_cast<KaUInt32>(schema));
      o.u64(all.size());
      for (KaUInt64 r : all)
        o.u64(r);
      o.u64(1); // one index: by handle
      o.u32(static_cast<KaUInt32>(byHandle.size()));
      for (const auto& [handle, list] : byHandle)
      {
        o.u64(handle);
        o.u64(list.size());
        for (KaUInt64 r : list)
          o.u64(r);
      }
    }
  }

  // Laid out after the file head: the segment index, the data index, the records, the schemas, the search index.
  SegmentOut* order[] = {&datidx, &data, &schidx, &schdat, &search};
  // Must round as the fill(0x80) calls at the end do, or segments would not lie where the index
  // says. A body of 100 bytes makes 148 with its head and takes 256.
  auto sizeOf = [](const SegmentOut& s) { return (kSegmentHeadSize + s.body.b.size() + 0x7F) / 0x80 * 0x80; };
  // Room for one entry more than the seven in where: 48 + 12 * 8 = 144 bytes, which fills up to
  // 256. The extra entry is left as zeros by the resize further down.
  const std::size_t segidxContent = (kSegmentHeadSize + 12 * std::size_t(kCount + 1) + 15) / 16 * 16;
  const std::size_t segidxSize = (segidxContent + 0x7F) / 0x80 * 0x80;
  std::vector<std::pair<KaUInt64, KaUInt32>> where(kCount, {0, 0});
  std::size_t at = kHeadSize;
  where[kSegIdx] = {at, size32(segidxSize)};
  at += segidxSize;
  for (KaUInt32 id = kDatIdx; id < kCount; ++id)
  {
    where[id] = {at, size32(sizeOf(*order[id - kDatIdx]))};
    at += where[id].second;
  }

  Out file;
  file.b.reserve(at);
  file.b.insert(file.b.end(), {'j', 'a', 'r', 'd'});
  // These 4-byte fields start at offset 4, so m_unknown falls at 8, m_version at 12, the segment
  // index's offset at 24, the segment count at 32, and the schema and data indexes at 36 and 40,
  // where read looks for them.
  for (KaUInt32 v : {KaUInt32(kHeadSize), m_unknown, m_version, 0u, 1u, KaUInt32(kHeadSize), 0u, KaUInt32(kCount), KaUInt32(kSchIdx),
                     KaUInt32(kDatIdx), KaUInt32(kSearch), 0u, size32(at)})
    file.u32(v);
  file.b.resize(kHeadSize, 0);
  // The parts add up to kSegmentHeadSize: 2 + 6 + 4 + 4 + 8 + 16 + 8 = 48 bytes.
  auto head = [&](KaUInt32 id, const char* name, KaUInt32 count, KaUInt32 records) {
    file.u8(0xAC);
    file.u8(0xD5);
    file.b.insert(file.b.end(), name, name + 6);
    file.u32(id);
    file.u32(0);
    file.u64(where[id].second);
    for (KaUInt32 v : {1u, 0u, count, records})
      file.u32(v);
    file.b.insert(file.b.end(), 8, 0x55);
  };
  head(kSegIdx, "segidx", 0, 0);
  for (const auto& [offset, size] : where)
  {
    file.u64(offset);
    file.u32(size);
  }
  file.b.resize(kHeadSize + segidxContent, 0);
  file.fill(0x80, 'p');
  // Each segment starts at the offset already written for it, since the file is filled up to a
  // multiple of 128 before the next head.
  for (KaUInt32 id = kDatIdx; id < kCount; ++id)
  {
    const SegmentOut& s = *order[id - kDatIdx];
    head(id, s.name, s.count, s.records);
    file.b.insert(file.b.end(), s.body.b.begin(), s.body.b.end());
    file.fill(0x80, 'p');
  }
  return file.b;
}

bool KaDwgDataStore::ModelerClasses::has(const KaRxClass* pOf)
{
  // One lookup both finds a remembered answer and makes room for a new one, so the walk up a
  // class's ancestors happens once for many entities of that class. A null class gives false.
  const auto [at, added] = m_known.try_emplace(pOf, false);
  if (added)
  {
    const KaRxClass* pClass = pOf;
    while (pClass && pClass->name() != L"AcDbModelerGeometry")
      pClass = pClass->myParent();
    at->second = pClass != nullptr;
  }
  return at->second;
}

namespace
{
constexpr const char* kPreviewSchema = "AcDb_Thumbnail_Schema";

// The layouts' previews the store holds go to the drawing's data-storage records, where each layout takes
// its own when the load completes; their bytes lie in one block.
void keepPreviews(KaDbDatabase* pDb, const KaDwgDataStore& store)
{
  std::vector<KaUInt8> bytes;
  std::vector<std::pair<KaUInt64, KaDs::RecordsSet::Location>> places;
  for (const KaDwgDataStore::Record& rec : store.m_records)
    if (store.m_schemas[rec.schema] == kPreviewSchema)
    {
      // The offset is the block's size before the append: previews of 500 and 300 bytes lie at 0
      // and 500. The leading 0 holds the place of the block number, which is not known until the
      // block is handed over.
      places.push_back({rec.handle, {0, bytes.size(), rec.data.size()}});
      bytes.insert(bytes.end(), rec.data.begin(), rec.data.end());
    }
  if (places.empty())
    return;
  KaDs::RecordsSet& records = KaDbDatabaseFiling(pDb).dsRecordsSet();
  const std::size_t block = records.addDataBlock(std::move(bytes));
  for (auto& [handle, where] : places)
  {
    where.block = block;
    records.addFileRecord(KaDbLayoutImpl::kPreviewRecordType, KaDbHandle(handle), where);
  }
}
} // namespace

void KaDwgDataStore::keepDxfPreviews(KaDbDatabase* pDb, const KaDxfGroupList& groups)
{
  KaDwgDataStore store;
  // A section that does not read is named where it is written.
  if (std::string why; store.fromDxf(groups, why))
    keepPreviews(pDb, store);
}

// Damage to the section does not stop the load: it is warned of, and the entities are still
// visited. An empty section gives no warning of its own, but modeler entities then find no record
// and are named one by one.
void KaDwgDataStore::attach(KaDbDatabase* pDb, const std::vector<KaUInt8>& section,
                            const std::function<void(const KaString&)>& warn, const std::vector<KaDbStub*>* pCandidates)
{
  KaDwgDataStore store;
  bool read = false;
  if (!section.empty())
  {
    try
    {
      store.read(section.data(), section.size());
      read = true;
    }
    catch (const KaError& e)
    {
      warn(e.detail() + L", left out");
    }
  }
  if (read)
  {
    keepPreviews(pDb, store);
    KaDxfDrawingData* pData = KaDxfDrawingData::of(pDb);
    if (!pData)
      pData = KaDxfDrawingData::attachNew(pDb);
    // The section's bytes go whole into a single 310 group, not in pieces as toDxf makes them;
    // sectionFor takes just the first group back.
    KaDxfGroupList::Builder raw;
    raw.addBytes(310, std::string_view(reinterpret_cast<const char*>(section.data()), section.size()));
    pData->sections.push_back({kSectionName, raw.freeze()});
    // The second form, for saving as DXF. When the store has no DXF form, the reason is kept in
    // its place.
    KaDxfGroupList::Builder groups;
    std::string why;
    if (store.toDxf(groups, why))
      pData->sections.push_back({"ACDSDATA", groups.freeze()});
    else
      pData->dataStoreNote = why;
  }
  // Modeler entities whose data the store does not hold lose it.
  ModelerClasses modeler;
  const auto visit = [&](KaDbStub* pStub) {
    KaRxObject* pObject = pStub->getObject().get();
    // The remembered class answer comes first and spares most other objects the dynamic_cast
    // below.
    if (!pObject || !modeler.has(pObject->isA()))
      return;
    auto* pEntity = dynamic_cast<KaDbEntity*>(pObject);
    if (!pEntity)
      return;
    const KaDbHandle handle = KaDbObjectId(pStub).getHandle();
    if (const Record* pRecord = store.modelerData(static_cast<KaUInt64>(handle)))
    {
      // The entity takes its binary form, for versions that hold the text form.
      if (auto* pAsm = dynamic_cast<KaDbModelerAsmData*>(pEntity))
        pAsm->setAsmDataFromFile(reinterpret_cast<const KaUInt8*>(pRecord->data.data()), pRecord->data.size());
      return;
    }
    warn(pEntity->isA()->dxfName() + L" handle " + handle.ascii() +
         L": modeler data left out, the DWG file's data store section does not hold it");
  };
  // A given list replaces the walk over the drawing, so a modeler entity missing from it gets
  // neither its data nor a warning.
  if (pCandidates)
    for (KaDbStub* pStub : *pCandidates)
      visit(pStub);
  else
    KaDbDatabaseFiling(pDb).forEachLiveStub(visit);
}

namespace
{
// The binary form of modeler entities that give it from another source than a store (the text form of older
// files), by handle: a DWG file of 2013 or later keeps it in its store, the entity only what follows it.
std::vector<KaDwgDataStore::Record> textFormRecords(KaDbDatabase* pDb)
{
  std::vector<KaDwgDataStore::Record> records;
  // No module gives the class: no object is one.
  KaRxDictionary* pClasses = karxClassDictionary();
  const auto* pModeler = pClasses ? dynamic_cast<KaRxClass*>(pClasses->getAt(L"AcDbModelerGeometry").get()) : nullptr;
  if (!pModeler)
    return records;
  KaDbDatabaseFiling(pDb).forEachLiveStub([&](KaDbStub* pStub) {
    const KaDbObjectId id(pStub);
    const KaRxClass* pClass = id.objectClass();
    // The class is tested through the id, so of all live objects those of the modeler classes
    // alone are opened.
    if (!pClass || !pClass->isDerivedFrom(pModeler))
      return;
    KaDbObjectPtr pObject = id.openObject(KaDb::kForRead);
    auto* pAsm = dynamic_cast<KaDbModelerAsmData*>(pObject.get());
    // Records leave here with schema 0 as a placeholder; joinRecords sets the real index once it
    // knows the store.
    std::vector<KaUInt8> data;
    std::string why;
    // The entity names what does not convert when it is written.
    if (pAsm && pAsm->asmData(data, why))
      records.push_back({static_cast<KaUInt64>(id.getHandle()), 0, std::string(data.begin(), data.end())});
  });
  return records;
}

// The schema's index, added with the system schemas of data records when the store lacks it.
KaUInt32 userSchema(KaDwgDataStore& store, const char* name)
{
  auto schemaOf = [&](const char* n) {
    const auto it = std::find(store.m_schemas.begin(), store.m_schemas.end(), n);
    if (it != store.m_schemas.end())
      return static_cast<KaUInt32>(it - store.m_schemas.begin());
    // Appended at the end, so the indexes that records already hold stay right. An empty store
    // gets the user schema at 0 and the system ones at 1 to 4.
    store.m_schemas.emplace_back(n);
    return static_cast<KaUInt32>(store.m_schemas.size() - 1);
  };
  const KaUInt32 schema = schemaOf(name);
  for (const char* system : {"AcDbDs::TreatedAsObjectDataSchema", "AcDbDs::LegacySchema", "AcDbDs::IndexedPropertySchema",
                             "AcDbDs::HandleAttributeSchema"})
    schemaOf(system);
  return schema;
}

// The records the store lacks joined to it, each under the modeler data's schema; false when it lacks none.
bool joinRecords(KaDwgDataStore& store, std::vector<KaDwgDataStore::Record> records)
{
  // Where the store already has modeler data for a handle, the store's record wins and the
  // entity's is dropped.
  records.erase(std::remove_if(records.begin(), records.end(),
                               [&](const KaDwgDataStore::Record& r) { return store.hasModelerData(r.handle); }),
                records.end());
  if (records.empty())
    return false;
  const KaUInt32 schema = userSchema(store, "AcDb3DSolid_ASM_Data");
  for (KaDwgDataStore::Record& r : records)
  {
    r.schema = schema;
    store.m_records.push_back(std::move(r));
  }
  std::stable_sort(store.m_records.begin(), store.m_records.end(),
                   [](const KaDwgDataStore::Record& a, const KaDwgDataStore::Record& b) { return a.handle < b.handle; });
  return true;
}

// What the layouts give for the save, by handle: their preview's PNG, or nothing for one removed since the
// read (the store's record goes). Layouts that give no record leave the store's as it is. Taken out of the
// drawing's data-storage records, so that the next save gets the previews anew.
struct LayoutPreview
{
  KaUInt64 handle;
  std::string png;
};

struct LayoutPreviews
{
  std::vector<LayoutPreview> given;
  // The drawing's live layouts, when it has a layout dictionary: a preview of another handle stands for nothing.
  bool known = false;
  std::vector<KaUInt64> layouts;
};

LayoutPreviews layoutPreviews(KaDbDatabase* pDb)
{
  LayoutPreviews previews;
  KaDbObjectId dictId;
  try
  {
    dictId = pDb->getLayoutDictionaryId(false);
  }
  catch (const KaError&)
  {
    return previews; // a drawing of files before R13 has no dictionaries yet
  }
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(dictId.isNull() ? nullptr : dictId.openObject(KaDb::kForRead).get());
  if (pDict.isNull())
    return previews;
  previews.known = true;
  KaDs::RecordsSet& records = KaDbDatabaseFiling(pDb).dsRecordsSet();
  for (KaDbDictionaryIteratorPtr pIt = pDict->newIterator(); !pIt->done(); pIt->next())
  {
    const KaDbObjectId id = pIt->objectId();
    if (id.isNull() || id.isErased())
      continue;
    previews.layouts.push_back(static_cast<KaUInt64>(id.getHandle()));
    KaSmartPtr<KaStreamBuf> pData = records.extractDsAcisData(KaDbLayoutImpl::kPreviewRecordType, id.getHandle());
    // No record at all leaves the store's preview alone, whereas a record of length 0 is passed on
    // as an empty text, which makes putPreviews take the preview out.
    if (pData.isNull())
      continue;
    std::string png(static_cast<std::size_t>(pData->length()), '\0');
    if (!png.empty())
      pData->getBytes(png.data(), static_cast<KaUInt32>(png.size()));
    previews.given.push_back({static_cast<KaUInt64>(id.getHandle()), std::move(png)});
  }
  return previews;
}

// The layouts' previews put into the store, those of layouts the drawing no longer has taken out; false when
// the store held them so already.
bool putPreviews(KaDwgDataStore& store, const LayoutPreviews& previews)
{
  bool changed = false, added = false;
  if (previews.known)
  {
    // Applied when the list of live layouts is known; without it, each preview would look stale
    // and be lost.
    const auto stale = [&](const KaDwgDataStore::Record& r) {
      return store.m_schemas[r.schema] == kPreviewSchema &&
             std::find(previews.layouts.begin(), previews.layouts.end(), r.handle) == previews.layouts.end();
    };
    const auto from = std::remove_if(store.m_records.begin(), store.m_records.end(), stale);
    changed = from != store.m_records.end();
    store.m_records.erase(from, store.m_records.end());
  }
  for (const LayoutPreview& preview : previews.given)
  {
    const auto at = std::find_if(store.m_records.begin(), store.m_records.end(), [&](const KaDwgDataStore::Record& r) {
      return r.handle == preview.handle && store.m_schemas[r.schema] == kPreviewSchema;
    });
    // A preview the store has is removed when the layout gives an empty one and replaced when the
    // bytes differ; one it lacks is added unless empty. The remaining cases, same bytes or nothing
    // on either side, change nothing and must not mark the store as changed.
    if (at != store.m_records.end() && preview.png.empty())
      store.m_records.erase(at);
    else if (at != store.m_records.end() && at->data != preview.png)
      at->data = preview.png;
    else if (at == store.m_records.end() && !preview.png.empty())
    {
      store.m_records.push_back({preview.handle, userSchema(store, kPreviewSchema), preview.png});
      added = true;
    }
    else
      continue;
    changed = true;
  }
  // Removing and replacing keep the order by handle; an added record stands at the end and needs
  // the sort.
  if (added)
    std::stable_sort(store.m_records.begin(), store.m_records.end(),
                     [](const KaDwgDataStore::Record& a, const KaDwgDataStore::Record& b) { return a.handle < b.handle; });
  return changed;
}
} // namespace

// Gives true when section holds bytes to write. The kept raw section comes first, then the DXF
// form, then a store made solely of what entities and layouts give. For a target before 2013 a
// kept section is warned of and left out.
bool KaDwgDataStore::sectionFor(KaDbDatabase* pDb, int target, std::vector<KaUInt8>& section,
                                const std::function<void(const KaString&)>& warn)
{
  const KaDxfDrawingData* pData = KaDxfDrawingData::of(pDb);
  const KaDxfDrawingData::Section* pRaw = nullptr;
  const KaDxfDrawingData::Section* pDxf = nullptr;
  for (std::size_t i = 0; pData && i < pData->sections.size(); ++i)
  {
    const KaDxfDrawingData::Section& s = pData->sections[i];
    if (s.name == kSectionName)
      pRaw = &s;
    else if (s.name == "ACDSDATA")
      pDxf = &s;
  }
  // Not gathered for older targets: layoutPreviews takes the previews out of the drawing's
  // records, and they would be lost to a later save that can hold them.
  const std::vector<Record> fromText = target >= KaDb::kDHL_2013 ? textFormRecords(pDb) : std::vector<Record>();
  const LayoutPreviews previews = target >= KaDb::kDHL_2013 ? layoutPreviews(pDb) : LayoutPreviews();
  if (pRaw && target >= KaDb::kDHL_2013)
  {
    KaDxfGroupList::Cursor cursor(pRaw->groups);
    KaDxfGroupList::Group g;
    if (cursor.next(g))
    {
      section.assign(g.text.begin(), g.text.end());
      KaDwgDataStore store;
      if (!fromText.empty() || previews.known)
      {
        try
        {
          store.read(section.data(), section.size());
        }
        catch (const KaError&)
        {
          // The damage was named when it was read; what would join it is named here.
          for (const Record& r : fromText)
            warn(KaString(L"Section ") + KaString(kSectionName) +
                 KaString().format(L": modeler data of handle %llX left out, the store it would join is damaged",
                                   static_cast<unsigned long long>(r.handle)));
          for (const LayoutPreview& p : previews.given)
            warn(KaString(L"Section ") + KaString(kSectionName) +
                 KaString().format(L": preview of layout handle %llX left out, the store it would join is damaged",
                                   static_cast<unsigned long long>(p.handle)));
          // section already holds the bytes as they were read, and they go out unchanged.
          return true;
        }
        // A store that takes nothing new goes back as it came.
        const bool joined = joinRecords(store, fromText);
        if (putPreviews(store, previews) || joined)
          section = store.write();
      }
      return true;
    }
  }
  if (pRaw)
  {
    warn(KaString(L"Section ") + KaString(kSectionName) + L": left out, DWG " + KaDb::DwgVersionToStr(static_cast<KaDb::DwgVersion>(target)) +
         L" cannot hold it");
    return false;
  }
  if (!pDxf)
  {
    // A drawing of older files: its store is made of what its entities give.
    KaDwgDataStore store;
    // For older targets both lists are empty, so nothing is joined and the result is false without
    // a warning.
    store.m_unknown = 8; // as files of 2013 and later give it
    const bool joined = joinRecords(store, fromText);
    if (!putPreviews(store, previews) && !joined)
      return false;
    section = store.write();
    return true;
  }
  if (target < KaDb::kDHL_2013)
  {
    warn(KaString(L"Section ACDSDATA: left out, DWG ") + KaDb::DwgVersionToStr(static_cast<KaDb::DwgVersion>(target)) + L" cannot hold it");
    return false;
  }
  KaDwgDataStore store;
  std::string why;
  if (!store.fromDxf(pDxf->groups, why))
  {
    warn(KaString(L"Section ACDSDATA: left out, ") + KaString(why.c_str()));
    // The entities of another source still keep theirs.
    KaDwgDataStore own;
    own.m_unknown = 8;
    const bool joined = joinRecords(own, fromText);
    if (!putPreviews(own, previews) && !joined)
      return false;
    section = own.write();
    return true;
  }
  // Modeler data of an entity the drawing no longer holds would stand for nothing.
  std::vector<Record> kept;
  // Entities may have been erased since the section was read. Records of other schemas pass
  // untouched; previews of vanished layouts are dealt with by putPreviews.
  for (Record& rec : store.m_records)
  {
    if (store.m_schemas[rec.schema] == "AcDb3DSolid_ASM_Data" && !isModelerEntity(pDb, rec.handle))
    {
      warn(KaString().format(L"Section ACDSDATA: modeler data of handle %llX left out, the drawing holds no modeler entity there",
                             static_cast<unsigned long long>(rec.handle)));
      continue;
    }
    kept.push_back(std::move(rec));
  }
  store.m_records = std::move(kept);
  // The results do not matter here: a section from DXF has no bytes to fall back on and is written
  // in any case.
  joinRecords(store, fromText);
  putPreviews(store, previews);
  section = store.write();
  return true;
}

// Gives true when groups holds a section to write in place of pOwn. False means nothing had to be
// added or changed, or that the drawing's own section could not be taken apart, in which case the
// records that find no place are named.
bool KaDwgDataStore::dxfSectionFor(KaDbDatabase* pDb, const KaDxfGroupList* pOwn, KaDxfGroupList::Builder& groups,
                                   const std::function<void(const KaString&)>& warn)
{
  std::vector<Record> fromText = textFormRecords(pDb);
  const LayoutPreviews previews = layoutPreviews(pDb);
  // With a section of its own the work goes on even when nothing is given, since previews of
  // removed layouts may have to leave it.
  if (fromText.empty() && previews.given.empty() && !pOwn)
    return false;
  KaDwgDataStore store;
  store.m_unknown = 8; // as files of 2013 and later give it
  std::string why;
  if (pOwn && !store.fromDxf(*pOwn, why))
  {
    // Those of another source would need a section of their own beside it: named, the section kept.
    std::vector<KaUInt64> own;
    // The handles the unreadable section names are collected straight from its 320 groups, so
    // modeler data it already carries is not reported as left out.
    KaDxfGroupList::Cursor c(*pOwn);
    for (KaDxfGroupList::Group g; c.next(g);)
      if (g.code == 320)
        own.push_back(std::strtoull(std::string(g.text).c_str(), nullptr, 16));
    for (const Record& r : fromText)
      if (std::find(own.begin(), own.end(), r.handle) == own.end())
        warn(KaString().format(L"Section ACDSDATA: modeler data of handle %llX left out, the drawing's own section (",
                             static_cast<unsigned long long>(r.handle)) +
           KaString(why.c_str()) + L") takes no further records");
    for (const LayoutPreview& p : previews.given)
      warn(KaString().format(L"Section ACDSDATA: preview of layout handle %llX left out, the drawing's own section (",
                             static_cast<unsigned long long>(p.handle)) +
           KaString(why.c_str()) + L") takes no further records");
    return false;
  }
  const bool joined = joinRecords(store, std::move(fromText));
  if (!putPreviews(store, previews) && !joined)
    return false;
  // fromDxf refuses what toDxf cannot express, and userSchema adds the system schemas that new
  // records need, so a failure here means that rule was broken and is thrown, not warned of.
  if (!store.toDxf(groups, why))
    throw KaError(eInvalidInput, KaString(L"Section ACDSDATA: ") + KaString(why.c_str()));
  return true;
}
