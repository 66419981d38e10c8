#include "KaDwgFileReader.h"
#include "KaDbLoadCompletion.h"
#include "KaDbDatabaseThumbnail.h"
#include "KaDbAuditInfo.h"
#include "KaDbClassSection.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDwgClassMap.h"
#include "KaDbDwgRawObject.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDxfRawObject.h"
#include "KaDbEntity.h"
#include "KaDxfDrawingData.h"
#include "KaDbEntityImpl.h"
#include "KaEntityStub.h"
#include "KaObjectContainer.h"
#include "KaViVezaClassTable.h"
#include "KaDbFilerController.h"
#include "KaDbHostAppServices.h"
#include "KaDbObject.h"
#include "KaDbObjectImpl.h"
#include "KaDbOpenObject.h"
#include "KaXData.h"
#include "KaXDataIteratorImpl.h"
#include "KaRxSystemServices.h"
#include "KaDbStub.h"
#include "KaDbStubExt.h"
#include "KaHandleTree.h"
#include "KaDwgCrc.h"
#include "KaDwgFileFiler.h"
#include "KaDwgFilerController.h"
#include "KaDwgModular.h"
#include "KaDwgObjectMap.h"
#include "KaDwgObjectTypes.h"
#include "KaDwgParallelLoader.h"
#include "KaDwgInfoSections.h"
#include "KaDwgPreview.h"
#include "KaDwgDataStore.h"
#include "KaDwgR18Container.h"
#include "KaDwgR18IncrementalWriter.h"
#include "KaDwgSummaryInfo.h"
#include "KaDwgR21Stream.h"
#include "KaDwgSentinel.h"
#include "KaProxyClass.h"
#include "KaRxInit.h"
#include "KaStaticRxObject.h"
#include "KaStreamBuf.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <unistd.h>

namespace
{
// Where the warnings of the object a worker thread reads wait until it is placed.
thread_local std::vector<KaString>* t_pNotes = nullptr;
// A worker thread's own converter of the drawing's code page: iconv's state is not to be shared.
thread_local KaDxfCodePage* t_pCodePage = nullptr;

KaUInt32 rl(const KaUInt8* p)
{
  return p[0] | (KaUInt32(p[1]) << 8) | (KaUInt32(p[2]) << 16) | (KaUInt32(p[3]) << 24);
}

// The bits of an object from a position to its end.
KaBitBinaryData bitsFrom(const KaUInt8* pBytes, KaUInt64 nBits, KaUInt64 from)
{
  KaStaticRxObject<KaDwgStream> s;
  s.openR(pBytes, nBits);
  s.seek(static_cast<KaInt64>(from), KaDb::kSeekFromStart);
  KaBitBinaryData bits;
  s.rdEndBits(bits);
  return bits;
}

// A registered class that makes objects or entities (a class not built yet fails to create them).
KaRxClass* builtObjectClass(KaRxClass* pClass)
{
  if (!pClass || dynamic_cast<KaProxyClass*>(pClass))
    return nullptr;
  if (!KaDbObject::desc() || !pClass->isDerivedFrom(KaDbObject::desc()))
    return nullptr;
  return pClass;
}

// The class tree first: a dynamic_cast across our libraries compares type names. An entity's class is an
// object's: no second walk to find the object.
KaDbEntity* entityOf(KaRxObject* pObject)
{
  if (pObject && pObject->isKindOf(KaDbEntity::desc()))
    return static_cast<KaDbEntity*>(pObject);
  return dynamic_cast<KaDbEntity*>(pObject);
}

// The handle KaDbObjectId::getHandle gives for the stub, its call left for a stub that forwards.
KaUInt64 handleOf(KaDbStub* pStub)
{
  if (!pStub || pStub->isSet(kStubRedirected))
    return static_cast<KaUInt64>(KaDbObjectId(pStub).getHandle());
  return static_cast<KaUInt64>(pStub->getHandle());
}

// A handle an object of the map can have.
bool isObjectHandle(KaUInt64 handle)
{
  return handle != 0 && handle <= KaDwgFileFiler::kMaxHandle;
}

bool isEntityClass(KaRxClass* pClass)
{
  KaRxClass* pEntity = KaDbEntity::desc();
  return pEntity && pClass->isDerivedFrom(pEntity);
}

// Proxies (types 498 and 499) and objects of classes the system lacks are read as the proxy classes,
// which keep their data; standsFor: the class number an object of a lacking class stands for.
KaRxClass* proxyStandIn(int type, KaRxClass* pBuilt, bool entity, int& standsFor)
{
  standsFor = 0;
  const bool proxy = type == KaDwgObjectTypes::kProxyEntity || type == KaDwgObjectTypes::kProxyEntity + 1;
  if (!proxy && (type < KaDwgObjectTypes::kFirstClassNumber || builtObjectClass(pBuilt)))
    return nullptr;
  KaRxDictionary* pClasses = karxClassDictionary();
  KaRxClass* pProxy = pClasses ? dynamic_cast<KaRxClass*>(pClasses->getAt(entity ? L"AcDbProxyEntity" : L"AcDbProxyObject").get())
                               : nullptr;
  if (!builtObjectClass(pProxy))
    return nullptr;
  if (!proxy)
    standsFor = type;
  return pProxy;
}

// The file's bytes are first touched in steps of this many, side by side.
constexpr std::size_t kTouchStep = std::size_t(1) << 20;

std::uintptr_t systemPage()
{
  static const std::uintptr_t page = [] {
    const long size = ::sysconf(_SC_PAGESIZE);
    return static_cast<std::uintptr_t>(size > 0 ? size : 4096);
  }();
  return page;
}

// The whole pages within [start, end) go back to the system, where they are at least atLeast bytes.
void giveBackPages(std::uintptr_t start, std::uintptr_t end, std::uintptr_t atLeast)
{
  const std::uintptr_t page = systemPage();
  const std::uintptr_t from = (start + page - 1) / page * page;
  const std::uintptr_t to = end / page * page;
  if (to > from && to - from >= atLeast)
  {
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
#ifdef MADV_NOHUGEPAGE
    // What the heap puts there next is mostly small and scattered: a huge page taken at its first touch held a
    // few kilobytes in two megabytes.
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_NOHUGEPAGE);
#endif
  }
}

// The heap keeps what the read freed resident (the program's settings stop it trimming itself), and the
// drawing's last lists, made after the read, do not fit in those blocks but take fresh room beside them: given
// back first (2 MB of a large 2000 read's peak).
void giveBackFreedHeap()
{
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

// A copy of a section's bytes, for a filer to read.
KaBinaryData sectionData(const KaUInt8* p, std::size_t n)
{
  KaBinaryData data;
  data.resize(static_cast<KaBinaryData::size_type>(n));
  if (n)
    std::memcpy(data.asArrayPtr(), p, n);
  return data;
}
} // namespace

// The bytes go back to the system, not only to the heap: the heap keeps what is freed for later arrays, and
// the file's bytes would stay resident through the read of the objects, most of the read's peak besides them.
void KaDwgFileReader::Bytes::giveBack(std::size_t keep)
{
  if (m_p)
  {
    const auto start = reinterpret_cast<std::uintptr_t>(m_p.get());
    giveBackPages(start + std::min(keep, m_n), start + m_n, 1);
  }
  m_p.reset();
  m_n = 0;
}

void KaDwgFileReader::giveBackRoom(void* p, std::size_t n)
{
  // Not the first page: the heap writes its marks at a block's start when it takes the block back, and a mark
  // written into a huge page's range given back whole would take the huge page again.
  if (!p)
    return;
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  giveBackPages(start + systemPage(), start + n, kGiveBackAtLeast);
}

KaDwgFileReader::KaDwgFileReader(KaDbDatabase* pDb, KaStreamBuf* pStream, KaDbAuditInfo* pAuditInfo,
                                 KaDbFilerController* pController)
    : m_pDb(pDb), m_pStream(pStream), m_pAuditInfo(pAuditInfo), m_pController(pController)
{
  // A read with an audit context is a recover: damage is named and reading goes on where it can.
  m_recover = pAuditInfo != nullptr;
}

KaDwgFileReader::~KaDwgFileReader() = default;

KaDb::DwgVersion KaDwgFileReader::peekVersion(KaStreamBuf* pStream, std::string* pText)
{
  const KaUInt64 at = pStream->tell();
  char head[6] = {};
  if (pStream->length() >= at + 6)
    pStream->getBytes(head, 6);
  pStream->seek(static_cast<KaInt64>(at), KaDb::kSeekFromStart);
  if (pText)
    pText->assign(head, 6);
  return pagedVersion(head) != KaDb::kDHL_Unknown ? pagedVersion(head) : KaDwgFileHeader::versionOf(head);
}

void KaDwgFileReader::checkSupported(KaStreamBuf* pStream)
{
  std::string text;
  if (peekVersion(pStream, &text) != KaDb::kDHL_Unknown)
    return;
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
      c = '?';
  throw KaError(eNotImplementedYet, KaString(L"XV_DbIO: DWG files of version ") + KaDxfCodePage::toKaString(text) +
                                        L" are not supported yet (R1.4, R2.10 to R12, R13, R14, 2000, 2004, 2007, 2010, 2013 and 2018 are read)");
}

KaDb::DwgVersion KaDwgFileReader::pagedVersion(const char* pSix)
{
  static const std::pair<const char*, KaDb::DwgVersion> kPaged[] = {
      {"AC1018", KaDb::kDHL_2004}, {"AC1021", KaDb::kDHL_2007}, {"AC1024", KaDb::kDHL_2010}, {"AC1027", KaDb::kDHL_2013}, {"AC1032", KaDb::kDHL_2018}};
  for (const auto& [text, version] : kPaged)
    if (std::memcmp(pSix, text, 6) == 0)
      return version;
  return KaDb::kDHL_Unknown;
}

void KaDwgFileReader::fail(const KaString& text)
{
  throw KaError(eDwgNeedsRecovery, text);
}

void KaDwgFileReader::damage(const KaString& text)
{
  if (!m_recover)
    fail(text);
  warn(text + L", read on in recover mode");
}

void KaDwgFileReader::warn(const KaString& text)
{
  if (t_pNotes)
  {
    t_pNotes->push_back(text);
    return;
  }
  if (KaDbHostAppServices* pHost = m_pDb->appServices())
    pHost->warning(text);
}

KaDwgFileReader::NotesOf::NotesOf(std::vector<KaString>* pNotes) : m_pWas(t_pNotes)
{
  t_pNotes = pNotes;
}

KaDwgFileReader::NotesOf::~NotesOf()
{
  t_pNotes = m_pWas;
}

void KaDwgFileReader::setThreadCodePage(KaDxfCodePage* pCodePage)
{
  t_pCodePage = pCodePage;
}

KaDwgFileReader::ObjectRead::~ObjectRead()
{
  unpin();
}

void KaDwgFileReader::ObjectRead::unpin()
{
  if (!pinned)
    return;
  pinned = false;
  // Not placed: the object must not take its stub with it.
  if (KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject.get()); pImpl && !pImpl->m_id.isNull())
    if (static_cast<KaDbStub*>(pImpl->m_id)->getObject().get() != pObject.get())
      pImpl->m_id = KaDbObjectId();
  pObject->release();
}

KaString KaDwgFileReader::objectName(const std::string& dxfName, KaUInt64 handle)
{
  return KaDxfCodePage::toKaString(dxfName) + L" handle " + KaDbHandle(handle).ascii();
}

void KaDwgFileReader::read()
{
  const KaUInt64 length = m_pStream->length();
  // Every offset and size of these versions is 32 bits wide.
  if (length > 0xFFFFFFFFull)
    fail(L"File header: the file is larger than a DWG file of R13 to 2000 can be");
  m_file.make(static_cast<std::size_t>(length));
  // The pages of the sections are decoded side by side too, where the host lets the load use threads; a small
  // file is read faster than threads start.
  if (m_file.size() > kTouchStep)
    m_spread = KaDwgParallelLoader::spread(*this);
  if (m_spread)
    m_spread((m_file.size() + kTouchStep - 1) / kTouchStep, [this](std::size_t i) {
      const std::size_t from = i * kTouchStep;
      std::memset(m_file.data() + from, 0, std::min(kTouchStep, m_file.size() - from));
    });
  m_pStream->seek(0, KaDb::kSeekFromStart);
  if (!m_file.empty())
    m_pStream->getBytes(m_file.data(), static_cast<KaUInt32>(m_file.size()));
  std::vector<KaString> notes;
  KaSharedPtr<KaDwgR18IncrementalInfo> pIncremental;
  const KaDb::DwgVersion paged =
      m_file.size() >= 6 ? pagedVersion(reinterpret_cast<const char*>(m_file.data())) : KaDb::kDHL_Unknown;
  m_paged = paged != KaDb::kDHL_Unknown;
  if (m_paged)
  {
    m_version = paged;
    KaDwgPagedContainer& pages = paged == KaDb::kDHL_2007 ? static_cast<KaDwgPagedContainer&>(m_container21) : m_container;
    try
    {
      pages.read(m_file.data(), m_file.size(), m_recover, &notes);
    }
    catch (const KaError&)
    {
      for (const KaString& note : notes)
        warn(note);
      throw;
    }
    // What a later save into this file needs of it, taken while its bytes are here.
    if (paged == KaDb::kDHL_2018 && !m_recover)
      try
      {
        pIncremental = KaDwgR18IncrementalWriter::describe(m_file.data(), m_file.size(), m_container);
      }
      catch (const KaError&)
      {
        // Maps that do not read as the save needs them: the file is saved whole.
      }
    m_maint = static_cast<KaDb::MaintReleaseVer>(pages.m_maintRelease);
    m_header.m_codePage = pages.m_codePage;
    pages.setSpread(m_spread);
    m_sectionData[KaDwgFileHeader::kHeader] = pagedSection("AcDb:Header", notes);
    m_sectionData[KaDwgFileHeader::kClasses] = pagedSection("AcDb:Classes", notes);
    m_sectionData[KaDwgFileHeader::kObjectMap] = pagedSection("AcDb:Handles", notes);
    pagedSectionInto("AcDb:AcDbObjects", notes, [this](std::size_t n) {
      m_objects.make(n);
      return m_objects.data();
    });
    m_summary = optionalSection("AcDb:SummaryInfo");
    m_pObjects = m_objects.data();
    m_nObjects = m_objects.size();
    prefetchSections(notes);
    pages.setSpread({});
  }
  else
  {
    m_header.read(m_file.data(), m_file.size(), m_recover, &notes);
    m_version = m_header.m_version;
    m_maint = static_cast<KaDb::MaintReleaseVer>(m_header.m_maintRelease);
    m_pObjects = m_file.data();
    m_nObjects = m_file.size();
  }
  m_spread = {}; // its threads end
  for (const KaString& note : notes)
    warn(note);
  if (auto* pDwg = dynamic_cast<KaDwgFilerController*>(m_pController))
    pDwg->setVersion(m_version, m_maint);
  m_codePage.setCodePage(m_header.m_codePage);
  const KaDbDatabaseFiling filing(m_pDb);
  filing.setCodePage(static_cast<KaCodePageId>(m_header.m_codePage));
  // A sound 2018 file can take a later save into its free pages; a damaged one is only ever saved whole.
  filing.setIncrementalInfo(notes.empty() ? pIncremental : KaSharedPtr<KaDwgR18IncrementalInfo>());
  if (!m_paged)
    checkOtherParts();
  readHeaderSection();
  if (m_headerOnly)
  {
    filing.setOriginalFileType(KaDb::kDwg);
    filing.setOriginalFileVersion(m_version, m_maint);
    return;
  }
  readSummary();
  readTemplate();
  readClasses();
  if (!m_paged)
    takePreview();
  readObjects();
  // Every object is made: the objects' bytes go back for what the load still makes.
  std::vector<std::size_t>().swap(m_floors);
  std::vector<std::size_t>().swap(m_mapFloors);
  m_pMap = nullptr;
  m_nMap = 0;
  giveBack(m_map);
  m_objects.giveBack();
  if (!m_paged)
  {
    m_file.giveBack();
    m_fileReleased = true;
  }
  m_pObjects = nullptr;
  m_nObjects = 0;
  attachXData();
  linkLists();
  for (const auto& [handle, ownerHandle] : m_owners)
  {
    const KaDbObjectId owner(stubOf(ownerHandle, false));
    KaDbStub* pStub = stubOf(handle, false);
    if (pStub && !owner.isNull() && owner != KaDbObjectId(pStub))
      pStub->setOwner(owner);
  }
  giveBack(m_stubs);
  giveBackFreedHeap();
  placeEntities();
  readInfoSections();
  readPreview();
  if (m_paged && m_version >= KaDb::kDHL_2013)
    KaDwgDataStore::attach(m_pDb, optionalSection(KaDwgDataStore::kSectionName), [this](const KaString& t) { warn(t); },
                           m_modelerWalked ? &m_modelerStubs : nullptr);
  filing.setOriginalFileType(KaDb::kDwg);
  filing.setOriginalFileVersion(m_version, m_maint);
  // What the file lacks is made, each named; nothing it holds is made again.
  kaCompleteLoad(m_pDb);
}

bool KaDwgFileReader::hasHighSize() const
{
  return (m_version >= KaDb::kDHL_2010 && m_maint > 3) || m_version >= KaDb::kDHL_2018;
}

KaDwgFileReader::Span KaDwgFileReader::framedSection(int number, const wchar_t* name)
{
  const KaString section = KaString(L"Section ") + name + L": ";
  constexpr std::size_t kFrame = KaDwgSentinel::kSize + 4 + 2 + KaDwgSentinel::kSize;
  KaDwgFileHeader::Locator area;
  const KaUInt8* pBase = m_file.data();
  if (m_paged)
  {
    const std::vector<KaUInt8>& data = m_sectionData[number];
    if (data.size() < kFrame)
      fail(section + KaString().format(L"%u bytes, fewer than its frame", static_cast<unsigned>(data.size())));
    pBase = data.data();
    area.size = static_cast<KaUInt32>(std::min<std::size_t>(data.size(), 0xFFFFFFFFu));
  }
  else
  {
    const KaDwgFileHeader::Locator* pLoc = m_header.locator(number);
    if (!pLoc)
      fail(section + L"the file header has no locator for it");
    const std::size_t n = m_file.size();
    if (pLoc->offset > n || pLoc->size > n - pLoc->offset || pLoc->size < kFrame)
      fail(section + KaString().format(L"its locator (offset %u, size %u) lies outside the file of %u bytes",
                                       pLoc->offset, pLoc->size, static_cast<unsigned>(n)));
    area = *pLoc;
  }
  const KaDwgFileHeader::Locator* pLoc = &area;
  const KaUInt8* p = pBase + pLoc->offset;
  const KaDwgSentinel::Kind start = number == 0 ? KaDwgSentinel::kHeaderStart : KaDwgSentinel::kClassesStart;
  const KaDwgSentinel::Kind end = number == 0 ? KaDwgSentinel::kHeaderEnd : KaDwgSentinel::kClassesEnd;
  if (!KaDwgSentinel::matches(start, p))
    damage(section + L"start sentinel does not match");
  const KaUInt32 size = rl(p + KaDwgSentinel::kSize);
  if (size > pLoc->size - kFrame)
    fail(section + KaString().format(L"gives size %u, beyond the %u bytes of its locator", size, pLoc->size));
  // 2010 from its fourth release and 2018 on give a second size word.
  const std::size_t sizeBytes = hasHighSize() ? 8 : 4;
  if (size > pLoc->size - kFrame - (sizeBytes - 4))
    fail(section + KaString().format(L"gives size %u, beyond the %u bytes of its locator", size, pLoc->size));
  const KaUInt8* pData = p + KaDwgSentinel::kSize + sizeBytes;
  const KaUInt16 stored = static_cast<KaUInt16>(pData[size] | (pData[size + 1] << 8));
  const KaUInt16 computed = KaDwgCrc::compute(KaDwgCrc::kSeed, p + KaDwgSentinel::kSize, sizeBytes + size);
  if (stored != computed)
    damage(section + KaString().format(L"CRC does not match (stored %04X, computed %04X)", stored, computed));
  if (!KaDwgSentinel::matches(end, pData + size + 2))
    damage(section + L"end sentinel does not match");
  return {pData, size};
}

void KaDwgFileReader::checkOtherParts()
{
  // Parts the drawing takes nothing from must still lie in the file: a file cut short fails.
  const std::size_t n = m_file.size();
  for (const KaDwgFileHeader::Locator& l : m_header.m_locators)
    if (l.offset > n || l.size > n - l.offset)
      damage(KaString().format(L"Section %d: its locator (offset %u, size %u) lies outside the file of %u bytes",
                               static_cast<int>(l.number), l.offset, l.size, static_cast<unsigned>(n)));
  const std::size_t at = m_header.m_imageSeeker;
  if (at == 0)
    return;
  constexpr std::size_t kMark = KaDwgSentinel::kSize;
  if (at > n || n - at < kMark + 4 || !KaDwgSentinel::matches(KaDwgSentinel::kImageStart, m_file.data() + at))
  {
    damage(L"Preview: no preview where the file header places it");
    return;
  }
  const KaUInt32 size = rl(m_file.data() + at + kMark);
  if (size > n - at - kMark - 4 || n - at - kMark - 4 - size < kMark ||
      !KaDwgSentinel::matches(KaDwgSentinel::kImageEnd, m_file.data() + at + kMark + 4 + size))
    damage(KaString().format(L"Preview: its size %u runs past its end sentinel or the file", size));
}

template <class... Data>
void KaDwgFileReader::openFiler(KaDwgFileFiler& filer, Data... data)
{
  filer.openR(data...);
  filer.setVersion(m_version, m_maint);
  filer.setController(m_pController);
  filer.setDatabase(m_pDb);
  filer.setCodePage(t_pCodePage ? t_pCodePage : &m_codePage);
}

void KaDwgFileReader::openSplit(KaDwgFileFiler& filer, const Span& span, const wchar_t* name, Split& split,
                                bool withHandles)
{
  const KaString section = KaString(L"Section ") + name + L": ";
  split.all.setBitSize(KaUInt64(span.n) * 8);
  if (span.n)
    std::memcpy(split.all.asArrayPtr(), span.p, span.n);
  if (span.n < 4)
    fail(section + L"no size in bits");
  const KaUInt64 end = rl(span.p);
  if (end < 32 || end > split.all.bitSize())
    fail(section + KaString().format(L"its data size of %llu bits lies outside its %llu bits",
                                     static_cast<unsigned long long>(end),
                                     static_cast<unsigned long long>(split.all.bitSize())));
  KaStaticRxObject<KaDwgStream> probe;
  probe.openR(&split.all);
  KaUInt64 stringsAt = end;
  try
  {
    stringsAt = KaDwgFileFiler::stringStreamStart(probe, 32, end);
  }
  catch (const KaError& e)
  {
    fail(section + e.description());
  }
  split.main = split.all;
  split.main.setBitSize(stringsAt);
  split.text = split.all;
  split.text.setBitSize(end);
  filer.openR(&split.main);
  filer.seek(32, KaDb::kSeekFromStart);
  split.strings.openR(&split.text);
  split.strings.seek(static_cast<KaInt64>(stringsAt), KaDb::kSeekFromStart);
  filer.setStringStream(&split.strings);
  if (withHandles)
  {
    split.handles.openR(&split.all);
    split.handles.seek(static_cast<KaInt64>(end), KaDb::kSeekFromStart);
    filer.setHandleStream(&split.handles);
  }
}

void KaDwgFileReader::readHeaderSection()
{
  const Span span = framedSection(KaDwgFileHeader::kHeader, L"HEADER");
  KaBinaryData data = sectionData(span.p, span.n);
  KaStaticRxObject<KaDwgFileFiler> filer;
  openFiler(filer, &data);
  Split split;
  if (m_version >= KaDb::kDHL_2007)
    openSplit(filer, span, L"HEADER", split, true);
  try
  {
    const KaResult res = m_pDb->dwgInFields(&filer);
    if (res != eOk)
      throw KaError(res);
  }
  catch (const KaError& e)
  {
    throw KaError(e.code(), L"Section HEADER: " + e.description());
  }
  const KaDbDatabaseFiling filing(m_pDb);
  if (static_cast<KaUInt64>(filing.storedHandseed()) > KaDwgFileFiler::kMaxHandle)
  {
    warn(L"$HANDSEED: value " + filing.storedHandseed().ascii() +
         L" beyond the handles a drawing can give, taken from the handles in use instead");
    filing.setStoredHandseed(KaDbHandle());
  }
  if (filer.takeBadText())
    warn(KaString(L"Section HEADER: text with bytes that are no ") + KaDxfCodePage::toKaString(m_codePage.name()) +
         L" text, read with U+FFFD");
}

void KaDwgFileReader::readClasses()
{
  const Span span = framedSection(KaDwgFileHeader::kClasses, L"CLASSES");
  KaBinaryData data = sectionData(span.p, span.n);
  KaStaticRxObject<KaDwgFileFiler> filer;
  openFiler(filer, &data);
  // Fewer than 8 bits left are the padding of the last byte.
  KaUInt64 end = span.n * 8 >= 8 ? span.n * 8 - 7 : 0;
  Split split;
  if (m_version >= KaDb::kDHL_2007)
  {
    openSplit(filer, span, L"CLASSES", split, false);
    end = split.main.bitSize();
  }
  try
  {
    KaDbClassSection::dwgInClassesData(m_pController, &filer, end);
  }
  catch (const KaError& e)
  {
    throw KaError(e.code(), L"Section CLASSES: " + e.description());
  }
}

void KaDwgFileReader::readObjects()
{
  const KaUInt8* pMap = nullptr;
  std::size_t nMap = 0;
  if (m_paged)
  {
    pMap = m_sectionData[KaDwgFileHeader::kObjectMap].data();
    nMap = m_sectionData[KaDwgFileHeader::kObjectMap].size();
  }
  else
  {
    const KaDwgFileHeader::Locator* pLoc = m_header.locator(KaDwgFileHeader::kObjectMap);
    if (!pLoc)
      fail(L"Section object map: the file header has no locator for it");
    if (pLoc->offset > m_file.size() || pLoc->size > m_file.size() - pLoc->offset)
      fail(KaString().format(L"Section object map: its locator (offset %u, size %u) lies outside the file of %u bytes",
                             pLoc->offset, pLoc->size, static_cast<unsigned>(m_file.size())));
    pMap = m_file.data() + pLoc->offset;
    nMap = pLoc->size;
  }
  // The map is walked again as the objects are read (its entries held at once took eight times its bytes).
  if (m_paged)
    m_map = std::move(m_sectionData[KaDwgFileHeader::kObjectMap]);
  // The header's and the classes' bytes are read no more: they go before the objects are made.
  for (std::vector<KaUInt8>& data : m_sectionData)
    std::vector<KaUInt8>().swap(data);
  // The first walk tells the map's damage, counts its entries and finds the lowest offset of each block of them.
  std::vector<KaString> notes;
  std::vector<std::size_t> blockFloors;
  m_mapFloors.clear();
  m_mapReleased = 0;
  m_entryCount = 0;
  m_mapRises = true;
  // Up to 2000 each entity names the next in its owner's list. The links, the handles' states and the stubs of
  // every version are kept by handle up to the end of the dense bulk of the handles; the few far ones (a
  // drawing's last dictionaries) go to maps. The bulk's bound grows with the count of entries: a handle below
  // the bound so far is below the last one; the others wait for it (few, but for a strange map: then the map
  // is walked once more).
  KaUInt64 denseEnd = 0;
  std::vector<KaUInt64> farHandles;
  constexpr std::size_t kFarHandlesHeld = 4096;
  bool farHandlesHeld = true;
  {
    KaDwgObjectMap::Cursor cursor(pMap, nMap, m_recover, &notes);
    KaUInt64 last = 0;
    for (KaDwgObjectMap::Entry e; cursor.next(e); ++m_entryCount)
    {
      if (m_entryCount != 0 && last >= e.handle)
        m_mapRises = false;
      last = e.handle;
      if (e.handle < denseLimit(m_entryCount + 1))
        denseEnd = std::max(denseEnd, e.handle + 1);
      else if (farHandlesHeld && farHandles.size() < kFarHandlesHeld)
        farHandles.push_back(e.handle);
      else
        farHandlesHeld = false;
      if (m_entryCount % kFloorBlock == 0)
      {
        blockFloors.push_back(m_nObjects);
        m_mapFloors.push_back(cursor.at());
      }
      const std::size_t at = e.offset <= 0 ? 0 : static_cast<std::size_t>(std::min<KaUInt64>(static_cast<KaUInt64>(e.offset), m_nObjects));
      blockFloors.back() = std::min(blockFloors.back(), at);
    }
  }
  for (const KaString& note : notes)
    warn(note);
  planRelease(std::move(blockFloors));
  // The file's pages go as the read passes the objects: a map below the last of them takes bytes of its own.
  if (!m_paged && !m_floors.empty() && static_cast<std::size_t>(pMap - m_pObjects) < m_floors.back())
  {
    m_map.assign(pMap, pMap + nMap);
    pMap = m_map.data();
  }
  m_pMap = pMap;
  m_nMap = nMap;
  const KaUInt64 limit = denseLimit(m_entryCount);
  KaDwgObjectMap::Entry e;
  if (farHandlesHeld)
  {
    for (const KaUInt64 handle : farHandles)
      if (handle < limit)
        denseEnd = std::max(denseEnd, handle + 1);
  }
  else
    for (KaDwgObjectMap::Cursor cursor = mapCursor(); cursor.next(e);)
      if (e.handle < limit)
        denseEnd = std::max(denseEnd, e.handle + 1);
  std::vector<KaUInt64>().swap(farHandles);
  m_states.assign(static_cast<std::size_t>(denseEnd), 0);
  if (m_version <= KaDb::kDHL_2000)
    m_nextLinks.resize(static_cast<std::size_t>((denseEnd + kLinkBlock - 1) >> kLinkBlockBits));
  m_stubs.assign(static_cast<std::size_t>(denseEnd), nullptr);
  // Every object of the map holds its handle from the start, so that references to objects later in
  // the file find an object there while the earlier ones read (a stub without one counts as erased).
  // One stand-in serves them all: an object per handle was a tenth of a read.
  m_pPlaceholder = KaDbDwgRawObject::create(m_version, 0, "UNKNOWN", KaString(), false, KaBitBinaryData(), 0).get();
  KaDbObjectImpl::getImpl(m_pPlaceholder.get())->setDatabase(m_pDb);
  // No thread reads beside this one yet: the tree is asked once a handle (its insert finds a stub already
  // there), not looked up and then looked up again to insert.
  KaHandleTree* pTree = kadbGetHandleTree(m_pDb);
  const auto hold = [this](KaUInt64 handle, KaDbStub* pStub) {
    if (handle < m_stubs.size())
      m_stubs[handle] = pStub;
    if (pStub && pStub->getObject().isNull())
    {
      pStub->setObject(m_pPlaceholder.get());
      pStub->setFlags(kStubErasedMask, false);
    }
  };
  if (m_mapRises)
  {
    // Rising handles are made in one pass over the tree, each made stub held as it is made (while it is in
    // the cache). The few held before are held once the pass has succeeded, which otherwise leaves them as
    // they were.
    struct Pass
    {
      KaDwgObjectMap::Cursor cursor;
      const decltype(hold)& holdOne;
      std::vector<KaDbStub*> heldBefore;
    } pass{mapCursor(), hold, {}};
    try
    {
      pTree->newObjectIds(
          m_pDb,
          [](void* pPass, KaUInt64& handle) {
            KaDwgObjectMap::Entry entry;
            while (static_cast<Pass*>(pPass)->cursor.next(entry))
              if (isObjectHandle(entry.handle))
              {
                handle = entry.handle;
                return true;
              }
            return false;
          },
          &pass,
          [](void* pPass, KaDbStub* pStub, bool made) {
            auto& p = *static_cast<Pass*>(pPass);
            if (made)
              p.holdOne(kaDbStubHandle(pStub), pStub);
            else
              p.heldBefore.push_back(pStub);
          });
    }
    catch (...)
    {
      // The made stubs went with the failure.
      std::fill(m_stubs.begin(), m_stubs.end(), nullptr);
      throw;
    }
    for (KaDbStub* pStub : pass.heldBefore)
      hold(kaDbStubHandle(pStub), pStub);
  }
  else
    for (KaDwgObjectMap::Cursor cursor = mapCursor(); cursor.next(e);)
      if (isObjectHandle(e.handle))
        hold(e.handle, pTree->newObjectId(m_pDb, KaDbHandle(e.handle)));
  // Every type the file can give: fixed ones and one per class.
  const std::size_t types = KaDwgObjectTypes::kFirstClassNumber + KaDbDatabaseFiling(m_pDb).classCount();
  m_types.clear();
  m_types.reserve(types);
  for (std::size_t type = 0; type < types; ++type)
    m_types.push_back(typeForm(static_cast<int>(type)));
  if (KaSmartPtr<KaDwgParallelLoader> pParallel = KaDwgParallelLoader::create(*this); !pParallel.isNull())
  {
    m_pParallel = pParallel.get();
    struct Done
    {
      KaDwgParallelLoader*& p;
      ~Done() { p = nullptr; }
    } done{m_pParallel};
    pParallel->readEntries();
    return;
  }
  for (KaDwgObjectMap::Cursor cursor = mapCursor(); cursor.next(e);)
    readEntry(e.handle, e.offset, nullptr);
}

void KaDwgFileReader::planRelease(std::vector<std::size_t> blockFloors)
{
  m_entryAt = 0;
  m_released = 0;
  // A block's floor is the lowest of its own and the later blocks'.
  for (std::size_t b = blockFloors.size(); b-- > 1;)
    blockFloors[b - 1] = std::min(blockFloors[b - 1], blockFloors[b]);
  m_floors = std::move(blockFloors);
}

void KaDwgFileReader::releaseRead()
{
  const std::size_t index = m_entryAt++;
  if (index % kFloorBlock != 0 || index / kFloorBlock >= m_floors.size())
    return;
  // The map's walk is past this entry: its bytes before it are read no more either.
  if (m_pMap && index / kFloorBlock < m_mapFloors.size())
  {
    // Not its first page, as for any block of the heap.
    const std::uintptr_t page = systemPage();
    const auto map = reinterpret_cast<std::uintptr_t>(m_pMap);
    const std::uintptr_t from = (std::max(map + page, map + m_mapReleased) + page - 1) / page * page;
    const std::uintptr_t to = (map + m_mapFloors[index / kFloorBlock]) / page * page;
    if (to > from && to - from >= kGiveBackAtLeast)
    {
      giveBackPages(from, to, 1);
      m_mapReleased = to - map;
    }
  }
  if (!m_pObjects)
    return;
  // Only whole pages the objects' bytes own: what is below the floor is read no more (everything of the
  // file before the objects was read before them). A page given back reads as zeros, were it read again.
  const std::uintptr_t page = systemPage();
  // Each give-back makes every processor running the reader's threads drop its address cache, and one that
  // cuts into a huge page splits it: given back in aligned steps of a huge page, a few dozen calls, not one
  // per block of entries (those were a sixth of a large read's time). Near the objects' end, where the drawing
  // is nearly all made and the read's peak comes with the last of its fresh pages, a step of a huge page left up
  // to 2 MB of read bytes beside them: there the steps are small, at most 32 calls more whatever the file.
  constexpr std::uintptr_t kStep = std::uintptr_t(2) << 20;
  constexpr std::uintptr_t kEndStep = kGiveBackAtLeast;
  const std::size_t floorAt = m_floors[index / kFloorBlock];
  const std::size_t nearEnd = std::min(std::max(std::size_t(4) << 20, m_nObjects / 8), std::size_t(8) << 20);
  const std::uintptr_t step = m_nObjects - floorAt > nearEnd ? kStep : kEndStep;
  const auto start = reinterpret_cast<std::uintptr_t>(m_pObjects);
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t from = std::max(first, start + m_released);
  const std::uintptr_t to = (start + floorAt) / step * step;
  if (to <= from || to - from < step)
    return;
  if (::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) == 0)
    m_released = to - start;
}

void KaDwgFileReader::readEntry(KaUInt64 mapHandle, KaInt64 offset, ObjectRead* pDecoded)
{
  releaseRead();
  try
  {
    if (pDecoded && !pDecoded->deferred)
      placeObject(*pDecoded);
    else
      readObject(mapHandle, offset);
  }
  catch (const KaError& error)
  {
    if (!m_recover)
      throw;
    if (!(handleState(mapHandle) & kPlaced))
      release(mapHandle);
    ++m_leftOut;
    warn(objectName("object", mapHandle) + L": left out, " + error.description());
  }
}

KaDbStub* KaDwgFileReader::stubOf(KaUInt64 handle, bool create)
{
  if (handle < m_stubs.size() && m_stubs[handle])
    return m_stubs[handle];
  return m_pDb->getKaDbObjectId(KaDbHandle(handle), create);
}

void KaDwgFileReader::bind(KaUInt64 handle, KaDbObject* pObject)
{
  // The stub of a dense handle is at hand: a look-up of the handle in the drawing per object was spared.
  if (handle < m_stubs.size() && m_stubs[handle])
  {
    KaDbObjectId(m_stubs[handle]).bindObject(pObject);
    return;
  }
  KaDbHandle h(handle);
  kaDbMakeDBR(m_pDb, pObject, h);
}

void KaDwgFileReader::release(KaUInt64 handle)
{
  KaDbStub* pStub = stubOf(handle, false);
  if (!pStub || pStub->getObject().isNull())
    return;
  if (pStub->getObject().get() != m_pPlaceholder.get())
    if (auto* pObject = kaDbObjectOf(pStub->getObject().get()))
      KaDbObjectImpl::getImpl(pObject)->m_id = KaDbObjectId();
  pStub->setObject(nullptr);
}

void KaDwgFileReader::placeEntities()
{
  // A DXF written from this drawing puts the entities of blocks other than the layout spaces into their
  // blocks; the file's data tells it where each entity was read.
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().openObject(KaDb::kForRead).get());
  if (pTable.isNull())
    return;
  const KaDbObjectId model = pTable->getModelSpaceId();
  const KaDbObjectId paper = pTable->getPaperSpaceId();
  KaDxfDrawingData* pData = KaDxfDrawingData::attachNew(m_pDb);
  // Room ahead, sized for places that mostly come in stretches: grown from nothing, the copies stayed in the heap.
  pData->ordinals.reserve(m_builtEntities);
  // The sections too (a place asked for sizes them to it): grown by one, each entity's resize was a fifth of the walk.
  if (m_builtEntities)
    pData->entitySections[static_cast<KaUInt32>(m_builtEntities - 1)];
  KaUInt32 ordinal = 0;
  // The data store, attached after, looks at modeler objects only: they are gathered on this walk.
  const bool modelerWalk = m_paged && m_version >= KaDb::kDHL_2013;
  KaDwgDataStore::ModelerClasses modeler;
  // Asked once a class, not walked up its tree for each object.
  struct ClassFacts
  {
    bool entity = false; // derived from the entity class (others are asked of the object itself)
    bool modeler = false;
  };
  KaClassSlotCache<ClassFacts> facts;
  KaRxClass* const pEntityClass = KaDbEntity::desc();
  KaDbDatabaseFiling(m_pDb).forEachLiveStub([&](KaDbStub* pStub) {
    KaRxObject* pObject = pStub->getObject().get();
    if (!pObject)
      return;
    KaRxClass* const pClass = pObject->isA();
    const ClassFacts known = facts.of(pClass, [&] {
      return ClassFacts{pClass->derivesFrom(pEntityClass), modelerWalk && modeler.has(pClass)};
    });
    if (known.modeler)
      m_modelerStubs.push_back(pStub);
    auto* pEntity = known.entity ? static_cast<KaDbEntity*>(pObject) : dynamic_cast<KaDbEntity*>(pObject);
    if (!pEntity)
      return;
    const KaDbObjectId owner(pStub->owner());
    const bool layoutSpace = owner.isNull() || owner == model || owner == paper;
    KaUInt8 section = layoutSpace ? KaDbDxfRawObject::kEntities : KaDbDxfRawObject::kBlocks;
    // An entity a dictionary or another object owns is no block's: OBJECTS holds it, as DXF files give it.
    if (!layoutSpace)
    {
      KaRxObject* pOwner = pStub->owner()->getObject().get();
      if (pOwner && !pOwner->isKindOf(KaDbBlockTableRecord::desc()) && !entityOf(pOwner))
        section = KaDbDxfRawObject::kObjects;
    }
    // Walked in handle order: appended, never sorted.
    pData->ordinals.emplace(handleOf(pStub), ordinal);
    pData->entitySections.emplace(ordinal++, section);
  });
  m_modelerWalked = modelerWalk;
}

std::vector<KaUInt8> KaDwgFileReader::pagedSection(const char* name, std::vector<KaString>& notes)
{
  // Notes so far go out first: the section's own damage may end the read.
  for (const KaString& note : notes)
    warn(note);
  notes.clear();
  if (!container().has(name))
    fail(KaString(L"Section ") + KaString(name) + L": the section map has no such section");
  return container().section(name);
}

void KaDwgFileReader::pagedSectionInto(const char* name, std::vector<KaString>& notes,
                                       const std::function<KaUInt8*(std::size_t)>& room)
{
  for (const KaString& note : notes)
    warn(note);
  notes.clear();
  if (!container().has(name))
    fail(KaString(L"Section ") + KaString(name) + L": the section map has no such section");
  container().sectionInto(name, room);
}

const KaDwgPagedContainer& KaDwgFileReader::container() const
{
  if (m_version == KaDb::kDHL_2007)
    return m_container21;
  return m_container;
}

void KaDwgFileReader::linkLists()
{
  // Most entities link to the handle after their own: that is answered from its mark in line.
  const auto linkAfter = [this](KaUInt64 at, KaUInt64& next) {
    if (at < m_states.size() && (m_states[at] & kAdjacent))
    {
      next = at + 1;
      return true;
    }
    return nextLink(at, next);
  };
  // The ids go to the list a stretch at a time.
  constexpr std::size_t kStretch = 512;
  KaDbObjectId stretch[kStretch];
  // Each list runs from its first entity through the entities' links to its last; entities carried
  // as read hold their links in their data, so the walk is done here while those are known.
  for (KaUInt64 handle : m_lists)
  {
    KaDbStub* pStub = stubOf(handle, false);
    auto* pObject = pStub ? kaDbObjectOf(pStub->getObject().get()) : nullptr;
    auto* pList = pObject ? containerOf(KaDbObjectImpl::getImpl(pObject)) : nullptr;
    if (!pList || pList->isFullyLoaded())
      continue;
    const KaUInt64 first = static_cast<KaUInt64>(pList->firstAc15SubEntId().getHandle());
    const KaUInt64 last =
        pList->lastAc15SubEntId().isNull() ? 0 : static_cast<KaUInt64>(pList->lastAc15SubEntId().getHandle());
    // Met handles are marked in their states (a set of them was as large as the list), unmarked by a second
    // walk along the same links (the handles walked, kept, were as large as the list again).
    std::size_t count = 0;
    KaUInt64 end = 0;
    for (KaUInt64 at = first; at != 0 && !(handleState(at) & kWalked);)
    {
      handleState(at) |= kWalked;
      ++count;
      end = at;
      KaUInt64 next = 0;
      if (at == last || !linkAfter(at, next))
        break;
      at = next;
    }
    // A list whose links do not lead to its last entity is left to the audit, which names it.
    const bool whole = count != 0 && end == last;
    if (whole)
    {
      pList->clearAc15List();
      pList->clearEntityList();
      pList->reserveMore(count);
    }
    KaUInt64 at = first;
    std::size_t held = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
      handleState(at) &= static_cast<KaUInt8>(~kWalked);
      if (whole)
      {
        stretch[held++] = KaDbObjectId(stubOf(at, false));
        if (held == kStretch)
        {
          pList->appendLoadedIds(stretch, held);
          held = 0;
        }
      }
      KaUInt64 next = 0;
      if (i + 1 < count && linkAfter(at, next))
        at = next;
    }
    if (held != 0)
      pList->appendLoadedIds(stretch, held);
  }
  m_lists.clear();
  m_links.clear();
  std::vector<std::unique_ptr<KaUInt32[]>>().swap(m_nextLinks);
  // The last walk over the handles' states: what the load still makes takes their room.
  giveBack(m_states);
  m_farStates.clear();
}

void KaDwgFileReader::setNextLink(KaUInt64 handle, KaUInt64 next)
{
  // The marks answer before m_links: a link given again there leaves none of them.
  if (handle < m_states.size() && next == handle + 1)
    m_states[handle] = static_cast<KaUInt8>((m_states[handle] & ~kLinked) | kAdjacent);
  else
    setOtherLink(handle, next);
}

void KaDwgFileReader::setOtherLink(KaUInt64 handle, KaUInt64 next)
{
  if (handle < m_states.size())
  {
    KaUInt8& state = m_states[handle];
    state &= static_cast<KaUInt8>(~(kLinked | kAdjacent));
    const std::size_t block = static_cast<std::size_t>(handle >> kLinkBlockBits);
    if (block < m_nextLinks.size() && next <= UINT32_MAX)
    {
      // Read only where marked linked: a block is not cleared.
      std::unique_ptr<KaUInt32[]>& links = m_nextLinks[block];
      if (!links)
        links.reset(new KaUInt32[kLinkBlock]);
      links[handle & (kLinkBlock - 1)] = static_cast<KaUInt32>(next);
      state |= kLinked;
      return;
    }
  }
  m_links[handle] = next;
}

bool KaDwgFileReader::nextLink(KaUInt64 handle, KaUInt64& next) const
{
  if (handle < m_states.size())
  {
    const KaUInt8 state = m_states[handle];
    if (state & kAdjacent)
    {
      next = handle + 1;
      return true;
    }
    if (state & kLinked)
    {
      next = m_nextLinks[static_cast<std::size_t>(handle >> kLinkBlockBits)][handle & (kLinkBlock - 1)];
      return true;
    }
  }
  const auto link = m_links.find(handle);
  if (link == m_links.end())
    return false;
  next = link->second;
  return true;
}

void KaDwgFileReader::attachXData()
{
  for (PendingXData& p : m_xdata)
  {
    KaDbStub* pStub = stubOf(p.handle, false);
    auto* pObject = pStub ? kaDbObjectOf(pStub->getObject().get()) : nullptr;
    if (!pObject)
      continue;
    KaString failure;
    try
    {
      auto pData = std::make_unique<KaXData>();
      pData->setXDataFormatIsR15(m_version < KaDb::kDHL_2007);
      KaUInt32 pos = pData->endPos();
      for (XDataBlock& b : p.blocks)
      {
        const KaDbObjectId app = m_pDb->getKaDbObjectId(KaDbHandle(b.appHandle), false);
        KaDbObjectPtr pApp = app.isNull() ? KaDbObjectPtr() : app.openObject(KaDb::kForRead);
        if (pApp.isNull() || pApp->isA()->name() != L"AcDbRegAppTableRecord")
          throw KaError(eInvalidRegApp, L"application handle " + KaDbHandle(b.appHandle).ascii() +
                                            L" names no registered application read through its class");
        // Before 2007 the file's narrow text is in the drawing's code page; objects keep UTF-8.
        if (m_version < KaDb::kDHL_2007 && !m_codePage.isUtf8())
        {
          KaRxSystemServices* pSys = karxSystemServices();
          std::size_t bad = 0;
          b.bytes = kaXDataRecodedBlock(
              b.bytes,
              [&](std::string_view text) {
                std::string utf8;
                bad += m_codePage.toUtf8(text, utf8);
                return utf8;
              },
              pSys ? pSys->systemCodePage() : 0);
          if (bad)
            warn(objectName(static_cast<KaDbDwgRawObject*>(p.pCarried.get())->dxfName(), p.handle) +
                 L": extended data text with bytes that are no " + KaDxfCodePage::toKaString(m_codePage.name()) +
                 L" text, read with U+FFFD");
          if (b.bytes.size() > 0xFFFF)
            throw KaError(eXdataSizeExceeded, KaString(L"extended data grows past its size field in UTF-8"));
        }
        KaXData::Item item;
        item.setAppId(app);
        item.m_dataLength = static_cast<KaUInt16>(b.bytes.size());
        item.m_pData = reinterpret_cast<const KaUInt8*>(b.bytes.data());
        pData->setNextItem(pos, item, m_pDb);
      }
      // Every item must read back before the object takes the data.
      KaUInt32 at = pData->firstItemPos();
      KaXData::Item item;
      while (pData->nextItem(at, item))
      {
        auto pIter = item.getReadIterator(false);
        while (!pIter->atEndOfApp())
          pIter->readItem(m_pDb);
      }
      KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
      pImpl->setXDataRecord(pData.release());
    }
    catch (const KaError& e)
    {
      failure = e.description();
    }
    if (failure.isEmpty())
      continue;
    // The data the object was read from keeps the extended data that did not attach.
    KaSmartPtr<KaDbObject> pBuilt(pObject);
    KaDbObjectImpl::getImpl(pObject)->m_id = KaDbObjectId();
    pStub->setObject(nullptr);
    bind(p.handle, p.pCarried.get());
    ++m_carried;
    --m_built;
    warn(objectName(static_cast<KaDbDwgRawObject*>(p.pCarried.get())->dxfName(), p.handle) +
         L": carried as read, its extended data does not attach (" + failure + L")");
  }
  m_xdata.clear();
}

void KaDwgFileReader::readObject(KaUInt64 mapHandle, KaInt64 offset)
{
  ObjectRead r;
  r.mapHandle = mapHandle;
  r.offset = offset;
  decodeObject(r);
  placeObject(r);
}

void KaDwgFileReader::meet(const ObjectRead& r)
{
  KaUInt8& state = handleState(r.mapHandle);
  if (state & kMet)
    fail(objectName("object", r.mapHandle) + L": the object map gives this handle twice" +
         KaString().format(L" (object at offset %lld)", static_cast<long long>(r.offset)));
  state |= kMet;
}

void KaDwgFileReader::markMet(const ObjectRead& r)
{
  meet(r);
  release(r.mapHandle);
}

void KaDwgFileReader::markMetAndBind(ObjectRead& r)
{
  meet(r);
  KaDbObject* pObject = r.pObject.get();
  // A stub that holds nothing or the placeholder takes the object in one step, and the pin, which stood for
  // the stub's reference, becomes that reference: emptied and bound, the stub was set twice and the object's
  // count (a locked instruction each time) went up for the stub and down for the pin.
  if (r.pinned && r.mapHandle < m_stubs.size())
    if (KaDbStub* pStub = m_stubs[r.mapHandle])
      if (const KaRxObject* pHeld = pStub->getObject().get(); !pHeld || pHeld == m_pPlaceholder.get())
      {
        static_cast<KaDbStubExt*>(pStub)->adoptObject(pObject);
        r.pinned = false;
        return;
      }
  release(r.mapHandle);
  bind(r.mapHandle, pObject);
}

void KaDwgFileReader::decodeObject(ObjectRead& r)
{
  const KaUInt64 mapHandle = r.mapHandle;
  const KaInt64 offset = r.offset;
  const NotesOf notesOf(r.onWorker ? &r.notes : nullptr);
  // Built only for a message: most objects never need them.
  const auto where = [offset] { return KaString().format(L" (object at offset %lld)", static_cast<long long>(offset)); };
  const auto name = [mapHandle] { return objectName("object", mapHandle); };
  if (mapHandle == 0 || mapHandle > KaDwgFileFiler::kMaxHandle)
    fail(L"Section object map: an entry gives handle " + KaDbHandle(mapHandle).ascii() +
         L", no handle an object can have" + where());
  if (offset < 0 || static_cast<KaUInt64>(offset) >= m_nObjects)
    fail(name() + (m_paged ? L": its offset lies outside the objects section" : L": its offset lies outside the file") + where());
  const KaUInt8* pStart = m_pObjects + offset;
  const KaUInt8* pEnd = m_pObjects + m_nObjects;
  const KaUInt8* q = pStart;
  KaUInt32 size = 0;
  if (!KaDwgModular::readShort(q, pEnd, size) || size == 0 || size > static_cast<std::size_t>(pEnd - q) ||
      pEnd - q - size < 2)
    fail(name() + L": its size runs past the end of the file" + where());
  // From 2010 the size in bits of the handle stream follows, outside the object's bytes.
  KaUInt64 handleBits = 0;
  if (m_version >= KaDb::kDHL_2010 &&
      (!KaDwgModular::readUnsignedChar(q, pEnd, handleBits) || size > static_cast<std::size_t>(pEnd - q) ||
       pEnd - q - size < 2))
    fail(name() + L": its handle stream size runs past the end of the file" + where());
  if (handleBits > KaUInt64(size) * 8)
    fail(name() + KaString().format(L": its handle stream of %llu bits is larger than its %u bytes",
                                  static_cast<unsigned long long>(handleBits), size) + where());
  const std::size_t sizeBytes = static_cast<std::size_t>(q - pStart);
  const KaUInt16 stored = static_cast<KaUInt16>(q[size] | (q[size + 1] << 8));
  const KaUInt16 computed = KaDwgCrc::compute(KaDwgCrc::kSeed, pStart, sizeBytes + size);
  if (stored != computed)
    damage(name() + KaString().format(L": CRC does not match (stored %04X, computed %04X)", stored, computed) + where());
  // A worker leaves the handle's marks to the placing, on the reading thread.
  if (!r.onWorker)
    markMet(r);

  // Read where they lie: the bytes stay until every object is read.
  const KaUInt8* const pBytes = r.pBytes = q;
  const KaUInt64 nBits = r.nBits = KaUInt64(size) * 8;
  // The objects' bytes go on after the object's (its CRC at least): reads near its end load them.
  const KaUInt64 loadable = static_cast<KaUInt64>(pEnd - pBytes);

  KaStaticRxObject<KaDwgFileFiler> pre;
  pre.openR(pBytes, nBits);
  pre.setLoadable(loadable);
  pre.setVersion(m_version, m_maint);
  int& type = r.type;
  KaUInt64& typeEnd = r.typeEnd;
  KaUInt64& bitSize = r.bitSize;
  KaUInt64 body = 0;
  bool& entity = r.entity;
  bool& hasXData = r.hasXData;
  std::vector<XDataBlock>& xdata = r.xdata;
  std::vector<KaUInt8> graphics;
  std::pair<KaUInt64, KaUInt64>& rawLinks = r.rawLinks;
  bool& hasRawLinks = r.hasRawLinks;
  KaUInt64& ownerHandle = r.ownerHandle;
  KaRxClass* pBuilt = nullptr;
  const TypeForm* pForm = nullptr;
  try
  {
    type = KaDwgFileFiler::rdObjectType(pre, m_version);
    typeEnd = pre.tell();
    if (m_version >= KaDb::kDHL_2010)
      bitSize = nBits - handleBits;
    else if (m_version >= KaDb::kDHL_2000)
      bitSize = pre.rdRawUInt32();
    KaUInt8 header = 0;
    const KaUInt64 own = static_cast<KaUInt64>(pre.rdHandleParts(header));
    if (own != mapHandle)
      warn(name() + L": the object map gives handle " + KaDbHandle(mapHandle).ascii() + L" to the object of handle " +
           KaDbHandle(own).ascii() + L", kept at " + KaDbHandle(mapHandle).ascii() + where());
    for (;;)
    {
      const KaUInt16 eedSize = static_cast<KaUInt16>(pre.rdInt16());
      if (eedSize == 0)
        break;
      hasXData = true;
      const KaUInt64 app = KaDwgFileFiler::resolve(header, static_cast<KaUInt64>(pre.rdHandleParts(header)), mapHandle);
      std::string bytes(eedSize, '\0');
      pre.rdBytes(bytes.data(), eedSize);
      xdata.push_back({app, std::move(bytes)});
    }
    pForm = type >= 0 && static_cast<std::size_t>(type) < m_types.size() ? &m_types[static_cast<std::size_t>(type)] : nullptr;
    if (pForm)
    {
      r.pForm = pForm;
      entity = pForm->entity;
      pBuilt = pForm->pBuilt;
    }
    else
    {
      TypeForm form = typeForm(type);
      r.dxfName = std::move(form.dxfName);
      r.className = std::move(form.className);
      entity = form.entity;
      pBuilt = form.pBuilt;
    }
    if (entity && pre.rdBool())
    {
      const KaUInt64 graphicsSize =
          m_version >= KaDb::kDHL_2010 ? static_cast<KaUInt64>(pre.rdInt64()) : pre.rdRawUInt32();
      if (graphicsSize > (nBits - pre.tell()) / 8)
        fail(objectName(r.name(), mapHandle) +
             KaString().format(L": its graphics of %llu bytes run past its data", static_cast<unsigned long long>(graphicsSize)) +
             where());
      graphics.resize(graphicsSize);
      if (graphicsSize)
        pre.rdBytes(graphics.data(), graphicsSize);
    }
    if (m_version < KaDb::kDHL_2000)
      bitSize = pre.rdRawUInt32();
    body = pre.tell();
    if (bitSize < body || bitSize > nBits)
      fail(objectName(r.name(), mapHandle) +
           KaString().format(L": its data size of %llu bits lies outside its %llu bits", static_cast<unsigned long long>(bitSize),
                             static_cast<unsigned long long>(nBits)) + where());
    // An entity of model or paper space names its block by its mode; the header gave both.
    const int entityMode = entity ? pre.rdBB() : 0;
    KaUInt32 nReactors = 0;
    bool xdictMissing = false, byLayerLinetype = true, noLinks = true;
    if (entity)
    {
      nReactors = static_cast<KaUInt32>(pre.rdInt32());
      if (m_version >= KaDb::kDHL_2004)
        xdictMissing = pre.rdBool();
      if (m_version > KaDb::kDHL_2010)
        pre.rdBool();
      if (m_version <= KaDb::kDHL_R14)
        byLayerLinetype = pre.rdBool();
      if (m_version <= KaDb::kDHL_2000)
        noLinks = pre.rdBool();
    }
    if (entityMode == 1 || entityMode == 2)
    {
      const KaDbDatabaseFiling filing(m_pDb);
      const KaDbObjectId space = entityMode == 2 ? KaDbObjectId(filing.cachedId(KaDbDatabaseFiling::kModelSpace))
                                                 : filing.lastSavedPaperSpaceId();
      if (!space.isNull())
        ownerHandle = static_cast<KaUInt64>(space.getHandle());
    }
    const bool ownerFirst = entityMode == 0;
    if (bitSize + 8 <= nBits && (ownerFirst || (entity && m_version <= KaDb::kDHL_2000)))
    {
      KaStaticRxObject<KaDwgStream> handles;
      handles.openR(pBytes, nBits);
      handles.setLoadable(loadable);
      handles.seek(static_cast<KaInt64>(bitSize), KaDb::kSeekFromStart);
      auto next = [&] {
        const KaUInt64 raw = static_cast<KaUInt64>(handles.rdHandleParts(header));
        return KaDwgFileFiler::resolve(header, raw, mapHandle);
      };
      if (ownerFirst)
        ownerHandle = next();
      // The neighbours of an entity in its owner's list: after its reactors, dictionary (and up to R14
      // layer and linetype), unless they are the handles on either side.
      if (entity && m_version <= KaDb::kDHL_2000)
      {
        try
        {
          for (KaUInt32 i = 0; i < nReactors && nBits - handles.tell() >= 8; ++i)
            next();
          if (!xdictMissing)
            next();
          if (m_version <= KaDb::kDHL_R14)
          {
            next();
            if (!byLayerLinetype)
              next();
          }
          if (noLinks)
            rawLinks = {mapHandle - 1, mapHandle + 1};
          else
          {
            const KaUInt64 previous = next();
            rawLinks = {previous, next()};
          }
          hasRawLinks = true;
        }
        catch (const KaError&)
        {
          // No links: the owner's list ends here and says so when it is walked.
        }
      }
    }
  }
  catch (const KaError& e)
  {
    if (e.code() == eDwgNeedsRecovery)
      throw;
    fail(objectName(r.name().empty() ? std::string("object") : r.name(), mapHandle) + L": its head does not read (" +
         e.description() + L")" + where());
  }

  if (r.onWorker && !m_pParallel->readsOnWorker(type))
  {
    r.deferred = true;
    return;
  }
  int standsFor = 0;
  bool asProxy = false;
readAgain:
  std::pair<KaRxClass*, bool> builder;
  if (pForm && !asProxy)
  {
    pBuilt = pForm->pRead;
    standsFor = pForm->standsFor;
    builder = pForm->builder;
  }
  else
  {
    if (KaRxClass* pProxy = proxyStandIn(type, asProxy ? nullptr : pBuilt, entity, standsFor))
      pBuilt = pProxy;
    builder = builderOf(pBuilt);
  }
  if (KaRxClass* pClass = builder.first; pClass && entity == builder.second)
  {
    r.tried = true;
    {
      KaSmartPtr<KaDbObject>& pObject = r.pObject;
      KaString& failure = r.failure;
      bool& waits = r.waits;
      try
      {
        // The builder derives from the object class: its tree says so, cheaper than a cast's query.
        const KaRxObjectPtr pMade = pClass->create();
        pObject = kaDbObjectOf(pMade.get());
      }
      catch (const KaError& e)
      {
        if (e.code() != eNotImplementedYet)
          failure = e.description();
      }
      if (!pObject.isNull())
      {
        if (r.onWorker)
        {
          // Bound to its stub when placed (other workers mark that stub meanwhile); until then the pin
          // stands for the stub's reference, so that the object is closed as often as on one thread.
          KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject.get());
          pImpl->m_id = stubOf(mapHandle, false);
          pImpl->setDatabase(m_pDb);
          pObject->addRef();
          r.pinned = true;
        }
        else
          bind(mapHandle, pObject.get());
        KaStaticRxObject<KaDwgR21Stream> strings;
        KaStaticRxObject<KaDwgFileFiler> filer;
        KaStaticRxObject<KaDwgStream> handles;
        handles.openR(pBytes, nBits);
        handles.setLoadable(loadable);
        KaUInt64 dataEnd = bitSize;
        try
        {
          if (m_version >= KaDb::kDHL_2007)
          {
            KaStaticRxObject<KaDwgStream> probe;
            probe.openR(pBytes, nBits);
            probe.setLoadable(loadable);
            dataEnd = KaDwgFileFiler::stringStreamStart(probe, body, bitSize);
            strings.openR(pBytes, nBits);
            strings.setLoadable(loadable);
            strings.limitR(bitSize);
            strings.seek(static_cast<KaInt64>(dataEnd), KaDb::kSeekFromStart);
          }
          openFiler(filer, pBytes, nBits);
          filer.setLoadable(loadable);
          filer.limitR(dataEnd);
          filer.setOwnHandle(mapHandle);
          filer.setStubs(m_stubs.data(), m_stubs.size());
          filer.setStandsForClass(standsFor);
          if (m_version >= KaDb::kDHL_2007)
            filer.setStringStream(&strings);
          filer.seek(static_cast<KaInt64>(body), KaDb::kSeekFromStart);
          handles.seek(static_cast<KaInt64>(bitSize), KaDb::kSeekFromStart);
          filer.setHandleStream(&handles);
          const KaResult res = pObject->dwgInFields(&filer);
          // A class whose DWG file form waits leaves the object carried as before, with nothing to name.
          waits = res == eNotImplementedYet;
          if (res != eOk)
            failure = kaErrorText(res);
          else if (dataEnd - filer.tell() >= 8 || nBits - handles.tell() >= 8)
            failure = KaString().format(L"its class read %llu of %llu data bits and %llu of %llu handle bits",
                                        static_cast<unsigned long long>(filer.tell()), static_cast<unsigned long long>(dataEnd),
                                        static_cast<unsigned long long>(handles.tell() - bitSize),
                                        static_cast<unsigned long long>(nBits - bitSize));
        }
        catch (const KaError& e)
        {
          failure = e.description();
        }
        if (failure.isEmpty() && !graphics.empty())
          if (auto* pEntity = entityOf(pObject.get()))
            if (KaUInt8* pBuffer = KaDbEntityImpl::getImpl(pEntity)->getGrDataBuffer(static_cast<KaUInt32>(graphics.size())))
              std::memcpy(pBuffer, graphics.data(), graphics.size());
        r.badText = filer.takeBadText();
      }
    }
    // A built class waiting on this object's form (another version of the class) reads it as a proxy, as a
    // class not built would.
    if (r.waits && !asProxy && type >= KaDwgObjectTypes::kFirstClassNumber)
    {
      if (r.onWorker)
      {
        // Proxies are read on the reading thread, at the object's place.
        r.unpin();
        r.pObject = nullptr;
        r.deferred = true;
        return;
      }
      if (!r.pObject.isNull())
      {
        KaDbObjectImpl::getImpl(r.pObject.get())->m_id = KaDbObjectId();
        stubOf(mapHandle, false)->setObject(nullptr);
        r.pObject = nullptr;
      }
      r.failure = KaString();
      r.waits = false;
      r.tried = false;
      r.badText = false;
      asProxy = true;
      goto readAgain;
    }
  }
}

KaDwgFileReader::TypeForm KaDwgFileReader::typeForm(int type)
{
  TypeForm form;
  if (type >= KaDwgObjectTypes::kFirstClassNumber)
  {
    KaRxClass* pEntry = KaDbDatabaseFiling(m_pDb).classOfNumber(type);
    if (pEntry)
    {
      form.dxfName = pEntry->dxfName().toUtf8();
      form.className = pEntry->name();
      form.entity = KaProxyClass::itemClassIdOf(pEntry) == 498;
      KaRxDictionary* pClasses = karxClassDictionary();
      form.pBuilt = pClasses ? dynamic_cast<KaRxClass*>(pClasses->getAt(form.className).get()) : nullptr;
    }
    else
      form.dxfName = "UNKNOWN";
  }
  else
  {
    form.dxfName = KaDwgObjectTypes::dxfName(type);
    form.entity = KaDwgObjectTypes::isEntity(type);
    if (type <= KaDbDwgClassMap::kLastFileType)
      form.pBuilt = KaDbDwgClassMap::getClass(type);
  }
  if (form.dxfName.empty())
    form.dxfName = "UNKNOWN";
  form.pRead = form.pBuilt;
  if (KaRxClass* pProxy = proxyStandIn(type, form.pBuilt, form.entity, form.standsFor))
    form.pRead = pProxy;
  form.builder = builderOf(form.pRead);
  return form;
}

std::pair<KaRxClass*, bool> KaDwgFileReader::builderOf(KaRxClass* pClass)
{
  const std::lock_guard<std::mutex> lock(m_buildersMutex);
  auto known = m_builders.find(pClass);
  if (known == m_builders.end())
  {
    KaRxClass* pBuilder = builtObjectClass(pClass);
    known = m_builders.emplace(pClass, std::make_pair(pBuilder, pBuilder && isEntityClass(pBuilder))).first;
  }
  return known->second;
}

void KaDwgFileReader::placeObject(ObjectRead& r)
{
  const KaUInt64 mapHandle = r.mapHandle;
  const KaInt64 offset = r.offset;
  const auto where = [offset] { return KaString().format(L" (object at offset %lld)", static_cast<long long>(offset)); };
  // A worker's object read through its class is bound as its handle is marked.
  const bool bindsAtMark = r.onWorker && r.tried && !r.pObject.isNull() && r.failure.isEmpty();
  if (r.onWorker)
  {
    for (const KaString& note : r.notes)
      warn(note);
    if (r.error)
      std::rethrow_exception(r.error);
    if (bindsAtMark)
      markMetAndBind(r);
    else
      markMet(r);
  }
  const KaUInt8* const pBytes = r.pBytes;
  const KaUInt64 nBits = r.nBits;
  const int type = r.type;
  const KaUInt64 typeEnd = r.typeEnd;
  const KaUInt64 bitSize = r.bitSize;
  const bool entity = r.entity;
  const std::string& dxfName = r.name();
  const KaString& className = r.typeClassName();
  KaString carriedWhy;
  if (r.tried)
  {
    {
      KaSmartPtr<KaDbObject>& pObject = r.pObject;
      const KaString& failure = r.failure;
      if (!pObject.isNull())
      {
        r.unpin();
        if (failure.isEmpty())
        {
          // Only lists of 2000 and before are walked by their links (later files list what they own).
          if (auto* pEntity = m_version <= KaDb::kDHL_2000 ? placedEntityOf(pObject.get()) : nullptr)
          {
            const KaDbEntityImpl* pImpl = KaDbEntityImpl::getImpl(pEntity);
            // Adjacent links name the handle after the entity's own: it was in the tree when the entity was read.
            if (pImpl->hasAdjacentLinks())
              setNextLink(mapHandle, handleOf(pImpl->m_id) + 1);
            else if (KaDbObjectId previous, next; pImpl->entityLinks(previous, next))
              setNextLink(mapHandle, next.isNull() ? 0 : static_cast<KaUInt64>(next.getHandle()));
          }
          if (auto* pList = containerOf(KaDbObjectImpl::getImpl(pObject.get()));
              pList && !pList->isFullyLoaded())
            m_lists.push_back(mapHandle);
          if (r.badText)
            warn(objectName(dxfName, mapHandle) + L": text with bytes that are no " +
                 KaDxfCodePage::toKaString(m_codePage.name()) + L" text, read with U+FFFD");
          ++m_built;
          if (entity)
            ++m_builtEntities;
          handleState(mapHandle) |= kPlaced;
          if (r.hasXData)
            m_xdata.push_back({mapHandle, std::move(r.xdata),
                               KaDbDwgRawObject::create(m_version, type, dxfName, className, entity,
                                                        bitsFrom(pBytes, nBits, m_version >= KaDb::kDHL_2000 && m_version < KaDb::kDHL_2010 ? typeEnd + 32 : typeEnd),
                                                        bitSize)});
          return;
        }
        // The stub takes the carried form instead; the object that failed lets go of it.
        KaDbObjectImpl::getImpl(pObject.get())->m_id = KaDbObjectId();
        stubOf(mapHandle, false)->setObject(nullptr);
      }
      carriedWhy = failure.isEmpty() || r.waits ? KaString()
                                     : L"could not be read through its class (" + failure + L"), carried as read" + where();
    }
  }
  KaSmartPtr<KaDbDwgRawObject> pRaw =
      KaDbDwgRawObject::create(m_version, type, dxfName, className, entity,
                               bitsFrom(pBytes, nBits, m_version >= KaDb::kDHL_2000 && m_version < KaDb::kDHL_2010 ? typeEnd + 32 : typeEnd), bitSize);
  bind(mapHandle, pRaw.get());
  handleState(mapHandle) |= kPlaced;
  ++m_carried;
  if (r.hasRawLinks)
    setNextLink(mapHandle, r.rawLinks.second);
  if (r.ownerHandle != 0)
    m_owners.emplace_back(mapHandle, r.ownerHandle);
  if (!carriedWhy.isEmpty())
    warn(objectName(dxfName, mapHandle) + L": " + carriedWhy);
  // The references it makes mark their objects as the end of the load expects.
  if (m_pController)
  {
    KaStaticRxObject<KaDwgStream> handles;
    handles.openR(pBytes, nBits);
    handles.seek(static_cast<KaInt64>(bitSize), KaDb::kSeekFromStart);
    try
    {
      while (nBits - handles.tell() >= 8)
      {
        KaUInt8 header = 0;
        const KaUInt64 raw = static_cast<KaUInt64>(handles.rdHandleParts(header));
        const int code = header >> 4;
        const KaUInt64 target = KaDwgFileFiler::resolve(header, raw, mapHandle);
        if (target == 0 || target > KaDwgFileFiler::kMaxHandle || code < 2 || code > 5)
          continue;
        static constexpr KaDb::ReferenceType kTypes[] = {KaDb::kSoftOwnershipRef, KaDb::kHardOwnershipRef,
                                                         KaDb::kSoftPointerRef, KaDb::kHardPointerRef};
        m_pController->addReference(KaDbObjectId(stubOf(target, true)), kTypes[code - 2]);
      }
    }
    catch (const KaError&)
    {
      // The rest is padding or data the object's class would know; the object keeps it as read.
    }
  }
}

void KaDwgFileReader::prefetchSections(std::vector<KaString>& notes)
{
  // The sections read after the objects are taken out now, so that the file's bytes go before the
  // objects are made; what their pages said is told where each is read.
  std::vector<const char*> names = {"AcDb:Template", "AcDb:Preview"};
  names.insert(names.end(), std::begin(KaDwgInfoSections::kNames), std::end(KaDwgInfoSections::kNames));
  if (m_version >= KaDb::kDHL_2013)
    names.push_back(KaDwgDataStore::kSectionName);
  for (const char* name : names)
  {
    if (!container().has(name))
      continue;
    Prefetched& fetched = m_prefetched[name];
    const std::size_t before = notes.size();
    try
    {
      fetched.data = container().section(name);
    }
    catch (const KaError& e)
    {
      fetched.failed = true;
      fetched.error = e.detail();
    }
    fetched.notes.assign(notes.begin() + static_cast<std::ptrdiff_t>(before), notes.end());
    notes.resize(before);
  }
  // The file's bytes are read no more. The arrays made next for the handles (their states, their stubs by handle,
  // the handle tree's runs, an owner's list of them) take the heap's room they leave, first to last: that room is
  // kept resident, not given back and taken again a fault a page (a tenth of a large read's time). A map's entry
  // takes two bytes at least.
  m_file.giveBack(m_sectionData[KaDwgFileHeader::kObjectMap].size() / 2 * kHandleRoom);
  m_fileReleased = true;
}

std::vector<KaUInt8> KaDwgFileReader::optionalSection(const char* name)
{
  if (m_fileReleased)
  {
    const auto at = m_prefetched.find(name);
    if (at == m_prefetched.end())
      return {}; // the file has no such section
    Prefetched fetched = std::move(at->second);
    m_prefetched.erase(at);
    for (const KaString& note : fetched.notes)
      warn(note);
    if (fetched.failed)
      warn(fetched.error + L", left out");
    return std::move(fetched.data);
  }
  // What the drawing can do without: damage there is named and the section left out.
  try
  {
    return container().section(name);
  }
  catch (const KaError& e)
  {
    warn(e.detail() + L", left out");
  }
  return {};
}

// The template section holds the drawing's MEASUREMENT after a description (RS length, then its
// characters: bytes up to 2000, 16-bit units in paged files); the header section does not.
void KaDwgFileReader::readTemplate()
{
  std::vector<KaUInt8> paged;
  const KaUInt8* p = nullptr;
  std::size_t size = 0;
  if (m_paged)
  {
    if (!container().has("AcDb:Template"))
      return;
    paged = optionalSection("AcDb:Template");
    p = paged.data();
    size = paged.size();
  }
  else
  {
    const KaDwgFileHeader::Locator* pLoc = m_header.locator(KaDwgFileHeader::kTemplate);
    if (!pLoc || pLoc->offset > m_file.size() || pLoc->size > m_file.size() - pLoc->offset)
      return;
    p = m_file.data() + pLoc->offset;
    size = pLoc->size;
  }
  if (size < 4)
    return;
  const std::size_t at = 2 + (m_paged ? 2 : 1) * (p[0] | (std::size_t(p[1]) << 8));
  if (at + 2 > size)
  {
    warn(L"Section AcDb:Template: its description runs past its end, MEASUREMENT kept as the header gives it");
    return;
  }
  const unsigned measurement = p[at] | (unsigned(p[at + 1]) << 8);
  if (measurement > 1)
  {
    warn(KaString().format(L"$MEASUREMENT: value %u out of range, kept %d", measurement,
                           static_cast<int>(m_pDb->getMEASUREMENT())));
    return;
  }
  KaDbDatabaseFiling(m_pDb).header().setMEASUREMENT(static_cast<KaDb::MeasurementValue>(measurement));
}

void KaDwgFileReader::takePreview()
{
  // Files up to 2000 hold the preview among their other bytes: its pictures are taken out before the
  // objects are made, so that the file's bytes can go once they are; what is wrong is told later.
  m_previewTaken = true;
  const KaUInt64 at = m_header.m_imageSeeker;
  if (at == 0 || at >= m_file.size())
    return;
  try
  {
    m_preview = KaDwgPreview::read(m_file.data() + at, m_file.size() - static_cast<std::size_t>(at), at);
  }
  catch (const KaError& e)
  {
    m_previewFailed = true;
    m_previewError = e.detail();
  }
}

void KaDwgFileReader::readPreview()
{
  try
  {
    std::vector<KaDwgPreview::Picture> pictures;
    if (m_paged)
    {
      if (!container().has("AcDb:Preview"))
        return;
      const std::vector<KaUInt8> paged = optionalSection("AcDb:Preview");
      if (paged.empty())
        return;
      pictures = KaDwgPreview::read(paged.data(), paged.size(), container().m_imageSeeker);
    }
    else
    {
      if (!m_previewTaken)
        return;
      if (m_previewFailed)
        throw KaError(eInvalidInput, m_previewError);
      pictures = std::move(m_preview);
    }
    if (pictures.empty())
      return;
    for (KaDwgPreview::Picture& picture : pictures)
    {
      KaDbThumbnailPart part;
      if (!KaDwgPreview::partOfKind(picture.kind, part))
      {
        warn(KaString().format(L"Section AcDb:Preview: picture of unknown kind %d (%u bytes) left out", picture.kind,
                               static_cast<unsigned>(picture.data.size())));
        continue;
      }
      kadbSetThumbnailPart(m_pDb, part, std::move(picture.data));
    }
  }
  catch (const KaError& e)
  {
    warn(L"Section AcDb:Preview: " + e.detail() + L", left out");
  }
}

void KaDwgFileReader::readInfoSections()
{
  if (!m_paged)
    return;
  for (const char* name : KaDwgInfoSections::kNames)
  {
    if (!container().has(name))
      continue;
    const std::vector<KaUInt8> data = optionalSection(name);
    if (data.empty())
      continue;
    try
    {
      KaDwgInfoSections::read(m_pDb, m_version, name, data);
    }
    catch (const KaError& e)
    {
      warn(KaString(L"Section ") + KaString(name) + L": " + (e.detail().isEmpty() ? e.description() : e.detail()) +
           L", left out");
    }
  }
}

void KaDwgFileReader::readSummary()
{
  if (m_summary.empty())
    return;
  try
  {
    KaDwgSummaryInfo::read(m_pDb, m_summary, m_version >= KaDb::kDHL_2007, m_codePage);
  }
  catch (const KaError& e)
  {
    warn(L"Section AcDb:SummaryInfo: " + e.detail() + L", left out");
  }
}

KaDbEntity* KaDwgFileReader::placedEntityOf(KaRxObject* pObject)
{
  if (!pObject)
    return nullptr;
  KaRxClass* const pClass = pObject->isA();
  if (m_entityClasses.of(pClass, [pClass] { return pClass && pClass->derivesFrom(KaDbEntity::desc()); }))
    return static_cast<KaDbEntity*>(pObject);
  return dynamic_cast<KaDbEntity*>(pObject);
}

KaObjectContainer* KaDwgFileReader::containerOf(KaDbObjectImpl* pImpl)
{
  if (!pImpl)
    return nullptr;
  // Whether a record keeps a list, and where, is fixed by its type: one cast per type, not per object.
  constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;
  const std::type_info* const pType = &typeid(*pImpl);
  ContainerCast& slot = m_containerSlots[(reinterpret_cast<std::uintptr_t>(pType) >> 4) % std::size(m_containerSlots)];
  if (slot.pType != pType)
  {
    auto [at, added] = m_containerCasts.try_emplace(pType, kNone);
    if (added)
    {
      if (auto* pList = dynamic_cast<KaObjectContainer*>(pImpl))
        at->second = reinterpret_cast<const char*>(pList) - reinterpret_cast<const char*>(pImpl);
    }
    slot = {pType, at->second};
  }
  return slot.at == kNone ? nullptr : reinterpret_cast<KaObjectContainer*>(reinterpret_cast<char*>(pImpl) + slot.at);
}
