/*
 * Links the drawings that a host drawing's blocks refer to, and unloads, detaches or binds them
 * again. A load turns the block's stored path into candidate files, takes the first that can be
 * opened, reuses a drawing kept from an earlier load or reads the file, maps its symbols into the
 * host and then loads the references nested in it. The block record carries the state between
 * calls: its flags, its linked drawing, its saved drawings and its nested ids; a thread-local list
 * of files being loaded stops circular references. Undo state is written before a block changes,
 * and symbols are unmapped before the link is dropped, because unmapping finds the drawing through
 * that link. Sub-command events are finalized only when the operation succeeds.
 */
#include "KaDbXRefMan.h"
#include "KaDbLongTransactionForDatabase.h"

#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "BlockOperationStatus.h"
#include "KaDbEventAnnouncer.h"
#include "KaDbXrefAttachEvent.h"
#include "KaDbXrefBind.h"
#include "KaDbXrefGraph.h"
#include "KaDbXrefLayerStates.h"
#include "KaDbXrefMapping.h"
#include "KaDbXrefSymbols.h"
#include "KaDbXrefWarnings.h"
#include "KaDbLayerTable.h"
#include "KaDbLinetypeTable.h"
#include "KaDbTextStyleTable.h"
#include "KaDbSymbolTableImpl.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "XrefSubCommandEvent.h"
#include "KaDbDatabase.h"
#include "KaDbEntitiesModule.h"
#include "KaDbEntity.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectIterator.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbUndoRecording.h"
#include "KaDbXrefIdMapping.h"
#include "KaMutexAutoLockId.h"
#include "KaDbStub.h"
#include "KaRxClass.h"
#include "KaRxDynamicLinker.h"
#include "KaRxInit.h"
#include "KaRxSystemServices.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace
{
using Impl = KaDbBlockTableRecordImpl;

// Nested references deeper than this are a loop the paths did not show (links, mounts).
constexpr std::size_t kMaxDepth = 16;
// The drawings being loaded on this thread, outermost first, as canonical paths.
thread_local std::vector<std::filesystem::path> t_loading;

// The path helpers below split on the forward slash only, so stored paths with backslashes pass
// through here first.
std::wstring withSlashes(const KaString& text)
{
  std::wstring s = text.str();
  std::replace(s.begin(), s.end(), L'\\', L'/');
  return s;
}

// The trailing slash is kept so that a name can be appended directly: "/p/host.dwg" gives "/p/". A
// path without a slash gives an empty string, which candidatePaths takes as having no host folder.
std::wstring folderOf(const std::wstring& path)
{
  const auto slash = path.rfind(L'/');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// The counterpart of folderOf: "/p/plan.dwg" gives "plan.dwg", and a path without a slash comes
// back whole.
std::wstring bareName(const std::wstring& path)
{
  const auto slash = path.rfind(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool isDrawingName(const std::wstring& name)
{
  // Five characters are the four of the extension and at least one before them, so ".dwg" alone is
  // refused.
  if (name.size() < 5)
    return false;
  std::wstring tail = name.substr(name.size() - 4);
  for (wchar_t& c : tail)
    c = static_cast<wchar_t>(std::towlower(c));
  return tail == L".dwg" || tail == L".dxf";
}

std::filesystem::path fsPath(const std::wstring& path)
{
  return std::filesystem::path(kaWideToUtf8(path));
}

// A regular file (links followed) that is no drawing being loaded, the host's own included.
bool isSafeToOpen(const std::wstring& path, std::filesystem::path& canonical)
{
  // With an error code the filesystem calls report a missing or unreadable file as false instead
  // of throwing. The canonical path has links and dots resolved, so linkDrawing can compare it
  // with the files being loaded; it is left unchanged when the file is not a regular one.
  std::error_code error;
  const std::filesystem::path p = fsPath(path);
  if (!std::filesystem::is_regular_file(p, error))
    return false;
  canonical = std::filesystem::canonical(p, error);
  return !error;
}

KaString recordName(const KaDbBlockTableRecord* pBlock)
{
  return KaString(L"BLOCK_RECORD handle ") + pBlock->objectId().getHandle().ascii() + L": external reference \"" +
         pBlock->getName() + L"\"";
}

// Says nothing when the block is in no drawing or the drawing has no host services.
void warn(const KaDbBlockTableRecord* pBlock, const KaString& what)
{
  KaDbDatabase* pDb = pBlock->database();
  if (pDb && pDb->appServices())
    pDb->appServices()->warning(recordName(pBlock) + L": " + what);
}

bool isXref(const KaDbBlockTableRecord* pBlock)
{
  return Impl::getImpl(pBlock)->isXrefBlock();
}

// Results known here by number; the header documents the same numbers to callers.
constexpr KaResult kNotAnXref = static_cast<KaResult>(105);
constexpr KaResult kDependsOnOtherXrefs = static_cast<KaResult>(107);
constexpr KaResult kInvalidContext = static_cast<KaResult>(225);
constexpr KaResult kTransactionActive = static_cast<KaResult>(193);
// One mark shared by detachBlock and loadAllXrefs, so a block that either of them is working on is
// not entered again.
constexpr KaUInt16 kXrefOperationBit = Impl::kXrefReentered;

// A null drawing counts as not in this mode, so callers may ask before their own null check, as
// load does.
bool isTraceMode(const KaDbDatabase* pDb)
{
  return pDb && pDb->getTRACEMODE() == 2;
}

// A block edited in place must not lose its content under the edit.
bool inLongTransaction(const KaDbDatabase* pDb)
{
  return pDb && !kadbLongTransactionForDatabase(pDb).isNull();
}

// A linked drawing alone is not enough: the block must also be marked resolved and carry neither
// the unloaded nor the unresolved mark.
bool isLoaded(const KaDbBlockTableRecord* pBlock)
{
  const Impl* p = Impl::getImpl(pBlock);
  return !p->getFlags(Impl::kXrefUnloaded | Impl::kXrefUnresolved) && p->m_pXrefDatabase &&
         p->isFlagSet(Impl::kResolved);
}

// The blocks' names and paths beside their ids, as the sub-command notices carry them.
struct Subjects
{
  // The path reported is the first candidate that can be opened, chosen by the same search as
  // linkDrawing, so the notices name the file a load would take. When none can be opened, it is
  // the stored path.
  explicit Subjects(const KaDbBlockTableRecord* pBlock)
  {
    ids.append(pBlock->objectId());
    names.append(pBlock->getName());
    const std::vector<KaString> tries = KaDbXRefMan::candidatePaths(pBlock);
    std::filesystem::path canonical;
    KaString path = pBlock->pathName();
    for (const KaString& candidate : tries)
      if (isSafeToOpen(candidate.str(), canonical))
      {
        path = candidate;
        break;
      }
    paths.append(path);
  }
  KaDbObjectIdArray ids;
  KaStringArray names;
  KaStringArray paths;
};

// A load sends the attach and the reload notice together, with the same activity number: 0 at the
// start, 2 once a file is found, 3 once it is linked and 4 at the end, even after a failure.
void announceItems(int activity, const KaString& path, const KaDbObjectId& blockId)
{
  KaDbEventAnnouncer::announce([&](KaRxEventImpl* p) {
    p->fire_xrefSubcommandAttachItem(activity, path);
    p->fire_xrefSubcommandReloadItem(activity, blockId);
  });
}

template <class Fire>
void announceItem(const Fire& fire)
{
  KaDbEventAnnouncer::announce([&](KaRxEventImpl* p) { fire(p); });
}

// Callers may hand over a block opened for reading, as the load by name does; it is upgraded only
// when a change is about to be made.
void ensureWritable(KaDbBlockTableRecord* pBlock)
{
  if (!pBlock->isWriteEnabled())
    pBlock->upgradeOpen();
}

// The CRC-32 of the file's first 1024 bytes; 0 for a file that cannot be read so far. The path is one the
// search found safe to open.
KaUInt64 xrefFileCrc(const KaString& path)
{
  std::ifstream in(fsPath(path.str()), std::ios::binary);
  unsigned char bytes[1024];
  // A read that comes up short counts as failed, so a file of 700 bytes gives 0 both when it is
  // saved and when it is looked up, and is then matched by path and size.
  if (!in.read(reinterpret_cast<char*>(bytes), sizeof bytes))
    return 0;
  return ::crc32(0L, bytes, sizeof bytes);
}

// Gives -1 when there are no system services.
KaInt64 fileSize(const KaString& path)
{
  KaRxSystemServices* pSystem = karxSystemServices();
  return pSystem ? pSystem->getFileSize(path) : -1;
}

void saveXrefDatabase(Impl* pImpl, KaDbDatabase* pDb, const KaString& path)
{
  // A drawing is listed once; if it is already there, the entry keeps the path, size and CRC it
  // was first saved with.
  for (const Impl::SavedXref& saved : pImpl->m_savedXrefs)
    if (saved.pDb.get() == pDb)
      return;
  pImpl->m_savedXrefs.push_back({KaRxObjectPtr(pDb), path, fileSize(path), xrefFileCrc(path)});
}

// A drawing linked before from the same file, unchanged since; null when none.
KaDbDatabase* findSavedXrefDatabase(const Impl* pImpl, const KaString& path)
{
  const KaInt64 size = fileSize(path);
  // The CRC is compared last, so the file is opened only for an entry whose path and size already
  // match.
  for (const Impl::SavedXref& saved : pImpl->m_savedXrefs)
    if (saved.path == path && saved.size == size && saved.crc == xrefFileCrc(path))
      return static_cast<KaDbDatabase*>(saved.pDb.get());
  return nullptr;
}

// Without undo nothing can take the linked drawing back: it is not kept.
void forgetLinkedWithoutUndo(KaDbBlockTableRecord* pBlock)
{
  Impl* pImpl = Impl::getImpl(pBlock);
  KaDbDatabase* pHost = pBlock->database();
  // A filer means undo is being recorded, and the saved entry then stays so that an undo can link
  // the drawing again.
  if (!pImpl->m_pXrefDatabase || (pHost && KaDbUndoRecording(pHost).filer(false)))
    return;
  auto& saved = pImpl->m_savedXrefs;
  saved.erase(std::remove_if(saved.begin(), saved.end(),
                             [&](const Impl::SavedXref& s) { return s.pDb.get() == pImpl->m_pXrefDatabase; }),
              saved.end());
}

// Records of the host table that stand for the block's drawing, erased ones included, erased.
void eraseDependentRecords(const KaDbObjectId& tableId, const KaDbObjectId& blockId)
{
  KaSmartPtr<KaDbSymbolTable> pTable = KaDbSymbolTable::cast(tableId.openObject(KaDb::kForRead).get());
  if (pTable.isNull())
    return;
  for (KaSmartPtr<KaDbSymbolTableIterator> it = pTable->newIterator(true, false); !it->done(); it->step())
  {
    // Opened even if erased, then passed over when it is; a record counts as the block's when its
    // reference block id is the one given.
    KaSmartPtr<KaDbSymbolTableRecord> pRecord =
        KaDbSymbolTableRecord::cast(it->getRecordId().openObject(KaDb::kForWrite, true).get());
    if (!pRecord.isNull() && !pRecord->isErased() &&
        KaDbSymbolTableRecordImpl::xRefBlockId(pRecord.get()) == blockId)
      pRecord->erase(true);
  }
}

// The host stops listing the block's drawing and drops the layer states it took over from it; without
// VISRETAIN (or when the block goes) the records the host copied for it go too. With undo the drawing
// keeps its mapping, so that an undo can link it again as it was (a later load takes the mapping down
// first).
void unmapDrawing(KaDbBlockTableRecord* pBlock, bool eraseCopies)
{
  KaDbDatabase* pHost = pBlock->database();
  // These steps find the drawing through the block's link, so callers clear the link only after
  // this function. A block without a linked drawing skips them but can still have its copied
  // records erased.
  if (KaDbDatabase* pXref = Impl::getImpl(pBlock)->m_pXrefDatabase)
  {
    KaDbXrefSymbols::clearReferencesToUnloadedBase(pHost, pXref);
    KaDbXrefSymbols::unlistFromHost(pHost, pXref);
    KaDbXrefLayerStates::clean(pHost, pXref, pBlock->getName());
    // Without undo nothing links the drawing again: it has its own symbols back at once.
    if (!KaDbUndoRecording(pHost).filer(false))
      KaDbXrefSymbols::restoreOriginalXrefSymbols(pXref);
  }
  if (!eraseCopies)
    return;
  const KaDbObjectId blockId = pBlock->objectId();
  eraseDependentRecords(pHost->getLayerTableId(), blockId);
  eraseDependentRecords(pHost->getTextStyleTableId(), blockId);
  eraseDependentRecords(pHost->getLinetypeTableId(), blockId);
}

// The block's state goes to undo first; without undo the drawing it links is no longer kept.
void recordLoadState(KaDbBlockTableRecord* pBlock)
{
  KaDbXrefSymbols::writeXrefLoadUnloadUndo(pBlock);
  forgetLinkedWithoutUndo(pBlock);
}

bool hasReferenceInHost(const KaDbBlockTableRecord* pBlock)
{
  KaDbObjectIdArray ids;
  pBlock->getBlockReferenceIds(ids);
  // Only inserts that belong to the host drawing itself count, not those whose original database
  // is another drawing.
  for (const KaDbObjectId& id : ids)
    if (id.originalDatabase() == pBlock->database())
      return true;
  return false;
}

// Works from the inside out: nested references that nothing else uses go first, then the block's
// mapping and copied records, its link, its inserts and finally the block itself. The callers'
// refusals are not repeated here, so detach must have made them before.
void detachBlock(KaDbBlockTableRecord* pBlock)
{
  Impl* pImpl = Impl::getImpl(pBlock);
  // Ends a cycle of nesting: if A nests B and B nests A, the inner call for A returns at once
  // while the outer one is still at work.
  BlockOperationStatus guard(kXrefOperationBit);
  if (guard.isReentered(pImpl))
    return;
  KaDbDatabase* pHost = pBlock->database();
  const KaDbObjectId blockId = pBlock->objectId();
  announceItem([&](KaRxEventImpl* p) { p->fire_xrefSubcommandDetachItem(0, blockId); });
  ensureWritable(pBlock);
  KaDbXrefSymbols::writeXrefLoadUnloadUndo(pBlock);
  // A copy is walked, so that changes the nested detaches make to the block's own list cannot
  // disturb the loop.
  const std::vector<KaDbObjectId> nested = pImpl->m_nestedXrefs;
  for (const KaDbObjectId& nestedId : nested)
  {
    KaDbBlockTableRecordPtr pNested = KaDbBlockTableRecord::cast(nestedId.openObject(KaDb::kForWrite).get());
    if (pNested.isNull() || pNested.get() == pBlock)
      continue;
    Impl* pNestedImpl = Impl::getImpl(pNested.get());
    // A count above one is checked against the reference graph before it is believed. With a count
    // of 2 but only one incoming edge on a nested node, one user is left: the count becomes 1 and
    // the test below may detach the reference. With two incoming edges it stays.
    if (pNestedImpl->m_xrefCount > 1)
    {
      KaDbXrefGraph graph;
      KaDbXrefGraph::getFrom(pHost, graph, true);
      const KaDbXrefGraphNode* pNode = graph.xrefNode(nestedId);
      if (pNode && pNode->isNested() && pNode->numIn() == 1)
        pNestedImpl->m_xrefCount = 1;
    }
    // A nested reference survives when another reference still uses it or the host inserts it
    // directly.
    if (pNestedImpl->m_xrefCount <= 1 && !hasReferenceInHost(pNested.get()))
    {
      pNestedImpl->clearReferences();
      detachBlock(pNested.get());
    }
  }
  announceItem([&](KaRxEventImpl* p) { p->fire_xrefSubcommandDetachItem(2, blockId); });
  // The copies go whatever VISRETAIN says, since the block they stand for is about to be erased.
  // They are matched by the block's id, so this comes first.
  unmapDrawing(pBlock, true);
  // Asked again because notices and nested detaches have run since the first time.
  ensureWritable(pBlock);
  Impl::setXRefDatabase(pBlock, nullptr);
  pImpl->setFlags(Impl::kXrefUnloaded, Impl::kXrefUnloaded);
  // The inserts are erased before their block, so that none is left pointing at an erased one;
  // inserts that do not open are passed over.
  KaDbObjectIdArray references;
  pBlock->getBlockReferenceIds(references);
  for (const KaDbObjectId& id : references)
    if (KaDbObjectPtr pReference = id.openObject(KaDb::kForWrite); !pReference.isNull())
      pReference->erase(true);
  pBlock->erase(true);
  announceItem([&](KaRxEventImpl* p) {
    p->fire_xrefSubcommandDetachItem(3, blockId);
    p->fire_xrefSubcommandDetachItem(4, blockId);
  });
}
} // namespace

// Only builds names; the disk is not touched until a caller tests them. With the host at
// "/p/host.dwg", ACAD set to "/lib" and the path "..\refs\plan", the tries are
// "/p/../refs/plan.dwg", "/p/plan.dwg" and "/lib/plan.dwg", in that order.
std::vector<KaString> KaDbXRefMan::candidatePaths(const KaDbBlockTableRecord* pBlock)
{
  std::vector<KaString> out;
  if (!pBlock || !isXref(pBlock))
    return out;
  // A block without a path is looked for under its name.
  const KaString path = pBlock->pathName();
  std::wstring named = withSlashes(path.isEmpty() ? pBlock->getName() : path);
  // A drive letter means nothing here: the rest of the path is still tried.
  if (named.size() >= 2 && named[1] == L':' && std::iswalpha(named[0]))
    named.erase(0, 2);
  // Nothing is left when the path was only a drive letter and its colon.
  if (named.empty())
    return out;
  // Any dot in the file name counts as an extension, so ".dwg" is added to "plan" but not to
  // "plan.v2", which the last loop then drops as no drawing name.
  if (bareName(named).find(L'.') == std::wstring::npos)
    named += L".dwg";
  std::vector<std::wstring> tries;
  const std::wstring bare = bareName(named);
  KaDbDatabase* pDb = pBlock->database();
  const std::wstring hostFolder = pDb ? folderOf(withSlashes(pDb->getFilename())) : std::wstring();
  // Judged after the drive letter is gone: "C:\refs\plan.dwg" is absolute here, as
  // "/refs/plan.dwg", while "C:plan.dwg" is relative to the host's folder.
  const bool absolute = named[0] == L'/';
  if (absolute)
    tries.push_back(named);
  else if (!hostFolder.empty())
    tries.push_back(hostFolder + named);
  // For a path without a folder this repeats the try above; the last loop keeps only the first of
  // two equal names.
  if (!hostFolder.empty())
    tries.push_back(hostFolder + bare);
  KaDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
  const std::wstring acad = pServices ? pServices->getEnv(KaString(L"ACAD")).str() : std::wstring();
  std::size_t start = 0;
  // Splits the list at colons. For "/a:/b" the start goes from 0 to 3 and then to 6, past the
  // length of 5, which ends the loop even though the last entry has no colon after it.
  while (!acad.empty() && start <= acad.size())
  {
    std::size_t end = acad.find(L':', start);
    if (end == std::wstring::npos)
      end = acad.size();
    std::wstring folder = acad.substr(start, end - start);
    start = end + 1;
    // An empty entry names no folder: it must not become the working folder or the root.
    if (folder.empty() || folder[0] != L'/')
      continue;
    if (folder.back() != L'/')
      folder += L'/';
    tries.push_back(folder + bare);
  }
  // Drops names without a drawing extension and repeated ones, keeping the order of preference.
  for (const std::wstring& t : tries)
    if (isDrawingName(t) && std::find(out.begin(), out.end(), KaString(t)) == out.end())
      out.push_back(KaString(t));
  return out;
}

namespace
{
// The text class and what sets its content are the entity module's; without them the block is left as it is.
KaDbEntityPtr newPlaceholderText(KaDbDatabase* pHost, const KaString& text)
{
  KaRxDictionary* pClasses = karxClassDictionary();
  auto* pClass = pClasses ? dynamic_cast<KaRxClass*>(pClasses->getAt(KaString(L"AcDbText")).get()) : nullptr;
  auto* pModule = dynamic_cast<KaDbEntitiesModule*>(karxGetLoadedModule(KaDbEntitiesModule::kModuleName));
  if (!pClass || !pModule)
    return KaDbEntityPtr();
  KaDbEntityPtr pText = KaDbEntity::cast(pClass->create().get());
  if (pText.isNull())
    return pText;
  pText->setDatabaseDefaults(pHost);
  // The host's current text style is used, or its standard one when none is set.
  KaDbObjectId styleId = pHost->getTEXTSTYLE();
  if (styleId.isNull())
    styleId = pHost->getTextStyleStandardId();
  // The style's prior size gives the text height; 1.0 stands in when the style does not open or
  // that size is practically zero.
  double height = 1.0;
  KaDbTextStyleTableRecordPtr pStyle = KaDbTextStyleTableRecord::cast(styleId.openObject(KaDb::kForRead).get());
  if (!pStyle.isNull() && std::fabs(pStyle->priorSize()) > 1e-10)
    height = pStyle->priorSize();
  if (pModule->setTextContent(pText.get(), text, styleId, height) != eOk)
    return KaDbEntityPtr();
  return pText;
}

// A block whose drawing is missing shows the name it was looked for under, in place of what it showed.
void showMissingDrawing(KaDbBlockTableRecord* pBlock)
{
  const KaString path = pBlock->pathName().isEmpty() ? pBlock->getName() : pBlock->pathName();
  // Made before anything is erased, so that a block for which no text can be made keeps what it
  // showed.
  KaDbEntityPtr pText = newPlaceholderText(pBlock->database(), KaString(L"Xref ") + path);
  if (pText.isNull())
    return;
  ensureWritable(pBlock);
  // The ids are gathered first because erasing entities while the iterator is on them could upset
  // the walk.
  std::vector<KaDbObjectId> shown;
  for (KaDbObjectIteratorPtr it = Impl::newEntityListIterator(pBlock); !it->done(); it->step())
    shown.push_back(it->objectId());
  for (const KaDbObjectId& id : shown)
    if (KaDbObjectPtr pEntity = id.openObject(KaDb::kForWrite); !pEntity.isNull() && !pEntity->isErased())
      pEntity->erase(true);
  pBlock->appendKaDbEntity(pText.get());
}

// Once the block links the drawing, so that the host's layers can be compared with the drawing's.
void retainLayerProperties(KaDbDatabase* pXref, KaDbDatabase* pHost)
{
  if (pHost->getVISRETAIN())
    KaDbXrefMapping::xrefRetainLayerProperties(pXref, pHost);
}

// A load that failed after linking lets the drawing go with its own symbols.
void unlinkAfterFailure(KaDbBlockTableRecord* pBlock)
{
  KaDbDatabase* pXref = Impl::getImpl(pBlock)->m_pXrefDatabase;
  if (!pXref)
    return;
  try
  {
    KaDbXrefSymbols::clearReferencesToUnloadedBase(pBlock->database(), pXref);
    KaDbXrefSymbols::restoreOriginalXrefSymbols(pXref);
  }
  catch (const KaError&)
  {
    // The load's own error is the one reported.
  }
  // Reached even when restoring the symbols raised a KaError, so the link is dropped in that case
  // too.
  Impl::setXRefDatabase(pBlock, nullptr);
}

// Reads and links the block's drawing; the refusals and notices are the caller's.
KaResult linkDrawing(KaDbBlockTableRecord* pBlock, const KaString& storedPath)
{
  Impl* p = Impl::getImpl(pBlock);
  KaDbDatabase* pHost = pBlock->database();
  KaDbHostAppServices* pServices = pHost->appServices();
  if (!pServices)
    return eNoDatabase;
  // The files this load must not meet again: those being loaded further out on this thread, and
  // the host itself unless it is already among them. A host whose path cannot be resolved, such as
  // one not yet on disk, is left out.
  std::vector<std::filesystem::path> chain = t_loading;
  std::error_code error;
  if (!pHost->getFilename().isEmpty())
  {
    const std::filesystem::path host = std::filesystem::canonical(fsPath(withSlashes(pHost->getFilename())), error);
    if (!error && std::find(chain.begin(), chain.end(), host) == chain.end())
      chain.push_back(host);
  }
  KaString found;
  std::filesystem::path canonical;
  // The first file that can be opened wins. Its name as found goes to the notices and the reader,
  // its canonical form to the loop check.
  for (const KaString& candidate : KaDbXRefMan::candidatePaths(pBlock))
    if (isSafeToOpen(candidate.str(), canonical))
    {
      found = candidate;
      break;
    }
  if (found.isEmpty())
  {
    p->setFlags(Impl::kXrefFileNotFound | Impl::kXrefUnresolved, Impl::kXrefFileNotFound | Impl::kXrefUnresolved);
    warn(pBlock, KaString(L"file \"") + storedPath + L"\" not found, left unresolved");
    showMissingDrawing(pBlock);
    return eFileNotFound;
  }
  announceItems(2, found, pBlock->objectId());
  // Comparing canonical paths catches a drawing that leads back to itself: while A loads B, a
  // reference in B to A is refused. The length test ends chains the comparison misses; with 16
  // files already listed the next one is refused.
  if (std::find(chain.begin(), chain.end(), canonical) != chain.end() || chain.size() >= kMaxDepth)
  {
    p->setFlags(Impl::kXrefUnresolved, Impl::kXrefUnresolved);
    warn(pBlock, KaString(L"file \"") + found + L"\" refers back to a drawing being loaded, left unresolved");
    return eInvalidInput;
  }
  // The first argument picks the flag bits and the second gives their new values, so this clears
  // the mark left by an earlier search that found nothing.
  p->setFlags(Impl::kXrefFileNotFound, 0);
  // Links a drawing kept from an earlier load without reading the file. It may still carry the
  // mapping left on it for undo, so its own symbols are restored before it is mapped again.
  if (KaDbDatabase* pSaved = findSavedXrefDatabase(p, found))
  {
    KaDbXrefAttachEvent attach(pHost, storedPath, pSaved);
    try
    {
      KaDbXrefSymbols::restoreOriginalXrefSymbols(pSaved);
      KaDbXrefMapping::mapIntoHost(pBlock, pSaved, true);
      Impl::setXRefDatabase(pBlock, pSaved);
      retainLayerProperties(pSaved, pHost);
    }
    catch (const KaError& e)
    {
      unlinkAfterFailure(pBlock);
      p->setFlags(Impl::kXrefUnresolved, Impl::kXrefUnresolved);
      warn(pBlock, KaString(L"file \"") + found + L"\" not mapped (" + e.description() + L"), left unresolved");
      return e.code();
    }
    announceItems(3, found, pBlock->objectId());
    attach.finalize();
    return eOk;
  }
  KaSmartPtr<KaDbDatabase> pXrefDb;
  // Kept so that the list can be put back on the way out, by whichever exit.
  const std::vector<std::filesystem::path> outer = t_loading;
  t_loading = chain;
  // The file stays listed while it is read and while its nested references load, so that one of
  // them naming it again is recognised as a loop.
  t_loading.push_back(canonical);
  try
  {
    pXrefDb = pServices->readFile(found, false, false, Zev::kShareDenyNo, KaString());
    if (!pXrefDb.isNull())
    {
      KaDbXrefIdMapping::setIsXref(pXrefDb.get(), true);
      KaDbXrefAttachEvent attach(pHost, storedPath, pXrefDb.get());
      // A drawing the host services hand out again may still be mapped from an earlier load.
      KaDbXrefSymbols::restoreOriginalXrefSymbols(pXrefDb.get());
      KaDbXrefMapping::mapIntoHost(pBlock, pXrefDb.get(), true);
      Impl::setXRefDatabase(pBlock, pXrefDb.get());
      retainLayerProperties(pXrefDb.get(), pHost);
      // Saved only after mapping and linking have worked, so a drawing that failed at either step
      // is not offered for reuse by this load.
      saveXrefDatabase(p, pXrefDb.get(), found);
      // The references nested in the drawing are the host's own blocks now, loaded in the host.
      KaDbObjectIdArray nested;
      for (const KaDbObjectId& id : p->m_nestedXrefs)
        nested.append(id);
      // The result is not passed on: a nested reference that returns a failure gives its own
      // warning, and this drawing still counts as linked.
      KaDbXRefMan::load(nested);
      announceItems(3, found, pBlock->objectId());
      attach.finalize();
    }
  }
  catch (const KaError& e)
  {
    t_loading = outer;
    unlinkAfterFailure(pBlock);
    // A file gone between the search and the read is not found, as one never found.
    const KaUInt16 state = e.code() == eFileNotFound ? Impl::kXrefUnresolved | Impl::kXrefFileNotFound
                                                     : Impl::kXrefUnresolved;
    p->setFlags(state, state);
    warn(pBlock, KaString(L"file \"") + found + L"\" not read (" + e.description() + L"), left unresolved");
    return e.code();
  }
  catch (...)
  {
    // Needed on this exit as well: a leftover entry would make a later load of the same file on
    // this thread look like a loop.
    t_loading = outer;
    throw;
  }
  t_loading = outer;
  // The reader can also give back no drawing without raising an error; that is treated as a failed
  // read.
  if (pXrefDb.isNull())
  {
    p->setFlags(Impl::kXrefUnresolved, Impl::kXrefUnresolved);
    warn(pBlock, KaString(L"file \"") + found + L"\" not read, left unresolved");
    return eInvalidInput;
  }
  return eOk;
}
} // namespace

namespace
{
// The blocks in turn, then the references nested in each loaded one (a block already being walked by an
// outer call is not entered again, which ends a cycle of nesting); the last failure, else eOk.
KaResult loadAllXrefs(const KaDbObjectIdArray& ids, bool onlyNeverTried)
{
  // Works in two passes: the first loads the given blocks, the second walks into the references
  // nested in them. A failure is remembered but does not stop the rest.
  KaResult last = eOk;
  for (const KaDbObjectId& id : ids)
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(id.openObject(KaDb::kForWrite).get());
    if (pBlock.isNull())
      continue;
    const Impl* p = Impl::getImpl(pBlock.get());
    if (onlyNeverTried &&
        (p->getFlags(Impl::kXrefUnloaded | Impl::kXrefUnresolved) || p->isFlagSet(Impl::kResolved)))
      continue;
    if (const KaResult result = KaDbXRefMan::load(pBlock.get()); result != eOk)
      last = result;
  }
  for (const KaDbObjectId& id : ids)
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(id.openObject(KaDb::kForRead).get());
    // A block whose load failed has no linked drawing, so there is nothing nested to visit.
    if (pBlock.isNull() || !Impl::getImpl(pBlock.get())->m_pXrefDatabase)
      continue;
    // The guard lasts for the rest of this turn of the loop, and so covers the recursive call
    // below.
    BlockOperationStatus guard(kXrefOperationBit);
    if (guard.isReentered(Impl::getImpl(pBlock.get())))
      continue;
    KaDbObjectIdArray nested;
    for (const KaDbObjectId& nestedId : Impl::getImpl(pBlock.get())->m_nestedXrefs)
      if (!nestedId.isNull() && !nestedId.isErased())
        nested.append(nestedId);
    if (const KaResult result = loadAllXrefs(nested, onlyNeverTried); result != eOk)
      last = result;
  }
  return last;
}
} // namespace

// The refusals come first and leave the block untouched. After them the undo state is written, the
// unloaded mark is cleared, and linkDrawing does the work between notices 0 and 4.
KaResult KaDbXRefMan::load(KaDbBlockTableRecord* pBlock)
{
  if (!pBlock)
    throw KaError(eNullObjectPointer);
  KaDbDatabase* pHost = pBlock->database();
  if (isTraceMode(pHost))
    return kInvalidContext;
  // Asked before the checks below, so a block that is already linked gives eOk even while an
  // in-place edit is open.
  if (isLoaded(pBlock))
    return eOk;
  if (!pHost)
    return eNoDatabase;
  if (inLongTransaction(pHost))
    return kTransactionActive;
  if (!isXref(pBlock))
    return kNotAnXref;
  // Other threads reading the host in multi-threaded mode wait while its block table gains records.
  KaMutexAutoLockId lock(static_cast<KaDbStub*>(pBlock->ownerId()), pHost);
  ensureWritable(pBlock);
  // Written while the unloaded mark still stands, so that the recorded state is the one from
  // before the load.
  recordLoadState(pBlock);
  Impl::getImpl(pBlock)->setFlags(Impl::kXrefUnloaded, 0);
  // Clearing the mark may have been all that was missing; a block still linked and resolved then
  // needs no file.
  if (isLoaded(pBlock))
    return eOk;
  const KaString storedPath = pBlock->pathName();
  Subjects subjects(pBlock);
  XrefSubCommandEvent event(pHost, kXrefSubCommandLoad, subjects.ids, subjects.names, subjects.paths);
  announceItems(0, storedPath, pBlock->objectId());
  KaResult result;
  // Without undo, what the load changes is not recorded either: no filer is made on the way.
  const bool undoOff = !KaDbUndoRecording(pHost).filer(false);
  if (undoOff)
    pHost->disableUndoRecording(true);
  // Called on both exits. It turns recording back on only if this load turned it off, so undo that
  // was recording is not touched.
  const auto undoOn = [&]() {
    if (undoOff)
      pHost->disableUndoRecording(false);
  };
  try
  {
    result = linkDrawing(pBlock, storedPath);
  }
  catch (...)
  {
    undoOn();
    announceItems(4, storedPath, pBlock->objectId());
    throw;
  }
  undoOn();
  announceItems(4, storedPath, pBlock->objectId());
  // Only a load that linked the drawing finalizes the event; after a failure or an exception it
  // goes out of scope unfinalized.
  if (result == eOk)
    event.finalize();
  return result;
}

KaResult KaDbXRefMan::load(KaDbDatabase* pHost, const KaString& blockName)
{
  if (!pHost)
    return eNoDatabase;
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pHost->getBlockTableId().safeOpenObject(KaDb::kForRead).get());
  // Opened for reading only; the load upgrades it once its refusals are past.
  KaDbBlockTableRecordPtr pBlock =
      KaDbBlockTableRecord::cast(pTable->getAt(blockName).safeOpenObject(KaDb::kForRead).get());
  return load(pBlock.get());
}

KaResult KaDbXRefMan::load(const KaDbObjectIdArray& blockIds)
{
  KaResult last = eOk;
  for (const KaDbObjectId& id : blockIds)
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(id.safeOpenObject(KaDb::kForWrite).get());
    // An id of another class throws and ends the loop, leaving the later blocks unloaded, while a
    // block that merely fails to load lets the loop go on.
    if (pBlock.isNull())
      throw KaError(eNotThatKindOfClass);
    if (const KaResult result = load(pBlock.get()); result != eOk)
      last = result;
  }
  return last;
}

KaResult KaDbXRefMan::loadAll(KaDbDatabase* pHost, bool onlyNeverTried)
{
  if (!pHost || pHost->getBlockTableId().isNull())
    return eNoDatabase;
  if (isTraceMode(pHost))
    return kInvalidContext;
  // The ids are collected first, and the table is closed at the end of the inner scope, because
  // loading adds records to that same table.
  KaDbObjectIdArray xrefs;
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pHost->getBlockTableId().openObject(KaDb::kForRead).get());
    if (pTable.isNull())
      return eNoDatabase;
    for (KaSmartPtr<KaDbSymbolTableIterator> it = pTable->newIterator(); !it->done(); it->step())
    {
      KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(it->getRecordId().openObject(KaDb::kForRead).get());
      // References without an insert are left out here; nested ones are reached later through the
      // blocks that hold them.
      if (!pBlock.isNull() && isXref(pBlock.get()) && Impl::hasBlockReferenceIds(pBlock.get()))
        xrefs.append(pBlock->objectId());
    }
  }
  return loadAllXrefs(xrefs, onlyNeverTried);
}

void KaDbXRefMan::unload(KaDbBlockTableRecord* pBlock)
{
  // Unlike load and detach, which upgrade the block themselves, this needs a block already open
  // for writing.
  pBlock->assertWriteEnabled();
  KaDbDatabase* pHost = pBlock->database();
  if (!pHost)
    throw KaError(eNoDatabase);
  if (isTraceMode(pHost))
    throw KaError(kInvalidContext);
  if (inLongTransaction(pHost))
    throw KaError(kTransactionActive);
  Subjects subjects(pBlock);
  XrefSubCommandEvent event(pHost, kXrefSubCommandUnload, subjects.ids, subjects.names, subjects.paths);
  const KaDbObjectId blockId = pBlock->objectId();
  announceItem([&](KaRxEventImpl* p) {
    p->fire_xrefSubcommandUnloadItem(0, blockId);
    p->fire_xrefSubcommandUnloadItem(2, blockId);
  });
  recordLoadState(pBlock);
  // The copied layers, text styles and linetypes stay only when VISRETAIN is on and no undo is
  // running; while an undo is being performed they go even with VISRETAIN on.
  unmapDrawing(pBlock, !pHost->getVISRETAIN() || KaDbUndoRecording(pHost).isPerformingUndo());
  Impl::setXRefDatabase(pBlock, nullptr);
  // Marked so, the next draw or explode does not read the file again.
  Impl::getImpl(pBlock)->setFlags(Impl::kXrefUnloaded, Impl::kXrefUnloaded);
  announceItem([&](KaRxEventImpl* p) {
    p->fire_xrefSubcommandUnloadItem(3, blockId);
    p->fire_xrefSubcommandUnloadItem(4, blockId);
  });
  event.finalize();
}

void KaDbXRefMan::unload(const KaDbObjectIdArray& blockIds)
{
  for (const KaDbObjectId& id : blockIds)
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(id.safeOpenObject(KaDb::kForWrite).get());
    if (pBlock.isNull())
      throw KaError(eNotThatKindOfClass);
    unload(pBlock.get());
  }
}

void KaDbXRefMan::unloadAll(KaDbDatabase* pHost)
{
  if (!pHost)
    throw KaError(eNoDatabase);
  if (isTraceMode(pHost))
    throw KaError(kInvalidContext);
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pHost->getBlockTableId().safeOpenObject(KaDb::kForRead).get());
  for (KaSmartPtr<KaDbSymbolTableIterator> it = pTable->newIterator(); !it->done(); it->step())
  {
    // Opened for writing because unload asserts it. An error thrown for one block ends the walk,
    // and blocks already unloaded stay so.
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(it->getRecordId().openObject(KaDb::kForWrite).get());
    if (!pBlock.isNull() && isXref(pBlock.get()))
      unload(pBlock.get());
  }
}

KaResult KaDbXRefMan::detach(KaDbBlockTableRecord* pBlock)
{
  if (!isXref(pBlock))
    return kNotAnXref;
  KaDbDatabase* pHost = pBlock->database();
  if (!pHost)
    return eNoDatabase;
  if (isTraceMode(pHost))
    return kInvalidContext;
  if (inLongTransaction(pHost))
    return kTransactionActive;
  // The graph is built only for a block with inserts. If it shows the block nested in another
  // reference, the detach is refused, since that reference still depends on it. An error while
  // building the graph becomes the result.
  if (Impl::hasBlockReferenceIds(pBlock))
  {
    try
    {
      KaDbXrefGraph graph;
      KaDbXrefGraph::getFrom(pHost, graph);
      const KaDbXrefGraphNode* pNode = graph.xrefNode(pBlock->objectId());
      if (pNode && pNode->isNested())
        return kDependsOnOtherXrefs;
    }
    catch (const KaError& e)
    {
      return e.code();
    }
  }
  // Collected before the detach, because the block and its inserts are erased by the time the
  // event is finalized.
  Subjects subjects(pBlock);
  XrefSubCommandEvent event(pHost, kXrefSubCommandDetach, subjects.ids, subjects.names, subjects.paths);
  ensureWritable(pBlock);
  detachBlock(pBlock);
  event.finalize();
  return eOk;
}

KaResult KaDbXRefMan::bind(KaDbBlockTableRecord* pBlock, bool insertBind)
{
  KaDbDatabase* pHost = pBlock->database();
  if (isTraceMode(pHost))
    return kInvalidContext;
  Subjects subjects(pBlock);
  XrefSubCommandEvent event(pHost, kXrefSubCommandBind, subjects.ids, subjects.names, subjects.paths);
  const KaDbObjectId blockId = pBlock->objectId();
  announceItem([&](KaRxEventImpl* p) { p->fire_xrefSubcommandBindItem(0, blockId); });
  std::vector<KaDbObjectId> nested;
  // Also fills the list of nested references that the loop below works through. A failure here
  // returns before notice 4 and before the event is finalized.
  const KaResult result = KaDbXrefBind::bindBlock(pBlock, insertBind, nested);
  if (result != eOk)
    return result;
  // Each nested reference once, however many blocks list it; their own nested ones join the back.
  std::vector<KaDbObjectId> done{blockId};
  // Walked by index, with the id copied, because bindBlock may append to the list meanwhile and so
  // invalidate iterators and references. If A nests B and C, and B nests C too, the list grows to
  // B, C, C and the second C is skipped as done.
  for (std::size_t i = 0; i < nested.size(); ++i)
  {
    const KaDbObjectId id = nested[i];
    if (id.isNull() || id.isErased() || std::find(done.begin(), done.end(), id) != done.end())
      continue;
    done.push_back(id);
    KaDbBlockTableRecordPtr pNested = KaDbBlockTableRecord::cast(id.openObject(KaDb::kForWrite).get());
    if (!pNested.isNull())
      KaDbXrefBind::bindBlock(pNested.get(), insertBind, nested);
  }
  announceItem([&](KaRxEventImpl* p) { p->fire_xrefSubcommandBindItem(4, blockId); });
  event.finalize();
  return eOk;
}

void KaDbXRefMan::setOverlaid(KaDbBlockTableRecord* pBlock, bool overlaid)
{
  if (!isXref(pBlock))
    throw KaError(kNotAnXref);
  if (isTraceMode(pBlock->database()))
    throw KaError(kInvalidContext);
  // A block that already has the wanted setting is neither upgraded nor written.
  if (pBlock->isFromOverlayReference() != overlaid)
  {
    ensureWritable(pBlock);
    pBlock->setIsFromOverlayReference(overlaid);
  }
}
