#include "KaDxfFileWriter.h"
#include "KaDwgDataStore.h"
#include "KaDbKindOf.h"
#include "KaClassSlotCache.h"
#include "KaDbDwgClassMap.h"
#include "KaDxfInFiler.h"
#include "KaDbBlockBegin.h"
#include "KaDbBlockEnd.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabase.h"
#include "KaDbObjectImpl.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDatabaseThumbnail.h"
#include "KaPngBitmap.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbDxfProxy.h"
#include "KaDbDxfRawEntity.h"
#include "KaDbDxfRawObject.h"
#include "KaDbEntityPaperSpaceScope.h"
#include "KaDbLayerTableRecordImpl.h"
#include "KaDbDwgRawObject.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbSymbolTableImpl.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbHeaderVariables.h"
#include "KaDbFilerController.h"
#include "KaDbHostAppServices.h"
#include "KaDbQuietOpen.h"
#include "KaDbQuietOrOpen.h"
#include "KaDbStub.h"
#include "KaDxfDrawingData.h"
#include "KaDxfGroupWriter.h"
#include "KaDxfHeader.h"
#include "KaDxfOutFiler.h"
#include "KaDxfR12Form.h"
#include "KaProxyClass.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
constexpr KaDb::DwgVersion kWritable[] = {KaDb::kDHL_R9,   KaDb::kDHL_R10,  KaDb::kDHL_R12,  KaDb::kDHL_R13,
                                          KaDb::kDHL_R14,  KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2007,
                                          KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018};

// Types of the R13 form that came after R13, with the version that brought them. Their carried
// objects become proxies in the versions before.
struct TypeVersion
{
  std::string_view name;
  std::string_view className;
  KaDb::DwgVersion first;
};
constexpr TypeVersion kNewerTypes[] = {
    {"LWPOLYLINE", "AcDbPolyline", KaDb::kDHL_R14},
    {"HATCH", "AcDbHatch", KaDb::kDHL_R14},
    {"IMAGE", "AcDbRasterImage", KaDb::kDHL_R14},
    {"IMAGEDEF", "AcDbRasterImageDef", KaDb::kDHL_R14},
    {"IMAGEDEF_REACTOR", "AcDbRasterImageDefReactor", KaDb::kDHL_R14},
    {"RASTERVARIABLES", "AcDbRasterVariables", KaDb::kDHL_R14},
    {"SPATIAL_FILTER", "AcDbSpatialFilter", KaDb::kDHL_R14},
    {"SPATIAL_INDEX", "AcDbSpatialIndex", KaDb::kDHL_R14},
    {"LAYER_INDEX", "AcDbLayerIndex", KaDb::kDHL_R14},
    {"IDBUFFER", "AcDbIdBuffer", KaDb::kDHL_R14},
    {"LAYER_FILTER", "AcDbLayerFilter", KaDb::kDHL_R14},
    {"OLE2FRAME", "AcDbOle2Frame", KaDb::kDHL_R14},
    {"LAYOUT", "AcDbLayout", KaDb::kDHL_2000},
    {"PLOTSETTINGS", "AcDbPlotSettings", KaDb::kDHL_2000},
    {"SORTENTSTABLE", "AcDbSortentsTable", KaDb::kDHL_2000},
    {"WIPEOUT", "AcDbWipeout", KaDb::kDHL_2000},
    {"WIPEOUTVARIABLES", "AcDbWipeoutVariables", KaDb::kDHL_2000},
    {"DIMASSOC", "AcDbDimAssoc", KaDb::kDHL_2000},
    {"ACAD_TABLE", "AcDbTable", KaDb::kDHL_2000},
    {"TABLESTYLE", "AcDbTableStyle", KaDb::kDHL_2004},
    {"FIELD", "AcDbField", KaDb::kDHL_2004},
    {"FIELDLIST", "AcDbFieldList", KaDb::kDHL_2004},
    {"ARC_DIMENSION", "AcDbArcDimension", KaDb::kDHL_2000},
    {"LARGE_RADIAL_DIMENSION", "AcDbRadialDimensionLarge", KaDb::kDHL_2000},
    {"MULTILEADER", "AcDbMLeader", KaDb::kDHL_2007},
    {"MLEADERSTYLE", "AcDbMLeaderStyle", KaDb::kDHL_2007},
    // Written natively into 2000 and 2004 files, as their writers do; what those cannot hold of a visual
    // style or a material is kept in round-trip records.
    {"VISUALSTYLE", "AcDbVisualStyle", KaDb::kDHL_2000},
    {"MATERIAL", "AcDbMaterial", KaDb::kDHL_2000},
    {"SCALE", "AcDbScale", KaDb::kDHL_2000},
    {"SUN", "AcDbSun", KaDb::kDHL_2007},
    {"LIGHT", "AcDbLight", KaDb::kDHL_2007},
    {"HELIX", "AcDbHelix", KaDb::kDHL_2007},
    {"SURFACE", "AcDbSurface", KaDb::kDHL_2007},
    {"PLANESURFACE", "AcDbPlaneSurface", KaDb::kDHL_2007},
    {"EXTRUDEDSURFACE", "AcDbExtrudedSurface", KaDb::kDHL_2007},
    {"REVOLVEDSURFACE", "AcDbRevolvedSurface", KaDb::kDHL_2007},
    {"SWEPTSURFACE", "AcDbSweptSurface", KaDb::kDHL_2007},
    {"LOFTEDSURFACE", "AcDbLoftedSurface", KaDb::kDHL_2007},
    {"SECTIONOBJECT", "AcDbSection", KaDb::kDHL_2007},
    {"SECTIONMANAGER", "AcDbSectionManager", KaDb::kDHL_2007},
    {"SECTIONSETTINGS", "AcDbSectionSettings", KaDb::kDHL_2007},
    {"CELLSTYLEMAP", "AcDbCellStyleMap", KaDb::kDHL_2007},
    {"TABLEGEOMETRY", "AcDbTableGeometry", KaDb::kDHL_2007},
    {"TABLECONTENT", "AcDbTableContent", KaDb::kDHL_2007},
    {"DWFUNDERLAY", "AcDbDwfReference", KaDb::kDHL_2007},
    {"DWFDEFINITION", "AcDbDwfDefinition", KaDb::kDHL_2007},
    {"DGNUNDERLAY", "AcDbDgnReference", KaDb::kDHL_2007},
    {"DGNDEFINITION", "AcDbDgnDefinition", KaDb::kDHL_2007},
    {"MESH", "AcDbSubDMesh", KaDb::kDHL_2010},
    {"NURBSURFACE", "AcDbNurbSurface", KaDb::kDHL_2010},
    {"PDFUNDERLAY", "AcDbPdfReference", KaDb::kDHL_2010},
    {"PDFDEFINITION", "AcDbPdfDefinition", KaDb::kDHL_2010},
    {"GEODATA", "AcDbGeoData", KaDb::kDHL_2007},
    {"ACDBSECTIONVIEWSTYLE", "AcDbSectionViewStyle", KaDb::kDHL_2013},
    {"ACDBDETAILVIEWSTYLE", "AcDbDetailViewStyle", KaDb::kDHL_2013},
};

const TypeVersion* newerType(std::string_view type)
{
  for (const TypeVersion& t : kNewerTypes)
    if (t.name == type)
      return &t;
  return nullptr;
}

KaDb::DwgVersion firstVersionOf(std::string_view type)
{
  const TypeVersion* p = newerType(type);
  return p ? p->first : KaDb::kDHL_R13;
}

std::string utf8Of(const KaString& s)
{
  std::string out;
  KaDxfCodePage::fromKaString(s, out);
  return out;
}

} // namespace

bool KaDxfFileWriter::isWritableVersion(KaDb::DwgVersion version)
{
  return std::find(std::begin(kWritable), std::end(kWritable), version) != std::end(kWritable);
}

KaDxfFileWriter::KaDxfFileWriter(KaDbDatabase* pDb, KaStreamBuf* pStream, bool binary, KaDb::DwgVersion version,
                                 int precision, KaDbFilerController* pController)
    : m_pDb(pDb), m_pStream(pStream), m_binary(binary), m_version(version), m_precision(precision),
      m_pController(pController)
{
  if (!pDb || !pStream)
    throw KaError(eNullObjectPointer);
  if (!isWritableVersion(version))
    throw KaError(eInvalidFileVersion, KaString().format(L"DXF files are not written in version %d", version));
}

KaDxfFileWriter::~KaDxfFileWriter() = default;

void KaDxfFileWriter::warn(const KaString& text)
{
  if (KaDbHostAppServices* pHost = m_pDb->appServices())
    pHost->warning(text);
}

KaUInt64 KaDxfFileWriter::Entry::handle() const
{
  return static_cast<KaUInt64>(pStub->getHandle());
}

void KaDxfFileWriter::warnObject(std::string_view type, KaUInt64 handle, std::string_view what)
{
  char text[24];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(handle));
  std::string line(type);
  line.append(" handle ").append(text).append(": ").append(what);
  warn(KaDxfCodePage::toKaString(line));
}

void KaDxfFileWriter::leaveOut(std::string_view type, KaUInt64 handle)
{
  ++m_leftOut[std::string(type)];
  warnObject(type, handle, "left out, " + m_target + " cannot hold it");
}

void KaDxfFileWriter::warnDropped(std::string_view type, KaUInt64 handle, const std::vector<int>& codes)
{
  if (codes.empty())
    return;
  std::string what = codes.size() == 1 ? "group " : "groups ";
  for (std::size_t i = 0; i < codes.size(); ++i)
    what.append(i ? ", " : "").append(std::to_string(codes[i]));
  what.append(" left out, ").append(m_target).append(codes.size() == 1 ? " cannot hold it" : " cannot hold them");
  warnObject(type, handle, what);
}

std::string KaDxfFileWriter::uniqueBlockName(std::string name)
{
  auto upper = [](std::string s) {
    for (char& ch : s)
      ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
  };
  const std::string base = name;
  for (int n = 1; m_blockNames.count(upper(name)); ++n)
    name = base + "_" + std::to_string(n);
  m_blockNames.insert(upper(name));
  return name;
}

KaDxfGroupList KaDxfFileWriter::orderedR12Groups(KaDbDxfRawObject* pRaw, const Entry& e, KaDxfGroupList::Builder& scratch)
{
  scratch.clear();
  std::vector<int> supplied;
  if (e.section == KaDbDxfRawObject::kObjects || !KaDxfR12Form::orderPoints(pRaw->groups(), scratch, supplied))
    return KaDxfGroupList();
  for (int code : supplied)
    warnObject(pRaw->dxfName(), e.handle(),
               "group " + std::to_string(code) + " missing, written as 0.0 as the drawing's version implied");
  return KaDxfGroupList::view(scratch.bytes().data(), scratch.bytes().size(), scratch.count());
}

void KaDxfFileWriter::beginSection(const char* name)
{
  m_pWriter->writeString(0, "SECTION");
  m_pWriter->writeString(2, name);
}

void KaDxfFileWriter::endSection()
{
  m_pWriter->writeString(0, "ENDSEC");
}

void KaDxfFileWriter::emit(const KaDxfGroupList& groups, int handleCode, KaUInt64 handle)
{
  KaDxfGroupList::Cursor c(groups);
  emitFrom(c, handleCode, handle);
}

void KaDxfFileWriter::emitFrom(KaDxfGroupList::Cursor& c, int handleCode, KaUInt64 handle)
{
  KaDxfGroupList::Group g;
  while (c.next(g))
  {
    if (g.code == handleCode && g.kind == KaDxfGroupKind::kString)
    {
      m_pWriter->writeHandle(g.code, handle);
      handleCode = INT_MIN; // only the first one is the object's own
    }
    else
      emitGroup(g);
  }
}

void KaDxfFileWriter::emitGroup(const KaDxfGroupList::Group& g)
{
  switch (g.kind)
  {
  case KaDxfGroupKind::kString:
    if (m_codePage.isUtf8())
      m_pWriter->writeString(g.code, g.text);
    else
    {
      m_codePage.fromUtf8(g.text, m_text);
      m_pWriter->writeString(g.code, m_text);
    }
    break;
  case KaDxfGroupKind::kBinary:
    m_pWriter->writeBinary(g.code, g.text);
    break;
  case KaDxfGroupKind::kReal:
    m_pWriter->writeReal(g.code, g.real);
    break;
  default:
    m_pWriter->writeInteger(g.code, g.integer);
    break;
  }
}

void KaDxfFileWriter::emitWithHandles(const KaDxfGroupList& groups, KaUInt64 own)
{
  KaDxfGroupList::Cursor c(groups);
  KaDxfGroupList::Group g;
  bool first = true, wants = false;
  while (c.next(g))
  {
    if (wants && g.code != 5)
      m_pWriter->writeHandle(5, first ? own : m_nextMadeUp++);
    if (wants)
      first = false;
    wants = g.code == 0;
    emitGroup(g);
  }
  if (wants)
    m_pWriter->writeHandle(5, first ? own : m_nextMadeUp++);
}

KaUInt64 KaDxfFileWriter::countMadeUpRecords()
{
  KaUInt64 count = 0;
  KaDxfGroupList::Builder captured;
  KaDxfGroupWriter capture(&captured);
  KaDxfOutFiler look(m_pDb, m_version, &capture, &m_codePage);
  look.setLookOnly();
  look.setRecordHandles(&count);
  for (const Entry& e : m_entries)
  {
    if (e.section != KaDbDxfRawObject::kBlocks && e.section != KaDbDxfRawObject::kEntities)
      continue;
    if (KaDbDxfRawObject* pRaw = rawOf(e))
    {
      // A light polyline of a newer file becomes a POLYLINE with a VERTEX a point and its SEQEND.
      if (!pRaw->isR12Form() && pRaw->dxfName() == "LWPOLYLINE")
      {
        KaDxfGroupList::Cursor c(pRaw->groups());
        KaDxfGroupList::Group g;
        ++count;
        while (c.next(g))
          count += g.code == 10;
      }
      continue;
    }
    // Only an object written in another type's form makes records up: the records it writes are counted.
    const KaDbQuietOrOpen pObject(e.pStub, KaDb::kForRead);
    if (pObject.isNull())
      continue;
    KaRxClass* pClass = pObject->isA();
    KaRxClass* pSaveAs = pObject->saveAsClass(pClass);
    if (!pSaveAs || pSaveAs == pClass)
      continue;
    captured.clear();
    pObject->dxfOutFields_R12(&look);
    look.endRecord();
  }
  return count;
}

void KaDxfFileWriter::write()
{
  m_pData = KaDxfDrawingData::of(m_pDb);
  const KaCodePageId codePage = KaDbDatabaseFiling(m_pDb).codePage();
  // Binary files of R12 and before have one-byte codes.
  m_pWriter = std::make_unique<KaDxfGroupWriter>(m_pStream, m_binary, m_version > KaDb::kDHL_R12);
  m_pWriter->setWriteBehind(true); // the write ends with flush(), which tells a failure of the last buffers
  m_pWriter->setPrecision(m_precision);
  m_versionName = utf8Of(KaDb::DwgVersionToStr(m_version));
  m_target = (m_namedAsDwg ? "DWG " : "DXF ") + m_versionName;
  if (m_version > KaDb::kDHL_2004)
    m_codePage.setUtf8();
  else
    m_codePage.setCodePage(codePage > 0 ? codePage : 30);

  collectObjects();
  planUpgrade();
  writeHeader();
  if (m_version > KaDb::kDHL_R12)
    writeClasses();
  writeObjects();
  bool dataSection = false;
  const auto warnLine = [this](const KaString& text) { warn(text); };
  if (m_pData)
  {
    const bool sourceR12 = m_pData->fileVersion != KaDb::kDHL_Unknown && m_pData->fileVersion <= KaDb::kDHL_R12;
    for (const KaDxfDrawingData::Section& s : m_pData->sections)
    {
      bool fits = ((m_version <= KaDb::kDHL_R12) == sourceR12);
      if (s.name == "ACDSDATA")
        dataSection = fits = m_version >= KaDb::kDHL_2013;
      else if (s.name == KaDwgDataStore::kSectionName)
      {
        // A DWG file's data store as read: DXF gets its ACDSDATA form, when one could be made.
        if (!m_pData->dataStoreNote.empty())
          warn(KaDxfCodePage::toKaString("Section " + s.name + ": left out, " +
                                         (m_version >= KaDb::kDHL_2013 ? m_pData->dataStoreNote
                                                                       : m_target + " cannot hold it")));
        continue;
      }
      if (!fits)
      {
        warn(KaDxfCodePage::toKaString("Section " + s.name + ": left out, " + m_target + " cannot hold it"));
        continue;
      }
      beginSection(s.name.c_str());
      // Modeler data of older files' text form joins the drawing's own.
      if (KaDxfGroupList::Builder joined; s.name == "ACDSDATA" && KaDwgDataStore::dxfSectionFor(m_pDb, &s.groups, joined, warnLine))
        emitBuilder(joined);
      else
        emit(s.groups);
      endSection();
    }
  }
  if (KaDxfGroupList::Builder own; m_version >= KaDb::kDHL_2013 && !dataSection && KaDwgDataStore::dxfSectionFor(m_pDb, nullptr, own, warnLine))
  {
    beginSection("ACDSDATA");
    emitBuilder(own);
    endSection();
  }
  writeThumbnail();
  m_pWriter->writeString(0, "EOF");
  m_pWriter->flush();
}

void KaDxfFileWriter::writeHeader()
{
  const KaCodePageId codePage = KaDbDatabaseFiling(m_pDb).codePage();
  beginSection("HEADER");
  m_pWriter->writeString(9, "$ACADVER");
  m_pWriter->writeString(1, utf8Of(KaDb::DwgVersionToStr(m_version)));
  KaDxfGroupList::Builder b;
  auto writeCodePage = [&] {
    m_pWriter->writeString(9, "$DWGCODEPAGE");
    m_pWriter->writeString(3, KaDxfCodePage::dxfNameOf(codePage));
  };
  // R11 and R12 files name their handles on: entities written through their classes carry them.
  const bool handling = m_version > KaDb::kDHL_R10 && m_version <= KaDb::kDHL_R12;
  bool handlingGiven = false; // the file's $HANDLING, which goes with the seed
  auto writeHandseed = [&] {
    if (handling)
    {
      m_pWriter->writeString(9, "$HANDLING");
      m_pWriter->writeInteger(70, 1);
    }
    m_pWriter->writeString(9, "$HANDSEED");
    KaUInt64 seed = std::max<KaUInt64>(static_cast<KaUInt64>(m_pDb->handseed()), m_handseed);
    if (m_version <= KaDb::kDHL_R12)
    {
      // R12 files give handles to entities only: the seed follows them (and the file's), so the block
      // table a drawing of R12 gets when read does not move it on each round.
      KaUInt64 used = 0;
      for (const Entry& e : m_entries)
      {
        if ((e.section != KaDbDxfRawObject::kBlocks && e.section != KaDbDxfRawObject::kEntities) ||
            (!handling && rawOf(e) && !rawOf(e)->hasHandle()))
          continue;
        used = std::max(used, e.handle());
      }
      KaUInt64 given = 0;
      if (m_pData)
        for (const KaDxfDrawingData::HeaderItem& item : m_pData->header)
          if (item.name == "HANDSEED")
            given = static_cast<KaUInt64>(KaDxfInFiler::parseHandle(item.groups.firstText(5)));
      if (m_pDb->originalFileVersion() <= KaDb::kDHL_R12)
        seed = std::max(used + 1, given);
    }
    if (handling)
    {
      m_recordHandles = true;
      m_nextMadeUp = seed;
      seed += countMadeUpRecords();
      m_madeUpEnd = seed;
    }
    m_pWriter->writeHandle(5, seed);
  };
  // Variables the file had are named below when left out; those it lacked go unnamed.
  const bool fromFile = m_pData && !m_pData->header.empty();
  std::set<std::string, std::less<>> written{"ACADVER", "DWGCODEPAGE", "HANDSEED"};
  if (fromFile)
  {
    bool codePageDone = false;
    bool handseedDone = false;
    for (const KaDxfDrawingData::HeaderItem& item : m_pData->header)
    {
      if (item.name == "ACADVER")
        continue;
      if (m_completeHeader)
        written.insert(item.name);
      // Variables the version does not hold are left out; its readers do not know them.
      if (!KaDxfHeader::holds(item.name, m_version))
      {
        warn(KaDxfCodePage::toKaString("$" + item.name + ": left out, " + m_target + " cannot hold it"));
        continue;
      }
      if (item.name == "DWGCODEPAGE")
      {
        writeCodePage();
        codePageDone = true;
        continue;
      }
      if (item.name == "HANDLING" && handling)
      {
        handlingGiven = true;
        continue;
      }
      if (item.name == "HANDSEED")
      {
        writeHandseed();
        handseedDone = true;
        continue;
      }
      m_pWriter->writeString(9, "$" + item.name);
      b.clear();
      if (KaDxfHeader::save(m_pDb, item.name, item.groups, b))
        emitHeaderValue(item.name, b.freeze());
      else
        emitHeaderValue(item.name, item.groups);
    }
    if (!codePageDone)
      writeCodePage();
    // Objects written through their classes carry handles from R11 on: readers that give handles to the
    // others need to know where the free ones begin.
    if (!handseedDone && m_version > KaDb::kDHL_R10 && (m_hasBuilt || handlingGiven))
      writeHandseed();
  }
  if (!fromFile || m_completeHeader)
  {
    // A drawing with no file form (or one a file of fixed layout completes): the variables of DXF files
    // that the database keeps, in file order.
    KaDxfHeader::forEachFileVariable([&](std::string_view name, int firstVersion, const KaDxfGroupList::Builder& form) {
      if (fromFile && written.find(name) != written.end())
        return;
      if (firstVersion > m_version)
      {
        // One newer than the drawing's own file holds its default only: nothing of the drawing is lost.
        if (!fromFile && KaDxfHeader::isKept(name) && firstVersion <= m_pDb->originalFileVersion())
          warn(KaDxfCodePage::toKaString("$" + std::string(name) + ": left out, " + m_target +
                                         " cannot hold it"));
        return;
      }
      if (name == "DWGCODEPAGE")
        writeCodePage();
      else if (name == "HANDSEED")
        writeHandseed();
      else if (KaDxfHeader::isKept(name))
      {
        b.clear();
        KaDxfHeader::save(m_pDb, name, KaDxfGroupList::view(form.bytes().data(), form.bytes().size(), form.count()), b);
        m_pWriter->writeString(9, "$" + std::string(name));
        emitHeaderValue(name, b.freeze());
      }
    });
  }
  endSection();
}

// Files before R10 give the drawing's base and extents in the plane.
void KaDxfFileWriter::emitHeaderValue(std::string_view name, const KaDxfGroupList& groups)
{
  if (m_version >= KaDb::kDHL_R10 || (name != "INSBASE" && name != "EXTMIN" && name != "EXTMAX"))
  {
    emit(groups);
    return;
  }
  KaDxfGroupList::Builder plane;
  KaDxfGroupList::Cursor c(groups);
  KaDxfGroupList::Group g;
  while (c.next(g))
  {
    if (g.code != 30)
      plane.add(g);
    else if (g.real != 0.0)
    {
      char z[32];
      std::snprintf(z, sizeof z, "%.17g", g.real);
      warn(KaDxfCodePage::toKaString("$" + std::string(name) + ": Z " + z + " left out, " + m_target +
                                     " holds a point in the plane"));
    }
  }
  emit(plane.freeze());
}

void KaDxfFileWriter::writeClasses()
{
  const KaDbDatabaseFiling classes(m_pDb);
  beginSection("CLASSES");
  const KaUInt32 n = classes.classCount();
  int number = 500;
  std::set<const KaRxClass*> listed;
  std::vector<KaRxClass*> records;
  for (KaUInt32 i = 0; i < n; ++i)
  {
    auto* pClass = dynamic_cast<KaRxClass*>(classes.classAt(i).get());
    // Proxies are files' own types, listed by no class record.
    if (!pClass || KaDbDxfProxy::isProxyClass(pClass))
      continue;
    records.push_back(pClass);
    listed.insert(pClass);
  }
  // Built objects of classes the drawing's list lacks (a drawing made in code lists none) still need
  // their records, with the count of their objects; the fixed DWG types have none.
  std::vector<std::pair<KaRxClass*, std::size_t>> unlisted;
  // The place of the class in unlisted, or kSkip: the answer of the first object of a class holds for all.
  constexpr std::size_t kSkip = SIZE_MAX;
  const auto placeOf = [&](KaRxClass* pClass) {
    if (!pClass || listed.count(pClass) || KaDbDwgClassMap::has(pClass) || KaDbDxfProxy::isProxyClass(pClass))
      return kSkip;
    auto it = std::find_if(unlisted.begin(), unlisted.end(), [&](const auto& u) { return u.first == pClass; });
    if (it != unlisted.end())
      return static_cast<std::size_t>(it - unlisted.begin());
    const std::string type = utf8Of(pClass->dxfName());
    if (type.empty() || firstVersionOf(type) > m_version || KaDbDxfProxy::classNumberOfDxfName(m_pDb, type) >= 0)
    {
      listed.insert(pClass);
      return kSkip;
    }
    unlisted.emplace_back(pClass, 0);
    return unlisted.size() - 1;
  };
  // The classes of carried objects that become proxies, when the drawing lists none of them: the
  // proxies name their class by its number here.
  std::map<std::string_view, std::pair<bool, std::size_t>> added; // entity?, objects
  auto needsRecord = [&](std::string_view type) {
    return !type.empty() && firstVersionOf(type) > m_version && type != "LAYOUT" &&
           KaDbDxfProxy::classNumberOfDxfName(m_pDb, type) < 0;
  };
  // Asked once a class: the type of its objects when they need a record here, else empty. The map
  // keeps the names the records refer to.
  std::unordered_map<const KaRxClass*, std::string> builtTypes;
  const auto typeOf = [&](const KaRxClass* pClass) -> const std::string& {
    auto [at, isNew] = builtTypes.try_emplace(pClass);
    if (isNew)
    {
      at->second = utf8Of(pClass->dxfName());
      if (!needsRecord(at->second))
        at->second.clear();
    }
    return at->second;
  };
  // Both answers by class, asked once a class: its place in unlisted and its objects' type here when they
  // are KaDbObjects (a null type else). One walk over the objects gathers both.
  struct ClassAnswer
  {
    std::size_t place = kSkip;
    const std::string* pType = nullptr;
  };
  KaClassSlotCache<ClassAnswer> known;
  const bool objectClassKnown = KaDbObject::desc() != nullptr;
  for (const Entry& e : m_entries)
  {
    std::string_view type;
    if (const KaDbDxfRawObject* pRaw = rawOf(e))
    {
      if (pRaw->isR12Form())
        continue;
      type = pRaw->dxfName();
    }
    else
    {
      if (e.section == KaDbDxfRawObject::kTables)
        continue;
      // Only the class is asked: the object is looked at in place, not opened.
      const KaDbObjectId id(e.pStub);
      if (id.isErased())
        continue;
      KaRxObject* pInPlace = e.pStub->getObject().get();
      KaRxClass* pClass = pInPlace ? pInPlace->isA() : nullptr;
      ClassAnswer answer;
      if (!objectClassKnown || !pClass)
      {
        auto* pObject = kaDbKindOf<KaDbObject>(pInPlace);
        answer.place = placeOf(pObject ? pObject->isA() : nullptr);
      }
      else // whether the object is a KaDbObject is its class's answer too
        answer = known.of(pClass, [&] {
          return pClass->isDerivedFrom(KaDbObject::desc()) ? ClassAnswer{placeOf(pClass), &typeOf(pClass)}
                                                           : ClassAnswer{};
        });
      if (answer.place != kSkip)
        ++unlisted[answer.place].second;
      if (answer.pType)
        type = *answer.pType;
      else
      {
        KaRxClass* pObjectClass = nullptr;
        if (const auto* pObjectInPlace = kaDbKindOf<KaDbObject>(pInPlace))
          pObjectClass = pObjectInPlace->isA();
        else if (KaDbObjectPtr pObject = id.openObject(KaDb::kForRead); !pObject.isNull())
          pObjectClass = pObject->isA();
        if (!pObjectClass)
          continue;
        type = typeOf(pObjectClass);
      }
    }
    if (!needsRecord(type))
      continue;
    auto& [entity, count] = added[type];
    entity = e.section == KaDbDxfRawObject::kEntities || e.section == KaDbDxfRawObject::kBlocks;
    ++count;
  }
  // A file may list a built class under another DXF name (DATATABLE for ACDBDATATABLE): its record then goes
  // by the name the objects are written with, once.
  std::map<const KaRxClass*, std::pair<KaRxClass*, std::size_t>> renamed; // the file's record: built class, objects
  for (auto it = unlisted.begin(); it != unlisted.end();)
  {
    const auto same = std::find_if(records.begin(), records.end(), [&](const KaRxClass* pRecord) {
      return dynamic_cast<const KaProxyClass*>(pRecord) && pRecord->name() == it->first->name() &&
             !renamed.count(pRecord);
    });
    if (same == records.end())
    {
      ++it;
      continue;
    }
    renamed[*same] = *it;
    it = unlisted.erase(it);
  }
  for (KaRxClass* pClass : records)
  {
    const auto* pProxy = dynamic_cast<const KaProxyClass*>(pClass);
    const int item = pProxy ? pProxy->getItemClassId() : KaProxyClass::itemClassIdOf(pClass);
    const auto built = renamed.find(pClass);
    const bool isRenamed = built != renamed.end();
    m_pWriter->writeString(0, "CLASS");
    m_pWriter->writeString(1, utf8Of(isRenamed ? built->second.first->dxfName() : pClass->dxfName()));
    m_pWriter->writeString(2, utf8Of(pClass->name()));
    m_codePage.fromUtf8(utf8Of(pClass->appName()), m_text);
    m_pWriter->writeString(3, m_text);
    m_pWriter->writeInteger(90, pClass->proxyFlags());
    if (m_version >= KaDb::kDHL_2004)
      m_pWriter->writeInteger(91, isRenamed ? static_cast<KaInt64>(built->second.second)
                                            : pProxy ? static_cast<KaInt64>(pProxy->numObjects()) : 0);
    m_pWriter->writeInteger(280, pProxy && pProxy->wasAProxy() && !isRenamed ? 1 : 0);
    m_pWriter->writeInteger(281, item == 498 ? 1 : 0);
    ++number;
  }
  for (const auto& [pClass, count] : unlisted)
  {
    m_pWriter->writeString(0, "CLASS");
    m_pWriter->writeString(1, utf8Of(pClass->dxfName()));
    m_pWriter->writeString(2, utf8Of(pClass->name()));
    m_codePage.fromUtf8(utf8Of(pClass->appName()), m_text);
    m_pWriter->writeString(3, m_text);
    m_pWriter->writeInteger(90, pClass->proxyFlags());
    if (m_version >= KaDb::kDHL_2004)
      m_pWriter->writeInteger(91, static_cast<KaInt64>(count));
    m_pWriter->writeInteger(280, 0);
    m_pWriter->writeInteger(281, KaProxyClass::itemClassIdOf(pClass) == 498 ? 1 : 0);
    ++number;
  }
  for (const auto& [name, info] : added)
  {
    const TypeVersion* pType = newerType(name);
    m_pWriter->writeString(0, "CLASS");
    m_pWriter->writeString(1, name);
    m_pWriter->writeString(2, pType->className);
    m_pWriter->writeString(3, "ObjectDBX Classes");
    m_pWriter->writeInteger(90, 0);
    if (m_version >= KaDb::kDHL_2004)
      m_pWriter->writeInteger(91, static_cast<KaInt64>(info.second));
    m_pWriter->writeInteger(280, 1); // its objects are proxies
    m_pWriter->writeInteger(281, info.first ? 1 : 0);
    m_addedClasses.emplace(std::string(name), number++);
  }
  endSection();
}

void KaDxfFileWriter::collectObjects()
{
  m_entries.clear();
  m_carriedEntities.clear();
  m_carried.clear();
  m_leftOutStubs.clear();
  m_entries.reserve(static_cast<std::size_t>(m_pDb->approxNumObjects()));
  // What the walk does with an object hangs on its class alone: the class checks are made once a class,
  // not six times an object. Classes not registered yet are asked of each object, as kaDbKindOf does.
  enum class Kind : KaUInt8
  {
    kNone, // not an object of the drawing's: nothing to write
    kRawObject,
    kRawEntity,
    kDwgRaw,
    kVx,
    kRecord,
    kBlockRecord,
    kTable,
    kBuilt,
  };
  const auto kindOf = [](KaRxObject* pObject) {
    if (kaDbKindOf<KaDbDxfRawEntity>(pObject))
      return Kind::kRawEntity;
    if (kaDbKindOf<KaDbDxfRawObject>(pObject))
      return Kind::kRawObject;
    if (kaDbKindOf<KaDbDwgRawObject>(pObject))
      return Kind::kDwgRaw;
    auto* pBuilt = kaDbKindOf<KaDbObject>(pObject);
    if (!pBuilt)
      return Kind::kNone;
    const KaRxClass* pClass = pBuilt->isA();
    if (pClass->name() == L"AcDbVXTable" || pClass->name() == L"AcDbVXTableRecord")
      return Kind::kVx;
    if (pBuilt->isKindOf(KaDbSymbolTableRecord::desc()))
      return kaDbKindOf<KaDbBlockTableRecord>(pBuilt) ? Kind::kBlockRecord : Kind::kRecord;
    return pBuilt->isKindOf(KaDbSymbolTable::desc()) ? Kind::kTable : Kind::kBuilt;
  };
  const bool classesKnown = KaDbDxfRawEntity::desc() && KaDbDxfRawObject::desc() && KaDbDwgRawObject::desc() &&
                            KaDbObject::desc() && KaDbBlockTableRecord::desc();
  KaClassSlotCache<Kind> known;
  const auto kindOfCached = [&](KaRxObject* pObject) {
    return classesKnown ? known.of(pObject->isA(), [&] { return kindOf(pObject); }) : kindOf(pObject);
  };
  // Handles come rising, as the places are kept: each lookup goes on from the last.
  KaDxfDrawingData::Ordinals::Cursor ordinals =
      m_pData ? KaDxfDrawingData::Ordinals::Cursor(m_pData->ordinals) : KaDxfDrawingData::Ordinals::Cursor();
  KaDbDatabaseFiling(m_pDb).forEachLiveStub([&](KaDbStub* pStub) {
    KaRxObject* pObject = pStub->getObject().get();
    if (!pObject || pObject == m_pDb)
      return;
    // A save gathers its ownership marks afresh.
    pStub->setFlags(kStubOwnershipChecked | kStubHardReferenced, false);
    // Read in place unless the stub is redirected (the id's handle then).
    const KaUInt64 handle = static_cast<KaUInt64>(pStub->isSet(kStubRedirected) ? KaDbObjectId(pStub).getHandle()
                                                                                 : pStub->getHandle());
    const Kind kind = kindOfCached(pObject);
    KaDbDxfRawObject* pCarried = kind == Kind::kRawObject ? static_cast<KaDbDxfRawObject*>(pObject) : nullptr;
    if (pCarried && pCarried->isCopy())
    {
      // A copy names its owner and the objects it refers to as they are in this drawing.
      const KaDbObjectPtr pOpen = KaDbObjectId(pStub).openObject(KaDb::kForRead);
      m_carriedEntities.push_back(static_cast<KaDbDxfRawObject*>(pOpen.get())->carried());
      pCarried = m_carriedEntities.back().get();
    }
    if (kind == Kind::kRawEntity)
    {
      // Written as carried groups, its common part as the entity base has it now.
      const KaDbObjectPtr pOpen = KaDbObjectId(pStub).openObject(KaDb::kForRead);
      m_carriedEntities.push_back(static_cast<KaDbDxfRawEntity*>(pOpen.get())->carried(m_version));
      pCarried = m_carriedEntities.back().get();
    }
    if (auto* pRaw = pCarried)
    {
      if (pRaw->section() == KaDbDxfRawObject::kBlocks && pRaw->dxfName() == "BLOCK")
      {
        std::string name(pRaw->groups().firstText(2));
        for (char& ch : name)
          ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        m_blockNames.insert(name);
      }
      m_carried.push_back(pRaw);
      if (m_carried.size() >= (std::size_t(1) << 29))
        throw KaError(eOutOfMemory, KaString(L"too many carried objects for one DXF file"));
      m_entries.push_back({pStub, pRaw->ordinal(), pRaw->section(), 0, static_cast<KaUInt32>(m_carried.size())});
      m_hasR12Form = m_hasR12Form || pRaw->isR12Form();
    }
    else if (kind == Kind::kDwgRaw)
    {
      warnObject(static_cast<KaDbDwgRawObject*>(pObject)->dxfName(), handle,
                 "left out, carried as DWG data, which DXF cannot hold until its class is built");
      m_leftOutStubs.insert(pStub);
    }
    else if (kind == Kind::kVx)
    {
      auto* pBuilt = static_cast<KaDbObject*>(pObject);
      // An empty table loses nothing: a load makes it again.
      const KaDbObjectPtr pOpen = KaDbObjectId(pStub).openObject(KaDb::kForRead);
      const auto* pTable = dynamic_cast<const KaDbSymbolTable*>(pOpen.get());
      if (pTable && pTable->newIterator()->done())
        return;
      warnObject(pBuilt->isA()->name() == L"AcDbVXTable" ? "TABLE" : "VX_TABLE_RECORD", handle,
                 "left out, DXF has no VX table (a DWG table of the viewport entities)");
    }
    else if (kind == Kind::kRecord || kind == Kind::kBlockRecord)
    {
      auto* pBuilt = static_cast<KaDbObject*>(pObject);
      // Records are written by their tables; one outside any table has nowhere to go.
      if (kind == Kind::kBlockRecord)
      {
        std::string name =
            utf8Of(KaDbBlockTableRecordImpl::getImpl(static_cast<KaDbBlockTableRecord*>(pBuilt))->getName());
        for (char& ch : name)
          ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        m_blockNames.insert(name);
      }
      KaDbStub* pOwner = pStub->owner();
      KaRxObject* pTable = pOwner ? pOwner->getObject().get() : nullptr;
      if (!pTable || !pTable->isKindOf(KaDbSymbolTable::desc()))
        warnObject(utf8Of(pBuilt->isA()->dxfName()), handle, "left out, it belongs to no table");
    }
    else if (kind == Kind::kTable || kind == Kind::kBuilt)
    {
      auto* pBuilt = static_cast<KaDbObject*>(pObject);
      const bool table = kind == Kind::kTable;
      const KaUInt32 ordinal = ordinals.seek(handle); // kNone (the largest) when the file gave none
      // Entities go with the blocks that own them (orderByBlocks); one that no block reaches stays in the
      // section it was read from, a made one goes to ENTITIES, or to OBJECTS when an object other than a
      // block or an entity (a dictionary) owns it.
      KaUInt8 section = table ? KaDbDxfRawObject::kTables : KaDbDxfRawObject::kObjects;
      if (!table && KaDbObjectImpl::getImpl(pBuilt)->isEntity())
      {
        section = KaDbDxfRawObject::kEntities;
        const int at = m_pData ? m_pData->entitySections.of(ordinal) : -1;
        if (at >= 0)
          section = static_cast<KaUInt8>(at);
        else if (KaDbStub* pOwner = pStub->owner())
        {
          const KaDbObjectPtr pOwnerObject = KaDbObjectId(pOwner).openObject(KaDb::kForRead, true);
          if (!pOwnerObject.isNull() && !pOwnerObject->isKindOf(KaDbBlockTableRecord::desc()) &&
              !KaDbObjectImpl::getImpl(pOwnerObject.get())->isEntity())
            section = KaDbDxfRawObject::kObjects;
        }
      }
      m_entries.push_back({pStub, ordinal, section, 0, 0});
      m_hasBuilt = m_hasBuilt || !table;
    }
  });
  // Readers take the first dictionary of OBJECTS for the root: a drawing read from DWG may hold others
  // before it in its file.
  const KaUInt64 root = static_cast<KaUInt64>(m_pDb->getNamedObjectsDictionaryId().getHandle());
  const auto before = [root](const Entry& a, const Entry& b) {
    if (a.section != b.section)
      return a.section < b.section;
    if (a.section == KaDbDxfRawObject::kObjects && root && (a.handle() == root) != (b.handle() == root))
      return a.handle() == root;
    if (a.ordinal != b.ordinal)
      return a.ordinal < b.ordinal;
    return a.handle() < b.handle();
  };
  // The entries came in handle order, and within a section the file's order mostly is handle order: the
  // sections are parted keeping that order (in place, through each entry's new place), and a section is
  // sorted only when it is not in order yet.
  constexpr std::size_t kSections = 4;
  std::size_t starts[kSections + 1] = {};
  for (const Entry& e : m_entries)
    ++starts[std::min<std::size_t>(e.section, kSections - 1) + 1];
  for (std::size_t i = 1; i <= kSections; ++i)
    starts[i] += starts[i - 1];
  {
    std::vector<KaUInt32> places(m_entries.size());
    std::size_t next[kSections];
    std::copy(starts, starts + kSections, next);
    for (std::size_t i = 0; i < m_entries.size(); ++i)
      places[i] = static_cast<KaUInt32>(next[std::min<std::size_t>(m_entries[i].section, kSections - 1)]++);
    for (std::size_t i = 0; i < m_entries.size(); ++i)
      while (places[i] != i)
      {
        const KaUInt32 to = places[i];
        std::swap(m_entries[i], m_entries[to]);
        std::swap(places[i], places[to]);
      }
  }
  for (std::size_t i = 0; i < kSections; ++i)
  {
    const auto first = m_entries.begin() + static_cast<std::ptrdiff_t>(starts[i]);
    const auto last = m_entries.begin() + static_cast<std::ptrdiff_t>(starts[i + 1]);
    if (!std::is_sorted(first, last, before))
      std::sort(first, last, before);
  }
  orderByBlocks();
}

void KaDxfFileWriter::planUpgrade()
{
  // A drawing of R12 or before written in a newer version gains what those versions hold besides
  // its objects: the block records, model and paper space blocks, the named-objects dictionary.
  m_upgrade = m_version > KaDb::kDHL_R12 && m_hasR12Form;
  // A drawing read from R12 has its block table already: carried objects take their owners from it.
  m_realBlocks = !KaDbBlockTable::cast(m_pDb->getBlockTableId().openObject(KaDb::kForRead).get()).isNull();
  // Files of R12 and before have no dictionaries: the newer form's root one is made for them.
  const bool noDictionary = m_version > KaDb::kDHL_R12 && m_pDb->originalFileVersion() <= KaDb::kDHL_R12 &&
                            m_pDb->getNamedObjectsDictionaryId().isNull();
  if (!m_upgrade && !noDictionary)
    return;
  KaUInt64 next = static_cast<KaUInt64>(m_pDb->handseed());
  if (!m_upgrade || m_realBlocks)
  {
    if (noDictionary)
    {
      m_rootDictionary = next++;
      m_groupDictionary = next++;
    }
    m_handseed = next;
    return;
  }
  m_blockRecordTable = next++;
  for (const Entry& e : m_entries)
  {
    if (e.section != KaDbDxfRawObject::kBlocks)
      continue;
    KaDbObjectPtr pObject = KaDbObjectId(e.pStub).openObject(KaDb::kForRead);
    auto* pRaw = dynamic_cast<KaDbDxfRawObject*>(pObject.get());
    if (!pRaw || !pRaw->isR12Form() || pRaw->dxfName() != "BLOCK")
      continue;
    std::string name(pRaw->groups().firstText(2));
    const std::string_view layout = KaDxfR12Form::layoutBlockName(name);
    if (!layout.empty())
      name = layout;
    else if (KaDxfR12Form::isMoreLayoutBlock(name))
    {
      // A layout needs its LAYOUT object, which files of R12 and before do not have.
      const std::string plain = uniqueBlockName(name.substr(1));
      warnObject("BLOCK", e.handle(), "block \"" + name + "\" written as the block \"" + plain + "\", " +
                                        m_target + " holds a paper-space layout only with its LAYOUT object");
      name = plain;
    }
    if (name.empty())
    {
      // Every block of the newer form has a record, and a record a name.
      char text[24];
      std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(e.handle()));
      name = uniqueBlockName(std::string("BLOCK_") + text);
      warnObject("BLOCK", e.handle(), "block without a name written as the block \"" + name + "\", " +
                                        m_target + " gives every block a named record");
    }
    if (name == "*Model_Space" && m_modelSpace.record)
      name = "*Model_Space_" + std::to_string(e.handle()); // a second one stays a block of its own
    BlockPlan plan{name, next++, 0, 0};
    m_blockByOrdinal.emplace(pRaw->ordinal(), m_blocks.size());
    if (name == "*Model_Space")
      m_modelSpace = plan;
    else if (name == "*Paper_Space" && !m_paperSpace.record)
      m_paperSpace = plan;
    m_blocks.push_back(plan);
  }
  for (BlockPlan* p : {&m_modelSpace, &m_paperSpace})
    if (!p->record)
    {
      *p = {p == &m_modelSpace ? "*Model_Space" : "*Paper_Space", next, next + 1, next + 2};
      next += 3;
      m_blocks.insert(m_blocks.begin() + (p == &m_modelSpace ? 0 : 1), *p);
      for (auto& [ordinal, index] : m_blockByOrdinal)
        ++index;
    }
  if (!m_hasBuilt)
  {
    m_rootDictionary = next++;
    m_groupDictionary = next++;
  }
  m_handseed = next;
}

void KaDxfFileWriter::emitBuilder(const KaDxfGroupList::Builder& b)
{
  emit(KaDxfGroupList::view(b.bytes().data(), b.bytes().size(), b.count()));
}

void KaDxfFileWriter::writeUpgradedStart(KaUInt8 section)
{
  KaDxfGroupList::Builder b;
  char text[24];
  auto hex = [&](KaUInt64 h) {
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(h));
    return std::string_view(text);
  };
  if (section == KaDbDxfRawObject::kBlocks && !m_realBlocks)
  {
    // Model and paper space blocks the older file did not have.
    for (const BlockPlan& p : m_blocks)
    {
      if (!p.begin)
        continue;
      b.clear();
      b.addText(0, "BLOCK");
      b.addText(5, hex(p.begin));
      b.addText(330, hex(p.record));
      b.addText(100, "AcDbEntity");
      if (p.name == "*Paper_Space")
        b.addInteger(67, 1);
      b.addText(8, "0");
      b.addText(100, "AcDbBlockBegin");
      b.addText(2, p.name);
      b.addInteger(70, 0);
      b.addReal(10, 0.0);
      b.addReal(20, 0.0);
      b.addReal(30, 0.0);
      b.addText(3, p.name);
      b.addText(1, "");
      b.addText(0, "ENDBLK");
      b.addText(5, hex(p.end));
      b.addText(330, hex(p.record));
      b.addText(100, "AcDbEntity");
      if (p.name == "*Paper_Space")
        b.addInteger(67, 1);
      b.addText(8, "0");
      b.addText(100, "AcDbBlockEnd");
      emitBuilder(b);
    }
  }
}

void KaDxfFileWriter::writeUpgradedEnd(KaUInt8 section)
{
  KaDxfGroupList::Builder b;
  char text[24];
  auto hex = [&](KaUInt64 h) {
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(h));
    return std::string(text);
  };
  if (section == KaDbDxfRawObject::kTables && !m_realBlocks)
  {
    KaDxfR12Form::table("BLOCK_RECORD", m_blockRecordTable, static_cast<KaInt64>(m_blocks.size()), b);
    for (const BlockPlan& p : m_blocks)
    {
      b.addText(0, "BLOCK_RECORD");
      b.addText(5, hex(p.record));
      b.addText(330, hex(m_blockRecordTable));
      b.addText(100, "AcDbSymbolTableRecord");
      b.addText(100, "AcDbBlockTableRecord");
      b.addText(2, p.name);
      // As the block records of the core write themselves.
      b.addText(340, "0");
      if (m_version > KaDb::kDHL_2004)
      {
        b.addInteger(70, 0);
        b.addInteger(280, 1);
        b.addInteger(281, 0);
      }
    }
    b.addText(0, "ENDTAB");
    emitBuilder(b);
  }
}

void KaDxfFileWriter::writeThumbnail()
{
  std::vector<KaUInt8> bmp = kadbThumbnailPart(m_pDb, KaDbThumbnailPart::kBmp);
  const std::vector<KaUInt8>& png = kadbThumbnailPart(m_pDb, KaDbThumbnailPart::kPng);
  if (!m_saveThumbnail || (bmp.empty() && png.empty()))
    return;
  if (m_version < KaDb::kDHL_2000)
  {
    warn(KaDxfCodePage::toKaString("Section THUMBNAILIMAGE: left out, " + m_target + " cannot hold it"));
    return;
  }
  // DXF holds a bitmap: a PNG preview (DWG 2013 on) is turned into one.
  if (bmp.empty() && !KaPngBitmap::toBitmap(png, bmp))
  {
    warn(KaString(L"Section THUMBNAILIMAGE: left out, the drawing's PNG preview does not decode into a bitmap"));
    return;
  }
  constexpr std::size_t kChunk = 127;
  beginSection("THUMBNAILIMAGE");
  m_pWriter->writeInteger(90, static_cast<KaInt64>(bmp.size()));
  const auto* p = reinterpret_cast<const char*>(bmp.data());
  for (std::size_t at = 0; at < bmp.size(); at += kChunk)
    m_pWriter->writeBinary(310, std::string_view(p + at, std::min(kChunk, bmp.size() - at)));
  endSection();
}

void KaDxfFileWriter::writeRootDictionary()
{
  KaDxfGroupList::Builder b;
  char text[24];
  auto hex = [&](KaUInt64 h) {
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(h));
    return std::string(text);
  };
  {
    b.addText(0, "DICTIONARY");
    b.addText(5, hex(m_rootDictionary));
    b.addText(330, "0");
    b.addText(100, "AcDbDictionary");
    b.addInteger(281, 1);
    b.addText(3, "ACAD_GROUP");
    b.addText(350, hex(m_groupDictionary));
    b.addText(0, "DICTIONARY");
    b.addText(5, hex(m_groupDictionary));
    b.addText(330, hex(m_rootDictionary));
    b.addText(100, "AcDbDictionary");
    b.addInteger(281, 1);
    emitBuilder(b);
  }
}

void KaDxfFileWriter::writeUpgraded(KaDbDxfRawObject* pRaw, const Entry& e, bool& tableOpen)
{
  KaDxfGroupList::Builder b;
  const std::string_view name = pRaw->dxfName();
  KaDxfGroupList::Builder scratch;
  KaDxfGroupList ordered = orderedR12Groups(pRaw, e, scratch);
  const KaDxfGroupList& groups = ordered.count() ? ordered : pRaw->groups();
  switch (e.section)
  {
  case KaDbDxfRawObject::kTables:
    if (name == "TABLE")
    {
      if (tableOpen)
        m_pWriter->writeString(0, "ENDTAB");
      tableOpen = false;
      std::string_view table = groups.firstText(2);
      while (!table.empty() && table.back() == ' ')
        table.remove_suffix(1);
      // Block records are made for the blocks; a table of them in an older file is not that form's.
      m_skipping = table == "BLOCK_RECORD";
      if (m_skipping)
      {
        warn(KaDxfCodePage::toKaString("Section TABLES: table BLOCK_RECORD of the file replaced by the records of "
                                       "its blocks, " + m_target + " gives each block one"));
        return;
      }
      tableOpen = true;
      KaInt64 count = 0;
      KaDxfGroupList::Cursor c(groups);
      KaDxfGroupList::Group g;
      while (c.next(g))
        if (g.code == 70 && g.kind != KaDxfGroupKind::kString)
          count = g.integer;
      KaDxfR12Form::table(table, e.handle(), count, b);
      m_currentOwner = e.handle();
    }
    else if (m_skipping)
    {
      warnObject(name, e.handle(), "left out, " + m_target + " gives each block a record of its own, made from the block");
      return;
    }
    else
      KaDxfR12Form::record(groups, e.handle(), m_currentOwner, b);
    break;
  case KaDbDxfRawObject::kBlocks:
  case KaDbDxfRawObject::kEntities:
  {
    std::string_view rename;
    KaUInt64 owner = m_currentOwner;
    if (m_realBlocks)
    {
      const KaDbStub* pOwner = e.pStub->owner();
      owner = pOwner ? static_cast<KaUInt64>(KaDbObjectId(const_cast<KaDbStub*>(pOwner)).getHandle()) : 0;
    }
    else if (e.section == KaDbDxfRawObject::kEntities)
    {
      bool paper = false;
      KaDxfGroupList::Cursor c(groups);
      KaDxfGroupList::Group g;
      while (c.next(g))
        if (g.code == 67 && g.kind != KaDxfGroupKind::kString)
          paper = g.integer == 1;
      owner = paper ? m_paperSpace.record : m_modelSpace.record;
    }
    else if (name == "BLOCK")
    {
      const auto at = m_blockByOrdinal.find(pRaw->ordinal());
      if (at != m_blockByOrdinal.end())
      {
        m_currentOwner = owner = m_blocks[at->second].record;
        rename = m_blocks[at->second].name;
        if (KaDxfR12Form::layoutBlockName(groups.firstText(2)).empty() && rename == groups.firstText(2))
          rename = {};
      }
    }
    if (name == "3DLINE")
      warnObject(name, e.handle(), "written as LINE, " + m_target + " has no 3DLINE type");
    KaDxfR12Form::entity(groups, e.handle(), owner, rename, b);
    break;
  }
  default:
    leaveOut(name, e.handle());
    return;
  }
  emitBuilder(b);
}

void KaDxfFileWriter::writeDowngraded(KaDbDxfRawObject* pRaw, const Entry& e, bool& tableOpen)
{
  const std::string_view name = pRaw->dxfName();
  // Block records, and the model and paper space blocks, are the newer form's own.
  if (e.section == KaDbDxfRawObject::kTables)
  {
    if (name == "TABLE")
    {
      if (tableOpen)
        m_pWriter->writeString(0, "ENDTAB");
      tableOpen = false;
      m_skipping = pRaw->groups().firstText(2) == "BLOCK_RECORD";
      if (m_skipping)
      {
        warn(KaDxfCodePage::toKaString("Section TABLES: table BLOCK_RECORD left out, " + m_target +
                                       " keeps blocks without records"));
        return;
      }
      tableOpen = true;
    }
    else if (m_skipping || name == "BLOCK_RECORD")
      return;
  }
  std::string rename;
  if (e.section == KaDbDxfRawObject::kBlocks)
  {
    if (name == "BLOCK")
    {
      const std::string_view block = pRaw->groups().firstText(2);
      const std::string_view space = KaDxfR12Form::layoutBlockName(block);
      if (!space.empty())
        rename = space == "*Model_Space" ? "$MODEL_SPACE" : "$PAPER_SPACE";
      else if (KaDxfR12Form::isMoreLayoutBlock(block))
      {
        // One paper space only: the other layouts' blocks stay as blocks.
        rename = uniqueBlockName(std::string(block.substr(1)));
        warnObject(name, e.handle(), "block \"" + std::string(block) + "\" written as the block \"" + rename +
                                       "\", " + m_target + " holds one paper-space layout");
      }
    }
  }
  KaDxfGroupList::Builder b;
  std::vector<int> dropped;
  if (name == "LWPOLYLINE")
    KaDxfR12Form::polylineOf(pRaw->groups(), b, &dropped);
  else if (!KaDxfR12Form::downgrade(pRaw->groups(), b, &dropped))
  {
    leaveOut(name, e.handle());
    return;
  }
  warnDropped(name, e.handle(), dropped);
  KaDxfGroupList::Builder renamed;
  if (!rename.empty())
    renameBlock(KaDxfGroupList::view(b.bytes().data(), b.bytes().size(), b.count()), rename, renamed);
  const KaDxfGroupList::Builder& out = rename.empty() ? b : renamed;
  if (m_recordHandles && e.section != KaDbDxfRawObject::kTables)
    emitWithHandles(KaDxfGroupList::view(out.bytes().data(), out.bytes().size(), out.count()), e.handle());
  else
    emitBuilder(out);
}

void KaDxfFileWriter::renameBlock(const KaDxfGroupList& groups, std::string_view name, KaDxfGroupList::Builder& out)
{
  // The block's name in groups 2 and 3; no longer anonymous.
  KaDxfGroupList::Cursor c(groups);
  KaDxfGroupList::Group g;
  while (c.next(g))
  {
    if (g.code == 2 || g.code == 3)
      out.addText(g.code, name);
    else if (g.code == 70 && g.kind != KaDxfGroupKind::kString)
      out.addInteger(70, g.integer & ~KaInt64(1));
    else
      out.add(g);
  }
}

void KaDxfFileWriter::writeProxy(KaDbDxfRawObject* pRaw, const Entry& e)
{
  writeProxy(pRaw->dxfName(), pRaw->groups(), e);
}

void KaDxfFileWriter::writeProxy(std::string_view dxfName, const KaDxfGroupList& groups, const Entry& e)
{
  const bool entity = e.section == KaDbDxfRawObject::kEntities || e.section == KaDbDxfRawObject::kBlocks;
  const char* proxy = entity ? "ACAD_PROXY_ENTITY" : "ACAD_PROXY_OBJECT";
  KaDxfGroupList::Builder b;
  b.addText(0, proxy);
  // The head (handle, application groups, owner) stays the object's; the rest goes into the proxy.
  KaDxfGroupList::Cursor c(groups);
  KaDxfGroupList::Group g;
  c.next(g);
  char text[24];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(e.handle()));
  b.addText(5, text);
  while (!c.atEnd() && c.peekCode() != 100)
  {
    c.next(g);
    if (g.code != 5)
      b.add(g);
  }
  KaDxfGroupList::Builder body;
  while (c.next(g))
    body.add(g);
  const KaDxfGroupList bodyList = KaDxfGroupList::view(body.bytes().data(), body.bytes().size(), body.count());
  const auto added = m_addedClasses.find(std::string(dxfName));
  const int number = added != m_addedClasses.end() ? added->second
                                                   : KaDbDxfProxy::classNumberOfDxfName(m_pDb, dxfName);
  KaDbDxfProxy::proxyBody(bodyList, entity, number, m_version, b);
  emitBuilder(b);
  warnObject(dxfName, e.handle(),
             std::string("written as ") + proxy + ", " + m_target + " cannot hold it");
}

void KaDxfFileWriter::checkColumns(KaDbDxfRawObject* pRaw, KaUInt64 handle)
{
  // Columns are linked MTEXT entities with extended data up to 2013, one MTEXT with an embedded
  // object from 2018 on: either form is kept as read, and named where it is not the version's.
  const KaDb::DwgVersion source = m_pData ? m_pData->fileVersion : KaDb::kDHL_Unknown;
  if (source == KaDb::kDHL_Unknown || (source >= KaDb::kDHL_2018) == (m_version >= KaDb::kDHL_2018))
    return;
  KaDxfGroupList::Cursor c(pRaw->groups());
  KaDxfGroupList::Group g;
  bool linked = false, embedded = false;
  while (c.next(g))
  {
    linked = linked || (g.code == 1000 && g.text == "ACAD_MTEXT_COLUMNS_BEGIN");
    embedded = embedded || (g.code == 101 && g.text == "Embedded Object");
  }
  if (linked && m_version >= KaDb::kDHL_2018)
    warnObject("MTEXT", handle, "columns kept as linked MTEXT entities with extended data, " + m_target +
                                    " holds them in one MTEXT with an embedded object");
  else if (embedded && m_version < KaDb::kDHL_2018)
    warnObject("MTEXT", handle, "columns kept as an embedded object, " + m_target +
                                    " holds them as linked MTEXT entities with extended data");
}

// Asked once an object: the name is looked up once a class, the class's slot inline.
inline KaDb::DwgVersion KaDxfFileWriter::firstVersionOfClass(const KaRxClass* pClass)
{
  if (!pClass)
    return KaDb::kDHL_R13;
  return m_classFirstSlots.of(pClass, [this, pClass] { return firstVersionLookedUp(pClass); });
}

void KaDxfFileWriter::writeObjects()
{
  const bool r12 = m_version <= KaDb::kDHL_R12;
  // The layouts' blocks asked once for all entities; a drawing that cannot answer leaves each to ask.
  std::optional<KaDbEntityPaperSpaceScope> spaces;
  try
  {
    spaces.emplace(m_pDb, kadbStandardIdOrNull(m_pDb, &KaDbDatabase::getPaperSpaceId),
                   kadbStandardIdOrNull(m_pDb, &KaDbDatabase::getModelSpaceId));
  }
  catch (const KaError&)
  {
  }
  KaDxfOutFiler filer(m_pDb, m_version, m_pWriter.get(), &m_codePage);
  filer.setController(m_pController);
  filer.setLeftOut(&m_leftOutStubs);
  static const char* const kNames[] = {"TABLES", "BLOCKS", "ENTITIES", "OBJECTS"};
  std::vector<Entry>& entries = m_entries;
  std::unordered_set<const KaDbStub*> leftOutOwners;
  std::size_t at = 0;
  KaDxfGroupList::Builder scratch;
  // One line for an object left out for its owner's sake, naming the owner's handle.
  const auto leaveOutForOwner = [this](const Entry& e, const KaDbStub* pOwner, const char* what, const char* why) {
    std::string type = rawOf(e) ? std::string(rawOf(e)->dxfName()) : std::string("object");
    if (!rawOf(e))
      if (KaDbObjectPtr p = KaDbObjectId(e.pStub).openObject(KaDb::kForRead); !p.isNull() && p->isA())
        type = utf8Of(p->isA()->dxfName());
    char owner[24];
    std::snprintf(owner, sizeof owner, "%llX", static_cast<unsigned long long>(KaUInt64(pOwner->getHandle())));
    warnObject(type, e.handle(), std::string(what) + " (handle " + owner + ")" + why);
  };
  for (KaUInt8 section = 0; section < 4; ++section)
  {
    if (section == KaDbDxfRawObject::kObjects && r12)
    {
      // One line for the section: its objects are the newer form's (dictionaries, layouts, ...).
      if (at < entries.size())
        warn(KaDxfCodePage::toKaString("Section OBJECTS: left out, " + m_target + " cannot hold it"));
      for (; at < entries.size(); ++at)
      {
        std::string name = "OBJECTS section";
        if (KaDbDxfRawObject* pRaw = rawOf(entries[at]))
          name = std::string(pRaw->dxfName());
        else
        {
          KaDbObjectPtr pObject = KaDbObjectId(entries[at].pStub).openObject(KaDb::kForRead);
          if (!pObject.isNull() && pObject->isA())
            name = utf8Of(pObject->isA()->dxfName());
        }
        ++m_leftOut[name];
      }
      break;
    }
    beginSection(kNames[section]);
    m_skipping = false;
    if (m_upgrade)
      writeUpgradedStart(section);
    // Readers take the first dictionary of the section for the root.
    if (section == KaDbDxfRawObject::kObjects && m_rootDictionary)
      writeRootDictionary();
    bool tableOpen = false;
    const bool recordHandles = m_recordHandles && (section == KaDbDxfRawObject::kBlocks || section == KaDbDxfRawObject::kEntities);
    filer.setRecordHandles(recordHandles ? &m_nextMadeUp : nullptr);
    for (; at < entries.size() && entries[at].section == section; ++at)
    {
      filer.endRecord();
      if (m_pController)
        m_pController->pmMeterProgress();
      // What a left-out entity owns (its vertices, its SEQEND) goes with it.
      if (section != KaDbDxfRawObject::kObjects && !leftOutOwners.empty() && entries[at].pStub->owner() &&
          leftOutOwners.count(entries[at].pStub->owner()))
      {
        leftOutOwners.insert(entries[at].pStub);
        continue;
      }
      // An object whose owner is erased is reached from nothing: readers drop it, or take its owner for lost.
      if (section == KaDbDxfRawObject::kObjects && entries[at].pStub->owner() &&
          KaDbObjectId(entries[at].pStub->owner()).isErased())
      {
        leaveOutForOwner(entries[at], entries[at].pStub->owner(), "left out, the object that owns it", " is erased");
        continue;
      }
      if (const KaDbStub* pOwner = m_writtenElsewhere.empty() ? nullptr : writtenElsewhereOwner(entries[at].pStub))
      {
        leaveOutForOwner(entries[at], pOwner, "left out with the object that owns it", ", which another object writes");
        m_writtenElsewhere.insert(entries[at].pStub);
        continue;
      }
      if (KaDbDxfRawObject* pRaw = rawOf(entries[at]))
      {
        const std::string_view name = pRaw->dxfName();
        if (pRaw->isR12Form() && m_upgrade)
        {
          writeUpgraded(pRaw, entries[at], tableOpen);
          continue;
        }
        if (!pRaw->isR12Form() && r12)
        {
          writeDowngraded(pRaw, entries[at], tableOpen);
          continue;
        }
        if (pRaw->isR12Form() != r12)
        {
          leaveOut(name, entries[at].handle());
          continue;
        }
        if (name == "MTEXT")
          checkColumns(pRaw, entries[at].handle());
        if (!r12 && firstVersionOf(name) > m_version)
        {
          // Block records point at their layouts: a proxy would break the drawing's paper spaces.
          if (name != "LAYOUT")
          {
            writeProxy(pRaw, entries[at]);
            continue;
          }
          warnObject(name, entries[at].handle(), "written as read, " + m_target + " does not know the type");
        }
        if (section == KaDbDxfRawObject::kTables && name == "TABLE")
        {
          if (tableOpen)
            m_pWriter->writeString(0, "ENDTAB");
          tableOpen = true;
          // Some writers of R12 files add the newer form's block records.
          m_skipping = r12 && pRaw->groups().firstText(2) == "BLOCK_RECORD";
          if (m_skipping)
          {
            tableOpen = false;
            warn(KaDxfCodePage::toKaString("Section TABLES: table BLOCK_RECORD left out, " + m_target +
                                           " keeps blocks without records"));
            continue;
          }
        }
        else if (section == KaDbDxfRawObject::kTables && m_skipping)
          continue;
        const int handleCode = name == "DIMSTYLE" && !r12 ? 105 : 5;
        KaDxfGroupList ordered = r12 ? orderedR12Groups(pRaw, entries[at], scratch) : KaDxfGroupList();
        if (r12 && name == "BLOCK" && KaDxfR12Form::isMoreLayoutBlock(pRaw->groups().firstText(2)))
        {
          // As for blocks of newer drawings: R12 holds one paper space.
          const std::string_view block = pRaw->groups().firstText(2);
          const std::string rename = uniqueBlockName(std::string(block.substr(1)));
          warnObject(name, entries[at].handle(), "block \"" + std::string(block) + "\" written as the block \"" +
                                                   rename + "\", " + m_target + " holds one paper-space layout");
          KaDxfGroupList::Builder renamed;
          renameBlock(ordered.count() ? ordered : pRaw->groups(), rename, renamed);
          scratch = std::move(renamed);
          ordered = KaDxfGroupList::view(scratch.bytes().data(), scratch.bytes().size(), scratch.count());
        }
        const KaDxfGroupList* pGroups = ordered.count() ? &ordered : &pRaw->groups();
        // Types of the oldest files that R11 and R12 no longer have.
        if (r12 && m_version > KaDb::kDHL_R10 && (name == "REPEAT" || name == "ENDREP"))
        {
          if (name == "ENDREP")
          {
            KaInt64 counts[2] = {1, 1};
            KaDxfGroupList::Cursor c(*pGroups);
            KaDxfGroupList::Group g;
            while (c.next(g))
              if ((g.code == 70 || g.code == 71) && g.kind != KaDxfGroupKind::kString)
                counts[g.code - 70] = g.integer;
            warnObject(name, entries[at].handle(),
                       "left out with its REPEAT, " + m_target + " has neither: the entities between them are written "
                       "once, not repeated in their array of " + std::to_string(counts[0]) + " by " +
                       std::to_string(counts[1]));
          }
          else
            warnObject(name, entries[at].handle(), "left out with its ENDREP, " + m_target + " has neither");
          continue;
        }
        KaDxfGroupList::Builder line;
        KaDxfGroupList lineGroups;
        if (r12 && m_version > KaDb::kDHL_R10 && name == "3DLINE")
        {
          warnObject(name, entries[at].handle(), "written as LINE, " + m_target + " has no 3DLINE type");
          KaDxfGroupList::Cursor c(*pGroups);
          KaDxfGroupList::Group g;
          c.next(g);
          line.addText(0, "LINE");
          while (c.next(g))
            line.add(g);
          lineGroups = KaDxfGroupList::view(line.bytes().data(), line.bytes().size(), line.count());
          pGroups = &lineGroups;
        }
        const KaDxfGroupList& groups = *pGroups;
        if (pRaw->hasHandle())
          emit(groups, handleCode, entries[at].handle());
        else if (recordHandles)
          emitWithHandles(groups, entries[at].handle());
        else if (r12)
          emit(groups);
        else
        {
          // Files from R13 on give every object its handle, right after its name.
          KaDxfGroupList::Cursor c(pRaw->groups());
          KaDxfGroupList::Group g;
          c.next(g);
          m_pWriter->writeString(0, g.text);
          m_pWriter->writeHandle(handleCode, entries[at].handle());
          emitFrom(c);
        }
        continue;
      }
      const KaDbQuietOrOpen pObject(entries[at].pStub, KaDb::kForRead);
      if (pObject.isNull())
        continue;
      if (section == KaDbDxfRawObject::kTables)
      {
        if (tableOpen)
          m_pWriter->writeString(0, "ENDTAB");
        tableOpen = false;
        m_skipping = false;
        writeTable(pObject.get(), &filer);
        continue;
      }
      if (r12 && section != KaDbDxfRawObject::kObjects)
      {
        const std::string type = pObject->isA() ? utf8Of(pObject->isA()->dxfName()) : std::string();
        const KaDbObjectId owner = pObject->ownerId();
        const bool marker = type == "BLOCK" || type == "ENDBLK";
        if (marker && owner == m_pDb->getBlockTableId())
          continue;
        // Entities of built classes of R12 types write their own R12 form; what is left of newer types
        // after the save conversion is left out.
        KaRxClass* pSaveAs = pObject->saveAsClass(pObject->isA());
        if (!pSaveAs && !marker)
        {
          // A kind the version does not have (a 3D polyline before R10, ...): left out with what it owns.
          leaveOut(type.empty() ? std::string("object") : type, entries[at].handle());
          leftOutOwners.insert(entries[at].pStub);
          continue;
        }
        const std::string saveAs = pSaveAs ? utf8Of(pSaveAs->dxfName()) : type;
        if (!marker && !KaDxfR12Form::isR12Type(saveAs))
        {
          leaveOut(saveAs.empty() ? std::string("object") : saveAs, entries[at].handle());
          continue;
        }
        if (type == "BLOCK" && writeRenamedLayoutBlock(pObject.get(), entries[at]))
          continue;
        pObject->dxfOut(&filer);
        continue;
      }
      if (r12)
      {
        // R12 has no OBJECTS section (entities were written above).
        KaRxClass* pSaveAs = pObject->saveAsClass(pObject->isA());
        leaveOut(pSaveAs ? utf8Of(pSaveAs->dxfName()) : std::string("object"), entries[at].handle());
        continue;
      }
      KaRxClass* const pClass = pObject->isA();
      // Written by another object of the save (as the linked columns of an MTEXT are), which named it.
      if (!pObject->saveAsClass(pClass))
      {
        m_writtenElsewhere.insert(entries[at].pStub);
        continue;
      }
      if (m_version < KaDb::kDHL_2000 && pClass && pClass->dxfName() == L"LAYOUT")
        // Block records point at their layouts: a proxy would break the drawing's paper spaces.
        warnObject("LAYOUT", entries[at].handle(), "written in its AC1015 form, " + m_target + " does not know the type");
      else if (pClass && firstVersionOfClass(pClass) > m_version)
      {
        // As for carried objects of newer types: a proxy holding the object's groups.
        KaDxfGroupList::Builder captured;
        KaDxfGroupWriter capture(&captured);
        KaDxfCodePage utf8;
        utf8.setUtf8();
        KaDxfOutFiler captureFiler(m_pDb, KaDb::kDHL_CURRENT, &capture, &utf8);
        pObject->dxfOut(&captureFiler);
        writeProxy(utf8Of(pObject->isA()->dxfName()),
                   KaDxfGroupList::view(captured.bytes().data(), captured.bytes().size(), captured.count()), entries[at]);
        continue;
      }
      pObject->dxfOut(&filer);
    }
    filer.endRecord();
    filer.setRecordHandles(nullptr);
    if (tableOpen)
      m_pWriter->writeString(0, "ENDTAB");
    if (m_upgrade)
      writeUpgradedEnd(section);
    endSection();
  }
  // $HANDSEED went out before: a made-up record beyond it would share its handle with the next object made.
  if (m_nextMadeUp > m_madeUpEnd)
    throw KaError(eInvalidInput, KaString(L"records made up for ") + KaDxfCodePage::toKaString(m_target) +
                                     L" outnumber the handles set aside for them");
}

[[gnu::noinline]] KaDb::DwgVersion KaDxfFileWriter::firstVersionLookedUp(const KaRxClass* pClass)
{
  auto [at, isNew] = m_classFirst.try_emplace(pClass, KaDb::kDHL_R13);
  if (isNew)
    at->second = firstVersionOf(utf8Of(pClass->dxfName()));
  return at->second;
}

const KaDbStub* KaDxfFileWriter::writtenElsewhereOwner(const KaDbStub* pStub) const
{
  // Owner chains are short; a cycle is cut by the bound.
  for (int depth = 0; pStub && depth < 64; ++depth)
  {
    pStub = pStub->owner();
    if (pStub && m_writtenElsewhere.count(pStub))
      return pStub;
  }
  return nullptr;
}

void KaDxfFileWriter::writeTable(KaDbObject* pObject, KaDbDxfFiler* pFiler)
{
  KaDbSymbolTablePtr pTable = KaDbSymbolTable::cast(pObject);
  const KaDbSymbolTableImpl* pImpl = KaDbSymbolTableImpl::getImpl(pTable.get());
  const bool visRetain = KaDbDatabaseFiling(m_pDb).header().getVISRETAIN();
  const bool r12 = m_version <= KaDb::kDHL_R12;
  if (r12 && pImpl->getEntryDxfName() == L"BLOCK_RECORD")
  {
    // R12 keeps its blocks in the BLOCKS section alone (a drawing read from R12 had no records to lose).
    if (m_pDb->originalFileVersion() > KaDb::kDHL_R12)
      warn(KaDxfCodePage::toKaString("Section TABLES: table BLOCK_RECORD left out, " + m_target +
                                   " keeps blocks without records"));
    return;
  }
  for (const KaDbObjectId& id : pImpl->items())
  {
    if (id.isNull() || id.isErased())
      continue;
    KaDbSymbolTableRecordPtr pRecord = KaDbSymbolTableRecord::cast(id.openObject(KaDb::kForRead).get());
    if (pRecord.isNull())
      continue;
    const std::string type = utf8Of(pRecord->isA()->dxfName());
    const auto handle = static_cast<KaUInt64>(id.getHandle());
    if (!pImpl->isWrittenToDxf(id, visRetain))
    {
      warnObject(type, handle, "left out, it depends on an external reference and $VISRETAIN is off");
      continue;
    }
    if (r12 && !pRecord->xData().isNull())
      warnObject(type, handle, "extended data left out, " + m_target + " keeps none on table records");
  }
  pTable->dxfOut(pFiler);
}

bool KaDxfFileWriter::writeRenamedLayoutBlock(KaDbObject* pMarker, const Entry& e)
{
  KaDbBlockTableRecordPtr pRecord = KaDbBlockTableRecord::cast(pMarker->ownerId().openObject(KaDb::kForRead).get());
  if (pRecord.isNull())
    return false;
  const std::string block = utf8Of(KaDbBlockTableRecordImpl::getImpl(pRecord.get())->getName());
  const std::string_view space = spaceBlockNameR12(pRecord->objectId());
  if (space.empty() && !KaDxfR12Form::isMoreLayoutBlock(block))
    return false;
  KaDxfGroupList::Builder captured;
  KaDxfGroupWriter capture(&captured);
  KaDxfOutFiler captureFiler(m_pDb, m_version, &capture, &m_codePage);
  pMarker->dxfOut(&captureFiler);
  std::string rename(space);
  if (rename.empty())
  {
    // As for carried blocks: R12 holds one paper space, the other layouts' blocks stay as blocks.
    rename = uniqueBlockName(block.substr(1));
    warnObject("BLOCK", e.handle(), "block \"" + block + "\" written as the block \"" + rename + "\", " + m_target +
                                      " holds one paper-space layout");
  }
  KaDxfGroupList::Builder renamed;
  renameBlock(KaDxfGroupList::view(captured.bytes().data(), captured.bytes().size(), captured.count()), rename, renamed);
  emitBuilder(renamed);
  return true;
}
