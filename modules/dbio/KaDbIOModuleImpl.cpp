#include "KaDbIOModuleImpl.h"
#include "KaDxfGroupCollector.h"
#include "KaBitBinaryData.h"
#include "KaProxyGraphicsWriter.h"
#include "KaDbEntity.h"
#include "KaStaticRxObject.h"
#include "KaDbEntitiesModule.h"
#include "KaDbDatabase.h"
#include "KaDbObject.h"
#include "KaDbStub.h"
#include "KaDbQuietOpen.h"
#include "KaDbUtils.h"
#include "KaHandleTree.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbDxfProxy.h"
#include "KaDbDxfRawEntity.h"
#include "KaDbDxfRawObject.h"
#include "KaDbDwgRawObject.h"
#include "KaDwgFileIO.h"
#include "KaDwgHeaderStamp.h"
#include "KaDwgInfoSections.h"
#include "KaDwgR12FileWriter.h"
#include "KaDwgR12Reader.h"
#include "KaMemoryStreamImpl.h"
#include "KaRxDynamicLinker.h"
#include "KaRxObjectImpl.h"
#include "KaDbObjectImpl.h"
#include "KaDbObjectNames.h"
#include "KaDbHostAppServices.h"
#include "KaDbLayoutOperations.h"
#include "KaDbLoadCompletion.h"
#include "KaDbViewportTable.h"
#include "KaDbUCSTable.h"
#include "KaDbViewTable.h"
#include "KaDbViewportSceneObjects.h"
#include "KaDxfFileReader.h"
#include "KaDxfFilerController.h"
#include "KaDxfFileWriter.h"
#include "KaDxfGroupReader.h"
#include "KaDxfGroupWriter.h"
#include "KaDxfInFiler.h"
#include "KaDxfOutFiler.h"
#include "KaDxfStreamFiler.h"

#include <cmath>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cstring>
#include <exception>
#include <new>

namespace
{
// Failures leave the module as KaError: a library error (memory, a container's range check) becomes
// one with its text, so that the caller's per-file error handling sees it.
template <class Body>
void asKaError(const Body& body)
{
  try
  {
    body();
  }
  catch (const KaError&)
  {
    throw;
  }
  catch (const std::bad_alloc&)
  {
    throw KaError(eOutOfMemory, KaString(L"XV_DbIO"));
  }
  catch (const std::exception& e)
  {
    throw KaError(eInvalidDrawing, KaString(L"XV_DbIO: ") + KaString(e.what()));
  }
}

// Marks the database as loading for the length of a read, also when the read fails.
// An R12 DWG file as the R12 DXF file of the same drawing, which the DXF reader then builds; what the
// translation leaves out is told to the drawing's host.
bool isR12Dwg(KaStreamBuf* pStream)
{
  const KaUInt64 at = pStream->tell();
  char head[6] = {};
  if (pStream->length() < at + 6)
    return false;
  pStream->getBytes(head, 6);
  pStream->seek(static_cast<KaInt64>(at), KaDb::kSeekFromStart);
  return KaDwgR12Reader::takes(head);
}

KaSmartPtr<KaStreamBuf> r12DwgAsDxf(KaDbDatabase* pDb, KaStreamBuf* pStream)
{
  const KaUInt64 length = pStream->length();
  if (length > 0xFFFFFFFFull)
    throw KaError(eDwgNeedsRecovery, KaString(L"File header: the file is larger than a DWG file before R13 can be"));
  std::vector<unsigned char> file(static_cast<std::size_t>(length));
  pStream->seek(0, KaDb::kSeekFromStart);
  if (!file.empty())
    pStream->getBytes(file.data(), static_cast<KaUInt32>(file.size()));
  std::vector<KaString> notes;
  std::string dxf;
  asKaError([&] { dxf = KaDwgR12Reader::toDxf(file.data(), file.size(), notes); });
  if (KaDbHostAppServices* pHost = pDb->appServices())
    for (const KaString& note : notes)
      pHost->warning(note);
  KaSmartPtr<KaStreamBuf> pDxf = KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>, KaStreamBuf>::createObject(65536);
  if (!dxf.empty())
    pDxf->putBytes(dxf.data(), static_cast<KaUInt32>(dxf.size()));
  pDxf->seek(0, KaDb::kSeekFromStart);
  return pDxf;
}

class LoadingScope
{
public:
  explicit LoadingScope(KaDbDatabase* pDb) : m_filing(pDb), m_was(pDb->isDatabaseLoading())
  {
    m_filing.setLoading(true);
  }
  ~LoadingScope() { m_filing.setLoading(m_was); }

private:
  KaDbDatabaseFiling m_filing;
  bool m_was;
};

// Each object there is as a conversion starts, but the database itself, in handle order and with no list of
// them: the walk finds its place again after the conversion adds objects, and those take handles from end on.
template <class Visit>
void forEachObjectBefore(KaHandleTree& tree, KaUInt64 end, const KaDbDatabase* pDb, Visit visit)
{
  for (KaHandleTreeIterator it(tree); !it.done(); it.step())
  {
    KaDbStub* pStub = it.getCurrentObjectId();
    if (!pStub)
      continue;
    if (static_cast<KaUInt64>(pStub->getHandle()) >= end)
      break;
    if (pStub->getObject().get() != pDb)
      visit(pStub);
  }
}
} // namespace

KaDbIOModuleImpl::KaDbIOModuleImpl(const KaString& name) : m_name(name) {}

KaDbIOModuleImpl::~KaDbIOModuleImpl() = default;

void KaDbIOModuleImpl::deleteModule()
{
  delete this;
}

void KaDbIOModuleImpl::initApp()
{
  // The text filer interface is registered by whoever needs it first.
  if (!KaDbDxfFiler::desc())
  {
    KaDbDxfFiler::rxInit();
    m_registeredDxfFiler = true;
  }
  if (!KaDbDxfRawObject::desc())
    KaDbDxfRawObject::rxInit();
  if (!KaDbDxfRawEntity::desc())
    KaDbDxfRawEntity::rxInit();
  if (!KaDbDxfProxy::desc())
    KaDbDxfProxy::rxInit();
  if (!KaDbDwgRawObject::desc())
    KaDbDwgRawObject::rxInit();
}

void KaDbIOModuleImpl::uninitApp()
{
  KaDbDwgRawObject::rxUninit();
  KaDbDxfProxy::rxUninit();
  KaDbDxfRawEntity::rxUninit();
  KaDbDxfRawObject::rxUninit();
  if (m_registeredDxfFiler && KaDbDxfFiler::desc())
    KaDbDxfFiler::rxUninit();
  m_registeredDxfFiler = false;
}

bool KaDbIOModuleImpl::looksLikeDwg(KaStreamBuf* pStream)
{
  const KaUInt64 at = pStream->tell();
  const KaUInt64 length = pStream->length();
  if (length < at + 6)
    return false;
  char head[6];
  pStream->getBytes(head, 6);
  pStream->seek(static_cast<KaInt64>(at), KaDb::kSeekFromStart);
  return head[0] == 'A' && head[1] == 'C' && (std::memcmp(head + 2, "10", 2) == 0 || head[2] == '1' ||
                                              head[2] == '2' || std::memcmp(head + 2, "40", 2) == 0);
}

KaSmartPtr<KaDbFilerController> KaDbIOModuleImpl::createFilerController(KaStreamBuf* pStream, bool)
{
  if (!pStream)
    throw KaError(eNullObjectPointer, KaString(L"stream"));
  if (looksLikeDwg(pStream) && !isR12Dwg(pStream))
    return KaDwgFileIO::createController(pStream);
  // An R12 DWG file is read through the R12 DXF reader.
  if (isR12Dwg(pStream))
  {
    KaSmartPtr<KaDxfFilerController> pR12 = KaDxfFilerController::create();
    pR12->openR(pStream);
    pR12->setVersion(KaDb::kDHL_R12);
    return KaSmartPtr<KaDbFilerController>(pR12.get());
  }
  KaSmartPtr<KaDxfFilerController> pController = KaDxfFilerController::create();
  pController->openR(pStream);
  const KaUInt64 at = pStream->tell();
  pStream->seek(0, KaDb::kSeekFromStart);
  const KaDb::DwgVersion version = KaDxfFileReader::peekHeader(pStream);
  pStream->seek(static_cast<KaInt64>(at), KaDb::kSeekFromStart);
  // A file without $ACADVER is read as R12.
  pController->setVersion(version == KaDb::kDHL_Unknown ? KaDb::kDHL_R12 : version);
  return KaSmartPtr<KaDbFilerController>(pController.get());
}

// Objects read from an older version take back what that version could not hold.
void KaDbIOModuleImpl::composeForLoad(KaDbDatabase* pDb, KaDb::SaveType saveType, KaDbAuditInfo* pAuditInfo)
{
  // The views closed here are not shown: no sun is made for them.
  struct Hold
  {
    explicit Hold(KaDbDatabase* p) : m_pDb(p) { kadbHoldViewportSceneObjects(m_pDb, true); }
    ~Hold() { kadbHoldViewportSceneObjects(m_pDb, false); }
    KaDbDatabase* m_pDb;
  } const hold(pDb);
  const KaDb::DwgVersion version = pDb->originalFileVersion();
  KaHandleTree* pTree = kadbGetHandleTree(pDb);
  if (!pTree)
    return;
  forEachObjectBefore(*pTree, pTree->nextAvailableHandle(), pDb, [&](KaDbStub* pStub) {
    if (pStub->isSet(kStubErasedMask))
      return;
    const KaDbObjectId id(pStub);
    // Most objects were converted with their owner (a block record walks its entities): not opened again;
    // nor are entities with nothing to convert.
    if (id->isSet(kStubComposedForLoad) || kadbComposedAsIs(id))
      return;
    KaDbObjectPtr pObject = id.openObject(KaDb::kForWrite);
    if (pObject.isNull())
      return;
    try
    {
      pObject->composeForLoad(saveType, version, pAuditInfo);
    }
    catch (const KaError& e)
    {
      // One object of an unusual form costs that object's completion, never the drawing.
      if (e.code() == eUserBreak)
        throw;
      if (KaDbHostAppServices* pHost = pDb->appServices())
        pHost->warning(kaDbGetWarningName(id) + L": " + e.description() + L" while completing it after the read, kept as read");
    }
  });
}

namespace
{
// What a load freed goes back to the system: the program keeps freed heap blocks resident for the next
// arrays, and the load's lists (the reader's, the load conversion's walks) would stay through the write.
void giveBackFreedRoom()
{
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

void clearConversionMarks(KaDbDatabase* pDb)
{
  KaDbDatabaseFiling(pDb).forEachLiveStub([pDb](KaDbStub* pStub) {
    if (pStub->getObject().get() != pDb)
      pStub->setFlags(kStubOwnershipChecked, false);
  });
}

// Objects saved to an older version are converted to what it can hold; marks keep each object to one
// conversion. Marks left from before are cleared first; they are cleared afterwards for the next save, unless the caller's save starts right after and
// clears every stub's marks as it starts: one walk over the drawing less. A failed conversion leaves none
// behind either way.
void convertForSave(KaDbDatabase* pDb, KaDb::SaveType saveType, KaDb::DwgVersion version, bool clearMarks)
{
  const KaDbDatabaseFiling filing(pDb);
  // The objects there as the conversion starts, with no list of them (one id an object was held through the
  // conversion, when the save's peak comes).
  KaHandleTree& tree = filing.handleTree();
  const KaUInt64 end = static_cast<KaUInt64>(tree.nextAvailableHandle());
  clearConversionMarks(pDb);
  try
  {
    filing.startConversion(saveType);
    forEachObjectBefore(tree, end, pDb, [&](KaDbStub* pStub) {
      const KaDbObjectId id(pStub);
      // Most objects were converted with their owner (a block record walks its entities): not opened again.
      if (id->isSet(kStubOwnershipChecked) || id.isErased())
        return;
      KaDbObjectPtr pObject = id.openObject(KaDb::kForWrite);
      if (!pObject.isNull())
        KaDbObjectImpl::getImpl(pObject.get())->decomposeForSave(pObject.get(), saveType, version);
    });
    filing.endConversion();
  }
  catch (...)
  {
    if (!clearMarks)
      clearConversionMarks(pDb);
    throw;
  }
  if (clearMarks)
    clearConversionMarks(pDb);
}

// What the conversion changed of the drawing only to write the file goes back once the file is written or
// the write failed (then the write's error is the one reported).
template <class Write>
void writeConverted(KaDbDatabase* pDb, Write&& write)
{
  const auto restore = [pDb] {
    if (auto* pEntities = dynamic_cast<KaDbEntitiesModule*>(karxGetLoadedModule(KaDbEntitiesModule::kModuleName)))
      pEntities->restoreAfterSave(pDb);
  };
  try
  {
    write();
  }
  catch (...)
  {
    try
    {
      restore();
    }
    catch (...)
    {
    }
    throw;
  }
  restore();
}
} // namespace

void KaDbIOModuleImpl::decomposeForSave(KaDbDatabase* pDb, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  convertForSave(pDb, saveType, version, true);
}

// The layouts a file gave are checked against its blocks and tabs; each repair is named.
void KaDbIOModuleImpl::adjustLayouts(KaDbDatabase* pDb)
{
  if (pDb->getBlockTableId().isNull())
    return;
  const KaDbDatabaseFiling filing(pDb);
  if (!filing.namedObjectsDictionaryId().isValid())
  {
    // A DXF file names no root dictionary: it is the one no object owns, as the audit takes it. A file
    // without one (R12 and older) gets it, and its layouts, from the audit or the save as before.
    KaDbObjectId root;
    for (const KaDbObjectId& id : KaDbUtils::liveObjectIds(pDb))
      if (id.objectClass() == KaDbDictionary::desc() && !id.isErased())
        if (KaDbObjectPtr pObject = id.openObject(KaDb::kForRead); !pObject.isNull() && pObject->ownerId().isNull())
        {
          root = id;
          break;
        }
    if (root.isNull())
      return;
    filing.namedObjectsDictionaryId() = root;
  }
  // Versions before 2000 hold no layouts to check: theirs are made when a version that holds them is saved.
  // A drawing without a layout dictionary gets one, and its layouts, as before.
  if (pDb->originalFileVersion() >= KaDb::kDHL_2000 && !pDb->getLayoutDictionaryId(false).isNull())
    kaAdjustLayouts(pDb);
}

void KaDbIOModuleImpl::readFile(KaDbDatabase* pDb, KaStreamBuf* pStream, bool partialLoad, KaDbAuditInfo* pAuditInfo,
                                const KaString& password, bool allowCPConversion)
{
  if (!pDb || !pStream)
    throw KaError(eNullObjectPointer);
  // Entities of the classes the entity module builds are read through them; without the module they
  // are carried as read, as every other type.
  try
  {
    KaDbEntitiesModule::load();
  }
  catch (const KaError&)
  {
  }
  KaSmartPtr<KaStreamBuf> pR12Dxf;
  if (looksLikeDwg(pStream) && isR12Dwg(pStream))
  {
    pR12Dxf = r12DwgAsDxf(pDb, pStream);
    pStream = pR12Dxf.get();
  }
  else if (looksLikeDwg(pStream))
  {
    KaDwgFileIO::read(pDb, pStream, partialLoad, pAuditInfo, password, allowCPConversion);
    // What a save to an older DWG version decomposed comes back together, so it is not added again
    // on the next save.
    composeForLoad(pDb, KaDb::kDwg, pAuditInfo);
    adjustLayouts(pDb);
    KaDwgFileIO::finishLoad(pDb);
    giveBackFreedRoom();
    return;
  }
  const KaDbDatabaseFiling filing(pDb);
  KaSmartPtr<KaDxfFilerController> pController = KaDxfFilerController::create();
  pController->openR(pStream);
  pController->setAuditInfo(pAuditInfo);
  pController->setPassword(password);
  pController->setAllowCPConversion(allowCPConversion);
  // Everything is read at once; a partial load only keeps the controller until closeInput.
  pController->setPartiallyOpened(false);
  {
    LoadingScope loading(pDb);
    pController->startDbLoading(pDb, nullptr);
    try
    {
      KaDxfFileReader reader(pDb, pStream, pAuditInfo, pController.get());
      asKaError([&] {
        reader.read();
        pController->runResolvers();
      });
    }
    catch (...)
    {
      // The partly read drawing is the caller's to release; it must not keep the controller.
      filing.dropFilerController();
      throw;
    }
  }
  // A DWG file before R13 is a drawing of its own, not a DXF text: what every drawing has and it did not
  // bring is made, as for any DWG file.
  if (pR12Dxf)
    kaCompleteLoad(pDb);
  if (!partialLoad)
    pDb->closeInput();
  composeForLoad(pDb, KaDb::kDxf, pAuditInfo);
  adjustLayouts(pDb);
  filing.updateEntLastCache();
}

namespace
{
// Files before R13 may leave out the view, UCS and viewport tables, which R13 and later always hold: they
// are made empty (the conversion, not a repair: unnamed).
template <class Table>
void addMissingTable(KaDbDatabase* pDb, KaDbDatabaseFiling::TableSlot slot)
{
  const KaDbDatabaseFiling filing(pDb);
  if (!filing.tableId(slot).isNull())
    return;
  KaSmartPtr<Table> pTable = Table::createObject();
  filing.tableId(slot) = pDb->addKaDbObject(pTable.get());
}

void addTablesBeforeR13Leave(KaDbDatabase* pDb)
{
  addMissingTable<KaDbViewTable>(pDb, KaDbDatabaseFiling::kViewTable);
  addMissingTable<KaDbUCSTable>(pDb, KaDbDatabaseFiling::kUCSTable);
  addMissingTable<KaDbViewportTable>(pDb, KaDbDatabaseFiling::kViewportTable);
}
} // namespace

void KaDbIOModuleImpl::writeFile(KaDbDatabase* pDb, KaStreamBuf* pStream, KaDb::SaveType saveType,
                                 KaDb::DwgVersion version, bool saveThumbnail, int dxfPrecision)
{
  if (!pDb || !pStream)
    throw KaError(eNullObjectPointer);
  // A drawing of a version without layouts gets its model and paper layouts, which 2000 and later hold
  // (made, not repaired: no line names them).
  if (version >= KaDb::kDHL_2000 && pDb->originalFileVersion() < KaDb::kDHL_2000 &&
      !pDb->getBlockTableId().isNull() && KaDbDatabaseFiling(pDb).namedObjectsDictionaryId().isValid())
    kaAdjustLayouts(pDb, true);
  if (version >= KaDb::kDHL_R13 && pDb->originalFileVersion() <= KaDb::kDHL_R12)
    addTablesBeforeR13Leave(pDb);
  switch (saveType)
  {
  case KaDb::kDwg:
    KaDwgFileIO::prepareSave(pDb, version);
    KaDwgInfoSections::nameLeftOut(pDb, saveType, version);
    if (version <= KaDb::kDHL_R12)
    {
      writeR12Dwg(pDb, pStream, version, dxfPrecision);
      return;
    }
    writeConverted(pDb, [&] {
      // The DWG save clears the conversion's marks as it starts.
      convertForSave(pDb, saveType, version, false);
      try
      {
        KaDwgFileIO::write(pDb, pStream, version);
      }
      catch (...)
      {
        clearConversionMarks(pDb); // a save that failed before its start leaves them too
        throw;
      }
    });
    return;
  case KaDb::kDxf:
  case KaDb::kDxb:
  {
    KaSmartPtr<KaDxfFilerController> pController = KaDxfFilerController::create();
    pController->openW(pStream, nullptr);
    writeConverted(pDb, [&] {
      // Converted before the save starts, whose start clears the conversion's marks.
      convertForSave(pDb, saveType, version, false);
      pController->startDbSaving(pDb);
      pController->setVersion(version);
      KaDwgInfoSections::nameLeftOut(pDb, saveType, version);
      KaDxfFileWriter writer(pDb, pStream, saveType == KaDb::kDxb, version, dxfPrecision, pController.get());
      writer.setSaveThumbnail(saveThumbnail);
      asKaError([&] { writer.write(); });
      pController->endDbSaving();
    });
    return;
  }
  default:
    throw KaError(eInvalidInput, KaString().format(L"save type %d", static_cast<int>(saveType)));
  }
}

// DWG before R13 holds what R12 DXF holds: the DXF writer makes each object its R12 form (naming what
// R12 cannot hold), and those groups are put at their places in the DWG file.
void KaDbIOModuleImpl::writeR12Dwg(KaDbDatabase* pDb, KaStreamBuf* pStream, KaDb::DwgVersion version, int dxfPrecision)
{
  if (version != KaDb::kDHL_R12)
    throw KaError(eNotImplementedYet, KaString(L"XV_DbIO: writing DWG files of version ") + KaDb::DwgVersionToStr(version) +
                                          L" is not supported yet (it waits for the layout of that version's file; "
                                          L"R12 is written)");
  KaSmartPtr<KaStreamBuf> pDxf = KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>, KaStreamBuf>::createObject(65536);
  KaSmartPtr<KaDxfFilerController> pController = KaDxfFilerController::create();
  pController->openW(pDxf.get(), nullptr);
  convertForSave(pDb, KaDb::kDxf, version, false); // the save's start clears the marks
  pController->startDbSaving(pDb);
  pController->setVersion(version);
  KaDxfFileWriter writer(pDb, pDxf.get(), false, version, dxfPrecision, pController.get());
  writer.setSaveThumbnail(false);
  writer.setCompleteHeader(true);
  writer.setNamedAsDwg(true);
  asKaError([&] { writer.write(); });
  pController->endDbSaving();
  std::string dxf(static_cast<std::size_t>(pDxf->length()), '\0');
  pDxf->seek(0, KaDb::kSeekFromStart);
  if (!dxf.empty())
    pDxf->getBytes(dxf.data(), static_cast<KaUInt32>(dxf.size()));
  std::vector<KaString> notes;
  std::vector<unsigned char> file;
  asKaError([&] { file = KaDwgR12FileWriter::fromDxf(dxf, notes); });
  if (KaDbHostAppServices* pHost = pDb->appServices())
    for (const KaString& note : notes)
      pHost->warning(note);
  pStream->putBytes(file.data(), static_cast<KaUInt32>(file.size()));
}

KaTimeStamp KaDbIOModuleImpl::lastModTime(KaStreamBuf* pStream)
{
  if (!pStream)
    throw KaError(eNullObjectPointer, KaString(L"stream"));
  // The stamp is the file's, wherever the stream stands.
  const KaUInt64 at = pStream->tell();
  pStream->seek(0, KaDb::kSeekFromStart);
  if (looksLikeDwg(pStream))
  {
    pStream->seek(static_cast<KaInt64>(at), KaDb::kSeekFromStart);
    KaTimeStamp stamp;
    asKaError([&] { stamp = KaDwgHeaderStamp::lastUpdate(pStream); });
    return stamp;
  }
  double julian = -1.0;
  KaDxfFileReader::peekHeader(pStream, &julian);
  pStream->seek(static_cast<KaInt64>(at), KaDb::kSeekFromStart);
  // A Julian date: the day, and the fraction of it past midnight.
  if (!(julian >= 0.0 && julian < 1e8))
    throw KaError(eInvalidInput, KaString(L"the drawing's header has no $TDUPDATE"));
  KaTimeStamp stamp;
  const double day = std::floor(julian);
  stamp.setJulianDay(static_cast<KaInt32>(day));
  stamp.setMsecsPastMidnight(static_cast<KaInt32>(std::lround((julian - day) * 86400000.0)) % 86400000);
  return stamp;
}

KaSmartPtr<KaDbObject> KaDbIOModuleImpl::objectToProxy(KaDbObject* pObject, KaDb::DwgVersion version,
                                                       KaDb::MaintReleaseVer)
{
  if (!pObject)
    throw KaError(eNullObjectPointer, KaString(L"object of a proxy"));
  KaSmartPtr<KaDbDxfProxy> pProxy;
  asKaError([&] { pProxy = KaDbDxfProxy::create(pObject); });
  if (KaDbDatabase* pDb = pObject->database())
    if (KaDbHostAppServices* pHost = pDb->appServices())
    {
      const KaRxClass* pClass = pObject->isA();
      pHost->warning(KaString().format(L"%ls handle %llX: written as %ls, DXF %ls cannot hold it",
                                       pClass->dxfName().isEmpty() ? pClass->name().c_str() : pClass->dxfName().c_str(),
                                       static_cast<unsigned long long>(KaUInt64(pObject->objectId().getHandle())),
                                       pProxy->isEntity() ? L"ACAD_PROXY_ENTITY" : L"ACAD_PROXY_OBJECT",
                                       KaDb::DwgVersionToStr(version).c_str()));
    }
  return KaSmartPtr<KaDbObject>(pProxy.get());
}

KaSmartPtr<KaResBuf> KaDbIOModuleImpl::entityDxfData(const KaDbEntity* pEntity)
{
  if (!pEntity)
    throw KaError(eNullObjectPointer);
  // The groups of dxfOut, without its mark of an object written once per save.
  KaStaticRxObject<KaDxfGroupCollector> collector(pEntity->database());
  collector.wrString(0, pEntity->isA()->dxfName());
  pEntity->dxfOutFields(&collector);
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pEntity);
  if (pImpl->hasXData(collector.dwgVersion(), collector.filerType()))
  {
    collector.writeXDataStart();
    pImpl->dxfOutXData(&collector);
  }
  return collector.chain();
}

KaResult KaDbIOModuleImpl::proxyToObject(KaDbObject*, void*)
{
  return eNotImplementedYet;
}

void KaDbIOModuleImpl::proxyGraphics(const KaDbEntity* pEntity, KaBitBinaryData& data, KaDb::DwgVersion version)
{
  data.setBitSize(0);
  if (!pEntity)
    throw KaError(eNullObjectPointer);
  KaProxyGraphicsWriter writer(pEntity->database(), version);
  writer.record(pEntity);
  const std::string bytes = writer.bytes();
  data.setBitSize(KaUInt64(bytes.size()) * 8);
  if (!bytes.empty())
    std::memcpy(data.asArrayPtr(), bytes.data(), bytes.size());
}

KaSmartPtr<KaDbDxfFiler> KaDbIOModuleImpl::createDxfReader(KaDbDatabase* pDb, KaStreamBuf* pStream)
{
  if (!pStream)
    throw KaError(eNullObjectPointer);
  pStream->seek(0, KaDb::kSeekFromStart);
  auto* pFiler = new KaDxfInFiler(pDb, KaDb::kDHL_CURRENT);
  KaSmartPtr<KaDbDxfFiler> p(pFiler, kKaRxObjAttach);
  pFiler->setReader(std::make_unique<KaDxfGroupReader>(pStream));
  return p;
}

KaSmartPtr<KaDbDxfFiler> KaDbIOModuleImpl::createDxfWriter(KaDbDatabase* pDb, KaStreamBuf* pStream)
{
  return KaDxfStreamFiler::create(pDb, pStream);
}
