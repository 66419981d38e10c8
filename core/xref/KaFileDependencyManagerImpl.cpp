/*
 * Keeps the list of files one drawing depends on, with a reference count, a resolved path and the
 * file state last seen for each. createEntry fills the list; getEntry and updateEntry share
 * checkEntry, which resolves the path and compares the file with the stored state. m_keys maps a
 * key to an id and m_entries holds the entry in that slot. Both are guarded by m_entriesMutex,
 * which the small helpers lock themselves, so they must not be called while it is held. A walk
 * runs from iteratorInitialize through iteratorNext until 0 and may descend into the managers of
 * referenced drawings.
 */
#include "KaFileDependencyManagerImpl.h"

#include "KaDbDatabase.h"
#include "KaDbFilerController.h"
#include "KaDbHostAppServices.h"
#include "KaRxInit.h"
#include "KaRxObjectImpl.h"
#include "KaRxSystemServices.h"
#include "KaThreadsCounter.h"

namespace
{
const wchar_t* const kXrefFeature = L"Acad:XRef";

KaString afterLastSlash(const KaString& path)
{
  const std::wstring& s = path.str();
  const auto slash = s.rfind(L'/');
  return slash == std::wstring::npos ? path : KaString(s.substr(slash + 1));
}

// Keeps the slash, so the two parts join back to the path: /a/b.dwg splits into /a/ and b.dwg.
// Without a slash the folder is empty.
KaString upToLastSlash(const KaString& path)
{
  const std::wstring& s = path.str();
  const auto slash = s.rfind(L'/');
  return slash == std::wstring::npos ? KaString() : KaString(s.substr(0, slash + 1));
}

// Locks only while more than one thread runs.
class CreationLock
{
public:
  // The choice is made once and kept in m_pMutex, so the destructor unlocks exactly what was
  // locked even if the thread count changes in between.
  explicit CreationLock(KaMutex& mutex) : m_pMutex(kaThreadsCounter() ? &mutex : nullptr)
  {
    if (m_pMutex)
      m_pMutex->lock();
  }
  ~CreationLock()
  {
    if (m_pMutex)
      m_pMutex->unlock();
  }
  CreationLock(const CreationLock&) = delete;
  CreationLock& operator=(const CreationLock&) = delete;

private:
  KaMutex* m_pMutex;
};
} // namespace

KaFileDependencyManagerPtr KaFileDependencyManagerImpl::create(KaDbDatabase* pDb)
{
  KaFileDependencyManagerPtr p = KaRxObjectImpl<KaFileDependencyManagerImpl, KaFileDependencyManager>::createObject();
  auto* pImpl = static_cast<KaFileDependencyManagerImpl*>(p.get());
  pImpl->setDatabase(pDb);
  // Id 0 is taken by the empty key with no entry, so that 0 means "none".
  pImpl->m_entries.emplace_back();
  pImpl->m_keys.emplace(std::wstring(), 0);
  return p;
}

KaFileDependencyManagerImpl::~KaFileDependencyManagerImpl()
{
  m_pNested.release();
  // The drawings read for a walk hold managers that may hold them in turn.
  for (auto& [name, pDb] : m_xrefDatabases)
    if (!pDb.isNull() && pDb.get() != m_pDb)
      if (KaFileDependencyManagerPtr pManager = kadbFileDependencyManager(pDb.get()); !pManager.isNull())
        static_cast<KaFileDependencyManagerImpl*>(pManager.get())->m_xrefDatabases.clear();
  m_xrefDatabases.clear();
}

std::wstring KaFileDependencyManagerImpl::keyOf(const KaString& feature, const KaString& fileName)
{
  return feature.str() + fileName.str();
}

// The pointer is taken under the lock because addKey can grow the vector and move its slots.
KaFileDependencyInfoPtr KaFileDependencyManagerImpl::entryAt(KaUInt32 id) const
{
  std::lock_guard<std::mutex> lock(m_entriesMutex);
  return id < m_entries.size() ? m_entries[id] : KaFileDependencyInfoPtr();
}

KaUInt32 KaFileDependencyManagerImpl::idOf(const std::wstring& key) const
{
  std::lock_guard<std::mutex> lock(m_entriesMutex);
  const auto it = m_keys.find(key);
  return it == m_keys.end() ? 0 : it->second;
}

// Storing null drops the entry but leaves its key in m_keys, so addKey finds the same id when the
// entry is made again.
void KaFileDependencyManagerImpl::store(KaUInt32 id, KaFileDependencyInfo* pEntry)
{
  std::lock_guard<std::mutex> lock(m_entriesMutex);
  if (id < m_entries.size())
    m_entries[id] = pEntry;
}

KaUInt32 KaFileDependencyManagerImpl::addKey(const std::wstring& key, KaFileDependencyInfo* pEntry)
{
  std::lock_guard<std::mutex> lock(m_entriesMutex);
  const auto it = m_keys.find(key);
  if (it != m_keys.end())
  {
    m_entries[it->second] = pEntry;
    return it->second;
  }
  // The id is the size before the append, and so also the entry's slot: with only slot 0 taken,
  // the first new key gets 1.
  const auto id = static_cast<KaUInt32>(m_entries.size());
  m_entries.emplace_back(pEntry);
  m_keys.emplace(key, id);
  return id;
}

KaInt32 KaFileDependencyManagerImpl::createEntry(const KaString& feature, const KaString& fileName,
                                                 bool affectsGraphics, bool noIncrement)
{
  const std::wstring key = keyOf(feature, fileName);
  KaUInt32 id = idOf(key);
  KaFileDependencyInfoPtr pEntry = entryAt(id);
  if (pEntry.isNull() || id == 0)
  {
    CreationLock lock(m_createMutex);
    // Another thread may have made the entry between the first look and the lock. Without this
    // second look its entry would be replaced and its reference count lost.
    id = idOf(key);
    pEntry = entryAt(id);
    if (pEntry.isNull() || id == 0)
    {
      pEntry = KaRxObjectImpl<KaFileDependencyInfo>::createObject();
      pEntry->m_fileName = fileName;
      pEntry->m_feature = feature;
      pEntry->m_affectsGraphics = affectsGraphics;
      pEntry->m_referenceCount = 1;
      pEntry->m_modified = true;
      pEntry->m_index = addKey(key, pEntry.get());
      // Counts entries whose file has not been looked for yet; countEntries resolves paths only
      // while this is above 0.
      ++m_pendingPaths;
      return static_cast<KaInt32>(pEntry->m_index);
    }
  }
  if (!noIncrement)
    ++pEntry->m_referenceCount;
  return static_cast<KaInt32>(pEntry->m_index);
}

int KaFileDependencyManagerImpl::searchHint(const KaString& feature)
{
  if (feature == KaString(kXrefFeature))
    return 5;
  if (feature == KaString(L"Acad:Text"))
    return 1;
  if (feature == KaString(L"Acad:Image"))
    return 4;
  return 0;
}

KaString KaFileDependencyManagerImpl::getActualFileName(const KaFileDependencyInfo* pEntry)
{
  // An empty folder means the entry is not resolved yet or was found with no folder to add, and
  // the stored name is used. A stored b.dwg found at /a/b.dwg gives /a/b.dwg.
  return pEntry->m_foundFolder.isEmpty() ? pEntry->m_fileName : pEntry->m_foundFolder + pEntry->m_foundFileName;
}

bool KaFileDependencyManagerImpl::updatePath(KaFileDependencyInfoPtr& pEntry)
{
  if (pEntry.isNull())
    return false;
  if (!pEntry->m_foundFileName.isEmpty())
    return true;
  // Copies from referenced drawings are not counted by createEntry, so the test keeps the unsigned
  // counter from wrapping.
  if (m_pendingPaths)
    --m_pendingPaths;
  KaDbHostAppServices* pHost = m_pDb ? m_pDb->appServices() : nullptr;
  const KaString found =
      pHost ? pHost->findFile(pEntry->m_fileName, m_pDb, searchHint(pEntry->m_feature)) : KaString();
  if (found.isEmpty())
  {
    // The slot is the id, not the index: a copy with index 65543 sits in slot 7.
    store(withoutOffset(pEntry->m_index), nullptr);
    pEntry.release();
    return false;
  }
  pEntry->m_foundFileName = afterLastSlash(found);
  if (found != pEntry->m_fileName)
    pEntry->m_foundFolder = upToLastSlash(found);
  return true;
}

// Stores the present time and size as it compares them, so a second call on an unchanged file
// returns false. For xref entries it goes on to the two GUIDs of the drawing's header, which can
// show a change that time and size do not. The early returns after the comparison, and the catch,
// hand back what was found by then.
bool KaFileDependencyManagerImpl::updateFileInfo(KaFileDependencyInfo* pEntry)
{
  KaRxSystemServices* pSystem = karxSystemServices();
  if (!pSystem)
    return false;
  const KaString name = getActualFileName(pEntry);
  bool changed = false;
  try
  {
    const auto time = static_cast<KaInt32>(pSystem->getFileMTime(name));
    const auto size = static_cast<KaInt32>(pSystem->getFileSize(name));
    changed = time != pEntry->m_timeStamp || size != pEntry->m_fileSize;
    pEntry->m_timeStamp = time;
    pEntry->m_fileSize = size;
    if (pEntry->m_feature != KaString(kXrefFeature) || !pSystem->accessFile(name, Zev::kFileRead))
      return changed;
    KaSmartPtr<KaStreamBuf> pStream = pSystem->createFile(name, Zev::kFileRead, Zev::kShareDenyNo, Zev::kOpenExisting);
    if (pStream.isNull())
      return changed;
    KaSmartPtr<KaDbFilerController> pController = KaDbFilerController::createFilerController(pStream.get(), false);
    if (pController.isNull())
      return changed;
    pController->setIsXref(true);
    const KaDb::DwgVersion version = pController->getDwgVer(nullptr);
    // R14 files hold no FINGERPRINTGUID or VERSIONGUID: a fresh one read each time would count as a change.
    if (version < KaDb::kDHL_2000 || version > KaDb::kDHL_2018)
      return changed;
    KaSmartPtr<KaDbDatabase> pHeader = pController->loadDbHeader(m_pDb ? m_pDb->appServices() : nullptr);
    if (pHeader.isNull())
      return changed;
    const KaString fingerprint = pHeader->getFINGERPRINTGUID();
    const KaString version2 = pHeader->getVERSIONGUID();
    if (fingerprint != pEntry->m_fingerprintGuid || version2 != pEntry->m_versionGuid)
    {
      changed = true;
      pEntry->m_fingerprintGuid = fingerprint;
      pEntry->m_versionGuid = version2;
    }
  }
  catch (const KaError&)
  {
  }
  return changed;
}

// kMarkChange only sets m_modified and does not clear it: updateFileInfo has already stored the
// new values, so the next check sees no difference and the flag alone remembers the change.
// kAccept clears it and makes the stored values the base for later checks.
KaResult KaFileDependencyManagerImpl::checkEntry(KaFileDependencyInfoPtr& pEntry, KaResult missing, Check check)
{
  if (pEntry.isNull())
    return missing;
  if (check == Check::kNone)
    return eOk;
  if (!updatePath(pEntry))
    return eKeyNotFound;
  const bool changed = updateFileInfo(pEntry.get());
  if (check == Check::kAccept)
    pEntry->m_modified = false;
  else if (changed)
    pEntry->m_modified = true;
  return eOk;
}

KaResult KaFileDependencyManagerImpl::getEntry(const KaString& feature, const KaString& fileName,
                                               KaFileDependencyInfoPtr& pEntry, bool skipUpdate)
{
  pEntry = entryAt(idOf(keyOf(feature, fileName)));
  return checkEntry(pEntry, eKeyNotFound, skipUpdate ? Check::kNone : Check::kMarkChange);
}

KaResult KaFileDependencyManagerImpl::getEntry(KaUInt32 index, KaFileDependencyInfoPtr& pEntry, bool skipUpdate)
{
  pEntry = entryAt(withoutOffset(index));
  return checkEntry(pEntry, eInvalidIndex, skipUpdate ? Check::kNone : Check::kMarkChange);
}

KaResult KaFileDependencyManagerImpl::updateEntry(const KaString& feature, const KaString& fileName)
{
  KaFileDependencyInfoPtr pEntry = entryAt(idOf(keyOf(feature, fileName)));
  return checkEntry(pEntry, eKeyNotFound, Check::kAccept);
}

KaResult KaFileDependencyManagerImpl::updateEntry(KaUInt32 index)
{
  KaFileDependencyInfoPtr pEntry = entryAt(withoutOffset(index));
  return checkEntry(pEntry, eInvalidIndex, Check::kAccept);
}

KaResult KaFileDependencyManagerImpl::eraseEntry(const KaString& feature, const KaString& fileName, bool forceRemove)
{
  KaFileDependencyInfoPtr pEntry;
  // Erasing skips the file check, because a file that is not found would drop the entry whatever
  // its count.
  const KaResult result = getEntry(feature, fileName, pEntry, true);
  // The count goes down before forceRemove is looked at. An entry created twice has count 2: the
  // first erase leaves 1 and keeps it, the second reaches 0 and empties the slot.
  if (!pEntry.isNull() && (--pEntry->m_referenceCount < 1 || forceRemove))
    store(withoutOffset(pEntry->m_index), nullptr);
  return result;
}

KaResult KaFileDependencyManagerImpl::eraseEntry(KaUInt32 index, bool forceRemove)
{
  KaFileDependencyInfoPtr pEntry;
  const KaResult result = getEntry(index, pEntry, true);
  if (!pEntry.isNull() && (--pEntry->m_referenceCount < 1 || forceRemove))
    store(withoutOffset(pEntry->m_index), nullptr);
  return result;
}

KaInt32 KaFileDependencyManagerImpl::countEntries()
{
  std::size_t size;
  {
    // The lock covers only the size, since entryAt and updatePath lock the same non-recursive
    // mutex again.
    std::lock_guard<std::mutex> lock(m_entriesMutex);
    size = m_entries.size();
  }
  KaInt32 count = 0;
  for (KaUInt32 id = 1; id < size; ++id)
  {
    KaFileDependencyInfoPtr pEntry = entryAt(id);
    if (pEntry.isNull())
      continue;
    if (m_pendingPaths && !updatePath(pEntry))
      continue;
    ++count;
  }
  // Entries erased before they were resolved leave the counter too high, so it is reset once the
  // whole list has been gone through.
  m_pendingPaths = 0;
  return count;
}

void KaFileDependencyManagerImpl::iteratorInitialize(const KaString& feature, bool modifiedOnly,
                                                     bool affectsGraphicsOnly, bool walkXRefTree)
{
  m_iterating = true;
  m_iterPos = 1;
  m_iterFeature = feature;
  m_iterModifiedOnly = modifiedOnly;
  m_iterAffectsGraphicsOnly = affectsGraphicsOnly;
  m_iterWalkXRefTree = walkXRefTree;
  // Marks this manager as part of a walk. nestedFor refuses a manager so marked, which ends the
  // descent when drawings name each other.
  m_walking = walkXRefTree;
  m_pNested.release();
  m_returnedNested.clear();
}

void KaFileDependencyManagerImpl::iteratorUnInitialize()
{
  m_iterating = false;
  m_walking = false;
  // Passed down the chain so that nested managers lose their m_walking mark too; one left set
  // would be refused by later walks.
  if (!m_pNested.isNull())
    static_cast<KaFileDependencyManagerImpl*>(m_pNested.get())->iteratorUnInitialize();
  m_pNested.release();
}

KaFileDependencyManagerImpl* KaFileDependencyManagerImpl::nestedFor(const KaFileDependencyInfo* pEntry)
{
  const KaString name = getActualFileName(pEntry);
  auto it = m_xrefDatabases.find(name.str());
  if (it == m_xrefDatabases.end())
  {
    KaSmartPtr<KaDbDatabase> pRead;
    if (KaDbHostAppServices* pHost = m_pDb ? m_pDb->appServices() : nullptr)
    {
      try
      {
        pRead = pHost->readFile(name, false, true, Zev::kShareDenyNo, KaString());
      }
      catch (const KaError&)
      {
        pRead.release();
      }
    }
    // A failed read is stored as null, so the file is not tried again. The map outlives the walk,
    // and later walks reuse its drawings.
    it = m_xrefDatabases.emplace(name.str(), pRead).first;
  }
  if (it->second.isNull() || it->second.get() == m_pDb)
    return nullptr;
  KaFileDependencyManagerPtr pManager = kadbFileDependencyManager(it->second.get());
  auto* pNested = static_cast<KaFileDependencyManagerImpl*>(pManager.get());
  if (!pNested || pNested->m_walking)
    return nullptr;
  return pNested;
}

// Walks depth first: an xref entry is returned before the entries of its drawing. The following
// calls draw those from m_pNested until it gives 0, and then this list goes on where it stopped.
KaUInt32 KaFileDependencyManagerImpl::iteratorNext()
{
  while (!m_pNested.isNull())
  {
    auto* pNested = static_cast<KaFileDependencyManagerImpl*>(m_pNested.get());
    const KaUInt32 index = pNested->iteratorNext();
    if (index == 0)
    {
      pNested->iteratorUnInitialize();
      m_pNested.release();
      break;
    }
    KaFileDependencyInfoPtr pTheirs;
    if (pNested->getEntry(index, pTheirs, true) != eOk || pTheirs.isNull())
      continue;
    const std::wstring key = keyOf(pTheirs->m_feature, pTheirs->m_fileName);
    bool known;
    {
      // A key this list already has is skipped, so a file that several drawings share is returned
      // once. The lock ends with the block because addKey takes it again.
      std::lock_guard<std::mutex> lock(m_entriesMutex);
      known = m_keys.count(key) != 0;
    }
    if (known)
      continue;
    KaFileDependencyInfoPtr pCopy = KaRxObjectImpl<KaFileDependencyInfo>::createObject();
    pCopy->copyFrom(pTheirs.get());
    // The copy gets an id of this list plus the offset, say 7 + 65536 = 65543, so callers look it
    // up here and not in the nested manager. It now stands at the end of m_entries, where the loop
    // below will meet it; m_returnedNested keeps it from being returned twice.
    pCopy->m_index = addKey(key, pCopy.get()) + kNestedOffset;
    m_returnedNested.insert(pCopy->m_index);
    return pCopy->m_index;
  }
  if (!m_iterating)
    return 0;
  for (;;)
  {
    KaFileDependencyInfoPtr pEntry;
    {
      std::lock_guard<std::mutex> lock(m_entriesMutex);
      if (m_iterPos >= m_entries.size())
        break;
      pEntry = m_entries[m_iterPos++];
    }
    if (pEntry.isNull())
      continue;
    const KaUInt32 index = pEntry->m_index;
    if (m_returnedNested.count(index))
      continue;
    // Runs before the filters, so an entry whose file is not found is dropped even if the filters
    // would have passed over it.
    if (!updatePath(pEntry))
      continue;
    if ((m_iterModifiedOnly && !pEntry->m_modified) || (m_iterAffectsGraphicsOnly && !pEntry->m_affectsGraphics) ||
        (!m_iterFeature.isEmpty() && m_iterFeature != pEntry->m_feature) ||
        (!m_iterWalkXRefTree && index > kNestedOffset))
      continue;
    // Copies from referenced drawings are stored under their own keys; they count as their index says.
    if (m_iterWalkXRefTree && pEntry->m_feature == KaString(kXrefFeature))
      if (KaFileDependencyManagerImpl* pNested = nestedFor(pEntry.get()))
      {
        pNested->iteratorInitialize(m_iterFeature, m_iterModifiedOnly, m_iterAffectsGraphicsOnly, true);
        // Hands down the drawings read so far to spare the nested manager reading them again;
        // emplace leaves names it already has untouched.
        for (const auto& [name, pDb] : m_xrefDatabases)
          pNested->m_xrefDatabases.emplace(name, pDb);
        m_pNested = pNested;
      }
    return index;
  }
  // With both flags down, further calls return 0 and another walk may enter this manager.
  m_iterating = false;
  m_walking = false;
  return 0;
}

KaResult KaFileDependencyManagerImpl::getFeatures(KaRxDictionaryPtr& pFeatures)
{
  pFeatures = karxCreateDictionary();
  std::lock_guard<std::mutex> lock(m_entriesMutex);
  for (const KaFileDependencyInfoPtr& pEntry : m_entries)
    if (!pEntry.isNull() && !pFeatures->has(pEntry->m_feature))
      pFeatures->putAt(pEntry->m_feature, nullptr);
  return eOk;
}

void KaFileDependencyManagerImpl::clearXRefEntries()
{
  // Only the slots are emptied. The keys keep their ids, so the indices of other entries do not
  // shift.
  std::lock_guard<std::mutex> lock(m_entriesMutex);
  for (KaFileDependencyInfoPtr& pEntry : m_entries)
    if (!pEntry.isNull() && pEntry->m_index > kNestedOffset)
      pEntry.release();
}
