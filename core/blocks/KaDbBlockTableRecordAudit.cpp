// The block record's audit, its name check, the names it takes from files and the check of inserts that
// put a block into itself.

#include "KaDbAuditInfo.h"
#include "KaDbBlockBegin.h"
#include "KaDbBlockEnd.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableImpl.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectNames.h"
#include "KaDbOpenObject.h"
#include "KaDbSortentsTable.h"
#include "KaDbStub.h"
#include "KaDbSymUtil.h"
#include "KaDbSymbolTableIterator.h"
#include "KaError_DuplicateRecordName.h"

#include <algorithm>
#include <cwchar>
#include <utility>
#include <vector>

namespace
{
using Impl = KaDbBlockTableRecordImpl;

bool sameNoCase(const KaString& a, const wchar_t* b)
{
  return ::wcscasecmp(a.c_str(), b) == 0;
}

// A null database gives a null host, which message() accepts by falling back to its built-in text.
KaDbHostAppServices* hostOf(const KaDbDatabase* pDb)
{
  return pDb ? pDb->appServices() : nullptr;
}

// The host's text for the code comes first and the fallback is formatted only without a host. A
// fallback that takes arg must mark its place with %ls, as the owner messages in auditMarker do;
// the others ignore it.
KaString message(KaDbHostAppServices* pHost, unsigned code, const wchar_t* fallback, const KaString& arg = KaString())
{
  if (pHost)
    return arg.isEmpty() ? pHost->formatMessage(code) : pHost->formatMessage(code, arg.c_str());
  return KaString().format(fallback, arg.c_str());
}

// Upgrades only an object not yet open for write, so it can be called before each change. The
// assertion after it covers an upgrade that did not take effect.
KaDbObject* writable(KaDbObject* pObject)
{
  if (!pObject->isWriteEnabled())
    pObject->upgradeOpen();
  pObject->assertWriteEnabled();
  return pObject;
}

// Attribute definitions and classes made from them.
bool isAttributeDefinition(const KaDbObject* pObject)
{
  // The match is by DXF name up the chain of parent classes. A null object gives false, so callers
  // can pass the result of an open straight in.
  for (KaRxClass* pClass = pObject ? pObject->isA() : nullptr; pClass; pClass = pClass->myParent())
    if (pClass->dxfName() == L"ATTDEF")
      return true;
  return false;
}

// The item after the application name of a dynamic block's true-name data, or null.
KaResBufPtr trueNameData(const KaDbObject* pObject)
{
  // The chain comes back from its head, the application name. restoreDynamicBlockName steps once
  // to reach the name string and can then hand the whole chain back to setXData.
  KaResBufPtr pData = pObject->xData(L"AcDbDynamicBlockTrueName");
  if (pData.isNull())
    pData = pObject->xData(L"AcDbDynamicBlockTrueName2");
  return pData;
}
} // namespace

// Decides from the name alone: "*U12" is anonymous, "*Model_Space" is not, and "*" by itself is
// too short. audit() holds the kAnonymous flag to this answer.
bool KaDbBlockTableRecordImpl::shouldBeAnonymous(const KaString& nameWithIndex)
{
  if (nameWithIndex.getLength() < 2 || nameWithIndex.c_str()[0] != L'*')
    return false;
  if (sameNoCase(nameWithIndex, L"*Model_Space"))
    return false;
  // Only the first 12 characters are compared, so a numbered space such as "*Paper_Space0" is also
  // no anonymous block. The model space above must match in full.
  return !(nameWithIndex.getLength() >= 12 && ::wcsncasecmp(nameWithIndex.c_str(), L"*Paper_Space", 12) == 0);
}

// Checks one of the two markers and returns whether anything was wrong, which audit() counts as
// one error however many messages were printed. Without fixing, the messages are printed and
// nothing changes.
bool KaDbBlockTableRecordImpl::auditMarker(KaDbObject* pRecord, KaDbAuditInfo* pAudit, bool begin)
{
  KaDbHostAppServices* pHost = hostOf(database());
  const bool fix = pAudit->fixErrors();
  KaRxClass* pClass = begin ? KaDbBlockBegin::desc() : KaDbBlockEnd::desc();
  // A reference to the member, so that the assignment in makeNew gives the block its new marker.
  KaDbObjectId& id = begin ? m_blockBeginId : m_blockEndId;
  const KaString invalid = message(pHost, 563, L"Invalid");
  // Erased markers are opened too; otherwise one that only needs to be unerased would look missing
  // and be replaced.
  KaDbObjectPtr pMarker = id.isNull() ? KaDbObjectPtr() : id.openObject(KaDb::kForRead, true);
  auto makeNew = [&] {
    if (!fix || !pClass)
      return;
    KaDbObjectPtr pNew = KaDbObject::cast(pClass->create().get());
    // The record has to be open for write before its marker id changes.
    writable(pRecord);
    id = database()->addKaDbObject(pNew.get(), m_id);
  };
  bool found = false;
  // The class must match exactly: an object of any other class, even a derived one, counts as no
  // marker.
  if (pMarker.isNull() || pMarker->isA() != pClass)
  {
    found = true;
    pAudit->printError(pRecord,
                       message(pHost, begin ? 676 : 679, begin ? L"BlockBegin Id" : L"BlockEnd Id"), invalid,
                       message(pHost, 581, L"Created"));
    makeNew();
  }
  else if (pMarker->isErased())
  {
    found = true;
    pAudit->printError(pRecord,
                       message(pHost, begin ? 677 : 680, begin ? L"BlockBegin Id is erased" : L"BlockEnd Id is erased"),
                       invalid, message(pHost, 585, L"UnErased"));
    if (fix)
    {
      pMarker->upgradeOpen();
      pMarker->erase(false);
    }
  }
  if (!pMarker.isNull())
  {
    const KaDbObjectId owner = pMarker->ownerId();
    // A marker without an owner passes; only one that names another owner is reported.
    if (!owner.isNull() && owner != KaDbObjectId(m_id))
    {
      pAudit->printError(pRecord,
                         message(pHost, begin ? 678 : 681,
                                 begin ? L"BlockBegin owner Id is invalid %ls" : L"BlockEnd owner Id is invalid %ls",
                                 kaDbGetObjectIdName(owner)),
                         invalid, message(pHost, 581, L"Created"));
      // The marker another object owns stays where it is; the block gets its own.
      if (!found)
        makeNew();
      return true;
    }
  }
  return found;
}

// Checks the markers, the entity list, the attribute flag, the draw-order entry and the anonymous
// flag in turn. n counts the errors found here, and with fixing on the same number is reported as
// fixed.
void KaDbBlockTableRecordImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbSymbolTableRecordImpl::audit(pAudit);
  if (!pAudit || m_id.isNull() || !database())
    return;
  // Opened even when erased, and only for read: each repair upgrades the record when it has
  // something to change, so an audit that repairs nothing leaves it unmodified.
  KaDbObjectPtr pRecord = KaDbObjectId(m_id).openObject(KaDb::kForRead, true);
  if (pRecord.isNull())
    return;
  KaDbHostAppServices* pHost = hostOf(database());
  const bool fix = pAudit->fixErrors();
  int n = 0;
  n += auditMarker(pRecord.get(), pAudit, true) ? 1 : 0;
  n += auditMarker(pRecord.get(), pAudit, false) ? 1 : 0;
  // An entity listed twice is written once; the audit names it and, fixing, keeps the first entry.
  auditList(pRecord.get(), pAudit);
  // The attribute flag is derived from the entities, so it is brought up to date without a message
  // or a count. Blocks with a layout are passed over, as is an audit that does not fix.
  if (m_layoutId.isNull() && fix)
  {
    bool hasDefinitions = false;
    KaDbObjectIteratorPtr it = KaObjectContainer::newIterator(pRecord.get(), true, true);
    // The walk ends at the first attribute definition, since one is enough to settle the flag.
    for (; !it->done() && !hasDefinitions; it->step())
    {
      // Only the class is asked: an entity in memory is looked at in place.
      const KaDbObjectId id = it->objectId();
      if (const KaDbObject* pInPlace = kaResidentObject(id))
        hasDefinitions = !id.isErased() && isAttributeDefinition(pInPlace);
      else
        hasDefinitions = isAttributeDefinition(id.openObject(KaDb::kForRead).get());
    }
    if (hasDefinitions != isFlagSet(kHasAttributes))
    {
      writable(pRecord.get());
      setFlag(kHasAttributes, hasDefinitions);
    }
  }
  const KaDbObjectId xdict = pRecord->extensionDictionary();
  if (!xdict.isNull())
  {
    KaDbDictionaryPtr pDictionary = KaDbDictionary::cast(xdict.openObject(KaDb::kForRead).get());
    const KaDbObjectId entry = pDictionary.isNull() ? KaDbObjectId() : pDictionary->getAt(KaString(L"ACAD_SORTENTS"));
    if (!entry.isNull())
    {
      KaDbObjectPtr pEntry = entry.openObject(KaDb::kForRead, true);
      // An entry that cannot be opened casts to null like one of a wrong class, so both are
      // removed from the dictionary.
      if (KaDbSortentsTable::cast(pEntry.get()).isNull())
      {
        ++n;
        pAudit->printError(pRecord.get(),
                           message(pHost, 682, L"Object Id %ls is not an KaDbSortentsTable object", kaDbGetObjectIdName(entry)),
                           message(pHost, 563, L"Invalid"), message(pHost, 582, L"Removed"));
        if (fix)
        {
          pDictionary->upgradeOpen();
          pDictionary->remove(KaString(L"ACAD_SORTENTS"));
        }
      }
    }
  }
  const bool anonymous = shouldBeAnonymous(m_nameWithIndex);
  if (anonymous != isFlagSet(kAnonymous))
  {
    ++n;
    const KaString value = pHost ? pHost->formatMessage(684, L"<Invalid Anonymous Flag>", m_nameWithIndex.c_str())
                                 : L"\"<Invalid Anonymous Flag>\" record name \"" + m_nameWithIndex + L"\"";
    pAudit->printError(pRecord.get(), value, message(pHost, 563, L"Invalid"),
                       anonymous ? message(pHost, 578, L"Set to True") : message(pHost, 577, L"Set to False"));
    if (fix)
    {
      writable(pRecord.get());
      setFlag(kAnonymous, anonymous);
    }
  }
  if (n != 0)
  {
    pAudit->errorsFound(n);
    if (fix)
      pAudit->errorsFixed(n);
  }
}

// Brings a name that begins with "*" to a form the table knows. Names of one character and names
// without the star are left to the base class.
void KaDbBlockTableRecordImpl::verifyName(KaDbAuditInfo* pAudit)
{
  KaDbSymbolTableRecordImpl::verifyName(pAudit);
  if (!pAudit || m_name.getLength() <= 1 || m_name.c_str()[0] != L'*')
    return;
  KaString replacement;
  const wchar_t second = m_name.c_str()[1];
  // After "*M" or "*P" only the space names are accepted, and anything else becomes "*N". Other
  // starred names are cut to two characters, "*U12" to "*U", unless the third is "|", as in
  // "*U|x".
  if (second == L'M' || second == L'm')
  {
    if (!sameNoCase(m_name, L"*Model_Space"))
      replacement = KaString(L"*N");
  }
  else if (second == L'P' || second == L'p')
  {
    // A further paper space some files store with its number is a paper space all the same.
    if (m_name.getLength() < 12 || ::wcsncasecmp(m_name.c_str(), L"*Paper_Space", 12) != 0)
      replacement = KaString(L"*N");
  }
  else if (m_name.getLength() >= 3 && m_name.c_str()[2] != L'|')
    replacement = KaString(m_name.c_str(), 2);
  if (replacement.isEmpty())
    return;
  KaDbObjectPtr pRecord = KaDbObjectId(m_id).openObject(KaDb::kForRead, true);
  if (pRecord.isNull())
    return;
  KaDbHostAppServices* pHost = hostOf(database());
  // The error counts as found before the fix is considered; errorsFixed follows only once the name
  // has been changed.
  pAudit->errorsFound(1);
  pAudit->printError(pRecord.get(), message(pHost, 686, L"Character(s) in record name"), message(pHost, 563, L"Invalid"),
                     replacement);
  if (!pAudit->fixErrors())
    return;
  writable(pRecord.get());
  setKeyName(replacement);
  // The short name takes its position again, so that two blocks cut to one prefix keep apart.
  KaDbObjectPtr pOwner = pRecord->ownerId().openObject(KaDb::kForWrite, true);
  if (KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pOwner.get()); !pTable.isNull())
  {
    adjustNameWithIndex(pTable.get(), -1);
    // The key changed under the table, so its sorted order no longer holds.
    KaDbSymbolTableImpl::getImpl(pTable.get())->needSorting();
  }
  pAudit->errorsFixed(1);
}

// Stores the name as read, with its indexed form, and derives two flags from it: kNeedCorrection
// when verifyNameWithIndex refuses the name, and kAnonymous.
void KaDbBlockTableRecordImpl::setNameFromDXF(const KaString& name, KaDb::DwgVersion version)
{
  KaString stored = name;
  if (stored.isEmpty())
  {
    // An empty name is an error unless the database is being audited; then "," stands in for it so
    // that reading can go on.
    if (!database() || !database()->auditInfo())
      throw KaError(eEmptyRecordName);
    stored = KaString(L",");
  }
  KaString withIndex;
  const bool fits = verifyNameWithIndex(stored, withIndex, version);
  // Written both ways, so a name that fits clears a mark left by an earlier one.
  setFlags(kNeedCorrection, fits ? 0 : kNeedCorrection);
  m_name = stored;
  m_nameWithIndex = withIndex;
  // The space names are tested as the file's version spells them and as the current one does. A
  // starred name is anonymous only if it is neither space under both.
  const bool anonymous = stored.c_str()[0] == L'*' && !KaDbSymUtil::isBlockModelSpaceName(stored, version) &&
                         !KaDbSymUtil::isKindOfBlockPaperSpaceName(stored, version) &&
                         !KaDbSymUtil::isBlockModelSpaceName(stored) && !KaDbSymUtil::isKindOfBlockPaperSpaceName(stored, KaDb::kDHL_CURRENT);
  setFlag(kAnonymous, anonymous);
}

// Works in one of two directions. An anonymous block takes the true name kept in its extended
// data; a named block with "ACAD_ENHANCEDBLOCK" in its extension dictionary has that data
// rewritten to its present name.
void KaDbBlockTableRecordImpl::restoreDynamicBlockName(KaDbBlockTableRecord* pRecord, KaDbBlockTable* pTable)
{
  KaResBufPtr pData = trueNameData(pRecord);
  if (pData.isNull() || pData->next().isNull())
    return;
  KaResBufPtr pItem = pData->next();
  KaString trueName = pItem->getString();
  // A name the table already has is emptied here, so the test below leaves the block as it is
  // instead of making a duplicate.
  if (pTable && pTable->has(trueName))
    trueName = KaString();
  if (trueName.isEmpty() || trueName.c_str()[0] == L'*')
    return;
  if (isFlagSet(kAnonymous))
  {
    setName(trueName);
    setFlag(kAnonymous, false);
    return;
  }
  const KaDbObjectId xdict = pRecord->extensionDictionary();
  KaDbDictionaryPtr pDictionary =
      xdict.isNull() ? KaDbDictionaryPtr() : KaDbDictionary::cast(xdict.openObject(KaDb::kForRead).get());
  if (pDictionary.isNull() || !pDictionary->has(KaString(L"ACAD_ENHANCEDBLOCK")) || m_name == pItem->getString())
    return;
  // pItem is a link of the chain pData heads, so the new string goes out with the whole chain.
  pItem->setString(m_name);
  pRecord->setXData(pData.get());
}

// Treats blocks as nodes and inserts as edges, then walks depth first. An insert leading to a
// block still on the walk's path closes a cycle; it is reported and, when fixing, erased.
void KaDbBlockTableRecordImpl::auditInsertCycles(KaDbDatabase* pDb, KaDbAuditInfo* pAudit)
{
  if (!pDb || !pAudit)
    return;
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pDb->getBlockTableId().openObject(KaDb::kForRead).get());
  if (pTable.isNull())
    return;
  // The blocks, the layouts' first: a cycle is cut at the insert deepest below what a layout shows.
  std::vector<KaDbObjectId> blocks;
  for (const KaDbObjectId& id : {pTable->getModelSpaceId(), pTable->getPaperSpaceId()})
    if (!id.isNull())
      blocks.push_back(id);
  const std::size_t layouts = blocks.size();
  for (KaDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
  {
    const KaDbObjectId id = it->getRecordId();
    // The table lists the two spaces again; only those leading entries can repeat, so only they
    // are searched.
    if (std::find(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(layouts), id) ==
        blocks.begin() + static_cast<std::ptrdiff_t>(layouts))
      blocks.push_back(id);
  }
  // A drawing has few blocks: an insert's owner is found among them by address.
  std::vector<std::pair<const KaDbStub*, std::size_t>> index;
  for (std::size_t i = 0; i < blocks.size(); ++i)
    index.emplace_back(blocks[i], i);
  std::sort(index.begin(), index.end());
  const auto blockOf = [&](const KaDbStub* pStub) {
    // Position 0 is the lowest a pair can have, so the search lands on the entry for this address
    // if there is one. blocks.size() stands for an owner that is no block of the table.
    const auto at = std::lower_bound(index.begin(), index.end(), std::make_pair(pStub, std::size_t(0)));
    return at != index.end() && at->first == pStub ? at->second : blocks.size();
  };
  // Each insert is an edge from the block holding it to the block it shows: found through the reference lists
  // of the blocks, not by opening every entity of every block.
  struct Edge
  {
    std::size_t from;
    std::size_t to;
    KaDbObjectId insert;
  };
  std::vector<const std::vector<KaDbObjectId>*> references(blocks.size(), nullptr);
  // The records stay open while references points into their lists.
  std::vector<KaDbBlockTableRecordPtr> open(blocks.size());
  std::vector<char> inserted(blocks.size(), 0);
  for (std::size_t b = 0; b < blocks.size(); ++b)
  {
    open[b] = KaDbBlockTableRecord::cast(blocks[b].openObject(KaDb::kForRead).get());
    if (open[b].isNull())
      continue;
    references[b] = &getImpl(open[b].get())->m_references;
    inserted[b] = !references[b]->empty();
  }
  std::vector<Edge> found;
  for (std::size_t to = 0; to < blocks.size(); ++to)
  {
    if (!references[to])
      continue;
    // Inserts of one block mostly lie in one block (the model space's): its place is asked once a run.
    const KaDbStub* pLastOwner = nullptr;
    // Starts as "no block", so an insert with a null owner, which equals the initial pLastOwner,
    // is skipped without a lookup.
    std::size_t from = blocks.size();
    for (const KaDbObjectId& insert : *references[to])
    {
      const KaDbStub* pStub = insert;
      if (!pStub || pStub->isSet(kStubErased | kStubPermanentlyErased))
        continue;
      if (pStub->owner() != pLastOwner)
      {
        pLastOwner = pStub->owner();
        from = blockOf(pLastOwner);
      }
      // A block no insert shows lies on no cycle.
      if (from < blocks.size() && inserted[from])
        found.push_back({from, to, insert});
    }
  }
  // Closed before an insert is erased, which takes its block's list for write.
  references.clear();
  open.clear();
  if (found.empty())
    return;
  // Grouped by the block holding them, in the order found.
  std::vector<std::size_t> firstEdge(blocks.size() + 1, 0);
  // Counts are gathered one place up and then summed, so block b's edges run from firstEdge[b] to
  // just before firstEdge[b + 1]. With two edges from block 0, none from 1 and one from 2, the
  // counts 0, 2, 0, 1 become 0, 2, 2, 3.
  for (const Edge& edge : found)
    ++firstEdge[edge.from + 1];
  for (std::size_t b = 0; b < blocks.size(); ++b)
    firstEdge[b + 1] += firstEdge[b];
  std::vector<Edge> edges(found.size());
  {
    // A running copy of the write positions, because the walk still needs firstEdge unchanged.
    std::vector<std::size_t> at(firstEdge.begin(), firstEdge.end() - 1);
    for (const Edge& edge : found)
      edges[at[edge.from]++] = edge;
  }

  KaDbHostAppServices* pHost = hostOf(pDb);
  const bool fix = pAudit->fixErrors();
  const auto nameOf = [&](std::size_t block) {
    KaDbObjectPtr pRecord = blocks[block].openObject(KaDb::kForRead, true);
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(pRecord.get());
    return L"\"" + (pBlock.isNull() ? kaDbGetObjectIdName(blocks[block]) : pBlock->getName()) + L"\"";
  };
  // kOnPath marks exactly the blocks now in path, and kDone those whose edges have all been
  // followed.
  enum : KaUInt8 { kNew, kOnPath, kDone };
  std::vector<KaUInt8> state(blocks.size(), kNew);
  // The walk's path: each block with its next edge to follow.
  std::vector<std::pair<std::size_t, std::size_t>> path;
  int cycles = 0;
  int fixed = 0;
  // Every block is tried as a root, since a cycle need not be reachable from the blocks before it.
  for (std::size_t root = 0; root < blocks.size(); ++root)
  {
    if (state[root] != kNew)
      continue;
    state[root] = kOnPath;
    path.emplace_back(root, firstEdge[root]);
    while (!path.empty())
    {
      // These refer into path, and emplace_back may move its elements. So next is advanced before
      // a block is pushed, and the loop starts over right after.
      auto& [block, next] = path.back();
      if (next == firstEdge[block + 1])
      {
        state[block] = kDone;
        path.pop_back();
        continue;
      }
      const Edge& edge = edges[next++];
      if (state[edge.to] == kNew)
      {
        state[edge.to] = kOnPath;
        path.emplace_back(edge.to, firstEdge[edge.to]);
        continue;
      }
      // Everything below a finished block has been walked without meeting the present path, so
      // this insert closes no cycle.
      if (state[edge.to] == kDone)
        continue;
      // The insert puts a block on the path into the block at its end, if the list that named it is right.
      KaDbObjectPtr pInsert = edge.insert.openObject(KaDb::kForRead);
      const KaDbBlockReferencePtr pReference = KaDbBlockReference::cast(pInsert.get());
      if (pReference.isNull() || pReference->blockTableRecord() != blocks[edge.to])
        continue;
      ++cycles;
      KaString value = L"Block " + nameOf(edge.to);
      if (edge.to == edge.from)
        value += L" inserted in itself";
      else
      {
        value += L" inserted in " + nameOf(edge.from) + L", which it inserts";
        std::size_t at = 0;
        // The search always ends: a block in state kOnPath is in path.
        while (path[at].first != edge.to)
          ++at;
        // With the path A, B, C and an insert of A in C, the text reads: Block "A" inserted in
        // "C", which it inserts through "B". A path of only two blocks has nothing between them to
        // name.
        if (path.size() - at > 2)
        {
          value += L" through";
          for (std::size_t i = at + 1; i + 1 < path.size(); ++i)
            value += (i == at + 1 ? L" " : L", ") + nameOf(path[i].first);
        }
      }
      // Named as the log names what a conversion leaves out: by its type and handle.
      pAudit->printError(kaDbGetWarningName(edge.insert), value, message(pHost, 563, L"Invalid"),
                         fix ? message(pHost, 582, L"Removed") : KaString());
      if (!fix)
        continue;
      try
      {
        // Erasing can throw; the catch keeps one refusal from ending the walk, and fixed is raised
        // only after success.
        writable(pInsert.get())->erase(true);
        ++fixed;
      }
      catch (const KaError&)
      {
        // Counted as found only: the insert stays.
      }
    }
  }
  if (cycles == 0)
    return;
  pAudit->errorsFound(cycles);
  if (fixed)
    pAudit->errorsFixed(fixed);
}
