#include "KaDxfFileReader.h"
#include "KaDwgDataStore.h"
#include "KaDbLoadCompletion.h"
#include "KaDbDxfProxy.h"
#include "KaDbBlockBegin.h"
#include "KaDbBlockBeginImpl.h"
#include "KaDbBlockNameDxfLoadResolver.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockReferenceImpl.h"
#include "KaDbDxfLoader.h"
#include "KaDbBlockEnd.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbDxfOwnerCache.h"
#include "KaDbLayout.h"
#include "KaDbEntityImpl.h"
#include "KaDbMInsertBlock.h"
#include "KaDxfR12Form.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDatabaseThumbnail.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbFilerController.h"
#include "KaDxfFilerController.h"
#include "KaDbHostAppServices.h"
#include "KaDbStub.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableImpl.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbSymbolTableRecord.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbDxfRawEntity.h"
#include "KaDxfAsmDataHandOver.h"
#include "KaDxfDrawingData.h"
#include "KaDxfGroupReader.h"
#include "KaDxfHeader.h"
#include "KaDxfInFiler.h"
#include "KaDxfR12Form.h"
#include "KaProxyClass.h"
#include "KaRxDictionaryIterator.h"
#include "KaRxInit.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <cwchar>
#include <cwctype>
#include <cstdio>
#include <cstring>

namespace
{
// Every object's type is trimmed twice: most have nothing to trim, told by their ends without a call.
inline std::string_view trim(std::string_view s)
{
  if (!s.empty() && s.front() > ' ' && s.back() > ' ')
    return s;
  return KaDxfGroupReader::trim(s);
}

std::string utf8Of(const KaString& s)
{
  std::string out;
  KaDxfCodePage::fromKaString(s, out);
  return out;
}

KaString textOf(std::string_view utf8)
{
  return KaDxfCodePage::toKaString(utf8);
}

std::string upper(std::string_view s)
{
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string hexOf(KaUInt64 handle)
{
  char text[20];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(handle));
  return text;
}

// Whether the text is the word: a length check and an inline compare, where std::string == "..." is a call.
template <std::size_t N>
[[gnu::always_inline]] inline bool is(std::string_view text, const char (&word)[N])
{
  return text.size() == N - 1 && std::memcmp(text.data(), word, N - 1) == 0;
}

// The first integer of a code among an object's groups; 0 when it has none.
int flagsOf(const KaDxfGroupList& groups, int code)
{
  KaDxfGroupList::Cursor c(groups);
  KaDxfGroupList::Group g;
  while (c.next(g))
    if (g.code == code && g.kind != KaDxfGroupKind::kString)
      return static_cast<int>(g.integer);
  return 0;
}
} // namespace

KaDxfFileReader::KaDxfFileReader(KaDbDatabase* pDb, KaStreamBuf* pStream, KaDbAuditInfo* pAuditInfo,
                                 KaDbFilerController* pController)
    : m_pDb(pDb), m_pStream(pStream), m_pAuditInfo(pAuditInfo), m_pController(pController)
{
  if (!pDb || !pStream)
    throw KaError(eNullObjectPointer);
}

KaDxfFileReader::~KaDxfFileReader() = default;

void KaDxfFileReader::warn(const KaString& text)
{
  if (KaDbHostAppServices* pHost = m_pDb->appServices())
    pHost->warning(text);
}

KaString KaDxfFileReader::objectName(std::string_view dxfName, KaUInt64 handle)
{
  return textOf(dxfName) + L" handle " + KaDbHandle(handle).ascii();
}

void KaDxfFileReader::read()
{
  m_streamLength = m_pStream->length();
  m_pReader = std::make_unique<KaDxfGroupReader>(m_pStream);
  KaDxfGroupReader& r = *m_pReader;
  // Read ahead, a buffer at a time, for the whole read; a read that fails leaves the stream to its caller with
  // no read running.
  struct Settle
  {
    KaDxfGroupReader* pReader;
    ~Settle()
    {
      if (pReader)
        pReader->setReadAhead(false);
    }
  } settle{m_headerOnly ? nullptr : &r};
  r.setReadAhead(!m_headerOnly);
  m_binary = r.isBinary();
  m_pData = KaDxfDrawingData::attachNew(m_pDb);
  m_codePage.setCodePage(30);
  bool sawEof = false;
  bool sawSection = false;
  while (r.next())
  {
    const std::string_view name = r.code() == 0 ? trim(r.text()) : std::string_view();
    if (name == "EOF")
    {
      sawEof = true;
      break;
    }
    if (sawSection && r.code() == 9)
    {
      // Variables after a section's end (a writer that left out the HEADER's head): the header's, as their
      // groups say.
      warn(L"Section HEADER: variables outside a section at " + r.where() + L", read as header variables");
      r.pushBack();
      readHeader();
      if (m_headerOnly)
      {
        sawEof = true;
        break;
      }
      continue;
    }
    if (name != "SECTION")
      r.fail(sawSection ? "Expected SECTION or EOF" : "Not a DXF file: expected 0 SECTION");
    sawSection = true;
    if (!r.next() || r.code() != 2)
      r.fail("Section without a name");
    const std::string section(trim(r.text()));
    if (section == "HEADER")
    {
      readHeader();
      if (m_headerOnly)
      {
        sawEof = true;
        break;
      }
      reserveForObjects();
    }
    else if (section == "CLASSES")
      readClasses();
    else if (section == "TABLES")
      readObjects(KaDbDxfRawObject::kTables);
    else if (section == "BLOCKS")
      readObjects(KaDbDxfRawObject::kBlocks);
    else if (section == "ENTITIES")
      readObjects(KaDbDxfRawObject::kEntities);
    else if (section == "OBJECTS")
      readObjects(KaDbDxfRawObject::kObjects);
    else
      readOtherSection(section);
  }
  if (!sawSection)
    throw KaError(eInvalidDrawing, KaString(L"Not a DXF file: no section found"));
  if (!sawEof)
    warn(KaString(L"EOF: missing, the file ends after its last section"));
  // The read buffer and the scratch groups are not needed past the file's end: their memory serves
  // the end of the load.
  settle.pReader = nullptr;
  m_pReader.reset();
  m_builder = KaDxfGroupList::Builder();
  finish();
}

void KaDxfFileReader::reserveForObjects()
{
  // The handle seed bounds the count of objects with handles; the file's length a first guess when the
  // seed is far off (an object with its handle, owner and layer takes some 64 bytes or more). A guess
  // short of the count only grows the list as before.
  constexpr KaUInt64 kLeastObjectBytes = 64;
  const KaUInt64 seed = static_cast<KaUInt64>(m_pDb->handseed());
  const KaUInt64 bound = std::min(seed, m_streamLength / kLeastObjectBytes);
  if (bound > m_pData->ordinals.size())
    m_pData->ordinals.reserve(static_cast<std::size_t>(bound));
  // The list of placed objects too: grown by doubling, it copied itself at every step and took twice its size
  // in fresh pages.
  if (bound > m_placed.size())
    m_placed.reserve(static_cast<std::size_t>(bound));
}

KaDb::DwgVersion KaDxfFileReader::peekHeader(KaStreamBuf* pStream, double* pLastUpdate)
{
  const KaUInt64 at = pStream->tell();
  KaDb::DwgVersion version = KaDb::kDHL_Unknown;
  if (pLastUpdate)
    *pLastUpdate = -1.0;
  try
  {
    KaDxfGroupReader r(pStream);
    std::string name;
    bool inHeader = false;
    while (r.next())
    {
      if (r.code() == 0)
      {
        if (inHeader)
          break; // the end of the header
        continue;
      }
      if (r.code() == 2 && trim(r.text()) == "HEADER")
        inHeader = true;
      else if (inHeader && r.code() == 9)
        name.assign(trim(r.text()));
      else if (inHeader && r.code() == 1 && name == "$ACADVER")
        version = KaDb::DwgVersionFromStr(KaDxfCodePage::toKaString(trim(r.text())));
      else if (inHeader && r.code() == 40 && name == "$TDUPDATE" && pLastUpdate)
        *pLastUpdate = r.real();
    }
  }
  catch (...)
  {
    pStream->seek(static_cast<KaInt64>(at), KaDb::kSeekFromStart);
    throw;
  }
  pStream->seek(static_cast<KaInt64>(at), KaDb::kSeekFromStart);
  return version;
}

bool KaDxfFileReader::sectionEnds(std::string_view section, std::string_view what)
{
  KaDxfGroupReader& r = *m_pReader;
  if (what == "ENDSEC")
    return true;
  if (what == "EOF")
    r.fail("EOF inside a section");
  if (what != "SECTION")
    return false;
  // The next section begins: this one lost its end, which is put back here.
  warn(L"Section " + textOf(section) + L": no ENDSEC before the next section, closed at " + r.where());
  r.pushBack();
  return true;
}

void KaDxfFileReader::readHeader()
{
  KaDxfGroupReader& r = *m_pReader;
  std::string name;
  bool open = false;
  std::string scratch;
  Notes notes;
  KaString itemWhere;
  std::unordered_set<std::string>& seen = m_headerNames;
  m_builder.clear();
  auto flush = [&] {
    if (!open)
      return;
    KaDxfGroupList groups = m_builder.freeze();
    if (!seen.insert(name).second)
    {
      warn(L"$" + textOf(name) + L": given again at " + itemWhere + L", the later value kept");
      auto& items = m_pData->header;
      items.erase(std::remove_if(items.begin(), items.end(), [&](const auto& item) { return item.name == name; }),
                  items.end());
    }
    if (groups.empty())
      warn(L"$" + textOf(name) + L": no value (" + itemWhere + L"), left out");
    else if (applyHeaderItem(name, groups, notes, itemWhere))
      m_pData->header.push_back({name, std::move(groups)});
    m_builder.clear();
    notes.clear();
    open = false;
  };
  while (r.next())
  {
    if (r.code() == 0)
    {
      const std::string_view what = trim(r.text());
      if (what != "ENDSEC" && what != "SECTION")
        r.fail("Expected ENDSEC in the HEADER section");
      flush();
      sectionEnds("HEADER", what);
      return;
    }
    if (r.code() == 9)
    {
      flush();
      std::string_view n = trim(r.text());
      if (!n.empty() && n.front() == '$')
        n.remove_prefix(1);
      name.assign(n);
      itemWhere = r.where();
      open = true;
      continue;
    }
    if (!open)
    {
      warn(KaString().format(L"Section HEADER: group %d before the first variable left out (%ls)", r.code(),
                             r.where().c_str()));
      continue;
    }
    KaDxfInFiler::addGroup(r, m_codePage, m_builder, scratch, &notes);
  }
  throw KaError(eEndOfFile, KaString(L"The HEADER section is not closed"));
}

bool KaDxfFileReader::applyHeaderItem(const std::string& name, KaDxfGroupList& groups, const Notes& notes,
                                      const KaString& where)
{
  const KaDbDatabaseFiling filing(m_pDb);
  const KaString variable = L"$" + textOf(name);
  if (name == "ACADVER")
  {
    const KaDb::DwgVersion v = KaDb::DwgVersionFromStr(KaDxfCodePage::toKaString(trim(groups.firstText(1))));
    if (v <= 0 || v > KaDb::kDHL_CURRENT)
      throw KaError(eInvalidFileVersion, KaString(L"DXF version ") + KaDxfCodePage::toKaString(groups.firstText(1)));
    m_version = v;
    if (auto* pDxf = dynamic_cast<KaDxfFilerController*>(m_pController))
      pDxf->setVersion(v);
    if (m_version > KaDb::kDHL_2004)
      m_codePage.setUtf8();
    filing.setOriginalFileVersion(v, KaDb::kMRelease0);
    return true;
  }
  if (name == "DWGCODEPAGE")
  {
    const std::string_view text = trim(groups.firstText(3));
    const int cp = KaDxfCodePage::numberOf(text);
    if (cp > 0)
    {
      filing.setCodePage(static_cast<KaCodePageId>(cp));
      if (m_version == KaDb::kDHL_Unknown || m_version <= KaDb::kDHL_2004)
      {
        m_codePage.setCodePage(cp);
        if (m_codePage.number() != cp)
          warn(variable + L": code page " + textOf(text) + L" cannot be converted here, its text read as " +
               KaString(m_codePage.name()) + L" (" + where + L")");
      }
    }
    else
      warn(variable + L": code page \"" + textOf(text) + L"\" unknown, read as ANSI_1252 (" + where + L")");
    return true;
  }
  if (name == "HANDSEED")
  {
    const std::string_view text = groups.firstText(5);
    if (KaDxfInFiler::isHandleText(text))
      filing.setStoredHandseed(KaDxfInFiler::parseHandle(text));
    else
      warn(variable + L": value \"" + textOf(text.substr(0, 40)) + L"\" is no handle, left out (" + where + L")");
    return true;
  }
  const bool kept = KaDxfHeader::isKept(name);
  // A value the reader changed is not taken: the database keeps its own.
  for (const KaDxfGroupReader::Note& n : notes)
    warn(variable + L": " +
         (kept ? n.what + L", kept " + KaDxfHeader::valueText(m_pDb, name) + L" (" + n.where + L")" : n.text()));
  // Only a value in its own form goes on: readers take a point's groups by their codes, and a group after
  // the value for the next variable.
  KaDxfGroupList::Builder form;
  KaString broken, leftOut;
  const bool whole = KaDxfHeader::valueForm(name, groups, &form, &broken, &leftOut);
  if (!whole)
  {
    groups = form.freeze();
    warn(variable + L": " + broken + (kept ? L", kept " + KaDxfHeader::valueText(m_pDb, name) : KaString()) +
         L"; left out: " + leftOut + L" (" + where + L")");
    return kept && !groups.empty(); // a kept one in its own form, with the database's value
  }
  if (!leftOut.isEmpty())
    warn(variable + L": " + leftOut + L" after its value left out (" + where + L")");
  if (kept && notes.empty())
  {
    KaString why;
    KaDxfHeader::load(m_pDb, name, groups, &why);
    if (!why.isEmpty())
      warn(variable + L": " + why + L" (" + where + L")");
  }
  groups = form.freeze();
  return true;
}

void KaDxfFileReader::readClasses()
{
  KaDxfGroupReader& r = *m_pReader;
  int number = 500;
  Notes notes;
  for (;;)
  {
    if (!r.next())
      throw KaError(eEndOfFile, KaString(L"The CLASSES section is not closed"));
    if (r.code() != 0)
      r.fail("Expected CLASS or ENDSEC");
    const std::string what(trim(r.text()));
    if (what == "ENDSEC" || what == "SECTION")
    {
      sectionEnds("CLASSES", what);
      return;
    }
    if (what != "CLASS")
      r.fail("Expected CLASS or ENDSEC");
    const KaString where = r.where();
    m_builder.clear();
    notes.clear();
    KaDxfInFiler::readObject(r, m_codePage, m_builder, &notes);
    for (const KaDxfGroupReader::Note& n : notes)
      warn(L"Section CLASSES: " + n.text());
    const KaDxfGroupList groups = m_builder.freeze();
    KaDxfGroupList::Cursor c(groups);
    KaDxfGroupList::Group g;
    KaString dxfName, cppName, appName;
    int flags = 0;
    KaInt64 count = 0;
    bool isEntity = false;
    bool wasProxy = false;
    while (c.next(g))
    {
      switch (g.code)
      {
      case 1:
        dxfName = KaDxfCodePage::toKaString(trim(g.text));
        break;
      case 2:
        cppName = KaDxfCodePage::toKaString(trim(g.text));
        break;
      case 3:
        appName = KaDxfCodePage::toKaString(g.text);
        break;
      case 90:
        flags = static_cast<int>(g.integer);
        break;
      case 91:
        count = g.integer;
        break;
      case 280:
        wasProxy = g.integer != 0;
        break;
      case 281:
        isEntity = g.integer != 0;
        break;
      default:
        break;
      }
    }
    if (cppName.isEmpty())
    {
      warn(L"Section CLASSES: class record " + dxfName + L" without a class name left out (" + where + L")");
      continue;
    }
    if (number > kKaDbMaxClassNumber)
    {
      warn(L"Section CLASSES: class " + cppName + L" left out, more classes than a drawing holds (" + where + L")");
      continue;
    }
    if (count < 0)
    {
      warn(KaString().format(L"Section CLASSES: class %ls object count %lld out of range, read as 0 (%ls)",
                             cppName.c_str(), static_cast<long long>(count), where.c_str()));
      count = 0;
    }
    m_fileClassNames.emplace_back(utf8Of(dxfName), utf8Of(cppName));
    KaSmartPtr<KaProxyClass> pClass(static_cast<KaProxyClass*>(new KaProxyClass), kKaRxObjAttach);
    pClass->set(cppName, dxfName, appName, flags, m_version, 0, isEntity ? 498 : 499);
    pClass->setWasAProxy(wasProxy);
    pClass->setNumObjects(static_cast<KaUInt32>(count));
    if (m_pController)
      m_pController->addClass(pClass.get(), number++);
    else
      kaDbAppendClass(m_pDb, number++, pClass.get());
  }
}

void KaDxfFileReader::readOtherSection(const std::string& name)
{
  KaDxfGroupReader& r = *m_pReader;
  m_builder.clear();
  std::string scratch;
  Notes notes;
  while (r.next())
  {
    if (r.code() == 0 && sectionEnds(name, trim(r.text())))
    {
      if (name == "THUMBNAILIMAGE")
        keepThumbnail(m_builder.freeze());
      else
        m_pData->sections.push_back({name, m_builder.freeze()});
      return;
    }
    KaDxfInFiler::addGroup(r, m_codePage, m_builder, scratch, &notes);
    for (const KaDxfGroupReader::Note& n : notes)
      warn(L"Section " + textOf(name) + L": " + n.text());
    notes.clear();
  }
  throw KaError(eEndOfFile, KaString(L"Section ") + KaDxfCodePage::toKaString(name) + L" is not closed");
}

void KaDxfFileReader::keepThumbnail(const KaDxfGroupList& groups)
{
  std::string bytes;
  KaInt64 declared = -1;
  KaDxfGroupList::Cursor c(groups);
  KaDxfGroupList::Group g;
  while (c.next(g))
  {
    if (g.code == 90 && declared < 0)
      declared = g.integer;
    else if (g.code == 310)
      bytes.append(g.text);
    else
      warn(KaString().format(L"Section THUMBNAILIMAGE: group %d left out, the section holds a byte count and data", g.code));
  }
  if (declared >= 0 && static_cast<KaUInt64>(declared) != bytes.size())
    warn(KaString().format(L"Section THUMBNAILIMAGE: group 90 gives %lld bytes, its data holds %llu; the data kept",
                           static_cast<long long>(declared), static_cast<unsigned long long>(bytes.size())));
  if (bytes.empty())
  {
    if (declared > 0)
      warn(KaString(L"Section THUMBNAILIMAGE: left out, it holds no image data"));
    return;
  }
  kadbSetThumbnailBitmap(m_pDb, bytes.data(), static_cast<KaUInt32>(bytes.size()));
}

void KaDxfFileReader::readObjects(KaDbDxfRawObject::Section section)
{
  static const char* const kNames[] = {"TABLES", "BLOCKS", "ENTITIES", "OBJECTS"};
  KaDxfGroupReader& r = *m_pReader;
  if (section != KaDbDxfRawObject::kTables)
    shareTablesRead();
  // Past the tables (whose records the load may still give other handles), objects read one after the
  // other mostly name one owner: its reference is looked up once.
  std::optional<KaDbDxfOwnerCache> owners;
  if (section != KaDbDxfRawObject::kTables)
    owners.emplace(m_pDb, m_pController);
  Notes notes;
  for (;;)
  {
    if (!r.next())
      throw KaError(eEndOfFile, KaString(L"A section is not closed at the end of the file"));
    if (r.code() != 0)
      r.fail("Expected group 0 at the start of an object");
    // The reader's text lasts until its next group: a copy only for the tables' structure, asked after the groups.
    const std::string_view what = trim(r.text());
    if (sectionEnds(kNames[section], what))
    {
      if (section == KaDbDxfRawObject::kTables && !m_table.empty())
      {
        warn(L"Section TABLES: table " + textOf(m_table) + L" not closed by ENDTAB, closed at " + r.where());
        m_table.clear();
      }
      return;
    }
    const Where where(r);
    const std::string tableWhat = section == KaDbDxfRawObject::kTables ? std::string(what) : std::string();
    m_builder.clear();
    notes.clear();
    KaDxfInFiler::readObject(r, m_codePage, m_builder, &notes);
    if (section == KaDbDxfRawObject::kTables && !tableStructure(tableWhat, where))
      continue;
    makeObject(section, notes, where);
  }
}

bool KaDxfFileReader::tableStructure(const std::string& what, const Where& where)
{
  // The end of a table is written again wherever a table ends.
  if (what == "ENDTAB")
  {
    if (m_table.empty())
      warn(L"Section TABLES: ENDTAB without a table left out (" + where.text() + L")");
    else if (m_builder.count() > 1)
      warn(KaString().format(L"Section TABLES: ENDTAB of table %ls with %d group(s) after its name, the groups left out (%ls)",
                             textOf(m_table).c_str(), static_cast<int>(m_builder.count() - 1), where.text().c_str()));
    m_table.clear();
    m_pTable.release();
    return false;
  }
  if (what == "TABLE")
  {
    const std::string name =
        upper(trim(KaDxfGroupList::view(m_builder.bytes().data(), m_builder.bytes().size(), m_builder.count()).firstText(2)));
    if (!m_table.empty())
      warn(L"Section TABLES: table " + textOf(m_table) + L" not closed by ENDTAB, closed at " + where.text());
    m_table = name;
    m_tablesSeen.insert(name);
    return true;
  }
  const std::string record = upper(what);
  if (record == m_table)
    return true;
  // A record outside its table: a table of that name is made for it, unless the file has one already.
  static const char* const kRecords[] = {"VPORT", "LTYPE", "LAYER",    "STYLE",       "VIEW",
                                         "UCS",   "APPID", "DIMSTYLE", "BLOCK_RECORD"};
  if (std::find(std::begin(kRecords), std::end(kRecords), record) == std::end(kRecords))
    throw KaError(eInvalidDrawing, L"Object \"" + textOf(what) + L"\" in the TABLES section at " + where.text());
  if (m_tablesSeen.count(record))
    throw KaError(eInvalidDrawing, L"Record " + textOf(what) + L" outside its table at " + where.text());
  if (!m_table.empty())
    warn(L"Section TABLES: table " + textOf(m_table) + L" not closed by ENDTAB, closed at " + where.text());
  addTableHead(record, where);
  m_table = record;
  m_tablesSeen.insert(record);
  return true;
}

void KaDxfFileReader::addTableHead(const std::string& recordName, const Where& where)
{
  // The record's owner (its first 330 before a subclass) is the table the file lost: the head takes its
  // handle when no object has it.
  KaDxfGroupList::Cursor c(KaDxfGroupList::view(m_builder.bytes().data(), m_builder.bytes().size(), m_builder.count()));
  KaDxfGroupList::Group g;
  KaUInt64 owner = 0;
  bool hasHandle = false;
  bool hasSubclass = false;
  while (c.next(g))
  {
    if (g.code == 100)
      hasSubclass = true;
    else if (g.code == 5 || g.code == 105)
      hasHandle = true;
    else if (g.code == 330 && !hasSubclass && owner == 0)
      owner = static_cast<KaUInt64>(KaDxfInFiler::parseHandle(g.text));
  }
  if (owner != 0)
  {
    const KaDbObjectId id = m_pDb->getKaDbObjectId(KaDbHandle(owner), false);
    if (!id.isNull() && !static_cast<KaDbStub*>(id)->getObject().isNull())
      owner = 0;
  }
  const bool r12Form = m_version != KaDb::kDHL_Unknown ? m_version <= KaDb::kDHL_R12 : !hasSubclass;
  KaDxfGroupList::Builder b;
  b.addText(0, "TABLE");
  b.addText(2, recordName);
  const bool handle = !r12Form || hasHandle;
  if (handle)
    b.addText(5, hexOf(owner)); // 0 when a new handle is to be given
  if (!r12Form)
  {
    b.addText(330, "0");
    b.addText(100, "AcDbSymbolTable");
  }
  b.addInteger(70, 0);
  ++m_counts[KaDbDxfRawObject::kTables];
  const KaUInt32 ordinal = m_ordinal++;
  const KaString why = L"added for the " + textOf(recordName) + L" records the file gives outside a table (" + where.text() + L")";
  m_pTable.release();
  if (makeTable(KaDxfGroupList::view(b.bytes().data(), b.bytes().size(), b.count()), recordName, r12Form, owner,
                handle, 0, ordinal, {why}, KaString(), where))
    return;
  KaSmartPtr<KaDbDxfRawObject> pRaw = KaDbDxfRawObject::create(b, KaDbDxfRawObject::kTables, ordinal, r12Form, handle);
  place(pRaw.get(), "TABLE", owner, 0, ordinal, false,
        {L"added for the " + textOf(recordName) + L" records the file gives outside a table (" + where.text() + L")"},
        KaString(), where);
}

void KaDxfFileReader::indexClasses()
{
  m_classesIndexed = true;
  if (KaRxDictionary* pClasses = karxClassDictionary())
  {
    for (KaRxDictionaryIteratorPtr it = pClasses->newIterator(); !it->done(); it->next())
    {
      auto* pClass = dynamic_cast<KaRxClass*>(it->object().get());
      if (!pClass || pClass->dxfName().isEmpty() || !pClass->isDerivedFrom(KaDbObject::desc()))
        continue;
      // A multiple insert shares the INSERT name: chosen by its groups. The proxies this module makes
      // for a save are no class to read with (the entity module's proxies read the file's).
      if (pClass == KaDbMInsertBlock::desc() || pClass == KaDbDxfProxy::desc() || pClass == KaDbDxfProxy::entityDesc())
        continue;
      // Tables and their records are read in the TABLES section, as a whole.
      if (pClass->isDerivedFrom(KaDbSymbolTable::desc()) || pClass->isDerivedFrom(KaDbSymbolTableRecord::desc()))
        continue;
      m_classNames.push_back(utf8Of(pClass->dxfName()));
      m_classByDxfName.emplace(m_classNames.back(), pClass);
      m_kindsByDxfName[m_classNames.back()].push_back(pClass);
    }
    std::erase_if(m_kindsByDxfName, [](const auto& kinds) { return kinds.second.size() < 2; });
    m_kindsOfClass = {};
  }
}

KaRxClass* KaDxfFileReader::builtClassOf(std::string_view dxfName)
{
  if (!m_classesIndexed)
    indexClasses();
  // Most files repeat a handful of types: the class of a name found is kept in the slot its first eight bytes
  // and length choose, one compare of a word for most names (a colliding name takes the slot over). The first
  // eight bytes are compared as one word: names of a length (LINE, TEXT) differ there, and most names end there.
  std::uint64_t head = 0;
  if (!dxfName.empty())
    std::memcpy(&head, dxfName.data(), std::min<std::size_t>(dxfName.size(), sizeof head));
  std::uint64_t mixed = head * 0x9E3779B97F4A7C15u;
  mixed ^= mixed >> 32;
  ClassHit& hit = m_classHits[(mixed + dxfName.size()) % m_classHits.size()];
  if (hit.pClass && hit.head == head && hit.name.size() == dxfName.size() &&
      (dxfName.size() <= sizeof head ||
       std::memcmp(hit.name.data() + sizeof head, dxfName.data() + sizeof head, dxfName.size() - sizeof head) == 0))
    return hit.pClass;
  return classNamed(dxfName, head, hit);
}

KaRxClass* KaDxfFileReader::classNamed(std::string_view dxfName, std::uint64_t head, ClassHit& hit)
{
  const auto it = m_classByDxfName.find(dxfName);
  if (it != m_classByDxfName.end())
  {
    hit.name.assign(dxfName);
    hit.head = head;
    hit.pClass = it->second;
    return it->second;
  }
  // Another name of a built class, as the file's CLASSES section gives it.
  for (const auto& [fileName, cppName] : m_fileClassNames)
  {
    if (fileName != dxfName)
      continue;
    for (const auto& [name, pClass] : m_classByDxfName)
      if (utf8Of(pClass->name()) == cppName && pClass->dxfName() != KaDbMInsertBlock::desc()->dxfName())
      {
        m_classNames.push_back(fileName);
        m_classByDxfName.emplace(m_classNames.back(), pClass);
        return pClass;
      }
  }
  return nullptr;
}

void KaDxfFileReader::forgetClass(std::string_view dxfName)
{
  m_classByDxfName.erase(dxfName);
  m_classHits = {};
}

KaRxClass* KaDxfFileReader::kindOf(KaRxClass* pClass, const KaDxfGroupList& groups) const
{
  // Asked for every object: most classes share their name with none, told without the search's frame.
  const std::vector<KaRxClass*>* pKinds = m_kindsOfClass.of(pClass, [&] { return kindsNamedAs(pClass); });
  return pKinds ? kindAmong(pClass, *pKinds, groups) : pClass;
}

const std::vector<KaRxClass*>* KaDxfFileReader::kindsNamedAs(const KaRxClass* pClass) const
{
  const auto kinds = m_kindsByDxfName.find(utf8Of(pClass->dxfName()));
  return kinds == m_kindsByDxfName.end() ? nullptr : &kinds->second;
}

KaRxClass* KaDxfFileReader::kindAmong(KaRxClass* pClass, const std::vector<KaRxClass*>& kinds,
                                      const KaDxfGroupList& groups) const
{
  KaRxClass* pKind = pClass;
  auto take = [&](std::string_view marker) {
    for (KaRxClass* pCandidate : kinds)
      if (utf8Of(pCandidate->name()) == marker)
        pKind = pCandidate;
  };
  KaDxfGroupList::Cursor c(groups);
  KaDxfGroupList::Group g;
  bool markers = false;
  while (c.next(g))
    if (g.code == 100)
    {
      markers = true;
      take(trim(g.text));
    }
  // Files of R12 and before have no markers: the flags give the kind, for a vertex those of its polyline
  // when its own do not say.
  if (!markers)
  {
    const std::string_view name = trim(groups.firstText(0));
    const int flags = flagsOf(groups, 70);
    if (name == "VERTEX" && (m_polylineFlags & 8) && !(flags & 32))
      take("AcDb3dPolylineVertex");
    else if (name == "VERTEX" && (m_polylineFlags & 16) && !(flags & 64))
      take("AcDbPolygonMeshVertex");
    else
      take(KaDxfR12Form::lastSubclassOf(name, groups));
  }
  return pKind;
}

void KaDxfFileReader::makeObject(KaDbDxfRawObject::Section section, const Notes& notes, const Where& where)
{
  // A view of the scratch groups: they are copied once, into the object that keeps them.
  const KaDxfGroupList groups =
      KaDxfGroupList::view(m_builder.bytes().data(), m_builder.bytes().size(), m_builder.count());
  ++m_counts[section];
  const KaUInt32 ordinal = m_ordinal++;
  // The host's meter also carries the user's stop request (447), which ends the read here.
  if (m_pController && (ordinal & 255) == 0)
    m_pController->pmMeterProgress();

  // The head: name, handle, owner (the first 330 outside a 102 group, before the first subclass).
  // The handle is the first group 5 wherever it stands, the one a writer replaces.
  KaDxfGroupList::Cursor c(groups);
  KaDxfGroupList::Group g;
  KaUInt64 handle = 0;
  KaUInt64 owner = 0;
  bool handleGroup = false;
  std::string_view handleText;
  bool hasSubclass = false;
  bool ownerSeen = false;
  int depth = 0;
  c.next(g);
  // A view into the scratch groups: copied only for an object that waits for its handle.
  const std::string_view dxfName = trim(g.text);
  // (R12 and R13 dimension styles have no handle in group 5: it is the arrow block's name.)
  const int handleCode = is(dxfName, "DIMSTYLE") ? 105 : 5;
  while (c.next(g))
  {
    if (g.code == 100)
    {
      hasSubclass = true;
      if (handleGroup)
        break;
    }
    else if (g.code == handleCode)
    {
      if (!handleGroup)
      {
        handleGroup = true;
        handleText = g.text;
        handle = KaDxfInFiler::parseHandle(g.text);
        if (hasSubclass)
          break;
      }
    }
    else if (hasSubclass)
      continue;
    else if (g.code == 102)
    {
      if (!g.text.empty() && g.text.front() == '{')
        ++depth;
      else if (!g.text.empty() && g.text.front() == '}' && depth > 0)
        --depth;
    }
    else if (g.code == 330 && depth == 0 && !ownerSeen)
    {
      // Most objects name the owner of the object before: its text is read once.
      if (g.text != m_lastOwnerText || m_lastOwnerText.empty())
      {
        m_lastOwnerValue = KaDxfInFiler::parseHandle(g.text);
        m_lastOwnerText.assign(g.text);
      }
      owner = m_lastOwnerValue;
      ownerSeen = true;
    }
  }
  // R12 has no OBJECTS section: what a file of R12 or before gives there is of the later form (writers such as
  // dxflib label files of that form R12).
  const bool laterObject =
      section == KaDbDxfRawObject::kObjects && m_version != KaDb::kDHL_Unknown && m_version <= KaDb::kDHL_R12;
  // An entity of a later file without subclass markers (some writers leave them out) is read in the older
  // form: the marker-led reading would drop its groups.
  const bool r12Form = laterObject                             ? false
                       : section != KaDbDxfRawObject::kObjects && !hasSubclass ? true
                       : m_version != KaDb::kDHL_Unknown       ? m_version <= KaDb::kDHL_R12
                                                               : !hasSubclass;
  m_section = section;
  m_sequenceHead = is(dxfName, "POLYLINE");
  // Vertices of older files may leave out the flag that says their polyline's kind: they take it from
  // the POLYLINE they follow.
  if (is(dxfName, "POLYLINE"))
    m_polylineFlags = flagsOf(groups, 70);
  else if (!is(dxfName, "VERTEX"))
    m_polylineFlags = 0;
  // An INSERT's attributes follow it when its group 66 says so; one of rows and columns is a multiple insert.
  bool multiple = false;
  if (is(dxfName, "INSERT"))
  {
    KaDxfGroupList::Cursor flags(groups);
    for (int code; (code = flags.peekCode()) != INT_MIN;)
    {
      // Only these codes matter here: the others are passed over undecoded.
      if (code != 66 && code != 100 && code != 70 && code != 71 && code != 44 && code != 45)
      {
        flags.skip();
        continue;
      }
      flags.next(g);
      if (g.code == 66 && g.kind != KaDxfGroupKind::kString)
        m_sequenceHead = g.integer != 0;
      multiple = multiple || (g.code == 100 && g.text == "AcDbMInsertBlock") || g.code == 70 || g.code == 71 ||
                 g.code == 44 || g.code == 45;
    }
  }
  std::vector<KaString> changes;
  for (const KaDxfGroupReader::Note& n : notes)
    changes.push_back(n.text());
  KaString newHandleWhy;
  if (handleGroup && handle == 0)
    newHandleWhy = L"new handle, the file gives the invalid handle \"" + textOf(handleText.substr(0, 40)) + L"\" (" +
                   where.text() + L")";
  else if (!handleGroup && !r12Form)
    newHandleWhy = L"new handle, the file gives the object none (" + where.text() + L")";

  // A block record a writer adds to an R12 file with the later form's objects names its layout (the record
  // itself has no handle the layout could name).
  if (section == KaDbDxfRawObject::kTables && r12Form && is(dxfName, "BLOCK_RECORD"))
    if (const std::string_view layout = trim(groups.firstText(340)); !layout.empty())
      m_r12BlockLayouts.push_back({std::string(trim(groups.firstText(2))), KaDxfInFiler::parseHandle(layout)});
  if (section == KaDbDxfRawObject::kBlocks && !r12Form && is(dxfName, "BLOCK"))
    m_blockLists.noteBlockName(owner, std::string(trim(groups.firstText(2))));
  // Tables whose classes are built are read through them, R12 form included.
  if (section == KaDbDxfRawObject::kTables)
  {
    if (is(dxfName, "TABLE"))
    {
      m_pTable.release();
      if (makeTable(groups, upper(trim(groups.firstText(2))), r12Form, handle, handleGroup, owner, ordinal, changes,
                    newHandleWhy, where))
        return;
    }
    else if (!m_pTable.isNull())
    {
      makeRecord(groups, dxfName, r12Form, handle, owner, ordinal, std::move(changes), newHandleWhy, where);
      return;
    }
  }
  // Through its own class when that class is built and reads DXF; else carried as it is (an INSERT of
  // rows and columns is a multiple insert).
  {
    if (KaRxClass* pClass = multiple ? KaDbMInsertBlock::desc() : builtClassOf(dxfName))
    {
      pClass = kindOf(pClass, groups);
      KaSmartPtr<KaDbObject> pObject;
      try
      {
        // Every class read with derives from KaDbObject (builtClassOf takes no other, nor is the multiple
        // insert one): an object of the class itself needs no search of its class's parents.
        const KaRxObjectPtr pMade = pClass->create();
        if (pMade.get() && pMade->isA() == pClass)
          pObject = static_cast<KaDbObject*>(pMade.get());
        else
          pObject = KaDbObject::cast(pMade.get());
      }
      catch (const KaError& e)
      {
        if (e.code() != eNotImplementedYet)
          throw;
        forgetClass(dxfName); // not built: carry every object of it
      }
      if (!pObject.isNull())
      {
        KaDxfInFiler& filer =
            objectFiler(r12Form ? (m_version == KaDb::kDHL_Unknown || m_version > KaDb::kDHL_R12 ? KaDb::kDHL_R12 : m_version)
                        : m_version == KaDb::kDHL_Unknown || laterObject ? KaDb::kDHL_R13
                                                                         : m_version);
        // Old files may give all x before the y: the points are put in order for the class's reading.
        KaDxfGroupList::Builder ordered;
        std::vector<int> supplied;
        KaDxfGroupList orderedList;
        if (r12Form && section != KaDbDxfRawObject::kObjects && KaDxfR12Form::orderPoints(groups, ordered, supplied))
          orderedList = KaDxfGroupList::view(ordered.bytes().data(), ordered.bytes().size(), ordered.count());
        filer.setList(orderedList.count() ? &orderedList : &groups);
        for (int code : supplied)
          changes.push_back(KaString().format(L"group %d missing, read as 0.0 as the drawing's version implied", code));
        KaResult res = eOk;
        KaString failure;
        try
        {
          if (r12Form)
            filer.nextItem(); // the R12 readers start after the type's group
          res = pObject->dxfIn(&filer);
          if (res != eOk)
            failure = kaErrorText(res);
        }
        catch (const KaError& e)
        {
          res = e.code();
          failure = e.description();
        }
        if (res == eOk)
        {
          for (KaString& change : filer.takeChanges())
            changes.push_back(std::move(change));
          ++m_built;
          // An entity OBJECTS gives (a dictionary's) goes back there.
          if (section != KaDbDxfRawObject::kObjects || KaDbObjectImpl::getImpl(pObject.get())->isEntity())
            m_pData->entitySections.emplace(ordinal, static_cast<KaUInt8>(section));
          if (laterObject)
            m_laterObjects.emplace_back(pObject.get());
          place(pObject.get(), dxfName, handle, owner, ordinal, true, std::move(changes), std::move(newHandleWhy), where);
          return;
        }
        if (res == eNotImplementedYet)
          forgetClass(dxfName);
        else
          changes.push_back(L"could not be read through its class (" + failure + L"), carried as read (" + where.text() + L")");
      }
    }
  }
  // Entities of classes not built: their common part through the entity base, the rest carried.
  if ((section == KaDbDxfRawObject::kEntities || section == KaDbDxfRawObject::kBlocks) && !is(dxfName, "BLOCK") &&
      !is(dxfName, "ENDBLK"))
  {
    KaDxfInFiler filer(m_pDb, r12Form ? KaDb::kDHL_R12 : m_version == KaDb::kDHL_Unknown ? KaDb::kDHL_R13 : m_version);
    filer.setController(m_pController);
    KaSmartPtr<KaDbDxfRawEntity> pEntity;
    try
    {
      pEntity = KaDbDxfRawEntity::create(groups, section, ordinal, r12Form, handleGroup, &filer);
    }
    catch (const KaError& e)
    {
      changes.push_back(L"common part could not be read (" + e.description() + L"), carried as read (" + where.text() + L")");
    }
    if (!pEntity.isNull())
    {
      // The R12 form keeps group 67 with the carried groups: the space the entity goes to is read here.
      if (r12Form)
      {
        KaDxfGroupList::Cursor space(groups);
        while (space.next(g))
          if (g.code == 67 && g.kind != KaDxfGroupKind::kString)
            KaDbEntityImpl::getImpl(pEntity.get())->setPaperSpaceAsRead(g.integer != 0);
      }
      for (KaString& change : filer.takeChanges())
        changes.push_back(std::move(change));
      if (m_pController && !r12Form)
        addReferences(groups);
      place(pEntity.get(), dxfName, handle, owner, ordinal, false, std::move(changes), std::move(newHandleWhy), where);
      return;
    }
  }
  if (m_pController && !r12Form)
    addReferences(groups);
  KaSmartPtr<KaDbDxfRawObject> pRaw = KaDbDxfRawObject::create(m_builder, section, ordinal, r12Form, handleGroup);
  if (section == KaDbDxfRawObject::kTables && r12Form &&
      (is(dxfName, "BLOCK_RECORD") || (is(dxfName, "TABLE") && upper(trim(groups.firstText(2))) == "BLOCK_RECORD")))
    m_r12BlockRecords.push_back({KaSmartPtr<KaDbObject>(pRaw.get()), is(dxfName, "TABLE") ? std::string() : std::string(trim(groups.firstText(2)))});
  place(pRaw.get(), dxfName, handle, owner, ordinal, false, std::move(changes), std::move(newHandleWhy), where);
}

void KaDxfFileReader::place(KaDbObject* pObject, std::string_view dxfName, KaUInt64 handle, KaUInt64 ownerHandle,
                            KaUInt32 ordinal, bool built, std::vector<KaString>&& changes, KaString&& newHandleWhy,
                            const Where& where)
{
  if (m_section == KaDbDxfRawObject::kBlocks || m_section == KaDbDxfRawObject::kEntities)
    noteStructure(pObject, dxfName);
  if (handle != 0)
  {
    KaDbObjectId id = m_pDb->getKaDbObjectId(KaDbHandle(handle), true);
    KaDbStub* pStub = id;
    if (pStub->getObject().isNull())
    {
      id.bindObject(pObject); // the stub just found is the handle's: no second search
      m_placed.push_back({pStub, ordinal});
      // An owner read before (a block record, a dictionary) is taken now, as the end of the load would
      // take it: only the objects whose owners come later wait in the list, not one entry an object.
      if (ownerHandle != 0)
      {
        // Entities mostly follow others of their owner: a stub once there stays that handle's.
        if (ownerHandle != m_lastOwnerHandle)
        {
          m_pLastOwner = m_pDb->getKaDbObjectId(KaDbHandle(ownerHandle), false);
          m_lastOwnerHandle = m_pLastOwner ? ownerHandle : 0;
        }
        if (m_pLastOwner)
          pStub->setOwner(m_pLastOwner);
        else
          m_owners.emplace_back(pStub, ownerHandle);
      }
      if (built)
        m_pData->ordinals.emplace(handle, ordinal);
      for (const KaString& change : changes)
        warn(objectName(dxfName, handle) + L": " + change);
      return;
    }
    newHandleWhy = L"new handle, the file gives its handle " + KaDbHandle(handle).ascii() + L" (" + where.text() +
                   L") to an earlier object too";
  }
  m_pending.push_back(
      {KaSmartPtr<KaDbObject>(pObject), ownerHandle, ordinal, built, std::string(dxfName), std::move(newHandleWhy), std::move(changes)});
}

KaDxfInFiler& KaDxfFileReader::objectFiler(KaDb::DwgVersion version)
{
  // Made once for the objects read through their classes, not once an object.
  if (!m_pObjectFiler)
    m_pObjectFiler = std::make_unique<KaDxfInFiler>(m_pDb, version);
  KaDxfInFiler& filer = *m_pObjectFiler;
  filer.setVersion(version);
  filer.setController(m_pController);
  filer.takeChanges(); // those of an object that failed to read are not the next one's
  return filer;
}

KaDbHandle KaDxfFileReader::freeHandle()
{
  const KaDbHandle next = m_pDb->handseed();
  if (!next.isNull() && m_pDb->getKaDbObjectId(next, false).isNull())
    return next;
  // The handles reach the largest one there is: the unused ones are looked for from the smallest up.
  for (; m_nextFree != 0; ++m_nextFree)
    if (m_pDb->getKaDbObjectId(KaDbHandle(m_nextFree), false).isNull())
      return KaDbHandle(m_nextFree++);
  throw KaError(eInvalidDrawing, KaString(L"No handle left for a new object"));
}

void KaDxfFileReader::addReferences(const KaDxfGroupList& groups)
{
  // Soft pointers mark nothing; the other references mark the objects they reach (hard pointers,
  // owned objects), which is what the end of the load reads.
  KaDxfGroupList::Cursor c(groups);
  KaDxfGroupList::Group g;
  while (c.next(g))
  {
    if (g.code < 340 || g.code > 369)
      continue;
    const KaDbHandle h = KaDxfInFiler::parseHandle(g.text);
    if (h.isNull())
      continue;
    const KaDb::ReferenceType type = g.code < 350   ? KaDb::kHardPointerRef
                                     : g.code < 360 ? KaDb::kSoftOwnershipRef
                                                    : KaDb::kHardOwnershipRef;
    m_pController->addReference(m_pDb->getKaDbObjectId(h, true), type);
  }
}

void KaDxfFileReader::finish()
{
  // Objects without a handle of their own (older files, damaged ones) take free ones, in file order.
  for (Pending& p : m_pending)
  {
    KaDbHandle h = freeHandle();
    kaDbMakeDBR(m_pDb, p.pObject.get(), h);
    KaDbStub* pStub = p.pObject->objectId();
    m_owners.emplace_back(pStub, p.ownerHandle);
    m_placed.push_back({pStub, p.ordinal});
    const auto handle = static_cast<KaUInt64>(h);
    if (p.built)
      m_pData->ordinals.emplace(handle, p.ordinal);
    if (!p.newHandleWhy.isEmpty())
      warn(objectName(p.dxfName, handle) + L": " + p.newHandleWhy);
    for (const KaString& change : p.changes)
      warn(objectName(p.dxfName, handle) + L": " + change);
  }
  std::vector<Pending>().swap(m_pending);
  for (const auto& [pStub, ownerHandle] : m_owners)
  {
    if (ownerHandle == 0)
      continue;
    KaDbObjectId owner = m_pDb->getKaDbObjectId(KaDbHandle(ownerHandle), false);
    if (!owner.isNull())
      pStub->setOwner(owner);
  }
  // An entry an object: let go at once (not kept as capacity) for the lists the rest of the load builds.
  std::vector<std::pair<KaDbStub*, KaUInt64>>().swap(m_owners);
  ownSequences();
  finishTables();
  makeBlockTable();
  const KaDbDatabaseFiling filing(m_pDb);
  filing.setOriginalFileType(1);
  // What the file lacks is made before its blocks find their records (named, never twice); older files
  // take their block table from makeBlockTable and have no dictionaries to lack. A header alone lacks all.
  if (m_version >= KaDb::kDHL_R13 && !m_headerOnly)
  {
    kaCompleteLoad(m_pDb);
  }
  ownBlocks();
  replaceR12BlockRecords();
  adjustXrefDependence();
  linkLaterObjects();
  // Before the block lists take the list of what was placed.
  resolveInsertBlocks();
  KaDxfBlockLists::link(m_pDb, m_pData, m_version == KaDb::kDHL_Unknown ? KaDb::kDHL_R12 : m_version, m_placed);
  for (const KaDxfDrawingData::Section& section : m_pData->sections)
    if (section.name == "ACDSDATA")
    {
      KaDxfAsmDataHandOver::give(m_pDb, section.groups);
      KaDwgDataStore::keepDxfPreviews(m_pDb, section.groups);
    }
  m_pData->fileVersion = m_version;
  if (m_version == KaDb::kDHL_Unknown)
  {
    KaDb::MaintReleaseVer maintVersion;
    m_pDb->originalFileVersion(&maintVersion);
    filing.setOriginalFileVersion(KaDb::kDHL_R12, maintVersion);
  }
}

const KaDxfFileReader::TableKind* KaDxfFileReader::builtTableOf(const std::string& recordName)
{
  auto it = m_tableKinds.find(recordName);
  if (it == m_tableKinds.end())
  {
    struct Names
    {
      const char* record;
      const wchar_t* tableClass;
      const wchar_t* recordClass;
      KaDbDatabaseFiling::TableSlot slot;
    };
    static const Names kNames[] = {
        {"APPID", L"AcDbRegAppTable", L"AcDbRegAppTableRecord", KaDbDatabaseFiling::kRegAppTable},
        {"LAYER", L"AcDbLayerTable", L"AcDbLayerTableRecord", KaDbDatabaseFiling::kLayerTable},
        {"LTYPE", L"AcDbLinetypeTable", L"AcDbLinetypeTableRecord", KaDbDatabaseFiling::kLinetypeTable},
        {"STYLE", L"AcDbTextStyleTable", L"AcDbTextStyleTableRecord", KaDbDatabaseFiling::kTextStyleTable},
        {"VIEW", L"AcDbViewTable", L"AcDbViewTableRecord", KaDbDatabaseFiling::kViewTable},
        {"UCS", L"AcDbUCSTable", L"AcDbUCSTableRecord", KaDbDatabaseFiling::kUCSTable},
        {"VPORT", L"AcDbViewportTable", L"AcDbViewportTableRecord", KaDbDatabaseFiling::kViewportTable},
        {"DIMSTYLE", L"AcDbDimStyleTable", L"AcDbDimStyleTableRecord", KaDbDatabaseFiling::kDimStyleTable},
        {"BLOCK_RECORD", L"AcDbBlockTable", L"AcDbBlockTableRecord", KaDbDatabaseFiling::kBlockTable},
    };
    TableKind kind;
    KaRxDictionary* pClasses = karxClassDictionary();
    for (const Names& n : kNames)
    {
      if (recordName != n.record || !pClasses)
        continue;
      auto* pTable = dynamic_cast<KaRxClass*>(pClasses->getAt(KaString(n.tableClass)).get());
      auto* pRecord = dynamic_cast<KaRxClass*>(pClasses->getAt(KaString(n.recordClass)).get());
      // Built means both make objects of their own (a class waiting for its code makes none).
      auto makes = [](KaRxClass* pClass, KaRxClass* pBase) {
        try
        {
          return pClass && pBase && !KaDbObject::cast(pClass->create().get()).isNull() && pClass->isDerivedFrom(pBase);
        }
        catch (const KaError& e)
        {
          if (e.code() != eNotImplementedYet)
            throw;
          return false;
        }
      };
      if (makes(pTable, KaDbSymbolTable::desc()) && makes(pRecord, KaDbSymbolTableRecord::desc()))
        kind = TableKind{pTable, pRecord, n.slot};
    }
    it = m_tableKinds.emplace(recordName, kind).first;
  }
  return it->second.pTable ? &it->second : nullptr;
}

bool KaDxfFileReader::makeTable(const KaDxfGroupList& groups, const std::string& recordName, bool r12Form,
                                KaUInt64 handle, bool, KaUInt64 owner, KaUInt32 ordinal,
                                std::vector<KaString> changes, KaString newHandleWhy, const Where& where)
{
  const TableKind* pKind = builtTableOf(recordName);
  // Block records some writers add to R12 files are not that form's: the writer makes them anew.
  if (!pKind || (r12Form && recordName == "BLOCK_RECORD"))
    return false;
  KaSmartPtr<KaDbSymbolTable> pTable = KaDbSymbolTable::cast(pKind->pTable->create().get());
  KaDxfInFiler filer(m_pDb, r12Form ? KaDb::kDHL_R12 : m_version == KaDb::kDHL_Unknown ? KaDb::kDHL_R13 : m_version);
  filer.setController(m_pController);
  filer.setList(&groups);
  KaResult res = eOk;
  try
  {
    res = pTable->dxfIn(&filer);
  }
  catch (const KaError& e)
  {
    res = e.code();
  }
  if (res != eOk)
    return false; // carried as read, with its records
  for (KaString& change : filer.takeChanges())
    changes.push_back(std::move(change));
  ++m_built;
  place(pTable.get(), "TABLE", handle, owner, ordinal, true, std::move(changes), std::move(newHandleWhy), where);
  m_pTable = pTable;
  m_builtTables.push_back({pTable, pKind->slot});
  return true;
}

void KaDxfFileReader::makeRecord(const KaDxfGroupList& groups, std::string_view dxfName, bool r12Form,
                                 KaUInt64 handle, KaUInt64 owner, KaUInt32 ordinal, std::vector<KaString> changes,
                                 KaString newHandleWhy, const Where& where)
{
  const TableKind* pKind = builtTableOf(upper(dxfName));
  KaSmartPtr<KaDbSymbolTableRecord> pRecord;
  KaResult res = eOk;
  KaString failure;
  KaDxfInFiler filer(m_pDb, r12Form ? KaDb::kDHL_R12 : m_version == KaDb::kDHL_Unknown ? KaDb::kDHL_R13 : m_version);
  filer.setController(m_pController);
  filer.setList(&groups);
  try
  {
    if (pKind)
      pRecord = KaDbSymbolTableRecord::cast(pKind->pRecord->create().get());
    if (pRecord.isNull())
      throw KaError(eNotThatKindOfClass, L"a record of another table");
    res = pRecord->dxfIn(&filer);
    if (res != eOk)
      failure = kaErrorText(res);
  }
  catch (const KaError& e)
  {
    res = e.code();
    failure = e.description();
  }
  if (res != eOk)
  {
    for (const KaString& change : changes)
      warn(objectName(dxfName, handle) + L": " + change);
    warn(objectName(dxfName, handle) + L": left out, its groups make no record (" + failure + L") (" + where.text() + L")");
    return;
  }
  for (KaString& change : filer.takeChanges())
    changes.push_back(std::move(change));
  ++m_built;
  place(pRecord.get(), dxfName, handle, owner, ordinal, true, std::move(changes), std::move(newHandleWhy), where);
  m_tableRecords.push_back({m_pTable, pRecord, std::string(dxfName), owner});
}

void KaDxfFileReader::finishTables()
{
  const KaDbDatabaseFiling filing(m_pDb);
  for (const BuiltTable& t : m_builtTables)
  {
    KaDbHardOwnershipId& slot = filing.tableId(static_cast<KaDbDatabaseFiling::TableSlot>(t.slot));
    if (slot.isNull())
      slot = t.pTable->objectId();
  }
  const KaDb::DwgVersion version = m_version == KaDb::kDHL_Unknown ? KaDb::kDHL_R12 : m_version;
  for (TableRecord& r : m_tableRecords)
  {
    const KaDbObjectId id = r.pRecord->objectId();
    if (r.dxfName == "BLOCK_RECORD")
      m_blockLists.repairName(r.pRecord.get(), version);
    const KaString name = KaDbSymbolTableRecordImpl::getImpl(r.pRecord.get())->getName();
    if (KaDbSymbolTableImpl::addRecordFromDxf(r.pTable.get(), r.pRecord.get(), version, nullptr))
      continue;
    // Left out of its table: reported there, or merged into its namesake as R12 files redefine records.
    if (version <= KaDb::kDHL_R12 && !name.isEmpty())
      warn(objectName(r.dxfName, static_cast<KaUInt64>(id.getHandle())) + L": merged into the earlier record \"" +
           name + L"\", a later definition of a name replaces the earlier one");
    if (!r.pRecord->isErased())
      r.pRecord->erase();
  }
  m_tableRecords.clear();
  m_builtTables.clear();
  m_pTable.release();
}

void KaDxfFileReader::shareTablesRead()
{
  if (m_tablesShared)
    return;
  m_tablesShared = true;
  shareTableRead(KaDbDatabaseFiling::kLayerTable, KaDbDxfLoader::kLayersRead);
  shareTableRead(KaDbDatabaseFiling::kTextStyleTable, KaDbDxfLoader::kTextStylesRead);
  shareTableRead(KaDbDatabaseFiling::kLinetypeTable, KaDbDxfLoader::kLinetypesRead);
}

void KaDxfFileReader::shareTableRead(KaDbDatabaseFiling::TableSlot slot, KaDbDxfLoader::TableRead kind)
{
  KaDbDxfLoader* pLoader = m_pController ? static_cast<KaDbDxfLoader*>(m_pController->castToDxfLoader()) : nullptr;
  if (!pLoader || !KaDbDatabaseFiling(m_pDb).tableId(slot).isNull())
    return;
  // The first table of the kind takes the drawing's place at the end.
  const auto first =
      std::find_if(m_builtTables.begin(), m_builtTables.end(), [slot](const BuiltTable& t) { return t.slot == slot; });
  if (first == m_builtTables.end())
    return;
  KaDbSymbolTable* pTable = first->pTable.get();
  KaDbStub* pTableStub = pTable->objectId();
  if (!pTableStub)
    return;
  // Its records join it in file order as the end of the load would add them, up to the first that would
  // not join alike there: one still without a handle, one the end would give another owner first, one
  // whose name is empty or taken, a shape file's (taken by its file's name) (told of at the end, in file
  // order with the others).
  const KaDb::DwgVersion version = m_version == KaDb::kDHL_Unknown ? KaDb::kDHL_R12 : m_version;
  bool open = true;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < m_tableRecords.size(); ++i)
  {
    TableRecord& r = m_tableRecords[i];
    if (open && r.pTable.get() == pTable)
    {
      KaDbStub* pStub = r.pRecord->objectId();
      const KaString& name = KaDbSymbolTableRecordImpl::getImpl(r.pRecord.get())->nameRef();
      const auto* pStyle = dynamic_cast<const KaDbTextStyleTableRecord*>(r.pRecord.get());
      open = pStub && (r.ownerHandle == 0 || pStub->owner() == pTableStub) && !name.isEmpty() &&
             (!pStyle || !pStyle->isShapeFile()) && pTable->getAt(name.c_str(), false).isNull() &&
             KaDbSymbolTableImpl::addRecordFromDxf(pTable, r.pRecord.get(), version, nullptr);
      if (open)
        continue;
    }
    if (kept != i)
      m_tableRecords[kept] = std::move(r);
    ++kept;
  }
  m_tableRecords.resize(kept);
  pLoader->setTableRead(kind, pTable);
}

void KaDxfFileReader::noteStructure(KaDbObject* pObject, std::string_view dxfName)
{
  // Most entities of ENTITIES open no sequence and follow none: nothing to note.
  if (!m_sequenceOpen && !m_sequenceHead && m_section != KaDbDxfRawObject::kBlocks)
    return;
  const bool member = is(dxfName, "VERTEX") || is(dxfName, "ATTRIB") || is(dxfName, "SEQEND");
  if (m_sequenceOpen && member)
    m_sequences.back().members.emplace_back(pObject);
  if (is(dxfName, "SEQEND") || !member)
    m_sequenceOpen = false; // a sequence without its SEQEND ends at the next entity
  if (m_sequenceHead && !member)
  {
    m_sequences.push_back({KaSmartPtr<KaDbObject>(pObject), {}, {}});
    m_sequenceOpen = true;
  }
  if (m_section != KaDbDxfRawObject::kBlocks)
    return;
  if (is(dxfName, "BLOCK"))
  {
    std::string name;
    if (auto* pBegin = dynamic_cast<KaDbBlockBegin*>(pObject))
      KaDxfCodePage::fromKaString(KaDbBlockBeginImpl::getImpl(pBegin)->m_pendingName, name);
    else if (auto* pRaw = dynamic_cast<KaDbDxfRawObject*>(pObject))
      name = std::string(trim(pRaw->groups().firstText(2)));
    m_blockGroups.push_back({KaSmartPtr<KaDbObject>(pObject), {}, std::move(name)});
    m_blockOpen = true;
    return;
  }
  if (!m_blockOpen)
    return;
  m_blockGroups.back().members.emplace_back(pObject);
  if (is(dxfName, "ENDBLK"))
    m_blockOpen = false;
}

void KaDxfFileReader::ownSequences()
{
  for (const Group& g : m_sequences)
  {
    const KaDbObjectId head = g.pHead->objectId();
    KaDbStub* pHeadOwner = head.isNull() ? nullptr : static_cast<KaDbStub*>(head)->owner();
    for (const KaSmartPtr<KaDbObject>& p : g.members)
    {
      KaDbStub* pStub = p->objectId();
      if (!pStub || head.isNull() || pStub->owner() == static_cast<KaDbStub*>(head))
        continue;
      // A member the file gives to the block of its head belongs to the head, as its place says.
      if (pStub->owner() && pStub->owner() != pHeadOwner)
        continue;
      if (pStub->owner())
      {
        std::string type = p->isA() ? utf8Of(p->isA()->dxfName()) : std::string();
        if (auto* pRaw = dynamic_cast<KaDbDxfRawEntity*>(p.get()))
          type = std::string(pRaw->dxfName());
        warn(objectName(type.empty() ? std::string("ENTITY") : type, static_cast<KaUInt64>(KaDbObjectId(pStub).getHandle())) +
             L": owned by the block of the entity it follows, given to that entity " + head.getHandle().ascii());
      }
      pStub->setOwner(head);
    }
  }
  std::vector<Group>().swap(m_sequences);
}

void KaDxfFileReader::makeBlockTable()
{
  const bool older = m_version == KaDb::kDHL_Unknown || m_version <= KaDb::kDHL_R12;
  if (!older || !m_pDb->getBlockTableId().isNull())
    return;
  KaRxDictionary* pClasses = karxClassDictionary();
  auto* pRecordClass = pClasses ? dynamic_cast<KaRxClass*>(pClasses->getAt(KaString(L"AcDbBlockTableRecord")).get()) : nullptr;
  if (!pRecordClass)
    return;
  KaDbBlockTablePtr pTable = KaDbBlockTable::createObject();
  KaDbHandle tableHandle = freeHandle();
  kaDbMakeDBR(m_pDb, pTable.get(), tableHandle);
  KaDbDatabaseFiling(m_pDb).tableId(KaDbDatabaseFiling::kBlockTable) = pTable->objectId();
  for (const wchar_t* name : {L"*Model_Space", L"*Paper_Space"})
  {
    KaDbBlockTableRecordPtr pRecord = KaDbBlockTableRecord::createObject();
    KaDbBlockTableRecordImpl::getImpl(pRecord.get())->setNameFromDXF(KaString(name), KaDb::kDHL_CURRENT);
    pTable->add(pRecord.get());
  }
}

void KaDxfFileReader::ownBlocks()
{
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().openObject(KaDb::kForWrite).get());
  if (pTable.isNull())
  {
    m_blockGroups.clear();
    return;
  }
  const KaDb::DwgVersion version = m_version == KaDb::kDHL_Unknown ? KaDb::kDHL_R12 : m_version;
  std::unordered_set<KaDbStub*> taken; // records whose BLOCK is met
  for (const Group& g : m_blockGroups)
  {
    KaDbStub* pBegin = g.pHead->objectId();
    if (KaDbStub* pOwner = pBegin ? pBegin->owner() : nullptr)
      if (dynamic_cast<KaDbBlockTableRecord*>(pOwner->getObject().get()))
        taken.insert(pOwner);
  }
  for (Group& g : m_blockGroups)
  {
    KaDbStub* pBegin = g.pHead->objectId();
    if (!pBegin || g.pHead->isErased())
      continue;
    KaDbStub* pOldOwner = pBegin->owner();
    if (pOldOwner && dynamic_cast<KaDbBlockTableRecord*>(pOldOwner->getObject().get()))
      continue;
    const KaUInt64 handle = static_cast<KaUInt64>(KaDbObjectId(pBegin).getHandle());
    const KaString marker = objectName("BLOCK", handle);
    KaDbObjectId recordId;
    const std::string_view layout = KaDxfR12Form::layoutBlockName(g.name);
    if (!layout.empty())
      recordId = layout == "*Model_Space" ? pTable->getModelSpaceId() : pTable->getPaperSpaceId();
    KaString name = textOf(g.name);
    KaString why;
    if (!recordId.isNull() && taken.count(recordId))
    {
      recordId.setNull();
      name = textOf(std::string(layout).substr(1));
      why = L"a second " + textOf(layout) + L" block, kept as a block of its own";
    }
    else if (version <= KaDb::kDHL_R12 && KaDxfR12Form::isMoreLayoutBlock(g.name) && layoutNaming(g.name).isNull())
    {
      // A layout needs its LAYOUT object, which files of R12 and before do not have.
      name = textOf(g.name.substr(1));
      why = L"a paper-space layout's block without the layout R12 cannot hold, kept as a block";
    }
    if (recordId.isNull())
    {
      if (name.isEmpty())
      {
        name = L"BLOCK_" + KaDbHandle(handle).ascii();
        why = L"the block has no name";
      }
      // An anonymous name keeps its index where it has one of today's form; any other becomes "*U".
      KaString stored = name, withIndex;
      if (name.c_str()[0] == L'*' && !KaDbBlockTableRecordImpl::verifyNameWithIndex(stored, withIndex, KaDb::kDHL_CURRENT))
      {
        why = L"anonymous block \"" + name + L"\"";
        name = KaString(L"*U");
      }
      KaDbBlockTableRecordPtr pRecord = KaDbBlockTableRecord::createObject();
      KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(pRecord.get());
      // A layout's block the file gives (in the later form's objects) keeps the later form's name.
      pImpl->setNameFromDXF(name, layoutNaming(g.name).isNull() ? version : KaDb::kDHL_CURRENT);
      // Anonymous names take their index from the table; other names must be free.
      if (!pImpl->isFlagSet(KaDbBlockTableRecordImpl::kAnonymous))
      {
        const KaString wanted = pImpl->getName();
        KaString free = wanted;
        for (int n = 1; !pTable->getAt(free.c_str()).isNull(); ++n)
          free = KaString().format(L"%ls_%d", wanted.c_str(), n);
        if (free != wanted)
        {
          pImpl->setNameFromDXF(free, version);
          if (why.isEmpty())
            why = L"the block \"" + wanted + L"\" is defined again";
        }
      }
      recordId = pTable->add(pRecord.get());
      if (!why.isEmpty())
        m_renamedBlocks.emplace(KaString(textOf(g.name)).makeUpper().str(), recordId);
      if (!why.isEmpty())
        warn(marker + L": " + why + L", named \"" + pImpl->getName() + L"\"");
      else if (version > KaDb::kDHL_R12)
        warn(marker + L": the file gives the block no record, one made for it");
    }
    taken.insert(recordId);
    if (!m_r12BlockLayouts.empty() || !m_r12BlockRecords.empty())
      m_recordOfBlock.emplace(g.name, recordId);
    pBegin->setOwner(recordId);
    for (const KaSmartPtr<KaDbObject>& p : g.members)
      if (KaDbStub* pStub = p->objectId(); pStub && (!pStub->owner() || pStub->owner() == pOldOwner))
        pStub->setOwner(recordId);
  }
  std::vector<Group>().swap(m_blockGroups);
}

void KaDxfFileReader::resolveInsertBlocks()
{
  auto* pLoader = m_pController ? static_cast<KaDbDxfLoader*>(m_pController->castToDxfLoader()) : nullptr;
  for (const KaDxfBlockLists::Placed& placed : m_placed)
  {
    KaDbStub* pStub = placed.pStub;
    KaRxObject* pObject = pStub && !pStub->isSet(kStubErasedMask) ? pStub->getObject().get() : nullptr;
    // Inserts alone: the other kinds of reference (a table) make their blocks themselves.
    if (!pObject || (pObject->isA() != KaDbBlockReference::desc() && pObject->isA() != KaDbMInsertBlock::desc()))
      continue;
    auto* pImpl = KaDbBlockReferenceImpl::getImpl(static_cast<KaDbBlockReference*>(pObject));
    // Found: the insert joins its block's list when the load converts it, as every other insert.
    if (!pImpl->blockOfName().isNull())
      continue;
    const KaDbObjectId id(pStub);
    const KaString name = pImpl->blockName();
    const std::wstring key = KaString(name).makeUpper().str();
    if (const auto renamed = m_renamedBlocks.find(key); renamed != m_renamedBlocks.end())
    {
      KaDbBlockReference::cast(id.safeOpenObject(KaDb::kForWrite).get())->setBlockTableRecord(renamed->second);
      continue;
    }
    const std::wstring sharedKey = L"INSERT block " + key;
    if (auto* pShared = pLoader ? dynamic_cast<KaDbBlockNameDxfLoadResolver*>(pLoader->sharedResolver(sharedKey)) : nullptr)
    {
      pShared->addReference(id);
      continue;
    }
    KaSmartPtr<KaDbBlockNameDxfLoadResolver> pResolver = KaDbBlockNameDxfLoadResolver::createObject(id, name, m_pAuditInfo);
    if (pLoader)
      pLoader->keepSharedResolver(sharedKey, pResolver.get());
    else
      pResolver->resolve();
  }
  m_renamedBlocks.clear();
}

void KaDxfFileReader::adjustXrefDependence()
{
  KaDbSymbolTablePtr pBlocks = KaDbSymbolTable::cast(m_pDb->getBlockTableId().openObject(KaDb::kForRead).get());
  if (pBlocks.isNull())
    return;
  for (const KaDbObjectId& tableId : {m_pDb->getLinetypeTableId(), m_pDb->getTextStyleTableId()})
  {
    KaDbSymbolTablePtr pTable = KaDbSymbolTable::cast(tableId.openObject(KaDb::kForRead).get());
    if (pTable.isNull())
      continue;
    for (KaDbSymbolTableIteratorPtr pIt = pTable->newIterator(); !pIt->done(); pIt->step())
    {
      KaDbSymbolTableRecordPtr pRecord = KaDbSymbolTableRecord::cast(pIt->getRecordId().openObject(KaDb::kForRead).get());
      if (pRecord.isNull() || !pRecord->isDependent())
        continue;
      pRecord->upgradeOpen();
      KaDbSymbolTableRecordImpl::getImpl(pRecord.get())->adjustXrefDependenceFromDXF(pBlocks.get());
    }
  }
}

KaDbObjectId KaDxfFileReader::layoutNaming(const std::string& blockName) const
{
  for (const auto& [name, handle] : m_r12BlockLayouts)
    if (name == blockName)
    {
      const KaDbObjectId id = m_pDb->getKaDbObjectId(KaDbHandle(handle), false);
      if (!id.isNull() && id.objectClass() && id.objectClass()->isDerivedFrom(KaDbLayout::desc()))
        return id;
    }
  return KaDbObjectId();
}

void KaDxfFileReader::linkLaterObjects()
{
  // Objects of the later form in a file labelled R12 may leave out their owners (dxflib's do): an object
  // without one belongs to the dictionary that holds it.
  for (const KaSmartPtr<KaDbObject>& p : m_laterObjects)
  {
    const auto* pDict = dynamic_cast<const KaDbDictionary*>(p.get());
    if (!pDict || !p->objectId())
      continue;
    for (KaDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
      if (KaDbStub* pEntry = it->objectId(); pEntry && !pEntry->owner() && pEntry != static_cast<KaDbStub*>(p->objectId()))
        pEntry->setOwner(p->objectId());
  }
  m_laterObjects.clear();
  // Each layout's block is the record that names the layout: the layout cannot name it back.
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().openObject(KaDb::kForRead).get());
  for (const auto& [name, handle] : m_r12BlockLayouts)
  {
    const KaDbObjectId layoutId = layoutNaming(name);
    if (layoutId.isNull() || pTable.isNull())
      continue;
    const std::string_view layout = KaDxfR12Form::layoutBlockName(name);
    const auto block = m_recordOfBlock.find(name);
    const KaDbObjectId recordId = layout == "*Model_Space"       ? pTable->getModelSpaceId()
                                  : layout == "*Paper_Space"     ? pTable->getPaperSpaceId()
                                  : block != m_recordOfBlock.end() ? block->second
                                                                   : KaDbObjectId();
    KaDbLayoutPtr pLayout = KaDbLayout::cast(layoutId.openObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pRecord = KaDbBlockTableRecord::cast(recordId.openObject(KaDb::kForWrite).get());
    if (pLayout.isNull() || pRecord.isNull() || pLayout->getBlockTableRecordId() == recordId)
      continue;
    const KaDbObjectId named = pLayout->getBlockTableRecordId();
    pLayout->setBlockTableRecordId(recordId);
    pRecord->setLayoutId(layoutId);
    warn(objectName("LAYOUT", static_cast<KaUInt64>(layoutId.getHandle())) + L": its block is \"" + textOf(name) +
         L"\", whose record names the layout (the file's block records have no handles, the layout names " +
         (named.isNull() ? KaString(L"none") : named.getHandle().ascii()) + L")");
  }
  m_r12BlockLayouts.clear();
  m_recordOfBlock.clear();
}

void KaDxfFileReader::replaceR12BlockRecords()
{
  // A BLOCK_RECORD table some writers add to R12 files is not that form's: the block table made from the
  // blocks takes its place, and a record without a BLOCK becomes an empty block of its name.
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().openObject(KaDb::kForWrite).get());
  if (pTable.isNull())
    m_r12BlockRecords.clear();
  for (const auto& [pRaw, name] : m_r12BlockRecords)
  {
    const KaString marker = objectName(name.empty() ? "TABLE" : "BLOCK_RECORD", static_cast<KaUInt64>(pRaw->objectId().getHandle()));
    if (name.empty())
      warn(marker + L": the file's BLOCK_RECORD table, which R12 does not have, replaced by the records of its blocks");
    else if (KaDxfR12Form::layoutBlockName(name).empty() && !m_recordOfBlock.count(name) &&
             pTable->getAt(textOf(name).c_str()).isNull())
    {
      KaDbBlockTableRecordPtr pRecord = KaDbBlockTableRecord::createObject();
      KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(pRecord.get());
      pImpl->setNameFromDXF(textOf(name), layoutNaming(name).isNull() ? KaDb::kDHL_R12 : KaDb::kDHL_CURRENT);
      const KaDbObjectId recordId = pTable->add(pRecord.get());
      for (const bool begin : {true, false})
      {
        KaDbEntityPtr pMarker = begin ? KaDbEntityPtr(KaDbBlockBegin::createObject().get())
                                      : KaDbEntityPtr(KaDbBlockEnd::createObject().get());
        try
        {
          pMarker->setDatabaseDefaults(m_pDb);
        }
        catch (const KaError&)
        {
          // a drawing without its standard records: the audit makes them
        }
        (begin ? pImpl->m_blockBeginId : pImpl->m_blockEndId) = m_pDb->addKaDbObject(pMarker.get(), recordId);
      }
      m_recordOfBlock.emplace(name, recordId);
      warn(marker + L": the file gives no BLOCK of \"" + textOf(name) + L"\", an empty block " +
           recordId.getHandle().ascii() + L" made for the record");
    }
    if (!pRaw->isErased())
      pRaw->erase();
  }
  m_r12BlockRecords.clear();
}
