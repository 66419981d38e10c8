#include "KaDwgDataStore.h"

#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbEntity.h"
#include "KaDbHandle.h"
#include "KaDbModelerAsmData.h"
#include "KaDbStub.h"
#include "KaDxfDrawingData.h"
#include "KaError.h"
#include "KaRxClass.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace
{
constexpr std::size_t kHeadSize = 0x80;
constexpr std::size_t kSegmentHeadSize = 0x30;
constexpr std::size_t kRecordHeadSize = 20;
constexpr std::size_t kDxfChunk = 127;

[[noreturn]] void damaged(const std::string& what)
{
  throw KaError(eInvalidInput, KaString(L"Section AcDb:AcDsPrototype_1b: ") + KaString(what.c_str()));
}

struct Reader
{
  const KaUInt8* p;
  std::size_t n;

  void need(std::size_t at, std::size_t size, const char* what) const
  {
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
constexpr KnownSchema kKnown[] = {
    {"AcDb_Thumbnail_Schema", "Thumbnail_Data", 15, false},
    {"AcDb3DSolid_ASM_Data", "ASM_Data", 15, false},
    {"AcDbDs::TreatedAsObjectDataSchema", "AcDbDs::TreatedAsObjectData", 1, true},
    {"AcDbDs::LegacySchema", "AcDbDs::Legacy", 1, true},
    {"AcDbDs::IndexedPropertySchema", "AcDs:Indexable", 1, true},
    {"AcDbDs::HandleAttributeSchema", "AcDbDs::HandleAttribute", 7, true},
};

const KnownSchema* known(const std::string& name)
{
  for (const KnownSchema& k : kKnown)
    if (name == k.name)
      return &k;
  return nullptr;
}
} // namespace

void KaDwgDataStore::read(const KaUInt8* p, std::size_t n)
{
  const Reader r{p, n};
  if (n < kHeadSize || std::memcmp(p, "jard", 4) != 0)
    damaged("no data store head");
  m_unknown = r.u32(8, "the head");
  m_version = r.u32(12, "the head");
  const std::size_t indexAt = r.u32(24, "the head");
  const KaUInt32 segmentCount = r.u32(32, "the head");
  const KaUInt32 schemaIndex = r.u32(36, "the head");
  const KaUInt32 dataIndex = r.u32(40, "the head");
  if (segmentCount > n / 12)
    damaged("its segment count is larger than the section");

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
    if (offset == 0)
      continue;
    r.need(static_cast<std::size_t>(std::min<KaUInt64>(offset, n + 1)), size, "a segment");
    segments[i] = {static_cast<std::size_t>(offset), size};
  }
  auto segment = [&](KaUInt32 index, const char* name) {
    if (index >= segments.size() || segments[index].size < kSegmentHeadSize)
      damaged(std::string("segment ") + name + " is not in the segment index");
    checkHead(segments[index].offset, name);
    return segments[index];
  };

  // Schema names: after the schemas' own entries and the entries of their attributes.
  const Segment schemas = segment(schemaIndex, "schidx");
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
    const std::size_t next = (at + 15) / 16 * 16;
    r.need(at, next - at, "the schema index");
    if (std::all_of(p + at, p + next, [](KaUInt8 c) { return c == 's'; }))
      at = next;
  }
  const KaUInt32 nameCount = r.u32(at, "the schema index");
  at += 4;
  if (nameCount != schemaCount)
    damaged("the schema index names another count of schemas than it lists");
  m_schemas.clear();
  for (KaUInt32 i = 0; i < nameCount; ++i)
  {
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
    if (e.offset > data.size || kRecordHeadSize > end - start - std::min<std::size_t>(e.offset, end - start))
      damaged("a record head lies outside its segment");
    const std::size_t head = start + e.offset;
    Record rec;
    rec.schema = e.schema;
    rec.handle = r.u64(head + 8, "a record head");
    const std::size_t dataStart = (start + headCount[e.segment] * kRecordHeadSize + 15) / 16 * 16;
    const std::size_t where = dataStart + r.u32(head + 16, "a record head");
    const KaUInt32 size = r.u32(where, "a record's data");
    if (where + 4 > end || size > end - where - 4)
      damaged("a record's data runs past its segment");
    rec.data.assign(reinterpret_cast<const char*>(p + where + 4), size);
    m_records.push_back(std::move(rec));
  }
}

bool KaDwgDataStore::hasModelerData(KaUInt64 handle) const
{
  return modelerData(handle) != nullptr;
}

const KaDwgDataStore::Record* KaDwgDataStore::modelerData(KaUInt64 handle) const
{
  for (const Record& rec : m_records)
    if (rec.handle == handle && m_schemas[rec.schema] == "AcDb3DSolid_ASM_Data")
      return &rec;
  return nullptr;
}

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
    char handle[24];
    std::snprintf(handle, sizeof handle, "%llX", static_cast<unsigned long long>(rec.handle));
    g.addText(0, "ACDSRECORD");
    g.addInteger(90, rec.schema);
    g.addText(2, "AcDbDs::ID");
    g.addInteger(280, 10);
    g.addText(320, handle);
    g.addText(2, k.field);
    g.addInteger(280, 15);
    g.addInteger(94, static_cast<KaInt64>(rec.data.size()));
    for (std::size_t at = 0; at < rec.data.size(); at += kDxfChunk)
      g.addBytes(310, std::string_view(rec.data).substr(at, kDxfChunk));
  }
  return true;
}

void KaDwgDataStore::attach(KaDbDatabase* pDb, const std::vector<KaUInt8>& section,
                            const std::function<void(const KaString&)>& warn)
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
    KaDxfDrawingData* pData = KaDxfDrawingData::of(pDb);
    if (!pData)
      pData = KaDxfDrawingData::attachNew(pDb);
    KaDxfGroupList::Builder raw;
    raw.addBytes(310, std::string_view(reinterpret_cast<const char*>(section.data()), section.size()));
    pData->sections.push_back({kSectionName, raw.freeze()});
    KaDxfGroupList::Builder groups;
    std::string why;
    if (store.toDxf(groups, why))
      pData->sections.push_back({"ACDSDATA", groups.freeze()});
    else
      pData->dataStoreNote = why;
  }
  // Modeler entities whose data the store does not hold lose it.
  KaDbDatabaseFiling(pDb).forEachLiveStub([&](KaDbStub* pStub) {
    auto* pEntity = dynamic_cast<KaDbEntity*>(pStub->getObject().get());
    if (!pEntity)
      return;
    const KaRxClass* pClass = pEntity->isA();
    while (pClass && pClass->name() != L"AcDbModelerGeometry")
      pClass = pClass->myParent();
    const KaDbHandle handle = KaDbObjectId(pStub).getHandle();
    if (!pClass)
      return;
    if (const Record* pRecord = store.modelerData(static_cast<KaUInt64>(handle)))
    {
      // The entity takes its binary form, for versions that hold the text form.
      if (auto* pAsm = dynamic_cast<KaDbModelerAsmData*>(pEntity))
        pAsm->setAsmDataFromFile(reinterpret_cast<const KaUInt8*>(pRecord->data.data()), pRecord->data.size());
      return;
    }
    warn(pEntity->isA()->dxfName() + L" handle " + handle.ascii() +
         L": modeler data left out, the DWG file's data store section does not hold it");
  });
}

bool KaDwgDataStore::sectionFor(KaDbDatabase* pDb, int target, std::vector<KaUInt8>& section,
                                const std::function<void(const KaString&)>& warn)
{
  const KaDxfDrawingData* pData = KaDxfDrawingData::of(pDb);
  if (!pData)
    return false;
  const KaDxfDrawingData::Section* pRaw = nullptr;
  const KaDxfDrawingData::Section* pDxf = nullptr;
  for (const KaDxfDrawingData::Section& s : pData->sections)
  {
    if (s.name == kSectionName)
      pRaw = &s;
    else if (s.name == "ACDSDATA")
      pDxf = &s;
  }
  if (pRaw && target >= KaDb::kDHL_2013)
  {
    KaDxfGroupList::Cursor cursor(pRaw->groups);
    KaDxfGroupList::Group g;
    if (cursor.next(g))
    {
      section.assign(g.text.begin(), g.text.end());
      return true;
    }
  }
  if (pRaw)
    warn(KaString(L"Section ") + KaString(kSectionName) + L": left out, DWG " + KaDb::DwgVersionToStr(static_cast<KaDb::DwgVersion>(target)) +
         L" cannot hold it");
  else if (pDxf)
    warn(KaString(L"Section ACDSDATA: left out, ") +
         (target >= KaDb::kDHL_2013 ? KaString(L"the data store section of DWG is written only as a DWG file of 2013 or later gave it")
                                    : KaString(L"DWG ") + KaDb::DwgVersionToStr(static_cast<KaDb::DwgVersion>(target)) + L" cannot hold it"));
  return false;
}
