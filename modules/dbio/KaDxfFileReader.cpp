#include "KaDxfFileReader.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbFilerController.h"
#include "KaDxfFilerController.h"
#include "KaDbHostAppServices.h"
#include "KaDbStub.h"
#include "KaDxfDrawingData.h"
#include "KaDxfGroupReader.h"
#include "KaDxfHeader.h"
#include "KaDxfInFiler.h"
#include "KaProxyClass.h"
#include "KaRxDictionaryIterator.h"
#include "KaRxInit.h"

#include <climits>

namespace
{
std::string_view trim(std::string_view s)
{
  return KaDxfGroupReader::trim(s);
}

std::string utf8Of(const KaString& s)
{
  std::string out;
  KaDxfCodePage::fromKaString(s, out);
  return out;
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

void KaDxfFileReader::read()
{
  m_pReader = std::make_unique<KaDxfGroupReader>(m_pStream);
  KaDxfGroupReader& r = *m_pReader;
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
    warn(KaString(L"DXF file ends without EOF"));
  finish();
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

void KaDxfFileReader::readHeader()
{
  KaDxfGroupReader& r = *m_pReader;
  std::string name;
  bool open = false;
  std::string scratch;
  m_builder.clear();
  auto flush = [&] {
    if (!open)
      return;
    KaDxfGroupList groups = m_builder.freeze();
    applyHeaderItem(name, groups);
    m_pData->header.push_back({name, std::move(groups)});
    m_builder.clear();
    open = false;
  };
  while (r.next())
  {
    if (r.code() == 0)
    {
      if (trim(r.text()) != "ENDSEC")
        r.fail("Expected ENDSEC in the HEADER section");
      flush();
      return;
    }
    if (r.code() == 9)
    {
      flush();
      std::string_view n = trim(r.text());
      if (!n.empty() && n.front() == '$')
        n.remove_prefix(1);
      name.assign(n);
      open = true;
      continue;
    }
    if (!open)
      continue; // a stray group before the first variable carries nothing
    addCurrentGroup(scratch);
  }
  throw KaError(eEndOfFile, KaString(L"The HEADER section is not closed"));
}

void KaDxfFileReader::applyHeaderItem(const std::string& name, const KaDxfGroupList& groups)
{
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(m_pDb);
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
    pImpl->m_originalFileVersion = v;
    pImpl->m_originalFileMaintVersion = 0;
    return;
  }
  if (name == "DWGCODEPAGE")
  {
    const int cp = KaDxfCodePage::numberOf(groups.firstText(3));
    if (cp > 0)
    {
      pImpl->KaDbHeaderVariables::setDWGCODEPAGE(static_cast<KaCodePageId>(cp));
      if (m_version == KaDb::kDHL_Unknown || m_version <= KaDb::kDHL_2004)
        m_codePage.setCodePage(cp);
    }
    else
      warn(KaString(L"Unknown drawing code page ") + KaDxfCodePage::toKaString(groups.firstText(3)));
    return;
  }
  if (name == "HANDSEED")
  {
    pImpl->m_handseed = KaDxfInFiler::parseHandle(groups.firstText(5));
    return;
  }
  KaDxfHeader::load(m_pDb, name, groups);
}

void KaDxfFileReader::readClasses()
{
  KaDxfGroupReader& r = *m_pReader;
  int number = 500;
  for (;;)
  {
    if (!r.next())
      throw KaError(eEndOfFile, KaString(L"The CLASSES section is not closed"));
    if (r.code() != 0)
      r.fail("Expected CLASS or ENDSEC");
    const std::string_view what = trim(r.text());
    if (what == "ENDSEC")
      return;
    if (what != "CLASS")
      r.fail("Expected CLASS or ENDSEC");
    m_builder.clear();
    KaDxfInFiler::readObject(r, m_codePage, m_builder);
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
    if (cppName.isEmpty() || number > kKaDbMaxClassNumber)
    {
      warn(KaString(L"Class record without a class name left out"));
      continue;
    }
    KaSmartPtr<KaProxyClass> pClass(static_cast<KaProxyClass*>(new KaProxyClass), kKaRxObjAttach);
    pClass->set(cppName, dxfName, appName, flags, m_version, 0, isEntity ? 498 : 499);
    pClass->setWasAProxy(wasProxy);
    pClass->setNumObjects(count > 0 && count < 0xFFFFFFFF ? static_cast<KaUInt32>(count) : 0);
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
  while (r.next())
  {
    if (r.code() == 0 && trim(r.text()) == "ENDSEC")
    {
      m_pData->sections.push_back({name, m_builder.freeze()});
      return;
    }
    addCurrentGroup(scratch);
  }
  throw KaError(eEndOfFile, KaString(L"Section ") + KaDxfCodePage::toKaString(name) + L" is not closed");
}

void KaDxfFileReader::readObjects(KaDbDxfRawObject::Section section)
{
  KaDxfGroupReader& r = *m_pReader;
  for (;;)
  {
    if (!r.next())
      throw KaError(eEndOfFile, KaString(L"A section is not closed at the end of the file"));
    if (r.code() != 0)
      r.fail("Expected group 0 at the start of an object");
    const std::string_view what = trim(r.text());
    if (what == "ENDSEC")
      return;
    if (what == "EOF")
      r.fail("EOF inside a section");
    m_builder.clear();
    KaDxfInFiler::readObject(r, m_codePage, m_builder);
    if (what == "ENDTAB" && section == KaDbDxfRawObject::kTables)
      continue; // the end of a table is written again wherever a table ends
    makeObject(section);
  }
}

KaRxClass* KaDxfFileReader::builtClassOf(std::string_view dxfName)
{
  if (!m_classesIndexed)
  {
    m_classesIndexed = true;
    if (KaRxDictionary* pClasses = karxClassDictionary())
    {
      for (KaRxDictionaryIteratorPtr it = pClasses->newIterator(); !it->done(); it->next())
      {
        auto* pClass = dynamic_cast<KaRxClass*>(it->object().get());
        if (!pClass || pClass->dxfName().isEmpty() || !pClass->isDerivedFrom(KaDbObject::desc()))
          continue;
        m_classNames.push_back(utf8Of(pClass->dxfName()));
        m_classByDxfName.emplace(m_classNames.back(), pClass);
      }
    }
  }
  const auto it = m_classByDxfName.find(dxfName);
  return it == m_classByDxfName.end() ? nullptr : it->second;
}

void KaDxfFileReader::makeObject(KaDbDxfRawObject::Section section)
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
  KaDxfGroupList::Cursor c(groups);
  KaDxfGroupList::Group g;
  std::string_view dxfName;
  KaUInt64 handle = 0;
  KaUInt64 owner = 0;
  bool hasSubclass = false;
  bool ownerSeen = false;
  int depth = 0;
  c.next(g);
  dxfName = trim(g.text);
  const bool dimStyle = dxfName == "DIMSTYLE";
  while (c.next(g))
  {
    if (g.code == 100)
    {
      hasSubclass = true;
      break;
    }
    if (g.code == 102)
    {
      if (!g.text.empty() && g.text.front() == '{')
        ++depth;
      else if (!g.text.empty() && g.text.front() == '}' && depth > 0)
        --depth;
    }
    else if ((g.code == 5 && !dimStyle) || (g.code == 105 && dimStyle))
    {
      if (handle == 0)
        handle = KaDxfInFiler::parseHandle(g.text);
    }
    else if (g.code == 330 && depth == 0 && !ownerSeen)
    {
      owner = KaDxfInFiler::parseHandle(g.text);
      ownerSeen = true;
    }
  }
  // (R12 dimension styles have no handle: their group 5 is the arrow block's name.)
  const bool r12Form = m_version != KaDb::kDHL_Unknown ? m_version <= KaDb::kDHL_R12 : !hasSubclass;

  // Through its own class when that class is built and reads DXF; else carried as it is.
  if (!r12Form)
  {
    if (KaRxClass* pClass = builtClassOf(dxfName))
    {
      KaSmartPtr<KaDbObject> pObject;
      try
      {
        pObject = KaDbObject::cast(pClass->create().get());
      }
      catch (const KaError& e)
      {
        if (e.code() != eNotImplementedYet)
          throw;
        m_classByDxfName.erase(dxfName); // not built: carry every object of it
      }
      if (!pObject.isNull())
      {
        KaDxfInFiler filer(m_pDb, m_version == KaDb::kDHL_Unknown ? KaDb::kDHL_R13 : m_version);
        filer.setController(m_pController);
        filer.setList(&groups);
        KaResult res = eOk;
        try
        {
          res = pObject->dxfIn(&filer);
        }
        catch (const KaError& e)
        {
          res = e.code();
          if (res == eNotImplementedYet)
            m_classByDxfName.erase(dxfName);
          else
            warn(KaString().format(L"%ls %ls could not be read (%d); it is carried as read",
                                   KaDxfCodePage::toKaString(dxfName).c_str(), KaDbHandle(handle).ascii().c_str(),
                                   static_cast<int>(res)));
        }
        if (res == eOk)
        {
          ++m_built;
          bind(pObject.get(), handle, owner, ordinal, true);
          return;
        }
      }
    }
  }
  if (m_pController && !r12Form)
    addReferences(groups);
  KaSmartPtr<KaDbDxfRawObject> pRaw = KaDbDxfRawObject::create(m_builder, section, ordinal, r12Form, handle != 0);
  bind(pRaw.get(), handle, owner, ordinal, false);
}

void KaDxfFileReader::bind(KaDbObject* pObject, KaUInt64 handle, KaUInt64 ownerHandle, KaUInt32 ordinal, bool built)
{
  if (handle != 0)
  {
    KaDbObjectId id = m_pDb->getKaDbObjectId(KaDbHandle(handle), true);
    KaDbStub* pStub = id;
    if (pStub->getObject().isNull())
    {
      KaDbHandle h(handle);
      kaDbMakeDBR(m_pDb, pObject, h);
      m_owners.emplace_back(pStub, ownerHandle);
      if (built)
        m_pData->ordinals.emplace(handle, ordinal);
      return;
    }
    warn(KaString(L"Handle used twice: ") + KaDbHandle(handle).ascii() + L"; the later object gets a new handle");
  }
  m_pending.push_back({KaSmartPtr<KaDbObject>(pObject), ownerHandle, ordinal, built});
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
  // Objects without a handle of their own (older files) take the next free ones, in file order.
  for (Pending& p : m_pending)
  {
    KaDbHandle h;
    kaDbMakeDBR(m_pDb, p.pObject.get(), h);
    KaDbStub* pStub = p.pObject->objectId();
    m_owners.emplace_back(pStub, p.ownerHandle);
    if (p.built)
      m_pData->ordinals.emplace(static_cast<KaUInt64>(h), p.ordinal);
  }
  m_pending.clear();
  for (const auto& [pStub, ownerHandle] : m_owners)
  {
    if (ownerHandle == 0)
      continue;
    KaDbObjectId owner = m_pDb->getKaDbObjectId(KaDbHandle(ownerHandle), false);
    if (!owner.isNull())
      pStub->setOwner(owner);
  }
  m_owners.clear();
  m_pData->fileVersion = m_version;
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(m_pDb);
  pImpl->m_originalFileType = 1;
  if (m_version == KaDb::kDHL_Unknown)
    pImpl->m_originalFileVersion = KaDb::kDHL_R12;
}

void KaDxfFileReader::addCurrentGroup(std::string& scratch)
{
  const KaDxfGroupReader& r = *m_pReader;
  switch (r.kind())
  {
  case KaDxfGroupKind::kString:
    m_codePage.toUtf8(r.text(), scratch);
    m_builder.addText(r.code(), scratch);
    break;
  case KaDxfGroupKind::kBinary:
    m_builder.addBytes(r.code(), r.bytes());
    break;
  case KaDxfGroupKind::kReal:
    m_builder.addReal(r.code(), r.real());
    break;
  default:
    m_builder.addInteger(r.code(), r.integer());
    break;
  }
}
