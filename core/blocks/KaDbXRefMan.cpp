/*
 * Turns the path stored in an external reference block into candidate files, opens the first
 * usable one and links the resulting drawing to the block. Loading recurses: load reads a drawing,
 * loadAll then loads the references inside it, and each of those comes back through load. The
 * thread-local list of drawings being loaded ties the levels together and stops loops. The outcome
 * is kept as flags on the block, which verifyBlock consults so that a settled block is not tried
 * again.
 */
#include "KaDbXRefMan.h"

#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbSymbolTableIterator.h"
#include "KaRxSystemServices.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <system_error>

namespace
{
using Impl = KaDbBlockTableRecordImpl;

// Nested references deeper than this are a loop the paths did not show (links, mounts).
constexpr std::size_t kMaxDepth = 16;
// The drawings being loaded on this thread, outermost first, as canonical paths.
thread_local std::vector<std::filesystem::path> t_loading;

// Later searches look for '/' alone, so both the block's path and the host's file name must pass
// through here first.
std::wstring withSlashes(const KaString& text)
{
  std::wstring s = text.str();
  std::replace(s.begin(), s.end(), L'\\', L'/');
  return s;
}

// The trailing slash is kept so that a name can be appended directly: "/a/b/host.dwg" gives
// "/a/b/". A name without a slash gives an empty string, which candidatePaths takes as no host
// folder.
std::wstring folderOf(const std::wstring& path)
{
  const auto slash = path.rfind(L'/');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring bareName(const std::wstring& path)
{
  const auto slash = path.rfind(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool isDrawingName(const std::wstring& name)
{
  // Keeps size() - 4 below from wrapping round on a short name.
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
  // With an error code the filesystem calls report failure by value, so an unreadable candidate is
  // passed over instead of ending the search with an exception.
  std::error_code error;
  const std::filesystem::path p = fsPath(path);
  if (!std::filesystem::is_regular_file(p, error))
    return false;
  // Links and dot parts are resolved, so one file reached by two spellings compares equal in the
  // loop test in load.
  canonical = std::filesystem::canonical(p, error);
  return !error;
}

KaString recordName(const KaDbBlockTableRecord* pBlock)
{
  return KaString(L"BLOCK_RECORD handle ") + pBlock->objectId().getHandle().ascii() + L": external reference \"" +
         pBlock->getName() + L"\"";
}

void warn(const KaDbBlockTableRecord* pBlock, const KaString& what)
{
  KaDbDatabase* pDb = pBlock->database();
  if (pDb && pDb->appServices())
    pDb->appServices()->warning(recordName(pBlock) + L": " + what);
}

bool isXref(const KaDbBlockTableRecord* pBlock)
{
  const Impl* p = Impl::getImpl(pBlock);
  return p->isFlagSet(Impl::kXref) || p->isFlagSet(Impl::kOverlaid);
}
} // namespace

// With host "/a/b/host.dwg" and search folder "/lib", the path "C:\refs\x" becomes "/refs/x.dwg"
// and gives "/refs/x.dwg", "/a/b/x.dwg" and "/lib/x.dwg", in that order. Nothing is checked on
// disk here.
std::vector<KaString> KaDbXRefMan::candidatePaths(const KaDbBlockTableRecord* pBlock)
{
  std::vector<KaString> out;
  if (!pBlock || !isXref(pBlock))
    return out;
  std::wstring named = withSlashes(pBlock->pathName());
  // A drive letter means nothing here: the rest of the path is still tried.
  if (named.size() >= 2 && named[1] == L':' && std::iswalpha(named[0]))
    named.erase(0, 2);
  if (named.empty())
    return out;
  // Only the bare name is searched for a dot, so "/v1.2/x" still gains the extension. A name such
  // as "x.1" gains none and is dropped by the extension test at the end.
  if (bareName(named).find(L'.') == std::wstring::npos)
    named += L".dwg";
  std::vector<std::wstring> tries;
  const std::wstring bare = bareName(named);
  KaDbDatabase* pDb = pBlock->database();
  const std::wstring hostFolder = pDb ? folderOf(withSlashes(pDb->getFilename())) : std::wstring();
  const bool absolute = named[0] == L'/';
  if (absolute)
    tries.push_back(named);
  else if (!hostFolder.empty())
    tries.push_back(hostFolder + named);
  if (!hostFolder.empty())
    tries.push_back(hostFolder + bare);
  KaDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
  const std::wstring acad = pServices ? pServices->getEnv(KaString(L"ACAD")).str() : std::wstring();
  std::size_t start = 0;
  while (!acad.empty() && start <= acad.size())
  {
    std::size_t end = acad.find(L':', start);
    if (end == std::wstring::npos)
      end = acad.size();
    std::wstring folder = acad.substr(start, end - start);
    // For the last entry end is the string's size, so start passes it and the loop stops.
    start = end + 1;
    // An empty entry names no folder: it must not become the working folder or the root.
    if (folder.empty() || folder[0] != L'/')
      continue;
    if (folder.back() != L'/')
      folder += L'/';
    tries.push_back(folder + bare);
  }
  // A plain "x.dwg" beside the host is pushed twice above, once as named and once as bare name;
  // the first occurrence keeps its place.
  for (const std::wstring& t : tries)
    if (isDrawingName(t) && std::find(out.begin(), out.end(), KaString(t)) == out.end())
      out.push_back(KaString(t));
  return out;
}

// Linking or unlinking clears the unresolved mark. After unlinking, the resolved mark is gone too,
// so verifyBlock would load the block again unless the caller marks it unloaded, as unload does.
// Origin and insert units keep their last values when the link is removed.
void KaDbXRefMan::setXRefDatabase(KaDbBlockTableRecord* pBlock, KaDbDatabase* pXrefDb)
{
  pBlock->assertReadEnabled();
  Impl* p = Impl::getImpl(pBlock);
  p->m_pXrefDatabase = pXrefDb;
  p->m_xrefHold = pXrefDb;
  if (pXrefDb)
  {
    KaDbDatabase* pHost = pBlock->database();
    if (pHost && pHost->multiThreadedMode() == KaDb::kMTRendering)
      pXrefDb->setMultiThreadedMode(KaDb::kMTRendering);
    p->m_origin = pXrefDb->getINSBASE();
    p->m_insertUnits = static_cast<KaInt16>(pXrefDb->getINSUNITS());
  }
  p->setFlag(Impl::kResolved, pXrefDb != nullptr);
  p->setFlags(Impl::kXrefUnresolved, 0);
}

KaResult KaDbXRefMan::load(KaDbBlockTableRecord* pBlock)
{
  if (!pBlock)
    throw KaError(eNullObjectPointer);
  pBlock->assertWriteEnabled();
  Impl* p = Impl::getImpl(pBlock);
  if (!isXref(pBlock) || p->getFlags(Impl::kXrefUnloaded))
    return eNotApplicable;
  // An existing link is kept, and the file is not read a second time.
  if (p->m_pXrefDatabase)
    return eOk;
  KaDbDatabase* pHost = pBlock->database();
  KaDbHostAppServices* pServices = pHost ? pHost->appServices() : nullptr;
  if (!pServices)
    return eNoDatabase;
  // Works on a copy, so the early returns below leave the thread's list untouched. The host is
  // added because at the outermost call the list is still empty, and a reference back to the host
  // would go unnoticed.
  std::vector<std::filesystem::path> chain = t_loading;
  std::error_code error;
  if (!pHost->getFilename().isEmpty())
  {
    const std::filesystem::path host = std::filesystem::canonical(fsPath(withSlashes(pHost->getFilename())), error);
    if (!error && std::find(chain.begin(), chain.end(), host) == chain.end())
      chain.push_back(host);
  }
  const std::vector<KaString> candidates = candidatePaths(pBlock);
  KaString found;
  std::filesystem::path canonical;
  for (const KaString& candidate : candidates)
    if (isSafeToOpen(candidate.str(), canonical))
    {
      found = candidate;
      break;
    }
  if (found.isEmpty())
  {
    p->setFlags(Impl::kXrefFileNotFound, Impl::kXrefFileNotFound);
    p->setFlags(Impl::kXrefUnresolved, Impl::kXrefUnresolved);
    warn(pBlock, KaString(L"file \"") + pBlock->pathName() + L"\" not found, left unresolved");
    return eFileNotFound;
  }
  // If A refers to B and B back to A, loading from A makes the list A, B; the block inside B then
  // finds A in it and stays unresolved, while B itself is still linked to A.
  if (std::find(chain.begin(), chain.end(), canonical) != chain.end() || chain.size() >= kMaxDepth)
  {
    p->setFlags(Impl::kXrefUnresolved, Impl::kXrefUnresolved);
    warn(pBlock, KaString(L"file \"") + found + L"\" refers back to a drawing being loaded, left unresolved");
    return eInvalidInput;
  }
  KaSmartPtr<KaDbDatabase> pXrefDb;
  // The saved list must be put back on every way out, or later loads on this thread would take
  // finished drawings for ones still open.
  const std::vector<std::filesystem::path> outer = t_loading;
  t_loading = chain;
  t_loading.push_back(canonical);
  try
  {
    pXrefDb = pServices->readFile(found, false, false, Zev::kShareDenyNo, KaString());
    // Has to run while the list still includes this file. The count is ignored: a nested reference
    // that fails is marked on its own block and does not fail this one.
    if (!pXrefDb.isNull())
      loadAll(pXrefDb.get());
  }
  catch (const KaError& e)
  {
    t_loading = outer;
    p->setFlags(Impl::kXrefUnresolved, Impl::kXrefUnresolved);
    warn(pBlock, KaString(L"file \"") + found + L"\" not read (" + e.description() + L"), left unresolved");
    return eInvalidInput;
  }
  catch (...)
  {
    t_loading = outer;
    throw;
  }
  t_loading = outer;
  if (pXrefDb.isNull())
  {
    p->setFlags(Impl::kXrefUnresolved, Impl::kXrefUnresolved);
    warn(pBlock, KaString(L"file \"") + found + L"\" not read, left unresolved");
    return eInvalidInput;
  }
  // Clears the mark of an earlier failed attempt; setXRefDatabase clears the unresolved one but
  // not this.
  p->setFlags(Impl::kXrefFileNotFound, 0);
  setXRefDatabase(pBlock, pXrefDb.get());
  return eOk;
}

int KaDbXRefMan::loadAll(KaDbDatabase* pHost)
{
  if (!pHost || pHost->getBlockTableId().isNull())
    return 0;
  // Ids are gathered first and loaded afterwards, so the table, its iterator and the records
  // opened for read are released before any block is opened for write.
  KaDbObjectIdArray xrefs;
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pHost->getBlockTableId().openObject(KaDb::kForRead).get());
    if (pTable.isNull())
      return 0;
    for (KaSmartPtr<KaDbSymbolTableIterator> it = pTable->newIterator(); !it->done(); it->step())
    {
      KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(it->getRecordId().openObject(KaDb::kForRead).get());
      if (!pBlock.isNull() && isXref(pBlock.get()))
        xrefs.append(pBlock->objectId());
    }
  }
  int linked = 0;
  for (unsigned i = 0; i < xrefs.length(); ++i)
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(xrefs[i].openObject(KaDb::kForWrite).get());
    if (!pBlock.isNull() && load(pBlock.get()) == eOk)
      ++linked;
  }
  return linked;
}

void KaDbXRefMan::unload(KaDbBlockTableRecord* pBlock)
{
  pBlock->assertWriteEnabled();
  if (!pBlock->database())
    throw KaError(eNoDatabase);
  // Both checks come before the unlinking, so a refused call leaves the block as it was.
  if (pBlock->database()->getTRACEMODE() == 2)
    throw KaError(static_cast<KaResult>(225));
  setXRefDatabase(pBlock, nullptr);
  // Marked so, the next draw or explode does not read the file again.
  Impl::getImpl(pBlock)->setFlags(Impl::kXrefUnloaded, Impl::kXrefUnloaded);
}

// Blocks marked unresolved or not found return at once, so repeated draws neither search the disk
// nor warn again; a direct call to load still retries them. The upgrade is needed because load
// demands a block open for write.
KaResult KaDbXRefMan::verifyBlock(KaDbBlockTableRecord* pBlock)
{
  const Impl* p = Impl::getImpl(pBlock);
  if (!isXref(pBlock) || p->isFlagSet(Impl::kResolved) ||
      p->getFlags(Impl::kXrefUnloaded | Impl::kXrefUnresolved | Impl::kXrefFileNotFound))
    return eOk;
  pBlock->upgradeOpen();
  return load(pBlock);
}
