/*
 * Keeps a table's record ids in stored order in m_items and finds them by name through m_index,
 * which holds positions in m_items rather than ids. Searches by name pass through lowerBound,
 * which sorts the index first if m_sorted is false; findRecord builds on it to step over erased
 * records and to report where a new name belongs. Because positions must stay valid, a removed
 * record leaves a null id in its slot instead of shortening the list. Names are read from the
 * records, so a name changed without moving its entry must be followed by needSorting. Audit and
 * DXF reading use the same two lists to drop, merge or rename conflicting records.
 */
#include "KaDbSymbolTableImpl.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableRecord.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaDbSymUtil.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectNames.h"
#include "KaDbOpenObject.h"
#include "KaDbStub.h"
#include "KaError_DuplicateRecordName.h"
#include "KaMutexAutoLockId.h"

#include <algorithm>
#include <unordered_set>

namespace
{
// The text comes from the host application's messages when the database has one, otherwise from
// the fallback format, so an audit can report even without a database. An empty arg selects the
// host call that takes no argument.
KaString messageText(KaDbDatabase* pDb, unsigned code, const wchar_t* fallback, const KaString& arg = KaString())
{
  KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  if (pHost)
    return arg.isEmpty() ? pHost->formatMessage(code) : pHost->formatMessage(code, arg.c_str());
  return KaString().format(fallback, arg.c_str());
}

// Strictly less, as std::stable_sort requires: names differing only in case compare false both
// ways and so count as equal.
bool lessNoCase(const KaString& a, const KaString& b)
{
  return a.iCompare(b.c_str()) < 0;
}
} // namespace

KaDbSymbolTableImpl::KaDbSymbolTableImpl() = default;
KaDbSymbolTableImpl::~KaDbSymbolTableImpl() = default;

// The cast is unchecked; it holds because the table's constructor accepts no other kind of
// implementation object.
KaDbSymbolTableImpl* KaDbSymbolTableImpl::getImpl(const KaDbSymbolTable* pTable)
{
  return static_cast<KaDbSymbolTableImpl*>(KaDbObjectImpl::getImpl(pTable));
}

void KaDbSymbolTableImpl::needSorting(KaDbSymbolTable* pTable)
{
  if (pTable)
    getImpl(pTable)->needSorting();
}

bool KaDbSymbolTableImpl::isValidRecordClass(const KaRxClass* pClass) const
{
  return pClass && pClass->isDerivedFrom(KaDbSymbolTableRecord::desc());
}

KaString KaDbSymbolTableImpl::nameAt(std::size_t indexEntry) const
{
  return KaDbSymUtil::getSymbolName(m_items[m_index[indexEntry]]);
}

int KaDbSymbolTableImpl::compareNameAt(std::size_t indexEntry, const wchar_t* name) const
{
  // Each search compares a few records: one read in place is not copied.
  if (const KaString* pName = KaDbSymUtil::residentSymbolName(m_items[m_index[indexEntry]]))
    return pName->iCompare(name);
  return nameAt(indexEntry).iCompare(name);
}

// A null id counts as erased, so a search passes over index entries whose slot has been emptied,
// as removeDependentRecords does.
bool KaDbSymbolTableImpl::isErasedAt(std::size_t indexEntry) const
{
  const KaDbObjectId& id = m_items[m_index[indexEntry]];
  if (id.isNull())
    return true;
  if (!kaResidentObject(id))
    (void)id.openObject(KaDb::kForRead, true); // loads a record not yet read
  return id.isErased();
}

void KaDbSymbolTableImpl::sort()
{
  if (m_sorted)
    return;
  // Several threads may search one table: the flag is tested again under the table's lock.
  KaMutexAutoLockId lock(static_cast<KaDbStub*>(m_id), database());
  if (m_sorted)
    return;
  // The names are read once per indexed record before sorting, so the comparisons open no records.
  // The array is as long as m_items because it is addressed by stored position; slots of positions
  // not indexed stay empty.
  std::vector<KaString> names(m_items.size());
  for (KaUInt32 position : m_index)
    names[position] = KaDbSymUtil::getSymbolName(m_items[position]);
  // A stable sort keeps records of equal name in the order their entries already had, which after
  // bulk appends is the stored order.
  std::stable_sort(m_index.begin(), m_index.end(),
                   [&](KaUInt32 a, KaUInt32 b) { return lessNoCase(names[a], names[b]); });
  // Set last: the first test above reads the flag without the lock, so a thread that sees true
  // must find the index already in order.
  m_sorted = true;
}

// Binary search for the first of possibly several equal names. With A, C, E and the name C: mid 1
// compares 0, so hi becomes 1; mid 0 is less, so lo becomes 1; the result is 1 with comparison 0.
std::size_t KaDbSymbolTableImpl::lowerBound(const wchar_t* name, int* pComparison) const
{
  // Sorting is put off until a search needs it, and searches are const, hence the cast.
  const_cast<KaDbSymbolTableImpl*>(this)->sort();
  std::size_t lo = 0;
  std::size_t hi = m_index.size();
  // Stays positive when no entry is at or after the name, so findRecord reads it as not found.
  int atHi = 2;
  while (lo < hi)
  {
    const std::size_t mid = lo + (hi - lo) / 2;
    const int comparison = compareNameAt(mid, name);
    if (comparison < 0)
      lo = mid + 1;
    else
    {
      hi = mid;
      atHi = comparison;
    }
  }
  // An entry found is the last the search narrowed to from above: its comparison is at hand.
  if (pComparison)
    *pComparison = atHi;
  return lo;
}

// Erased records keep their index entries, so one name can have a run of entries. The run is
// walked for its first live record; compareNameAt is skipped for the first entry, whose match
// lowerBound has already established.
bool KaDbSymbolTableImpl::findRecord(const wchar_t* name, std::size_t& position, bool getErased) const
{
  if (m_index.empty())
  {
    position = 0;
    return false;
  }
  int comparison = 0;
  std::size_t at = lowerBound(name, &comparison);
  if (at >= m_index.size() || comparison > 0)
  {
    position = at;
    return false;
  }
  const std::size_t first = at;
  for (; at < m_index.size() && (at == first || compareNameAt(at, name) == 0); ++at)
    if (!isErasedAt(at))
    {
      position = at;
      return true;
    }
  // Without a live match, position is either the start of the erased run, for callers that want an
  // erased record, or just past it, where a new record of that name keeps the index sorted.
  position = getErased ? first : at;
  return getErased;
}

KaDbObjectId KaDbSymbolTableImpl::getRecordAt(const wchar_t* name, bool getErased) const
{
  std::size_t position = 0;
  if (!findRecord(name, position, getErased))
    return KaDbObjectId();
  return m_items[m_index[position]];
}

// The result can be null, since a stored position may be a hole.
KaDbObjectId KaDbSymbolTableImpl::getByIndex(int index) const
{
  if (index < 0 || static_cast<std::size_t>(index) >= m_items.size())
    throw KaError_InvalidIndex();
  return m_items[static_cast<std::size_t>(index)];
}

// A linear walk over the index, not a search by name, so it needs no sorting and works whatever
// the record is called. It also finds erased records that are still indexed.
int KaDbSymbolTableImpl::getIndexById(const KaDbObjectId& id) const
{
  for (KaUInt32 position : m_index)
    if (m_items[position] == id)
      return static_cast<int>(position);
  return -1;
}

KaString KaDbSymbolTableImpl::getNameByIndex(int index) const
{
  return KaDbSymUtil::getSymbolName(getByIndex(index));
}

int KaDbSymbolTableImpl::getIndexByName(const KaString& name) const
{
  std::size_t position = 0;
  // findRecord gives a place in the index; m_index turns it into the stored position.
  return findRecord(name, position, false) ? static_cast<int>(m_index[position]) : -1;
}

// Call it while the record still carries its old name, because the entry is looked up by reading
// names from the records. For example, with A, B, C, renaming B to D takes out entry 1, finds
// insertion point 2 in A, C, and gives A, C, D.
KaResult KaDbSymbolTableImpl::resetRecordName(const KaString& oldName, const KaString& newName, const KaDbObjectId& id)
{
  if (m_index.empty())
    return eKeyNotFound;
  std::size_t at = lowerBound(oldName);
  // Several records, erased ones among them, may share the old name, so the run is walked until
  // the id matches.
  for (; at < m_index.size() && nameAt(at).iCompare(oldName.c_str()) == 0; ++at)
    if (m_items[m_index[at]] == id)
      break;
  if (at >= m_index.size() || m_items[m_index[at]] != id)
    return eKeyNotFound;
  const KaUInt32 item = m_index[at];
  // Taken out before the new name is searched, so the record cannot collide with itself, as when
  // only the case of its name changes.
  m_index.erase(m_index.begin() + static_cast<std::ptrdiff_t>(at));
  const bool erased = id.isErased();
  std::size_t position = 0;
  // An erased record may take a name already in use, so only a live one is refused. Either way,
  // position is a place that keeps the index in order.
  if (findRecord(newName, position, erased) && !erased)
  {
    m_index.insert(m_index.begin() + static_cast<std::ptrdiff_t>(at), item);
    return eDuplicateRecordName;
  }
  m_index.insert(m_index.begin() + static_cast<std::ptrdiff_t>(position), item);
  // The record gets its new name only after its entry has moved, so a refused rename leaves it
  // untouched. It is opened even if erased, because its name must agree with its place in the
  // index.
  if (KaDbObjectPtr pRecord = id.openObject(KaDb::kForWrite, true); !pRecord.isNull())
    if (auto* pImpl = dynamic_cast<KaDbSymbolTableRecordImpl*>(KaDbObjectImpl::getImpl(pRecord.get())))
      pImpl->setKeyName(newName);
  return eOk;
}

void KaDbSymbolTableImpl::makeRecordFirst(const KaDbObjectId& id)
{
  auto it = std::find_if(m_index.begin(), m_index.end(), [&](KaUInt32 p) { return m_items[p] == id; });
  if (it == m_index.end())
    return;
  // Only the two slots trade places. With the record at stored position 3, the entry pointing to 0
  // now points to 3 and the record's own entry to 0, and then the ids are swapped to match. Both
  // steps are needed, or names would lead to the wrong records.
  const KaUInt32 old = *it;
  for (KaUInt32& p : m_index)
    if (p == 0)
      p = old;
  *it = 0;
  std::swap(m_items[0], m_items[old]);
  m_sorted = false;
}

void KaDbSymbolTableImpl::removeRecord(KaDbSymbolTable* pTable, const KaDbObjectId& id)
{
  KaDbSymbolTableImpl* pImpl = getImpl(pTable);
  for (std::size_t i = 0; i < pImpl->m_items.size(); ++i)
    if (pImpl->m_items[i] == id)
    {
      // The slot is emptied, not erased from the vector, so the other positions held in m_index
      // stay right. Taking out one entry keeps the rest in order, so no new sort is needed.
      pImpl->m_items[i] = KaDbObjectId();
      pImpl->m_index.erase(std::remove(pImpl->m_index.begin(), pImpl->m_index.end(), static_cast<KaUInt32>(i)),
                           pImpl->m_index.end());
    }
}

void KaDbSymbolTableImpl::removeDependentRecords(const KaDbObjectId& tableId, KaDbDatabase* pXrefDb)
{
  KaDbSymbolTablePtr pTable = KaDbSymbolTable::cast(tableId.safeOpenObject(KaDb::kForWrite).get());
  if (pTable.isNull())
    throw KaError(eNotThatKindOfClass);
  KaDbSymbolTableImpl* pImpl = getImpl(pTable.get());
  for (KaDbObjectId& id : pImpl->m_items)
    if (!id.isNull() && id.database() == pXrefDb)
      id = KaDbObjectId();
  // The emptied slots keep their index entries but no longer have the names they were sorted by,
  // so the order has to be rebuilt before the next search.
  pImpl->m_sorted = false;
}

KaDbObjectId KaDbSymbolTableImpl::adoptRecord(KaDbSymbolTable* pTable, KaDbDatabase* pDb,
                                              KaDbSymbolTableRecord* pRecord)
{
  KaDbObjectId id = pRecord->objectId();
  if (id.isNull())
    id = pDb->addKaDbObject(pRecord, pTable->objectId());
  else
    pRecord->setOwnerId(pTable->objectId());
  return id;
}

void KaDbSymbolTableImpl::pushBack(const KaDbObjectId& id)
{
  m_items.push_back(id);
  if (id.isNull())
    return;
  m_index.push_back(static_cast<KaUInt32>(m_items.size() - 1));
  // A single entry is sorted by itself; with more, the new one sits at the end whatever its name.
  m_sorted = m_index.size() == 1;
}

// m_sorted is left alone, so position must come from findRecord for this record's name, with no
// change to the index in between. A position past the end is taken as the end.
void KaDbSymbolTableImpl::insert(const KaDbObjectId& id, std::size_t position)
{
  m_items.push_back(id);
  m_index.insert(m_index.begin() + static_cast<std::ptrdiff_t>(std::min(position, m_index.size())),
                 static_cast<KaUInt32>(m_items.size() - 1));
}

void KaDbSymbolTableImpl::clear()
{
  m_items.clear();
  m_index.clear();
  m_sorted = true;
}

void KaDbSymbolTableImpl::reserve(std::size_t n)
{
  m_items.reserve(n);
  m_index.reserve(n);
}

// Only holes at the end can go, since dropping one in the middle would shift the positions after
// it: a, null, b, null becomes a, null, b.
void KaDbSymbolTableImpl::dropTrailingHoles()
{
  while (!m_items.empty() && m_items.back().isNull())
    m_items.pop_back();
}

// Records belonging to another database are left out, although their ids may be stored here.
void KaDbSymbolTableImpl::ownedIds(KaDbObjectIdArray& owned) const
{
  KaDbObjectImpl::ownedIds(owned);
  for (const KaDbObjectId& id : m_items)
    if (!id.isNull() && !id.isErased() && id.database() == database())
      owned.append(id);
}

bool KaDbSymbolTableImpl::isWrittenToDxf(const KaDbObjectId& id, bool visRetain) const
{
  if (id.isNull() || id.isErased() || id.database() != database())
    return false;
  KaDbSymbolTableRecordPtr pRecord = KaDbSymbolTableRecord::cast(id.openObject(KaDb::kForRead).get());
  if (pRecord.isNull())
    return false;
  // Dependent records are left out unless visRetain is set, and the flag is in the record itself,
  // so it has to be opened.
  return visRetain || !KaDbSymbolTableRecordImpl::getImpl(pRecord.get())->isFlagSet(KaDbSymbolTableRecordImpl::kDependent);
}

std::vector<KaDbObjectId> KaDbSymbolTableImpl::dxfRecordIds(const KaDbFiler*, bool visRetain) const
{
  std::vector<KaDbObjectId> ids;
  for (const KaDbObjectId& id : m_items)
    if (isWrittenToDxf(id, visRetain))
      ids.push_back(id);
  return ids;
}

// Uses the same test as dxfRecordIds, so for the same flag the count equals the length of that
// default list.
int KaDbSymbolTableImpl::getOwnRecordsNumber(bool includeXrefDependent) const
{
  int count = 0;
  for (const KaDbObjectId& id : m_items)
    if (isWrittenToDxf(id, includeXrefDependent))
      ++count;
  return count;
}

void KaDbSymbolTableImpl::truncateXRefName(std::vector<KaDbObjectId>& ids) const
{
  for (const KaDbObjectId& id : m_items)
  {
    if (id.isNull() || id.isErased())
      continue;
    KaDbSymbolTableRecordPtr pRecord = KaDbSymbolTableRecord::cast(id.openObject(KaDb::kForRead).get());
    if (!pRecord.isNull())
      KaDbSymbolTableRecordImpl::getImpl(pRecord.get())->truncateXRefName(ids);
  }
}

bool KaDbSymbolTableImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  return KaDbObjectImpl::decomposeObject(pObject, saveType, version);
}

void KaDbSymbolTableImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  // Each record takes back its own part when the drawing's objects are composed one by one.
  KaDbObjectImpl::composeForLoad(pObject, saveType, version);
}

bool KaDbSymbolTableImpl::addRecordFromDxf(KaDbSymbolTable* pTable, KaDbSymbolTableRecord* pRecord,
                                           KaDb::DwgVersion version, KaDbAuditInfo* pAudit)
{
  // Declared outside the try block because the handlers only choose the text; the report is made
  // once, after them.
  KaString text;
  try
  {
    pTable->add(pRecord);
    return true;
  }
  catch (const KaError_DuplicateRecordName& e)
  {
    const KaString name = KaDbSymbolTableRecordImpl::getImpl(pRecord)->getName();
    if (version <= KaDb::kDHL_R12)
    {
      // R12 files name a record again to change it: the later data holds.
      KaDbObjectPtr pExisting = e.existingRecordId().openObject(KaDb::kForWrite);
      if (!pExisting.isNull())
        pExisting->copyFrom(pRecord);
      // A record that already has an id belongs to a database, so once its data is copied it is
      // erased rather than left as a second record.
      if (!pRecord->objectId().isNull())
        pRecord->erase();
      return false;
    }
    text = messageText(pTable->database(), 688, L"Duplicate record name \"%ls\"", name);
  }
  catch (const KaError& e)
  {
    // An empty name only costs this record; other errors go on to the caller and stop the read.
    if (e.code() != eEmptyRecordName)
      throw;
    text = messageText(pTable->database(), 685, L"Record name is empty");
  }
  KaDbHostAppServices* pHost = pTable->database() ? pTable->database()->appServices() : nullptr;
  if (pAudit)
  {
    pAudit->errorsFound(1);
    // Leaving the record out is itself the fix, so both counts rise together.
    pAudit->errorsFixed(1);
    pAudit->printError(pRecord, text, messageText(pTable->database(), 563, L"Invalid"), KaString(L"Ignored"));
  }
  else if (pHost)
    pHost->warning(kaDbGetWarningName(pRecord->objectId()) + L": " + text + L" - Ignored");
  return false;
}

// Works in two passes: the first finds repeated ids and objects of the wrong class, the second
// finds live records sharing a name. Without fixErrors the findings are reported and counted, but
// neither pass drops an entry or renames a duplicate.
void KaDbSymbolTableImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbObjectImpl::audit(pAudit);
  if (!pAudit)
    return;
  KaDbObjectPtr pTable = m_id.openObject(KaDb::kForRead);
  if (pTable.isNull())
    return;
  const bool fix = pAudit->fixErrors();
  KaDbDatabase* pDb = database();
  const KaString invalid = messageText(pDb, 563, L"Invalid");
  const KaString removed = messageText(pDb, 582, L"Removed");
  int found = 0;
  std::unordered_set<KaDbStub*> visited;
  std::vector<std::size_t> drop;
  for (std::size_t j = 0; j < m_items.size(); ++j)
  {
    const KaDbObjectId id = m_items[j];
    if (id.isNull() || id.isErased())
      continue;
    // The first slot holding an id keeps it; later slots with the same id are dropped.
    if (!visited.insert(static_cast<KaDbStub*>(id)).second)
    {
      pAudit->printError(pTable.get(), messageText(pDb, 759, L"Multiple entries of reference %ls", id.getHandle().ascii()),
                         invalid, removed);
      ++found;
      drop.push_back(j);
      continue;
    }
    KaDbObjectPtr pObject = id.openObject(KaDb::kForRead);
    KaDbSymbolTableRecordPtr pRecord = KaDbSymbolTableRecord::cast(pObject.get());
    if (pObject.isNull() || !isValidRecordClass(pObject->isA()))
    {
      pAudit->printError(pTable.get(),
                         messageText(pDb, 757, L"Entry object %ls",
                                     pObject.isNull() ? id.getHandle().ascii() : kaDbGetObjectName(pObject.get())),
                         invalid, removed);
      ++found;
      drop.push_back(j);
    }
    if (!pRecord.isNull())
    {
      KaDbSymbolTableRecordImpl* pRecordImpl = KaDbSymbolTableRecordImpl::getImpl(pRecord.get());
      pRecordImpl->verifyXrefDependence(pAudit);
      pRecordImpl->verifyName(pAudit);
    }
  }
  if (fix)
  {
    // Dropping waits until the scan is over and empties slots instead of removing them, so the
    // positions collected in drop stay valid throughout.
    for (std::size_t j : drop)
    {
      m_items[j] = KaDbObjectId();
      m_index.erase(std::remove(m_index.begin(), m_index.end(), static_cast<KaUInt32>(j)), m_index.end());
    }
    if (found)
      m_sorted = false;
  }
  // Live names are unique: of two records with one name the later one added takes a generated name.
  int duplicates = 0;
  // Puts equal names side by side, so comparing each record with the start of the current run is
  // enough to find duplicates.
  sort();
  KaString previous;
  // A value equal to the index size means no run has started yet, so the first record is not
  // compared with the empty previous name.
  std::size_t runStart = m_index.size();
  for (std::size_t k = 0; k < m_index.size(); ++k)
  {
    const KaDbObjectId id = m_items[m_index[k]];
    KaDbSymbolTableRecordPtr pRecord = KaDbSymbolTableRecord::cast(id.openObject(KaDb::kForRead).get());
    if (pRecord.isNull() || !needNameUnicity(pRecord.get()))
      continue;
    const KaString name = KaDbSymbolTableRecordImpl::getImpl(pRecord.get())->getName();
    // Names that start with an asterisk may repeat, and empty names are not treated as duplicates
    // of each other.
    const bool duplicate = runStart < m_index.size() && !name.isEmpty() && name[0] != L'*' &&
                           name.iCompare(previous.c_str()) == 0;
    if (!duplicate)
    {
      previous = name;
      runStart = k;
      continue;
    }
    KaDbSymbolTableRecordPtr pRenamed = pRecord;
    // Index order within a run need not be stored order. If one name is at stored positions 5 and
    // then 2, the record at 5 is renamed and the one at 2 becomes the start of the run, so a third
    // at 7 is compared with 2 and renamed.
    if (m_index[k] < m_index[runStart])
    {
      pRenamed = KaDbSymbolTableRecord::cast(m_items[m_index[runStart]].openObject(KaDb::kForRead).get());
      runStart = k;
    }
    if (pRenamed.isNull())
      continue;
    const KaString newName = kaDbGenerateName(pRenamed->objectId(), pDb ? pDb->appServices() : nullptr);
    pAudit->printError(pRenamed.get(),
                       messageText(pDb, 688, L"Duplicate record name \"%ls\"",
                                   KaDbSymbolTableRecordImpl::getImpl(pRenamed.get())->getName()),
                       invalid, newName);
    ++duplicates;
    if (fix)
    {
      // The record was opened for reading only, so it must be raised to write access before its
      // name changes.
      pRenamed->upgradeOpen();
      pRenamed->assertWriteEnabled();
      KaDbSymbolTableRecordImpl::getImpl(pRenamed.get())->setKeyName(newName);
      // Only the flag is cleared here: sorting now would reorder m_index under the loop, so it is
      // left to the next search.
      m_sorted = false;
    }
  }
  found += duplicates;
  if (found)
  {
    pAudit->errorsFound(found);
    if (fix)
      pAudit->errorsFixed(found);
  }
}

// Appended in the order of the renames, which is what lets renamedBySave prefer the latest by
// walking backwards.
void KaDbSymbolTableImpl::noteRenamedBySave(const KaString& oldName, const KaDbObjectId& id)
{
  m_renamedBySave.emplace_back(oldName, id);
}

KaDbObjectId KaDbSymbolTableImpl::renamedBySave(const KaString& oldName) const
{
  // The latest rename first: a record renamed twice is found by either name.
  for (auto it = m_renamedBySave.rbegin(); it != m_renamedBySave.rend(); ++it)
    if (it->first.iCompare(oldName.c_str()) == 0 && !it->second.isErased())
      return it->second;
  return KaDbObjectId();
}
