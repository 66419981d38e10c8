/*
 * Carries the references nested in a loaded drawing over into the host, so that each usable one
 * maps to an external-reference block of the host. The main pass pairs every nested block with a
 * host block or with a shared dead end, collecting the pairs in the id mapping. It then cuts
 * cycles, hands the drawing's insertions to the host blocks, and erases blocks that are no longer
 * nested or inserted. The steps depend on this order: later ones look their targets up in the
 * mapping that the first loop fills.
 */
#include "KaDbXrefNestedXrefs.h"

#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbHostAppServices.h"
#include "KaDbIdMappingImpl.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbXrefDeadEnd.h"
#include "KaDbXrefGraph.h"
#include "KaDbXrefWarnings.h"
#include "KaError_DuplicateRecordName.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace
{
using Impl = KaDbBlockTableRecordImpl;
constexpr int kXrefDrawingHint = 5;

// The path helpers below look for '/' alone, so paths go through here before they are tested or
// split.
std::wstring slashed(const KaString& path)
{
  std::wstring s = path.str();
  std::replace(s.begin(), s.end(), L'\\', L'/');
  return s;
}

// Expects slashed input. An empty path counts as relative; "/srv/a.dwg", "//server/a.dwg" and
// "C:/a.dwg" do not, and neither does "C:a.dwg", because a colon in second place is enough.
bool isRelative(const std::wstring& path)
{
  if (path.empty())
    return true;
  if (path[0] == L'/')
    return false;
  return !(path.size() >= 2 && path[1] == L':');
}

// Up to and including the last '/'; empty without one.
std::wstring folderOf(const std::wstring& path)
{
  // "a/b/c.dwg" gives "a/b/", and the kept slash lets a file name be appended directly.
  const auto slash = path.rfind(L'/');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// The host's services do the search whichever drawing is the context; a host without services
// yields an empty string, which callers treat as not found.
KaString findFile(KaDbDatabase* pContext, KaDbDatabase* pHost, const KaString& path)
{
  KaDbHostAppServices* pServices = pHost->appServices();
  return pServices ? pServices->findFile(path, pContext, kXrefDrawingHint) : KaString();
}

// Compares the paths as text, ignoring case and slash direction; the disk is not consulted.
bool isSameFile(const KaString& a, const KaString& b)
{
  std::wstring x = slashed(a), y = slashed(b);
  auto lower = [](std::wstring& s) { std::transform(s.begin(), s.end(), s.begin(), ::towlower); };
  lower(x);
  lower(y);
  return x == y;
}

// Ids are gathered first so that callers can open and change blocks without an iterator standing
// on the table. Erased records are skipped, and a missing table gives an empty list.
std::vector<KaDbObjectId> xrefBlocksOf(KaDbDatabase* pDb)
{
  std::vector<KaDbObjectId> ids;
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pDb->getBlockTableId().openObject(KaDb::kForRead).get());
  if (pTable.isNull())
    return ids;
  for (KaSmartPtr<KaDbSymbolTableIterator> it = pTable->newIterator(); !it->done(); it->step())
  {
    const KaDbObjectId id = it->getRecordId();
    if (id.isErased())
      continue;
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(id.openObject(KaDb::kForRead).get());
    if (!pBlock.isNull() && Impl::getImpl(pBlock.get())->isXrefBlock())
      ids.push_back(id);
  }
  return ids;
}

// A new external-reference block of the host standing for the nested one; an existing block of that
// name is taken when it is a reference itself.
KaDbBlockTableRecordPtr hostBlockFor(const KaDbBlockTableRecord* pNested, KaDbDatabase* pHost, bool& made)
{
  made = false;
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pHost->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
  const KaDbObjectId existing = pTable->getAt(pNested->getName());
  if (!existing.isNull())
  {
    KaDbBlockTableRecordPtr pExisting = KaDbBlockTableRecord::cast(existing.safeOpenObject(KaDb::kForWrite).get());
    // An ordinary block cannot stand in for a reference, so a name clash with one ends the mapping
    // with an error.
    if (pExisting.isNull() || !Impl::getImpl(pExisting.get())->isXrefBlock())
      throw KaError(eDuplicateRecordName, pNested->getName());
    return pExisting;
  }
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
  pBlock->setName(pNested->getName());
  Impl* pImpl = Impl::getImpl(pBlock.get());
  pImpl->setFlag(Impl::kXref, true);
  // The count starts at 1 for the reference that causes the creation. The caller therefore skips
  // redirectNestedXref for a new block; a second drawing nesting the same name goes through it and
  // brings the count to 2.
  pImpl->m_xrefCount = 1;
  pTable->add(pBlock.get());
  pBlock->setIsUnloaded(pNested->isUnloaded());
  made = true;
  return pBlock;
}
} // namespace

// Null means either no record of that name or a record that is an ordinary block; the latter case
// surfaces later as the duplicate-name error in hostBlockFor.
KaDbObjectId KaDbXrefNestedXrefs::hostHasSuchXref(const KaDbBlockTableRecord* pNested, KaDbDatabase* pHost)
{
  if (!pNested || !pHost)
    return KaDbObjectId();
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pHost->getBlockTableId().openObject(KaDb::kForRead).get());
  const KaDbObjectId id = pTable.isNull() ? KaDbObjectId() : pTable->getAt(pNested->getName());
  if (id.isNull())
    return id;
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(id.openObject(KaDb::kForRead).get());
  return !pBlock.isNull() && Impl::getImpl(pBlock.get())->isXrefBlock() ? id : KaDbObjectId();
}

// path is both input and output: a relative path that resolves from the drawing is rewritten to
// suit the host's folder, while an absolute one is left alone. found may come back empty.
void KaDbXrefNestedXrefs::findNestedXref(KaString& path, KaString& found, KaDbDatabase* pXref, KaDbDatabase* pHost)
{
  found = findFile(pXref, pHost, path);
  const std::wstring p = slashed(path);
  if (!isRelative(p))
    return;
  if (found.isEmpty())
  {
    // A second try from the host's side. path stays as written, since a hit here already resolves
    // from the host.
    found = findFile(pHost, pHost, path);
    return;
  }
  const std::wstring hostFolder = folderOf(slashed(pHost->getFilename()));
  const std::wstring foundPath = slashed(found);
  const std::wstring foundFolder = folderOf(foundPath);
  const std::wstring fileName = foundPath.substr(foundFolder.size());
  if (hostFolder.empty() || foundFolder.empty())
  {
    path = KaString(foundPath);
    return;
  }
  namespace fs = std::filesystem;
  // Purely lexical. With the host in "C:/proj/" and the file in "C:/proj/refs/details/", the
  // result is "refs/details/", so path becomes "refs/details/bolt.dwg".
  const fs::path relative = fs::path(foundFolder).lexically_normal().lexically_relative(fs::path(hostFolder).lexically_normal());
  // No relative form exists, for instance between two drives, so the full path is stored.
  if (relative.empty())
  {
    path = KaString(foundPath);
    return;
  }
  std::wstring rel = relative.generic_wstring();
  // Both files share a folder, so the bare file name is enough.
  if (rel == L"." || rel == L"./")
    rel.clear();
  else if (rel.back() != L'/')
    rel += L'/';
  path = KaString(rel + fileName);
}

// The host block must be open for write when referenced is true, as its count is raised. Taking it
// off oldNested keeps the final cleanup from considering it for erasure.
void KaDbXrefNestedXrefs::redirectNestedXref(KaDbIdPair& pair, KaDbBlockTableRecord* pHostBlock,
                                             std::vector<KaDbObjectId>& oldNested, bool referenced)
{
  pair.setValue(pHostBlock->objectId());
  if (referenced)
  {
    pHostBlock->assertWriteEnabled();
    ++Impl::getImpl(pHostBlock)->m_xrefCount;
  }
  const auto it = std::find(oldNested.begin(), oldNested.end(), pHostBlock->objectId());
  if (it != oldNested.end())
    oldNested.erase(it);
}

void KaDbXrefNestedXrefs::xrefNestedXrefBlocks(KaDbIdMappingImpl& mapping, KaDbBlockTableRecord* pLoadingBlock)
{
  KaDbDatabase* pXref = mapping.origDb();
  KaDbDatabase* pHost = mapping.destDb();
  if (!pLoadingBlock || !pXref || !pHost)
    throw KaError(eNoDatabase);
  std::vector<KaDbObjectId> nestedBlocks = xrefBlocksOf(pXref);
  Impl* pLoading = Impl::getImpl(pLoadingBlock);
  // A drawing that nests nothing, in a host that lists nothing as nested in it, leaves the host as it is.
  if (nestedBlocks.empty() && pLoading->m_nestedXrefs.empty())
    return;
  if (!pLoadingBlock->isWriteEnabled())
    pLoadingBlock->upgradeOpen();
    // The copy has to precede the clearing: what remains of it after the loop is the list of
    // candidates for erasure.
    std::vector<KaDbObjectId> oldNested = pLoading->m_nestedXrefs;
  Impl::clearNestedXrefIds(pLoadingBlock);

  KaDbObjectId deadEndId;
  // Looked up on first need and then reused; a null deadEndId later means that nothing was sent
  // there.
  auto deadEnd = [&] {
    if (deadEndId.isNull())
      deadEndId = KaDbXrefDeadEnd::blockOf(pHost);
    return deadEndId;
  };
  std::vector<KaDbObjectId> remembered;
  for (const KaDbObjectId& nestedId : nestedBlocks)
  {
    KaDbBlockTableRecordPtr pNested = KaDbBlockTableRecord::cast(nestedId.openObject(KaDb::kForRead).get());
    if (pNested.isNull())
      continue;
    KaDbIdPair pair(nestedId, KaDbObjectId(), true, false, true);
    const KaDbObjectId existing = hostHasSuchXref(pNested.get(), pHost);
    const bool referenced = Impl::hasBlockReferenceIds(pNested.get());
    // Overlays stop at the drawing that holds them. A nested block nobody inserts is dropped too,
    // unless the host already has a reference of that name, in which case it maps there without
    // being counted or listed.
    if (pNested->isFromOverlayReference() || (existing.isNull() && !referenced))
    {
      pair.setValue(deadEnd());
      mapping.assign(pair);
      continue;
    }
    KaString path = pNested->pathName();
    KaString found;
    findNestedXref(path, found, pXref, pHost);
    // The nested reference points back at the host itself, so following it would load the host
    // into itself.
    if (!found.isEmpty() && isSameFile(found, pHost->getFilename()))
    {
      pair.setValue(deadEnd());
      mapping.assign(pair);
      KaDbXrefWarnings::outBreakXrefCycleWarning(pHost, KaString(L"current drawing"), pNested->getName());
      continue;
    }
    bool made = false;
    KaDbBlockTableRecordPtr pHostBlock =
        existing.isNull() ? hostBlockFor(pNested.get(), pHost, made)
                          : KaDbBlockTableRecord::cast(existing.safeOpenObject(KaDb::kForWrite).get());
    if (made)
      pair.setValue(pHostBlock->objectId());
    else
      redirectNestedXref(pair, pHostBlock.get(), oldNested, referenced);
    // An existing path is replaced only while the block has no drawing, and then only if nothing
    // inserts the block or its own path finds no file. A working path on an inserted block is
    // kept.
    if (pHostBlock->pathName() != path && !pHostBlock->xrefDatabase(true))
      if (!Impl::hasBlockReferenceIds(pHostBlock.get()) ||
          findFile(pHost, pHost, pHostBlock->pathName()).isEmpty())
        pHostBlock->setPathName(path);
    if (referenced)
      Impl::addNestedXrefId(pLoadingBlock, pHostBlock->objectId());
    // Dead-ended blocks have left the loop by now, so the later passes visit just those paired
    // with a host block.
    remembered.push_back(nestedId);
    mapping.assign(pair);
  }

  // A reference that leads back to the loading one is not followed.
  {
    // Built after the loop so that the loading block's list of nested references is complete when
    // cycles are sought.
    KaDbXrefGraph graph;
    KaDbXrefGraph::getFrom(pHost, graph, false);
    graph.findCycles();
    std::vector<KaDbObjectId> targets;
    if (KaDbXrefGraphNode* pNode = graph.xrefNode(pLoadingBlock->objectId()))
      for (int i = 0; i < pNode->numCycleOut(); ++i)
      {
        auto* pTarget = static_cast<KaDbXrefGraphNode*>(pNode->cycleOut(i));
        KaDbXrefWarnings::outBreakXrefCycleWarning(pHost, pLoadingBlock->getName(), pTarget->name());
        targets.push_back(pTarget->blockId());
      }
    for (const KaDbObjectId& key : remembered)
    {
      if (targets.empty())
        break;
      // The pair starts without a value; compute fills in the host block assigned above, which is
      // then matched against the cycle targets.
      KaDbIdPair pair(key, KaDbObjectId(), false);
      if (!mapping.compute(pair))
        continue;
      const auto it = std::find(targets.begin(), targets.end(), pair.value());
      if (it == targets.end())
        continue;
      Impl::removeNestedXrefId(pLoadingBlock, pair.value());
      pair.setValue(deadEnd());
      mapping.assign(pair);
      // Each target is used up by one match, and the search stops once none are left.
      targets.erase(it);
    }
  }

  // The host block is inserted wherever the drawing inserts the nested one.
  for (const KaDbObjectId& key : remembered)
  {
    KaDbIdPair pair(key, KaDbObjectId(), false);
    // Insertions of a dead-ended reference are not handed on, so the dead end collects no
    // reference ids here.
    if (!mapping.compute(pair) || pair.value().isNull() || (!deadEndId.isNull() && pair.value() == deadEndId))
      continue;
    KaDbBlockTableRecordPtr pNested = KaDbBlockTableRecord::cast(key.openObject(KaDb::kForRead).get());
    KaDbBlockTableRecordPtr pHostBlock = KaDbBlockTableRecord::cast(pair.value().openObject(KaDb::kForWrite).get());
    if (pNested.isNull() || pHostBlock.isNull())
      continue;
    KaDbObjectIdArray references;
    pNested->getBlockReferenceIds(references);
    for (const KaDbObjectId& id : references)
      Impl::getImpl(pHostBlock.get())->addReferenceId(id);
  }

  // Blocks the loading one nested before and no longer does go when nothing inserts them.
  for (auto it = oldNested.rbegin(); it != oldNested.rend(); ++it)
  {
    // An id listed twice in oldNested loses one copy in redirectNestedXref; this check protects
    // the block from the copy that stays behind.
    if (std::find(pLoading->m_nestedXrefs.begin(), pLoading->m_nestedXrefs.end(), *it) !=
        pLoading->m_nestedXrefs.end())
      continue;
    KaDbBlockTableRecordPtr pOld = KaDbBlockTableRecord::cast(it->openObject(KaDb::kForWrite).get());
    if (!pOld.isNull() && !Impl::hasBlockReferenceIds(pOld.get()))
      pOld->erase(true);
  }
}
