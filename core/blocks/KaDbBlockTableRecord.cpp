/*
 * Keeps a block's name, entity list, begin and end markers, the list of inserts that refer to it
 * and its link to an external drawing, and files them to DWG and DXF. The record class checks that
 * it is open for read or write and leaves state and harder work to KaDbBlockTableRecordImpl. Names
 * live in two forms, plain and with the table's index. Inserts join and leave the reference list
 * through the Impl, which writes undo records for it. dwgInFields must read in exactly the order
 * dwgOutFields writes, branch by branch for each filer type and version.
 */
#include "KaDbBlockTableRecord.h"
#include "KaDbUndoFiler.h"
#include "KaDbUndoRecording.h"
#include "KaDbAuditInfo.h"
#include "KaDbBlockBegin.h"
#include "KaDbBlockEnd.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableImpl.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbBlockChangeRecording.h"
#include "KaDbIndexingMode.h"
#include "KaDbXrefIdMapping.h"
#include "KaDbBlockReference.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbSortedEntitiesIterator.h"
#include "KaDbSortentsTable.h"
#include "KaDbSortentsTableImpl.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbFilerController.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectNames.h"
#include "KaDbSequenceEnd.h"
#include "KaDbStub.h"
#include "KaDbSymUtil.h"
#include "KaError_DuplicateRecordName.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <map>
#include <mutex>

KA_DB_DEFINE_FIXED_MEMBERS(KaDbBlockTableRecord, KaDbSymbolTableRecord, 49);

namespace
{
using Impl = KaDbBlockTableRecordImpl;

constexpr KaResult eInvalidBlockName = static_cast<KaResult>(64);
constexpr KaResult eInvalidBlockTableRecordName = static_cast<KaResult>(103);
// Places in g_kaDbRegistredDwgClasses where openMarker looks up the class of each marker.
constexpr int kBlockBeginType = 4;
constexpr int kBlockEndType = 5;

bool sameNoCase(const KaString& a, const KaString& b)
{
  return ::wcscasecmp(a.c_str(), b.c_str()) == 0;
}

// The length test comes first, so a name shorter than the prefix fails without a compare.
// "*PAPER_SPACE3" begins with "*Paper_Space", while "*Paper" does not.
bool beginsNoCase(const KaString& name, const KaString& prefix)
{
  return name.getLength() >= prefix.getLength() && ::wcsncasecmp(name.c_str(), prefix.c_str(), prefix.getLength()) == 0;
}

// Looks only at the stub's flags and opens nothing, so it is cheap enough to run over a whole
// entity list. A null id counts as not live, which lets the callers pass over the holes
// removeReferenceId leaves.
bool isLiveStub(const KaDbObjectId& id)
{
  const KaDbStub* pStub = id;
  return pStub && !pStub->isSet(kStubErased | kStubPermanentlyErased);
}

// The in-process hand-over of an external reference's loaded drawing through a copy filer: the address is
// taken back only from the filer that was given it, and only for a drawing still held here.
std::mutex g_handOverLock;
// A multimap because one filer may be given several drawings. The smart pointer in each entry
// keeps its drawing alive between handOver in dwgOutFields and takeOver in dwgInFields.
std::multimap<const KaDbDwgFiler*, KaDbDatabasePtr> g_handedOver;

void handOver(const KaDbDwgFiler* pFiler, KaDbDatabase* pDb)
{
  std::lock_guard<std::mutex> lock(g_handOverLock);
  g_handedOver.emplace(pFiler, KaDbDatabasePtr(pDb));
}

// pAddress is compared and never followed, so an address this filer was not given ends in null and
// not in a read of unknown memory.
KaDbDatabase* takeOver(const KaDbDwgFiler* pFiler, const void* pAddress)
{
  std::lock_guard<std::mutex> lock(g_handOverLock);
  auto [from, to] = g_handedOver.equal_range(pFiler);
  for (auto it = from; it != to; ++it)
    if (it->second.get() == pAddress)
    {
      KaDbDatabase* pDb = it->second.get();
      g_handedOver.erase(it);
      return pDb;
    }
  return nullptr;
}

KaDbObjectId ownerIdOf(const KaDbObjectId& id)
{
  const KaDbStub* pStub = id;
  return pStub ? KaDbObjectId(pStub->owner()) : KaDbObjectId();
}

KaDbBlockTable* asBlockTable(KaDbObject* pObject)
{
  // The descriptor is tested before it is used, so a block table class without one gives null
  // instead of a query against a null class.
  return pObject && KaDbBlockTable::desc() && pObject->isKindOf(KaDbBlockTable::desc())
             ? static_cast<KaDbBlockTable*>(pObject)
             : nullptr;
}

// The preview's bytes; a size that is negative or beyond the data left fails the read rather than
// allocating what the file claims.
void readPreview(KaDbDwgFiler* pFiler, KaBinaryData& preview)
{
  // The count is the Int32 that dwgOutFields writes ahead of the bytes. The old preview is emptied
  // before anything can throw, so a refused size leaves an empty preview, not the former one.
  const KaInt32 n = pFiler->rdInt32();
  preview.setLogicalLength(0);
  if (n == 0)
    return;
  if (n < 0)
    throw KaError(eDwgObjectImproperlyRead, KaString().format(L"block preview size %d is negative", static_cast<int>(n)));
  KaUInt64 left = 0;
  bool known = false;
  try
  {
    // The bytes left are measured by going to the end and back; the return to at matters, since
    // the preview is read from there. If end lies before at, the subtraction wraps, but known is
    // then false and left is not used.
    const KaUInt64 at = pFiler->tell();
    pFiler->seek(0, KaDb::kSeekFromEnd);
    const KaUInt64 end = pFiler->tell();
    pFiler->seek(static_cast<KaInt64>(at), KaDb::kSeekFromStart);
    known = end >= at;
    left = end - at;
  }
  catch (const KaError&)
  {
    // A filer that cannot tell or seek is no reason to fail: the size then goes unchecked and the
    // loop below limits what is taken at a time.
    known = false;
  }
  if (known && static_cast<KaUInt64>(n) > left)
    throw KaError(eDwgObjectImproperlyRead, KaString().format(L"block preview size %d beyond the %llu bytes left",
                                                              static_cast<int>(n), static_cast<unsigned long long>(left)));
  // In pieces: a filer that cannot tell what is left fails at its end before much is taken.
  constexpr KaUInt32 kPiece = 65536;
  // A size of 150000 is read as 65536, 65536 and 18928 bytes.
  KaUInt32 done = 0;
  while (done < static_cast<KaUInt32>(n))
  {
    const KaUInt32 piece = std::min<KaUInt32>(kPiece, static_cast<KaUInt32>(n) - done);
    preview.setLogicalLength(done + piece);
    // The array pointer is asked for anew in each turn because growing the array may have moved
    // it.
    pFiler->rdBytes(preview.asArrayPtr() + done, piece);
    done += piece;
  }
}
} // namespace

// ---- Implementation record ----

KaDbBlockTableRecordImpl::KaDbBlockTableRecordImpl() : KaObjectContainer(16) {}

KaDbBlockTableRecordImpl::~KaDbBlockTableRecordImpl()
{
  // The drawings linked or kept may outlive this record: their ids must not forward into a host going away.
  if (m_pXrefDatabase)
    KaDbXrefIdMapping::releaseFromBlock(m_pXrefDatabase, m_id);
  // A saved drawing that is also the linked one has been released just above and is passed over
  // here.
  for (const SavedXref& saved : m_savedXrefs)
    if (saved.pDb.get() != m_pXrefDatabase)
      KaDbXrefIdMapping::releaseFromBlock(static_cast<KaDbDatabase*>(saved.pDb.get()), m_id);
}

KaDbBlockTableRecordImpl* KaDbBlockTableRecordImpl::getImpl(const KaDbBlockTableRecord* pRecord)
{
  return static_cast<KaDbBlockTableRecordImpl*>(KaDbObjectImpl::getImpl(pRecord));
}

// Climbs from the class through its parents, so a class derived from a refused one is refused as
// well. A null class never enters the loop and gives true.
bool KaDbBlockTableRecordImpl::isValidSubentityClass(const KaRxClass* pClass) const
{
  // The markers, sequence ends, vertices and attributes belong to their owners; an entity of no known class
  // (the audit's question for the list as a whole) is taken. The entity module's classes go by their DXF names.
  for (const KaRxClass* p = pClass; p; p = p->myParent())
    if (p == KaDbBlockBegin::desc() || p == KaDbBlockEnd::desc() || p == KaDbSequenceEnd::desc() ||
        p->dxfName() == L"ATTRIB" || p->dxfName() == L"VERTEX")
      return false;
  return true;
}

// The base appends the entity first; only when its slot has an id is the entity's own container
// converted, and then only if it holds slots and has not been converted before.
KaObjectContainer::Slot KaDbBlockTableRecordImpl::appendEntity(KaDbObject* pEntity)
{
  Slot slot = KaObjectContainer::appendEntity(pEntity);
  // An entity built outside the drawing brings what it owns in with it.
  if (!slot.id().isNull())
    if (auto* pList = dynamic_cast<KaObjectContainer*>(KaDbObjectImpl::getImpl(pEntity)->entContainer());
        pList && !pList->isDBROContent() && pList->slotCount() != 0)
      pList->makeDBROList();
  // Tells getSortentsTable that its lookup is behind the list; the rebuild waits for the next use,
  // so many appends cost one rebuild.
  setFlags(kSortentsNeedUpdate, kSortentsNeedUpdate);
  return slot;
}

void KaDbBlockTableRecordImpl::clearContainer(KaDbBlockTableRecord* pRecord)
{
  pRecord->assertWriteEnabled();
  getImpl(pRecord)->clearEntityList();
}

void KaDbBlockTableRecordImpl::setModified(bool modified)
{
  // Clearing the modified state also forgets that references were added; setting it leaves that
  // flag as it was.
  if (!modified)
    setFlags(kBlockReferenceAdded, 0);
  KaDbSymbolTableRecordImpl::setModified(modified);
}

void KaDbBlockTableRecordImpl::recvPropagateModify(KaDbObject* pObject, const KaDbObject* pSubObject)
{
  KaDbSymbolTableRecordImpl::recvPropagateModify(pObject, pSubObject);
  KaDbDatabase* pDb = database();
  // Needs the bit of value 2 in the indexing mode: mode 1 gives 1 & 2 = 0 and stops here, mode 3
  // goes on. Changes of subobjects that are not entities are not reported.
  if (!pDb || (kadbIndexingMode(pDb) & 2) == 0 || !pSubObject || !KaDbObjectImpl::getImpl(pSubObject)->isEntity())
    return;
  // The recorder is a function pointer that may be null, in which case nothing is recorded.
  if (const KaDbBlockChangeFunc record = kadbBlockChangeRecording())
    record(static_cast<KaDbBlockTableRecord*>(pObject), pSubObject->objectId());
}

void KaDbBlockTableRecordImpl::ownedIds(KaDbObjectIdArray& owned) const
{
  ownedIdsPiece(owned, 0, slotCount());
}

std::ptrdiff_t KaDbBlockTableRecordImpl::ownedPlaces() const
{
  return static_cast<std::ptrdiff_t>(slotCount());
}

// Hands out the owned ids in pieces and returns the slot to go on from. Only the piece from slot 0
// brings the base's ids and the two markers, so a caller must start there once, and is done when
// the result reaches ownedPlaces().
std::size_t KaDbBlockTableRecordImpl::ownedIdsPiece(KaDbObjectIdArray& owned, std::size_t fromSlot, std::size_t most) const
{
  // Clamped so that neither a large most nor a start past the end runs over: with 10 slots, from 8
  // and most 5 gives 8 + min(5, 2) = 10, and from 12 gives 12 and an empty piece.
  const std::size_t toSlot = fromSlot + std::min(most, slotCount() - std::min(fromSlot, slotCount()));
  if (fromSlot == 0)
    KaDbSymbolTableRecordImpl::ownedIds(owned);
  // Room for the whole piece at once, written in place and cut to what was written: a model space of many
  // entities would grow by doubling, and an append for each costs more than the copy.
  const KaDbObjectIdArray::size_type before = owned.length();
  // The 2 is for the markers. Slots 0 to 4 need 2 + 4 = 6 places; if the end marker is null and
  // one entity is erased, 4 are written and the array is cut back to before + 4.
  const std::size_t room = (fromSlot == 0 ? 2 : 0) + (toSlot - std::min(fromSlot, toSlot));
  owned.setLogicalLength(before + static_cast<KaDbObjectIdArray::size_type>(room));
  // Taken only after the array has its new length, as growing may move it. before was read after
  // the base added its ids, so those stay in front.
  KaDbObjectId* const pFirst = owned.asArrayPtr() + before;
  KaDbObjectId* pOut = pFirst;
  if (fromSlot == 0)
    for (const KaDbObjectId& id : {m_blockBeginId, m_blockEndId})
      if (isLiveStub(id))
        *pOut++ = id;
  const std::vector<Slot>& all = slots();
  for (std::size_t i = fromSlot; i < toSlot; ++i)
    if (const KaDbObjectId id = all[i].id(); isLiveStub(id))
      *pOut++ = id;
  owned.setLogicalLength(before + static_cast<KaDbObjectIdArray::size_type>(pOut - pFirst));
  return toSlot;
}

// Splits a stored name into the plain form in name and the full form in nameWithIndex, and returns
// whether the name can stand as it is. Names without a leading "*" pass unchanged.
bool KaDbBlockTableRecordImpl::verifyNameWithIndex(KaString& name, KaString& nameWithIndex, KaDb::DwgVersion version)
{
  nameWithIndex = name;
  if (name.isEmpty() || name.c_str()[0] != L'*')
    return true;
  for (const KaString& space : {KaDbSymUtil::blockPaperSpaceName(version), KaDbSymUtil::blockModelSpaceName(version)})
    if (beginsNoCase(name, space))
    {
      // Cuts the name to the length of the space's name, keeping its own letter case:
      // "*PAPER_SPACE0" becomes "*PAPER_SPACE", while nameWithIndex keeps the 0.
      name = KaString(name.c_str(), static_cast<int>(space.getLength()));
      return true;
    }
  // A lone "*" has no letter to carry an index, so both forms become "*U" and the caller is told
  // the name was not good as stored.
  if (nameWithIndex == L"*")
  {
    name = nameWithIndex = KaString(L"*U");
    return false;
  }
  const wchar_t* p = name.c_str();
  const wchar_t* firstDigit = std::wcspbrk(p, L"0123456789");
  // Exactly one character may stand between the "*" and the first digit: "*U12" splits into "*U"
  // and the full "*U12". In "*ABC1" the digit is at place 4, so the name stays whole and is
  // accepted only for R12 or older.
  if (firstDigit && firstDigit - p == 2)
  {
    name = KaString(p, 2);
    return true;
  }
  return version <= KaDb::kDHL_R12;
}

// Puts the table's index behind a plain name: "*U" with index 12 gives "*U12". With index -1 the
// table is asked for the record's index; if it has none, or there is no table, the name comes back
// unchanged.
KaString KaDbBlockTableRecordImpl::getNameWithIndex(const KaString& name, KaDbSymbolTable* pTable, int index) const
{
  KaDbObjectPtr pOwner;
  if (!pTable)
  {
    pOwner = ownerIdOf(m_id).openObject(KaDb::kForRead, true);
    pTable = asBlockTable(pOwner.get());
    if (!pTable)
      return name;
  }
  auto* pBlocks = static_cast<KaDbBlockTable*>(pTable);
  // Model space and the current paper space keep their bare names. The null test stands first so
  // that a record outside a drawing cannot match a space id that is null too.
  if (!m_id.isNull() && (m_id == pBlocks->getModelSpaceId() || m_id == pBlocks->getPaperSpaceId()))
    return name;
  if (index == -1)
    index = KaDbSymbolTableImpl::getImpl(pTable)->getIndexById(m_id);
  if (index == -1)
    return name;
  return KaString().format(L"%ls%d", name.c_str(), index);
}

void KaDbBlockTableRecordImpl::adjustNameWithIndex(KaDbSymbolTable* pTable, int index)
{
  if (m_name.isEmpty() || m_name.c_str()[0] != L'*')
    return;
  // Only the verdict of verifyNameWithIndex counts here; the two strings it fills are dropped. A
  // refused name is cut to two characters, "*ABC" to "*A", and the min keeps a lone "*" within its
  // length.
  if (getFlags(kNeedCorrection))
  {
    KaString stored = m_name, withIndex;
    if (!verifyNameWithIndex(stored, withIndex, database() ? database()->originalFileVersion() : KaDb::kDHL_CURRENT))
      m_name = KaString(m_name.c_str(), std::min(2, static_cast<int>(m_name.getLength())));
  }
  m_nameWithIndex = getNameWithIndex(m_name, pTable, index);
}

// Sets both forms and nothing else: neither the table's index nor kAnonymous follows, so the
// caller answers for those.
void KaDbBlockTableRecordImpl::setKeyName(const KaString& name)
{
  m_nameWithIndex = name;
  m_name = name;
}

// Renames the record and, when it is in a drawing, its entry in the block table. The stored names
// change only after the table has accepted the new key, so a refused rename leaves them as they
// were.
void KaDbBlockTableRecordImpl::setName(const KaString& name)
{
  if (name == m_name)
    return;
  if (name.isEmpty())
    throw KaError(eEmptyRecordName);
  const bool undoing = KaDbObjectImpl::isFlagSet(kObjUndoing);
  const bool anonymous = name.c_str()[0] == L'*' && !KaDbSymUtil::isBlockModelSpaceName(name) &&
                         !KaDbSymUtil::isKindOfBlockPaperSpaceName(name, KaDb::kDHL_CURRENT);
  // A caller may give an anonymous block only its two-character form, since the index comes from
  // the table: "*U" passes, "*U12" throws. Undo puts back stored names and is let through.
  if (anonymous && name.getLength() > 2 && !undoing)
    throw KaError(eInvalidBlockName, name);
  setFlag(kAnonymous, anonymous);
  // Outside a drawing there is no table entry to move, and during undo the table is left alone.
  if (m_id.isNull() || undoing)
  {
    m_nameWithIndex = m_name = name;
    return;
  }
  KaDbObjectPtr pOwner = ownerIdOf(m_id).openObject(KaDb::kForWrite, true);
  KaDbBlockTable* pTable = asBlockTable(pOwner.get());
  KaDbObjectPtr pDbTable;
  // The owner may not open as a block table; the drawing's own table is then used in its place.
  if (!pTable && database())
  {
    pDbTable = database()->getBlockTableId().safeOpenObject(KaDb::kForWrite);
    pTable = asBlockTable(pDbTable.get());
  }
  if (!pTable || m_id == pTable->getModelSpaceId() || m_id == pTable->getPaperSpaceId())
  {
    m_nameWithIndex = m_name = name;
    return;
  }
  pTable->assertWriteEnabled();
  KaString key = name;
  // The table keys anonymous blocks by the indexed name, so "*U" becomes a key such as "*U12" once
  // the record is in the table. Without that, all blocks named "*U" would share one key.
  if (name.c_str()[0] == L'*' && pTable->has(KaDbObjectId(m_id)))
    key = getNameWithIndex(name, pTable, -1);
  KaDbSymbolTableImpl* pIndex = KaDbSymbolTableImpl::getImpl(pTable);
  // Moves the entry from the old key to the new one, so m_nameWithIndex must still hold the old
  // key at this point.
  const KaResult res = pIndex->resetRecordName(m_nameWithIndex, key, m_id);
  // The table has no entry under the old key, so there is nothing to move and the plain name
  // serves for both forms.
  if (res == eKeyNotFound)
  {
    m_nameWithIndex = m_name = name;
    return;
  }
  if (res == eDuplicateRecordName)
    throw KaError_DuplicateRecordName(pIndex->getRecordAt(key, false));
  if (res != eOk)
    throw KaError(res);
  m_nameWithIndex = key;
  m_name = name;
}

namespace
{
// The reference index: open addressing over a power-of-two table of stubs (null: a free slot), kept at most
// 70 % full. No node per reference, and a probe stays within a cache line or two.
std::size_t slotOf(const KaDbStub* pStub, std::size_t mask)
{
  // Neighbouring stubs have addresses with equal low bits, which would crowd into a few slots if
  // masked directly; the multiplication spreads them and the shift takes the better mixed upper
  // half. The mask works only for a power of two: 64 slots give mask 63 and places 0 to 63.
  const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pStub));
  return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

// False when the stub is there already.
bool insertStub(std::vector<const KaDbStub*>& table, const KaDbStub* pStub)
{
  // Needs a table with a free slot, so reserveStubs must have run before: the loop has no other
  // end for a new stub, and an empty table would give a mask of all ones.
  const std::size_t mask = table.size() - 1;
  // The mask wraps the probe round the end: after place 63 of 64 comes (63 + 1) & 63 = 0.
  for (std::size_t at = slotOf(pStub, mask);; at = (at + 1) & mask)
  {
    if (table[at] == pStub)
      return false;
    if (!table[at])
    {
      table[at] = pStub;
      return true;
    }
  }
}

bool containsStub(const std::vector<const KaDbStub*>& table, const KaDbStub* pStub)
{
  // Stops at the first free slot. That proves absence only because no single slot is ever emptied
  // here; taking one stub out would cut the probe chains that run through its place.
  const std::size_t mask = table.size() - 1;
  for (std::size_t at = slotOf(pStub, mask); table[at]; at = (at + 1) & mask)
    if (table[at] == pStub)
      return true;
  return false;
}

// Room for count stubs at most 70 % full (probes stay short); a table that grows is made half full at most.
void reserveStubs(std::vector<const KaDbStub*>& table, std::size_t count)
{
  // 64 slots serve up to 44 stubs, as 64 * 7 = 448 covers 440. For 45 the need is 450, so the size
  // doubles until it is at least 90, which gives 128.
  if (table.size() * 7 >= count * 10)
    return;
  std::size_t size = 64;
  while (size < 2 * count)
    size *= 2;
  // A larger mask gives other places, so each stub is inserted anew; the old slots cannot be
  // copied across.
  std::vector<const KaDbStub*> grown(size, nullptr);
  for (const KaDbStub* pStub : table)
    if (pStub)
      insertStub(grown, pStub);
  table.swap(grown);
}
} // namespace

namespace
{
// A null id counts as handle 0, so the holes left by removeReferenceId sort to the front and the
// order stays defined for them.
KaUInt64 referenceHandle(const KaDbObjectId& id)
{
  return id.isNull() ? KaUInt64(0) : static_cast<KaUInt64>(static_cast<const KaDbStub*>(id)->getHandle());
}

bool referenceBefore(const KaDbObjectId& a, const KaDbObjectId& b)
{
  return referenceHandle(a) < referenceHandle(b);
}

// Into a list kept in handle order, at its place, unless it is there.
void insertReferenceSorted(KaDbBlockTableRecordImpl& block, const KaDbObjectId& id)
{
  // Equal handles are not yet equal ids, as drawings number their objects separately; the loop
  // therefore walks the whole run of one handle and compares the ids before it adds.
  std::vector<KaDbObjectId>& list = block.m_references;
  const auto at = std::lower_bound(list.begin(), list.end(), id, referenceBefore);
  for (auto same = at; same != list.end() && referenceHandle(*same) == referenceHandle(id); ++same)
    if (*same == id)
      return;
  list.insert(at, id);
  // The index takes in the list from the front by count, and an insert in the middle shifts the
  // entries behind it, so it has to start over.
  block.dropReferenceIndex();
  block.setFlags(KaDbBlockTableRecordImpl::kBlockReferenceAdded, KaDbBlockTableRecordImpl::kBlockReferenceAdded);
}
} // namespace

namespace
{
// Opcodes written after the class in the undo record; they must stay distinct from each other and
// from the 1 that appendKaDbEntity writes for the same class.
constexpr KaInt16 kReferenceAddedUndo = 4;
constexpr KaInt16 kReferenceRemovedUndo = 6;

// The change of the list goes to undo (an add with whether the list was sorted, a removal with its slot),
// through the block open for write, while its drawing records undo. A block changed in place (a load, a
// read-only audit) records nothing, as its drawing records nothing then.
void writeReferenceUndo(KaDbBlockTableRecordImpl& block, KaInt16 opcode, const KaDbObjectId& id, bool sorted,
                        std::size_t slot)
{
  KaDbStub* pStub = block.m_id;
  KaDbDatabase* pDb = block.database();
  if (!pStub || !pDb)
    return;
  const KaDbUndoRecording recording(pDb);
  if (!recording.filer(false))
    return;
  // The block is taken from its stub as it is and not opened here. One that is not in memory or
  // not open for write gets no record.
  auto* pRecord = static_cast<KaDbObject*>(pStub->getObject().get());
  if (!pRecord || !pRecord->isWriteEnabled())
    return;
  // The same order as in appendKaDbEntity: output is forced, the write assertion follows, and only
  // then is the undo filer asked for.
  recording.forceOutput(true);
  pRecord->assertWriteEnabled(false, true);
  if (KaDbDwgFiler* pFiler = pRecord->undoFiler())
  {
    static_cast<KaDbUndoFiler*>(pFiler)->wrClass(KaDbBlockTableRecord::desc());
    pFiler->wrInt16(opcode);
    pFiler->wrSoftPointerId(id);
    // The tail depends on the opcode, a bool for 4 and an Int32 slot for 6, so whoever replays the
    // record must read the opcode first and then exactly that tail.
    if (opcode == kReferenceAddedUndo)
      pFiler->wrBool(sorted);
    else
      pFiler->wrInt32(static_cast<KaInt32>(slot));
  }
}
} // namespace

// Adds an insert's id to the list unless it is there, choosing the cheapest lookup the list
// allows: halving in a sorted or rising list, the hash index in a longer unordered one, a plain
// search otherwise.
void KaDbBlockTableRecordImpl::addReferenceId(const KaDbObjectId& id)
{
  if (id.isNull())
    return;
  // Size and order are noted ahead of the lambda, which returns from many places. Comparing the
  // size afterwards is enough to tell whether the id joined.
  const std::size_t before = m_references.size();
  const bool wasSorted = m_referencesSorted != 0;
  // The list as the load keeps it: an id it holds is not added again.
  [&] {
    // A list a check put in handle order stays so until an insert leaves it.
    if (m_referencesSorted)
    {
      insertReferenceSorted(*this, id);
      return;
    }
    // A rising list is looked into by handle: an id past its end is new, one within it found by halving. A lower
    // new one is added at the end, and the list no longer rises.
    const KaDbStub* pNew = id;
    KaDbDatabase* pDb = database();
    // Handles may stand in for ids only when the whole list rises and the new stub belongs to this
    // drawing and is not redirected. In a list of 10, 20, 30, handle 40 goes to the end and the
    // list still rises, 20 is found, and 25 goes to the end and leaves m_referencesRising at 3
    // against a size of 4.
    if (m_referencesRising == m_references.size() && pDb && !pNew->isSet(kStubRedirected) && pNew->database() == pDb)
    {
      const KaUInt64 handle = static_cast<KaUInt64>(pNew->getHandle());
      const auto handleOf = [](const KaDbObjectId& known) {
        return static_cast<KaUInt64>(static_cast<const KaDbStub*>(known)->getHandle());
      };
      if (m_references.empty() || handleOf(m_references.back()) < handle)
      {
        // dwgInFields has counted the references in the file, so the list takes its full room once
        // instead of growing step by step.
        if (m_referencesExpected > m_references.capacity())
          m_references.reserve(m_referencesExpected);
        m_references.push_back(id);
        m_referencesRising = m_references.size();
        setFlags(kBlockReferenceAdded, kBlockReferenceAdded);
        return;
      }
      // The hint is the slot after the last one found. Inserts that come again in list order are
      // met here one after the other, without a search.
      if (m_referenceHint < m_references.size() && static_cast<const KaDbStub*>(m_references[m_referenceHint]) == pNew)
      {
        ++m_referenceHint;
        return;
      }
      const auto at = std::lower_bound(m_references.begin(), m_references.end(), handle,
                                       [&](const KaDbObjectId& known, KaUInt64 h) { return handleOf(known) < h; });
      if (at != m_references.end() && handleOf(*at) == handle)
      {
        m_referenceHint = static_cast<std::size_t>(at - m_references.begin()) + 1;
        return;
      }
      // A stub's handle and database never change, a handle is one stub's in its database, and two ids of one
      // database are equal only as one stub: a handle the halving misses is not in the list.
      m_references.push_back(id);
      setFlags(kBlockReferenceAdded, kBlockReferenceAdded);
      return;
    }
    // Below this length a plain search is used and no index is built.
    constexpr std::size_t kIndexFrom = 32;
    // More entries indexed than the list holds means the list has shrunk since, and the index
    // could report ids that are gone; it is built again from nothing.
    if (m_references.size() < kIndexFrom || m_referencesIndexed > m_references.size())
    {
      m_referenceIndex.clear();
      m_referencesIndexed = 0;
      m_referencesForeign = false;
    }
    if (m_references.size() >= kIndexFrom)
    {
      // One more than the list holds, for the id about to be added. The first call at 32 entries
      // asks for 33, which gives 128 slots.
      reserveStubs(m_referenceIndex, m_references.size() + 1);
      // Only the entries added since the last call are taken in, so a run of adds does not index
      // the whole list each time. The id pushed below is indexed by the next call.
      for (; m_referencesIndexed < m_references.size(); ++m_referencesIndexed)
      {
        const KaDbObjectId& known = m_references[m_referencesIndexed];
        if (known.isNull())
          continue;
        // One foreign id turns the index off for lookups until it is built again, because the hash
        // compares stubs and not what they redirect to.
        if (known.database() != database())
          m_referencesForeign = true;
        insertStub(m_referenceIndex, known);
      }
    }
    // Ids of another database compare through their redirection: those take the search.
    if (m_references.size() >= kIndexFrom && !m_referencesForeign && id.database() == database())
    {
      if (containsStub(m_referenceIndex, id))
        return;
    }
    else if (std::find(m_references.begin(), m_references.end(), id) != m_references.end())
      return;
    m_references.push_back(id);
    setFlags(kBlockReferenceAdded, kBlockReferenceAdded);
  }();
  // Only an id that joined the list: its undo takes the list's last entry, or the id itself from a sorted one.
  if (m_references.size() > before)
    writeReferenceUndo(*this, kReferenceAddedUndo, id, wasSorted, 0);
}

void KaDbBlockTableRecordImpl::removeReferenceId(const KaDbObjectId& id)
{
  if (id.isNull())
    return;
  const auto at = std::find(m_references.begin(), m_references.end(), id);
  if (at == m_references.end())
    return;
  // The null left below would break the handle order, so the list no longer counts as sorted.
  m_referencesSorted = 0;
  // Written while the entry still stands, with its slot, so that undo can put the id back in the
  // same place.
  writeReferenceUndo(*this, kReferenceRemovedUndo, id, false, static_cast<std::size_t>(at - m_references.begin()));
  // The entry keeps its place as a null id: an undo puts the insert back where it was, and every reader of
  // the list passes null entries over as it passes erased ones.
  *at = KaDbObjectId();
  dropReferenceIndex();
}

// Makes sure a live block lists the insert and returns true once it does. An erased block is
// opened all the same to drop the id from its list, and the answer is false. With sorted set, the
// list is put in handle order and stays so.
bool KaDbBlockTableRecordImpl::verifyReferenceId(const KaDbObjectId& blockId, const KaDbObjectId& id, bool sorted)
{
  if (blockId.isNull() || id.isNull())
    return false;
  if (blockId.isErased())
  {
    if (KaDbBlockTableRecordPtr pErased = KaDbBlockTableRecord::cast(blockId.openObject(KaDb::kForWrite, true).get());
        !pErased.isNull())
      getImpl(pErased.get())->removeReferenceId(id);
    return false;
  }
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(blockId.openObject(KaDb::kForRead).get());
  if (pBlock.isNull())
    return false;
  Impl* p = getImpl(pBlock.get());
  // A list already in handle order goes to the sorted insert even when the caller does not ask for
  // order.
  if (!sorted && !p->m_referencesSorted)
  {
    // The list is the block's own: changed in place, as the load's inserts change it.
    p->addReferenceId(id);
    return true;
  }
  if (!p->m_referencesSorted)
  {
    // Stable, so ids of different drawings with the same handle keep their order. The index is
    // dropped because it counts on the old places.
    std::stable_sort(p->m_references.begin(), p->m_references.end(), referenceBefore);
    p->m_referencesSorted = 1;
    p->dropReferenceIndex();
  }
  insertReferenceSorted(*p, id);
  return true;
}

// Opens the begin or end marker and makes it first if the block has none. id refers to the member
// itself, so storing into it below is what links the new marker to the block. A block without a
// drawing gets a null pointer.
KaDbObjectPtr KaDbBlockTableRecordImpl::openMarker(KaDbBlockTableRecord* pRecord, bool begin, KaDb::OpenMode mode)
{
  KaDbObjectId& id = begin ? m_blockBeginId : m_blockEndId;
  if (!id.isNull())
    return id.openObject(mode);
  KaDbDatabase* pDb = pRecord->database();
  if (!pDb)
    return KaDbObjectPtr();
  // A class that is not registered raises eNotInitializedYet, a code subClose lets pass.
  KaRxClass* pClass = g_kaDbRegistredDwgClasses[begin ? kBlockBeginType : kBlockEndType];
  if (!pClass)
    throw KaError(eNotInitializedYet, KaString(begin ? L"KaDbBlockBegin is not loaded" : L"KaDbBlockEnd is not loaded"));
  KaDbObjectPtr pMarker = KaDbObject::cast(pClass->create().get());
  if (!pRecord->isWriteEnabled())
    pRecord->upgradeOpen();
  // Undo recording is off just for the write assertion, so that making a marker on demand adds no
  // undo step for the block. It must be switched on again before anything else is changed.
  pRecord->disableUndoRecording(true);
  pRecord->assertWriteEnabled(true, true);
  pRecord->disableUndoRecording(false);
  id = pDb->addKaDbObject(pMarker.get(), m_id);
  // Once the drawing has the marker, the pointer used for making it is let go, so that the marker
  // can be opened again in the mode the caller wants.
  pMarker.release();
  return id.openObject(mode);
}

int KaDbBlockTableRecordImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  auto* pDxf = static_cast<KaDbDxfFiler*>(pFiler);
  // The subclass marker decides who reads what follows: until "AcDbBlockTableRecord" has come,
  // each code goes to the base; after it, codes such as 2 and 70 belong to the block.
  if (groupCode == 100)
  {
    const KaString marker = pDxf->rdString();
    if (marker == L"AcDbBlockTableRecord")
    {
      m_dxfInBlockData = true;
      // Codes 310 and 332 append as they are read, so what the record held before must go first or
      // it would be doubled.
      m_preview.setLogicalLength(0);
      clearReferences();
      m_nestedXrefs.clear();
      m_referencesSorted = 0;
    }
    else if (marker == L"AcDbSymbolTableRecord")
      m_dxfRead.section = 0;
    return 0;
  }
  if (!m_dxfInBlockData)
    return KaDbSymbolTableRecordImpl::dxfReadData(pFiler, groupCode, pData);
  switch (groupCode)
  {
  case 2:
  {
    // The name is taken whole into both forms; dxfInFields splits off an index once all groups
    // have been read.
    const KaString name = pDxf->rdString();
    m_name = m_nameWithIndex = name;
    return 0;
  }
  case 70:
    m_insertUnits = pDxf->rdInt16();
    return 0;
  case 280:
    m_explodable = pDxf->rdUInt8() != 0 ? 1 : 0;
    return 0;
  case 281:
    m_blockScaling = pDxf->rdUInt8();
    return 0;
  // A preview comes in as many 310 groups as it needs; each chunk is copied in behind those before
  // it.
  case 310:
  {
    KaBinaryData chunk;
    pDxf->rdBinaryChunk(chunk);
    const int at = m_preview.length();
    m_preview.setLogicalLength(at + chunk.length());
    std::copy(chunk.begin(), chunk.end(), m_preview.asArrayPtr() + at);
    return 0;
  }
  case 340:
    m_layoutId = pDxf->rdObjectId();
    return 0;
  case 331:
    return 0; // the block references add themselves as they are read
  case 332:
    m_nestedXrefs.push_back(pDxf->rdObjectId());
    return 0;
  default:
    // Goes straight to the object level and skips KaDbSymbolTableRecordImpl, whose part ended at
    // the block's marker.
    return KaDbObjectImpl::dxfReadData(pFiler, groupCode, pData);
  }
}

// ---- Record ----

KaDbBlockTableRecord::KaDbBlockTableRecord() : KaDbSymbolTableRecord(new KaDbBlockTableRecordImpl) {}

KaDbBlockTableRecord::KaDbBlockTableRecord(KaDbBlockTableRecordImpl* pImpl) : KaDbSymbolTableRecord(pImpl) {}

KaGePoint3d KaDbBlockTableRecord::origin() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_origin;
}

void KaDbBlockTableRecord::setOrigin(const KaGePoint3d& origin)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_origin = origin;
}

KaString KaDbBlockTableRecord::comments() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_comments;
}

void KaDbBlockTableRecord::setComments(const KaString& comments)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_comments = comments;
}

KaDbObjectId KaDbBlockTableRecord::getLayoutId() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_layoutId;
}

void KaDbBlockTableRecord::setLayoutId(const KaDbObjectId& id)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_layoutId = id;
}

KaInt16 KaDbBlockTableRecord::blockInsertUnits() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_insertUnits;
}

void KaDbBlockTableRecord::setBlockInsertUnits(KaInt16 units)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_insertUnits = units;
}

bool KaDbBlockTableRecord::explodable() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_explodable != 0;
}

void KaDbBlockTableRecord::setExplodable(bool on)
{
  assertWriteEnabled();
  // Kept to 0 or 1, as both readers do, because dxfOutFields writes the field as it stands.
  Impl::getImpl(this)->m_explodable = on ? 1 : 0;
}

KaDbBlockTableRecord::BlockScaling KaDbBlockTableRecord::blockScaling() const
{
  assertReadEnabled();
  return static_cast<BlockScaling>(Impl::getImpl(this)->m_blockScaling);
}

void KaDbBlockTableRecord::setBlockScaling(BlockScaling scaling)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_blockScaling = scaling;
}

bool KaDbBlockTableRecord::hasPreviewIcon() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_preview.length() != 0;
}

void KaDbBlockTableRecord::getPreviewIcon(KaBinaryData& data) const
{
  assertReadEnabled();
  data = Impl::getImpl(this)->m_preview;
}

void KaDbBlockTableRecord::setPreviewIcon(const KaBinaryData& data)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_preview = data;
}

bool KaDbBlockTableRecord::hasAttributeDefinitions() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->isFlagSet(Impl::kHasAttributes);
}

bool KaDbBlockTableRecord::isAnonymous() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->isFlagSet(Impl::kAnonymous);
}

bool KaDbBlockTableRecord::isFromExternalReference() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->isFlagSet(Impl::kXref);
}

bool KaDbBlockTableRecord::isFromOverlayReference() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->isFlagSet(Impl::kOverlaid);
}

void KaDbBlockTableRecord::setIsFromOverlayReference(bool on)
{
  assertWriteEnabled();
  Impl::getImpl(this)->setFlag(Impl::kOverlaid, on);
}

bool KaDbBlockTableRecord::isUnloaded() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->getFlags(Impl::kXrefUnloaded) != 0;
}

void KaDbBlockTableRecord::setIsUnloaded(bool on)
{
  assertWriteEnabled();
  // The first argument is the mask and the second the bits left set in it, so 0 clears the flag.
  // kXref and kOverlaid go through setFlag instead, and the readers and writers keep to the same
  // split.
  Impl::getImpl(this)->setFlags(Impl::kXrefUnloaded, on ? Impl::kXrefUnloaded : 0);
}

KaString KaDbBlockTableRecord::pathName() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_xrefPath;
}

void KaDbBlockTableRecord::setPathName(const KaString& path)
{
  assertWriteEnabled();
  Impl* pImpl = Impl::getImpl(this);
  // A new path has not been looked for yet, so the mark that its file was missing is dropped;
  // setting the same path again keeps it. The compare must come before the path is replaced.
  if (path != static_cast<const KaString&>(pImpl->m_xrefPath))
    pImpl->setFlags(Impl::kXrefFileNotFound, 0);
  pImpl->m_xrefPath.setFileName(path, database(), true);
}

// Appends the entity, records the append for undo and notes attribute definitions. The entity must
// join before the undo record is written, since a null id means there is nothing to record.
KaDbObjectId KaDbBlockTableRecord::appendKaDbEntity(KaDbObject* pEntity)
{
  assertWriteEnabled(false, true);
  Impl* pImpl = Impl::getImpl(this);
  // Read before the append and written to undo, so that taking back the first attribute definition
  // can also take back the flag.
  const bool hadAttributeDefinitions = pImpl->isFlagSet(Impl::kHasAttributes);
  const KaDbObjectId id = pImpl->append(pEntity);
  // The partial-undo record of an append (replayed by applyPartialUndo): the flag as it was. Its head is
  // written now, after the record the entity's joining the drawing may have written.
  if (KaDbDatabase* pDb = id.isNull() ? nullptr : database(); pDb && KaDbUndoRecording(pDb).filer())
  {
    KaDbUndoRecording(pDb).forceOutput(true);
    assertWriteEnabled(false, true);
  }
  if (KaDbDwgFiler* pFiler = id.isNull() ? nullptr : undoFiler())
  {
    static_cast<KaDbUndoFiler*>(pFiler)->wrClass(KaDbBlockTableRecord::desc());
    pFiler->wrInt16(1);
    pFiler->wrBool(hadAttributeDefinitions);
  }
  // The class is known by its DXF name, as in isValidSubentityClass. The flag is set even when the
  // id is null, so a block filled outside a drawing has it too; an append never clears it.
  if (!pImpl->isFlagSet(Impl::kHasAttributes) && pEntity && pEntity->isA() &&
      pEntity->isA()->dxfName() == L"ATTDEF")
    pImpl->setFlag(Impl::kHasAttributes, true);
  return id;
}

KaDbObjectIteratorPtr KaDbBlockTableRecord::newIterator(bool atBeginning, bool skipErased, bool sorted) const
{
  assertReadEnabled();
  // A loaded external reference shows the model space of its drawing; its own list only stands in for it.
  const Impl* pImpl = Impl::getImpl(this);
  // All three must hold: a drawing is linked, the block is an external reference and it is not
  // unloaded. Otherwise the record's own list is shown.
  if (KaDbDatabase* pXrefDb = pImpl->m_pXrefDatabase;
      pXrefDb && pImpl->isXrefBlock() && pImpl->getFlags(Impl::kXrefUnloaded) == 0)
  {
    KaDbBlockTableRecordPtr pModel =
        KaDbBlockTableRecord::cast(pXrefDb->getModelSpaceId().safeOpenObject(KaDb::kForRead).get());
    if (pModel.isNull())
      throw KaError(eNotThatKindOfClass, KaString(L"the model space of an external reference's drawing"));
    // Without this test a link that leads back to this record would make newIterator call itself
    // without end.
    if (pModel.get() != this)
      return pModel->newIterator(atBeginning, skipErased, sorted);
  }
  return Impl::newEntityListIterator(this, atBeginning, skipErased, sorted);
}

// Iterates over the record's own list and does not follow an external reference, unlike
// newIterator. A sorted pass goes through the sortents table if the block has one and falls back
// to list order if not.
KaDbObjectIteratorPtr KaDbBlockTableRecordImpl::newEntityListIterator(const KaDbBlockTableRecord* pRecord,
                                                                      bool atBeginning, bool skipErased, bool sorted)
{
  pRecord->assertReadEnabled();
  if (sorted)
  {
    KaSmartPtr<KaDbSortentsTable> pTable = const_cast<KaDbBlockTableRecord*>(pRecord)->getSortentsTable();
    if (!pTable.isNull())
      return KaDbSortedEntitiesIterator::createObject(pTable.get(), pRecord->objectId(), atBeginning, skipErased);
  }
  return getImpl(pRecord)->KaObjectContainer::newIterator(pRecord, atBeginning, skipErased);
}

// Finds the draw order table in the extension dictionary under ACAD_SORTENTS. When there is none
// it returns null, or makes one if createIfNotFound is set and the block is in a drawing; that may
// raise the block to open for write.
KaSmartPtr<KaDbSortentsTable> KaDbBlockTableRecord::getSortentsTable(KaDb::OpenMode mode, bool createIfNotFound)
{
  const KaDbObjectId xdict = extensionDictionary();
  if (!xdict.isNull() && !xdict.isErased())
  {
    KaDbDictionaryPtr pDictionary = KaDbDictionary::cast(xdict.openObject(KaDb::kForRead).get());
    if (!pDictionary.isNull())
    {
      KaSmartPtr<KaDbSortentsTable> pTable = KaDbSortentsTable::cast(pDictionary->getAt(L"ACAD_SORTENTS", mode).get());
      if (!pTable.isNull())
      {
        KaDbSortentsTableImpl* pTableImpl = KaDbSortentsTableImpl::getImpl(pTable.get());
        pTableImpl->setOwnerBlockId(objectId());
        // Entities appended since the table was last used: its lookup is rebuilt once.
        Impl* pImpl = Impl::getImpl(this);
        // Set by appendEntity and by an undo read. The flag is cleared only after the rebuild, so
        // one that throws is tried again at the next call.
        if (pImpl->getFlags(Impl::kSortentsNeedUpdate))
        {
          pTableImpl->updateMapFromHandlePairs();
          pImpl->setFlags(Impl::kSortentsNeedUpdate, 0);
        }
        return pTable;
      }
      if (!createIfNotFound)
        return pTable;
    }
  }
  if (!createIfNotFound || objectId().isNull())
    return KaSmartPtr<KaDbSortentsTable>();
  if (!isWriteEnabled())
    upgradeOpen();
  if (extensionDictionary().isNull())
    createExtensionDictionary();
  KaDbDictionaryPtr pDictionary = KaDbDictionary::cast(extensionDictionary().safeOpenObject(KaDb::kForWrite).get());
  KaSmartPtr<KaDbSortentsTable> pTable = KaDbSortentsTable::createObject();
  KaDbSortentsTableImpl::getImpl(pTable.get())->setOwnerBlockId(objectId());
  const KaDbObjectId id = pDictionary->setAt(KaString(L"ACAD_SORTENTS"), pTable.get());
  // The dictionary holds the new table now; it is let go here so that it can be opened in the mode
  // asked for.
  pTable.release();
  return KaDbSortentsTable::cast(id.openObject(mode).get());
}

KaDbObjectPtr KaDbBlockTableRecord::openBlockBegin(KaDb::OpenMode mode)
{
  return Impl::getImpl(this)->openMarker(this, true, mode);
}

KaDbObjectPtr KaDbBlockTableRecord::openBlockEnd(KaDb::OpenMode mode)
{
  return Impl::getImpl(this)->openMarker(this, false, mode);
}

// Collects the live inserts of this block and, unless directOnly, those of the blocks that contain
// them. forceValidity needs a drawing and the block open for write, and has the drawing close its
// input first, as inserts join the list only when they are read.
void KaDbBlockTableRecord::getBlockReferenceIds(KaDbObjectIdArray& ids, bool directOnly, bool forceValidity) const
{
  if (forceValidity)
  {
    KaDbDatabase* pDb = database();
    if (!pDb)
      throw KaError(eNoDatabase);
    const_cast<KaDbBlockTableRecord*>(this)->assertWriteEnabled(true, true);
    pDb->closeInput();
  }
  else
    assertReadEnabled();
  ids.setLogicalLength(0);
  // Directly: this block's inserts. Otherwise also the inserts of every block holding one, transitively.
  std::vector<KaDbObjectId> blocks{objectId()};
  // blocks grows while it is walked, hence the index and no iterator. If A is inserted in B and B
  // in C, A's list yields the insert in B and queues B, whose list yields the insert in C and
  // queues C. A block already queued is not added again, so a cycle ends.
  for (std::size_t i = 0; i < blocks.size(); ++i)
  {
    // The first block is this one, already open, and is used directly instead of being opened a
    // second time.
    KaDbBlockTableRecordPtr pOpened =
        i == 0 ? KaDbBlockTableRecordPtr() : KaDbBlockTableRecord::cast(blocks[i].openObject(KaDb::kForRead).get());
    const KaDbBlockTableRecord* pBlock = i == 0 ? this : pOpened.get();
    if (!pBlock)
      continue;
    for (const KaDbObjectId& id : Impl::getImpl(pBlock)->m_references)
    {
      if (!isLiveStub(id))
        continue;
      // An id is reported whatever it opens as; only a block reference leads on to its owner
      // block.
      ids.append(id);
      if (directOnly)
        continue;
      KaDbObjectPtr pInsert = id.openObject(KaDb::kForRead);
      if (!pInsert.isNull() && pInsert->isKindOf(KaDbBlockReference::desc()) &&
          std::find(blocks.begin(), blocks.end(), pInsert->ownerId()) == blocks.end())
        blocks.push_back(pInsert->ownerId());
    }
    if (directOnly)
      break;
  }
}

void KaDbBlockTableRecord::getErasedBlockReferenceIds(KaDbObjectIdArray& ids) const
{
  assertReadEnabled();
  ids.setLogicalLength(0);
  for (const KaDbObjectId& id : Impl::getImpl(this)->m_references)
    if (!id.isNull() && !isLiveStub(id))
      ids.append(id);
}

KaResult KaDbBlockTableRecord::subClose()
{
  const KaResult res = KaDbSymbolTableRecord::subClose();
  if (res != eOk)
    return res;
  KaDbDatabase* pDb = database();
  Impl::getImpl(this)->m_xrefPath.subClose(pDb);
  // Markers are made only for a block changed while open for write. During a load they may still
  // be on their way from the file, and an erased block needs none.
  if (isModified() && isWriteEnabled() && pDb && !pDb->isDatabaseLoading() && !isErased())
  {
    // Markers are made lazily; a block closed after a change has both.
    Impl* pImpl = Impl::getImpl(this);
    try
    {
      // Opened only for the side effect of making it; the pointer returned is dropped at once.
      if (pImpl->m_blockBeginId.isNull())
        openBlockBegin(KaDb::kForRead);
      if (pImpl->m_blockEndId.isNull())
        openBlockEnd(KaDb::kForRead);
    }
    catch (const KaError& e)
    {
      // A program without the marker classes must still be able to close a block, so these two
      // codes pass; any other error goes on to the caller.
      if (e.code() != eNotImplementedYet && e.code() != eNotInitializedYet)
        throw;
    }
  }
  return eOk;
}

KaResult KaDbBlockTableRecord::subErase(bool erasing)
{
  // During undo the base's erase is skipped, but the external path still has to learn of the new
  // state.
  if (!Impl::getImpl(this)->KaDbObjectImpl::isFlagSet(kObjUndoing))
  {
    const KaResult result = KaDbSymbolTableRecord::subErase(erasing);
    if (result != eOk)
      return result;
  }
  Impl::getImpl(this)->m_xrefPath.subErase(erasing, database());
  return eOk;
}

// Reads back what dwgOutFields wrote, field by field. What is in the stream depends on filer type
// and version, so each condition here has its counterpart there, and a change to one side alone
// shifts every later read.
KaResult KaDbBlockTableRecord::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  const KaResult res = KaDbSymbolTableRecord::dwgInFields(pFiler);
  if (res != eOk)
    return res;
  Impl* pImpl = Impl::getImpl(this);
  pImpl->m_referencesSorted = 0;
  const KaDb::FilerType type = pFiler->filerType();
  const KaDb::DwgVersion version = pFiler->dwgVersion();
  switch (type)
  {
  // Files carry only the plain name; both forms start equal and the end of this function sorts out
  // the index. The undo, copy and page filers fall to the default and carry the indexed name too.
  case KaDb::kFileFiler:
    pImpl->m_nameWithIndex = pImpl->m_name;
    pImpl->setFlags(Impl::kXrefUnresolved | Impl::kNeedCorrection, 0);
    pImpl->setFlag(Impl::kResolved, false);
    break;
  case KaDb::kIdXlateFiler:
    break;
  case KaDb::kDeepCloneFiler:
  case KaDb::kWblockCloneFiler:
    pImpl->m_nameWithIndex = pImpl->m_name;
    break;
  default:
    pImpl->m_nameWithIndex = pFiler->rdString();
    break;
  }
  pImpl->setFlag(Impl::kAnonymous, pFiler->rdBool());
  pImpl->setFlag(Impl::kHasAttributes, pFiler->rdBool());
  pImpl->setFlag(Impl::kXref, pFiler->rdBool());
  pImpl->setFlag(Impl::kOverlaid, pFiler->rdBool());
  if (version > KaDb::kDHL_R14)
    pImpl->setFlags(Impl::kXrefUnloaded, pFiler->rdBool() ? Impl::kXrefUnloaded : 0);
  pImpl->m_blockBeginId = pFiler->rdHardOwnershipId();
  // An overlay counts as an external reference even if kXref itself is not set; dwgOutFields uses
  // the same test.
  const bool xref = pImpl->isFlagSet(Impl::kXref) || pImpl->isFlagSet(Impl::kOverlaid);
  if (!xref)
  {
    // Older files hold only the first and last entity, and the rest hangs on the links the
    // entities carry. Later ones list the ids.
    if (type == KaDb::kFileFiler && version <= KaDb::kDHL_2000)
    {
      const KaDbObjectId first = pFiler->rdSoftPointerId();
      const KaDbObjectId last = pFiler->rdSoftPointerId();
      pImpl->clearEntityList();
      pImpl->setDBROContent(true);
      pImpl->setAc15List(first, last);
    }
    else if (type == KaDb::kCopyFiler)
    {
      // The copy keeps its list: the ids are read and dropped.
      const KaInt32 n = pFiler->rdInt32();
      for (KaInt32 i = 0; i < n; ++i)
        pFiler->rdHardOwnershipId();
    }
    else
      pImpl->dwgInList(pFiler);
  }
  else
  {
    // The resolved state does not outlive a file, a clone or a page read. A copy keeps it, and an
    // undo keeps it only while a drawing is still linked.
    if (type != KaDb::kUndoFiler && type != KaDb::kCopyFiler)
    {
      pImpl->setFlags(Impl::kXrefUnresolved, 0);
      pImpl->setFlag(Impl::kResolved, false);
    }
    else if (type == KaDb::kUndoFiler && !pImpl->m_pXrefDatabase)
      pImpl->setFlag(Impl::kResolved, false);
    switch (type)
    {
    case KaDb::kFileFiler:
      pImpl->setFlag(KaDbSymbolTableRecordImpl::kReferenced, false);
      [[fallthrough]];
    case KaDb::kUndoFiler:
    case KaDb::kIdXlateFiler:
    case KaDb::kDeepCloneFiler:
    case KaDb::kWblockCloneFiler:
      pImpl->clearEntityList();
      break;
    case KaDb::kCopyFiler:
      if (pImpl->isFlagSet(Impl::kResolved))
      {
        // An address means something only to this process, and only from the filer it was given to.
        void* pAddress = pFiler->rdAddress();
        pImpl->m_pXrefDatabase = takeOver(pFiler, pAddress);
        // m_pXrefDatabase is a plain pointer; this member is what keeps the drawing alive for the
        // record.
        pImpl->m_xrefHold = pImpl->m_pXrefDatabase;
      }
      pImpl->m_blockFlags = static_cast<KaUInt16>(pFiler->rdInt16());
      break;
    case KaDb::kPageFiler:
      pImpl->m_blockFlags = static_cast<KaUInt16>(pFiler->rdInt16());
      break;
    default:
      break;
    }
  }
  pImpl->setFlags(Impl::kDrawReentered | Impl::kXrefReentered, 0);
  pImpl->m_blockEndId = pFiler->rdHardOwnershipId();
  pImpl->m_origin = pFiler->rdPoint3d();
  pImpl->m_xrefPath.setFileName(pFiler->rdString(), database(),
                                type == KaDb::kFileFiler && pImpl->isFlagSet(Impl::kXref));
  if (version > KaDb::kDHL_R14)
  {
    pImpl->clearReferences();
    pImpl->m_nestedXrefs.clear();
    const bool partial = type == KaDb::kFileFiler && pFiler->controller() && pFiler->controller()->isPartiallyOpened();
    // A run of tagged ids, 1 for an insert and 2 for a nested external reference, closed by 0. A
    // whole file with tags 1, 1, 2, 1, 0 raises m_referencesExpected to 3 and stores one nested
    // id; the list itself stays empty.
    for (;;)
    {
      const KaUInt8 tag = pFiler->rdUInt8();
      if (tag == 0)
        break;
      if (tag == 2)
        pImpl->m_nestedXrefs.push_back(pFiler->rdSoftPointerId());
      else if (tag == 1)
      {
        // The id is read before deciding whether it is wanted, as skipping the read would put the
        // next tag out of step.
        const KaDbObjectId id = pFiler->rdSoftPointerId();
        if (type == KaDb::kFileFiler && !partial)
        {
          ++pImpl->m_referencesExpected;
          continue; // rebuilt by the block references as they are read
        }
        if (type == KaDb::kFileFiler && xref)
          pImpl->m_references.push_back(KaDbObjectId());
        else if (type == KaDb::kUndoFiler || !id.isErased())
          pImpl->m_references.push_back(id);
      }
    }
    pImpl->m_layoutId = pFiler->rdHardPointerId();
    pImpl->m_comments = pFiler->rdString();
    readPreview(pFiler, pImpl->m_preview);
    if (version > KaDb::kDHL_2004)
    {
      pImpl->m_insertUnits = pFiler->rdInt16();
      pImpl->m_explodable = pFiler->rdBool() ? 1 : 0;
      pImpl->m_blockScaling = static_cast<KaUInt8>(pFiler->rdInt8());
    }
  }
  // Here "*U12" is split into plain name and index as in dxfInFields. A space name stored without
  // a digit only loses a wrongly set anonymous flag.
  if (type == KaDb::kFileFiler)
  {
    const KaString& stored = pImpl->m_name;
    if (stored.getLength() > 2 && stored.c_str()[0] == L'*')
    {
      const wchar_t last = stored.c_str()[stored.getLength() - 1];
      if (last >= L'0' && last <= L'9')
        pImpl->setNameFromDXF(stored, version);
      else if (pImpl->isFlagSet(Impl::kAnonymous) &&
               (sameNoCase(stored, L"*Model_Space") || sameNoCase(stored, L"*Paper_Space")))
        pImpl->setFlag(Impl::kAnonymous, false);
    }
  }
  // The entity list may have changed under the sortents table, so its lookup is rebuilt at the
  // next use.
  if (type == KaDb::kUndoFiler)
    pImpl->setFlags(Impl::kSortentsNeedUpdate, Impl::kSortentsNeedUpdate);
  return eOk;
}

void KaDbBlockTableRecord::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  KaDbSymbolTableRecord::dwgOutFields(pFiler);
  const Impl* pImpl = Impl::getImpl(this);
  const KaDb::FilerType type = pFiler->filerType();
  const KaDb::DwgVersion version = pFiler->dwgVersion();
  // The same four types for which dwgInFields reads no indexed name.
  if (type != KaDb::kFileFiler && type != KaDb::kIdXlateFiler && type != KaDb::kDeepCloneFiler &&
      type != KaDb::kWblockCloneFiler)
    pFiler->wrString(pImpl->m_nameWithIndex);
  pFiler->wrBool(pImpl->isFlagSet(Impl::kAnonymous));
  pFiler->wrBool(pImpl->isFlagSet(Impl::kHasAttributes));
  pFiler->wrBool(pImpl->isFlagSet(Impl::kXref));
  pFiler->wrBool(pImpl->isFlagSet(Impl::kOverlaid));
  if (version > KaDb::kDHL_R14)
    pFiler->wrBool(pImpl->getFlags(Impl::kXrefUnloaded) != 0);
  pFiler->wrHardOwnershipId(pImpl->m_blockBeginId);
  const bool xref = pImpl->isFlagSet(Impl::kXref) || pImpl->isFlagSet(Impl::kOverlaid);
  if (!xref)
  {
    if (type == KaDb::kFileFiler && version <= KaDb::kDHL_2000)
    {
      // The linked form: the first and last live entity; each entity carries its own links.
      pImpl->saveAc15List(pFiler);
    }
    else
      pImpl->dwgOutList(pFiler);
  }
  else if (type == KaDb::kCopyFiler)
  {
    if (pImpl->isFlagSet(Impl::kResolved))
    {
      // The drawing is registered before its address is written; takeOver accepts only addresses
      // it finds under this filer.
      handOver(pFiler, pImpl->m_pXrefDatabase);
      pFiler->wrAddress(pImpl->m_pXrefDatabase);
    }
    pFiler->wrInt16(static_cast<KaInt16>(pImpl->m_blockFlags));
  }
  else if (type == KaDb::kPageFiler)
    pFiler->wrInt16(static_cast<KaInt16>(pImpl->m_blockFlags));
  pFiler->wrHardOwnershipId(pImpl->m_blockEndId);
  pFiler->wrPoint3d(pImpl->m_origin);
  pFiler->wrString(pImpl->m_xrefPath);
  if (version > KaDb::kDHL_R14)
  {
    // Undo gets the whole list, holes and erased inserts included, because a removal is recorded
    // by slot and must find the same places again.
    const bool all = type == KaDb::kUndoFiler;
    for (const KaDbObjectId& id : pImpl->m_references)
      if (all || isLiveStub(id))
      {
        pFiler->wrUInt8(1);
        pFiler->wrSoftPointerId(id);
      }
    for (const KaDbObjectId& id : pImpl->m_nestedXrefs)
      if (isLiveStub(id))
      {
        pFiler->wrUInt8(2);
        pFiler->wrSoftPointerId(id);
      }
    // Written even when both lists are empty, since the reader's loop has no other end.
    pFiler->wrUInt8(0);
    pFiler->wrHardPointerId(pImpl->m_layoutId);
    pFiler->wrString(pImpl->m_comments);
    // The length always goes out, and bytes only if there are some; readPreview returns at 0 in
    // the same way.
    pFiler->wrInt32(pImpl->m_preview.length());
    if (pImpl->m_preview.length() != 0)
      pFiler->wrBytes(pImpl->m_preview.getPtr(), static_cast<KaUInt32>(pImpl->m_preview.length()));
    if (version > KaDb::kDHL_2004)
    {
      pFiler->wrInt16(pImpl->m_insertUnits);
      pFiler->wrBool(pImpl->m_explodable != 0);
      pFiler->wrInt8(static_cast<KaInt8>(pImpl->m_blockScaling));
    }
  }
}

KaResult KaDbBlockTableRecord::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled(true, true);
  Impl* pImpl = Impl::getImpl(this);
  // Cleared before the read so that the first groups go to the base, and again after it, also when
  // the read failed. The old indexed name goes too, so it cannot survive beside a new plain one.
  pImpl->m_dxfInBlockData = false;
  pImpl->m_nameWithIndex = KaString();
  const KaResult res = KaDbSymbolTableRecord::dxfInFields(pFiler);
  pImpl->m_dxfInBlockData = false;
  if (res != eOk)
    return res;
  // The name as files give it: "*U12" is stored as "*U" and indexed as read.
  if (!pImpl->m_name.isEmpty())
    pImpl->setNameFromDXF(pImpl->m_name, pFiler->dwgVersion());
  if (pFiler->filerType() != KaDb::kBagFiler)
    pImpl->setDBROContent(true);
  return eOk;
}

void KaDbBlockTableRecord::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  // Calls the object level directly, past KaDbSymbolTableRecord, because both subclass markers and
  // the name are written here.
  KaDbObject::dxfOutFields(pFiler);
  pFiler->wrSubclassMarker(L"AcDbSymbolTableRecord");
  pFiler->wrSubclassMarker(L"AcDbBlockTableRecord");
  const Impl* pImpl = Impl::getImpl(this);
  // An empty name is refused before group 2 goes out; the indexed form is written because
  // anonymous blocks differ only by index.
  if (pImpl->m_nameWithIndex.isEmpty())
    throw KaError(eInvalidSymbolTableName, KaString(L"empty name of a AcDbBlockTableRecord"));
  pFiler->wrString(2, pImpl->m_nameWithIndex);
  // For R14 and older the record ends after its name.
  if (pFiler->dwgVersion() <= KaDb::kDHL_R14)
    return;
  if (pFiler->filerType() == KaDb::kBagFiler)
    pFiler->wrObjectId(360, pImpl->m_blockBeginId);
  pFiler->wrObjectId(340, pImpl->m_layoutId);
  const KaBinaryData& preview = pImpl->m_preview;
  const int size = static_cast<int>(preview.length());
  // Chunks hold at most 127 bytes: a preview of 300 goes out as 127, 127 and 46, and dxfReadData
  // joins them again.
  for (int at = 0; at < size; at += 127)
    pFiler->wrBinaryChunk(310, preview.getPtr() + at, static_cast<KaUInt32>(std::min(127, size - at)));
  // Null entries (inserts that left the block) and erased inserts are not written, as in DWG.
  if (std::any_of(pImpl->m_references.begin(), pImpl->m_references.end(), isLiveStub))
  {
    pFiler->wrString(102, L"{BLKREFS");
    for (const KaDbObjectId& id : pImpl->m_references)
      if (isLiveStub(id))
        pFiler->wrObjectId(331, id);
    for (const KaDbObjectId& id : pImpl->m_nestedXrefs)
      pFiler->wrObjectId(332, id);
    pFiler->wrString(102, L"}");
  }
  if (pFiler->dwgVersion() > KaDb::kDHL_2004)
  {
    pFiler->wrInt16(70, pImpl->m_insertUnits);
    pFiler->wrUInt8(280, pImpl->m_explodable);
    pFiler->wrUInt8(281, pImpl->m_blockScaling);
  }
}

void KaDbBlockTableRecord::dxfOutFields_R12(KaDbDxfFiler*) const
{
  assertReadEnabled();
}

// Takes an entity out of a block that is not in a drawing, by pointer. A block that has an id is
// refused with false, as are null arguments.
bool kadbRemoveNDBROEntity(KaDbBlockTableRecord* pRecord, KaDbObject* pEntity)
{
  if (!pRecord || !pEntity || !pRecord->objectId().isNull())
    return false;
  return KaDbBlockTableRecordImpl::getImpl(pRecord)->remove(pEntity);
}
