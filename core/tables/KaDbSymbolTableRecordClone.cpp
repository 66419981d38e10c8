// A cloned record joining the table of its destination: names mangled, kept or replaced by the rule of
// the clone; records of external references merged and bound.
#include "KaDbSymbolTableRecord.h"

#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbIdMapping.h"
#include "KaDbObjectNames.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableImpl.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaError_DuplicateRecordName.h"

#include <cwchar>

namespace
{
using Impl = KaDbSymbolTableRecordImpl;

// The "$n$" text a counter gives.
KaString counterText(int counter)
{
  // The longest int takes 11 characters, so with two dollar signs and the terminator 14 of the 32
  // are used.
  wchar_t text[32];
  std::swprintf(text, 32, L"$%d$", counter);
  return KaString(text);
}

// The record leaves the table it was meant for: the destination database owns it until it goes.
void dropRecord(KaDbSymbolTableRecord* pRecord, KaDbIdMapping& mapping)
{
  KaDbDatabase* pDest = mapping.destDb();
  if (!pDest)
    throw KaError(eNoDatabase);
  pRecord->setOwnerId(pDest->objectId());
}

void hostWarning(KaDbIdMapping& mapping, KaResult code, const KaDbObjectId& key)
{
  // The warning goes to the services of the source database, not the destination; without them it
  // is dropped.
  KaDbDatabase* pOrig = mapping.origDb();
  if (pOrig && pOrig->appServices())
    pOrig->appServices()->warning(code, key);
}
} // namespace

// Adds the record and settles a name clash by the cloning rule. True means that the caller is
// finished: the record was added, or an existing nameless record stands in for it. False covers a
// replaced or kept record and one of the wrong class, where the pair is already settled, and also
// a clash under the two mangling rules, where the pair is untouched and the caller is expected to
// try another name.
bool KaDbSymbolTableRecordImpl::appendRecordToTable(KaDbIdPair& pair, KaDbSymbolTable* pTable, KaDbIdMapping& mapping,
                                        KaDbSymbolTableRecord* pRecord, KaDb::DuplicateRecordCloning drc)
{
  // The loop comes round again in one case only: an empty name was refused and a generated one has
  // been set.
  for (;;)
  {
    try
    {
      pTable->add(pRecord);
      return true;
    }
    catch (const KaError_DuplicateRecordName& error)
    {
      const KaDbObjectId existing = error.existingRecordId();
      if (drc == KaDb::kDrcReplace)
      {
        // The source is mapped to the existing id, then the clone swaps ids with the existing
        // record. References already made to that id thus lead to the clone.
        pair.setValue(existing);
        mapping.assign(pair);
        pRecord->swapIdWith(existing, false, false);
        return false;
      }
      if (drc == KaDb::kDrcXrefMangleName || drc == KaDb::kDrcMangleName)
        return false;
      // The remaining rules keep the existing record. The source is mapped to it as not cloned,
      // and the mapping is stored before the record's entities are dealt with, since that step is
      // given the same pair and mapping.
      pair.setValue(existing);
      pair.setIsCloned(false);
      mapping.assign(pair);
      dropRecord(pRecord, mapping);
      Impl::getImpl(pRecord)->mapEntitiesOfKeptRecord(pair, mapping, pRecord);
      return false;
    }
    catch (const KaError& error)
    {
      if (error.code() == eNotThatKindOfClass)
      {
        // A record that the table does not accept is left out: its source maps to null, so the
        // copy goes on without it.
        hostWarning(mapping, eNotThatKindOfClass, pair.key());
        pair.setValue(KaDbObjectId());
        pair.setIsCloned(false);
        mapping.assign(pair);
        dropRecord(pRecord, mapping);
        return false;
      }
      if (error.code() != eEmptyRecordName)
        throw;
      hostWarning(mapping, eEmptyRecordName, pair.key());
      // A nameless record already in the table is used in place of this one. Otherwise a name is
      // generated and the add is tried again.
      const KaDbObjectId found = pTable->getAt(L"");
      if (!found.isNull())
      {
        pair.setValue(found);
        pair.setIsCloned(false);
        mapping.assign(pair);
        dropRecord(pRecord, mapping);
        return true;
      }
      pRecord->setOwnerId(KaDbObjectId());
      KaDbDatabase* pDest = mapping.destDb();
      KaDbHostAppServices* pServices = pDest ? pDest->appServices() : nullptr;
      // The name is generated from the clone's own id, or from the source's id while the clone has
      // none. A merge uses the source's id in either case and adds "_XREF".
      const KaDbObjectId named = pRecord->objectId().isNull() ? pair.key() : pRecord->objectId();
      KaString name = kaDbGenerateName(mapping.deepCloneContext() == KaDb::kDcSymTableMerge ? pair.key() : named, pServices);
      if (mapping.deepCloneContext() == KaDb::kDcSymTableMerge)
        name += L"_XREF";
      Impl::getImpl(pRecord)->setKeyName(name);
      // and the table is asked again with the new name
    }
  }
}

// Adds a record that comes from an external reference, in the way the clone context asks: a merge
// prefixes the name and marks the record as dependent, an insert keeps the name, and a bind puts a
// counter into it.
static void appendXrefRecord(KaDbIdPair& pair, KaDbSymbolTable* pTable, KaDbIdMapping& mapping,
                             KaDbSymbolTableRecord* pRecord)
{
  Impl* pImpl = Impl::getImpl(pRecord);
  const KaDbObjectId xrefBlock = mapping.insertingXrefBlockId();
  KaString xrefName;
  // The block is opened even when erased, since only its name is wanted; if it does not open, the
  // prefix is empty.
  if (KaDbSymbolTableRecordPtr pBlock = KaDbSymbolTableRecord::cast(xrefBlock.openObject(KaDb::kForRead, true).get()); !pBlock.isNull())
    xrefName = pBlock->getName();
  switch (mapping.deepCloneContext())
  {
  case KaDb::kDcSymTableMerge:
    // This sets the block id and the dependent flag together. It has to come before
    // mergeXrefTable, which marks only dependent records as resolved.
    pImpl->setXrefBlockId(xrefBlock, pRecord);
    pImpl->mangleName(KaDb::kDcSymTableMerge, KaDb::kDrcXrefMangleName, pImpl->getName(), 0, xrefName);
    pImpl->mergeXrefTable(pair, pTable, mapping, pRecord);
    break;
  case KaDb::kDcXrefInsert:
    Impl::appendRecordToTable(pair, pTable, mapping, pRecord, mapping.duplicateRecordCloning());
    break;
  case KaDb::kDcXrefBind:
  {
    // Each try starts again from this name, because mangleName overwrites the record's own. With
    // the block PLAN and the record WALL the tries are PLAN$0$WALL, PLAN$1$WALL and so on.
    const KaString asCloned = pImpl->getName();
    for (int n = 0;; ++n)
    {
      const bool mangled = pImpl->mangleName(KaDb::kDcXrefBind, KaDb::kDrcXrefMangleName, asCloned, n, xrefName);
      const KaDb::DuplicateRecordCloning drc = mangled ? mapping.duplicateRecordCloning() : KaDb::kDrcIgnore;
      if (Impl::appendRecordToTable(pair, pTable, mapping, pRecord, drc) || !mangled)
        break;
    }
    break;
  }
  default:
    break;
  }
}

void KaDbSymbolTableRecord::appendToOwner(KaDbIdPair& pair, KaDbObject* pOwner, KaDbIdMapping& mapping)
{
  KaDbSymbolTable* pTable = KaDbSymbolTable::cast(pOwner);
  if (!pTable)
  {
    KaDbObject::appendToOwner(pair, pOwner, mapping);
    return;
  }
  assertWriteEnabled(false, false);
  // While an external reference is being inserted its own naming applies, ahead of the general
  // cloning rules below.
  if (!mapping.insertingXrefBlockId().isNull())
  {
    appendXrefRecord(pair, pTable, mapping, this);
    return;
  }
  Impl* pImpl = Impl::getImpl(this);
  const KaDb::DuplicateRecordCloning drc = mapping.duplicateRecordCloning();
  if (drc == KaDb::kDrcMangleName)
  {
    // No prefix is given here, so WALL becomes $0$WALL on the first try, even if WALL itself is
    // free, and $1$WALL after a clash.
    const KaString asCloned = pImpl->getName();
    for (int n = 0;; ++n)
    {
      const bool mangled = pImpl->mangleName(mapping.deepCloneContext(), drc, asCloned, n, KaString());
      if (Impl::appendRecordToTable(pair, pTable, mapping, this, drc))
        return;
      if (!mangled)
      {
        pair.setValue(pTable->getAt(pImpl->getName()));
        mapping.assign(pair);
        dropRecord(this, mapping);
        return;
      }
    }
  }
  // The mangling is taken off once. If the plain name is already in the table, appendRecordToTable
  // keeps the existing record.
  if (drc == KaDb::kDrcUnmangleName)
    pImpl->mangleName(mapping.deepCloneContext(), drc, pImpl->getName(), 0, KaString());
  Impl::appendRecordToTable(pair, pTable, mapping, this, drc);
}

KaSmartPtr<KaDbObject> KaDbSymbolTableRecord::subWblockClone(KaDbIdMapping& mapping, KaDbObject* pOwner,
                                                             bool isPrimary) const
{
  KaDbObjectPtr pClone = KaDbObject::subWblockClone(mapping, pOwner, isPrimary);
  if (pClone.isNull() || !isPrimary)
    return pClone;
  // If the table that owns the source already has a counterpart in the mapping, the primary clone
  // is given that one as its owner; otherwise it keeps the owner the base class gave it.
  KaDbIdPair ownerPair(ownerId(), KaDbObjectId(), false);
  if (!ownerId().isNull() && mapping.compute(ownerPair) && !ownerPair.value().isNull())
    pClone->setOwnerId(ownerPair.value());
  return pClone;
}

// Writes the new name straight to m_name, with no check against a table, so a clash shows up only
// when the record is added.
bool KaDbSymbolTableRecordImpl::mangleName(KaDb::DeepCloneType context, KaDb::DuplicateRecordCloning drc,
                                           const KaString& name, int counter, const KaString& prefix)
{
  if (drc == KaDb::kDrcXrefMangleName && context == KaDb::kDcSymTableMerge)
  {
    // The prefix is not added twice: with the prefix PLAN, WALL becomes PLAN|WALL, and PLAN|WALL
    // stays as it is.
    const KaString head = prefix + L"|";
    if (m_name.find(head.c_str()) < 0)
      m_name = head + name;
    return true;
  }
  if (drc == KaDb::kDrcUnmangleName)
  {
    // Takes off a leading counter: in $0$WALL the second dollar sign is at 2, which leaves WALL. A
    // name such as PLAN$0$WALL does not start with one and keeps its counter. The text up to a
    // vertical bar goes next, so PLAN|WALL also becomes WALL.
    if (m_name.getLength() > 1 && m_name[0] == L'$')
    {
      const int second = m_name.find(L'$', 1);
      if (second > 0)
        m_name = m_name.mid(second + 1);
    }
    const int bar = m_name.getLength() > 1 ? m_name.find(L'|', 1) : -1;
    if (bar > 0)
      m_name = m_name.mid(bar + 1);
    return true;
  }
  m_name = prefix + counterText(counter) + name;
  return true;
}

void KaDbSymbolTableRecordImpl::mergeXrefTable(KaDbIdPair& pair, KaDbSymbolTable* pTable, KaDbIdMapping& mapping,
                                               KaDbSymbolTableRecord* pRecord)
{
  Impl::appendRecordToTable(pair, pTable, mapping, pRecord, mapping.duplicateRecordCloning());
  // The append may have led the source to an existing record, so the mapping is asked which one
  // counts now; the record itself is the fallback.
  KaDbIdPair done(pair.key(), KaDbObjectId(), false);
  const KaDbObjectId value = mapping.compute(done) && !done.value().isNull() ? done.value() : pRecord->objectId();
  KaDbSymbolTableRecordPtr pMerged = KaDbSymbolTableRecord::cast(value.openObject(KaDb::kForWrite).get());
  if (!pMerged.isNull() && pMerged->isDependent())
    setXrefResolved(pMerged.get(), true);
}

void KaDbSymbolTableRecordImpl::bindXrefRecord(KaDbSymbolTableRecord* pRecord, KaDbIdPair& pair, KaDbIdMapping& mapping,
                                               KaDbIdMapping& xrefMapping)
{
  const KaDbObjectId own = pRecord->objectId();
  // The record's own id is mapped to itself, unless a clash below sends it to an existing record.
  // That is why the pair goes into the second mapping at the very end.
  KaDbIdPair second(own, own, true, true, false);
  KaDbSymbolTableRecordPtr pKey = KaDbSymbolTableRecord::cast(pair.key().safeOpenObject(KaDb::kForRead).get());
  if (pKey.isNull())
    throw KaError(eNotThatKindOfClass, kaDbGetObjectName(pair.key().safeOpenObject(KaDb::kForRead).get()));
  const KaString name = pKey->getName();
  KaString xrefName;
  if (KaDbSymbolTableRecordPtr pBlock =
          KaDbSymbolTableRecord::cast(mapping.insertingXrefBlockId().openObject(KaDb::kForRead, true).get());
      !pBlock.isNull())
    xrefName = pBlock->getName();
  // Names that begin with a star are not mangled. For the others setName throws while the name is
  // taken, and the counter goes up until one is free.
  if (mapping.duplicateRecordCloning() == KaDb::kDrcXrefMangleName && (name.isEmpty() || name[0] != L'*'))
  {
    for (int n = 0;; ++n)
    {
      try
      {
        pRecord->setName(xrefName + counterText(n) + name);
        break;
      }
      catch (const KaError_DuplicateRecordName&)
      {
      }
    }
  }
  else
  {
    try
    {
      pRecord->setName(name);
    }
    catch (const KaError_DuplicateRecordName& error)
    {
      // The plain name is taken, so the existing record wins: both mappings are pointed to it
      // before this record is removed.
      pair.setValue(error.existingRecordId());
      mapping.assign(pair);
      second.setValue(error.existingRecordId());
      second.setIsCloned(false);
      // The record leaves its table, not only its owner id.
      if (KaSmartPtr<KaDbSymbolTable> pTable = ownerTable(KaDb::kForWrite); !pTable.isNull())
        KaDbSymbolTableImpl::removeRecord(pTable.get(), pRecord->objectId());
      dropRecord(pRecord, mapping);
    }
  }
  xrefMapping.assign(second);
}

void KaDbSymbolTableRecordImpl::mangleNameBar(const KaDbObjectId& tableId)
{
  KaDbSymbolTablePtr pTable = KaDbSymbolTable::cast(tableId.safeOpenObject(KaDb::kForRead).get());
  if (pTable.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"symbol table"));
  // Without a bar no counter changes the name: the table would always have it.
  if (m_name.find(L'|') < 0)
    return;
  for (int n = 0;; ++n)
  {
    // Every bar gets the same counter: PLAN|WALL gives PLAN$0$WALL, then PLAN$1$WALL if the table
    // has the first.
    KaString candidate;
    for (int i = 0; i < m_name.getLength(); ++i)
      if (m_name[i] == L'|')
        candidate += counterText(n);
      else
        candidate += m_name[i];
    if (!pTable->has(candidate))
    {
      m_name = candidate;
      break;
    }
  }
  // The name was set without telling the table, so its order has to be renewed.
  KaDbSymbolTableImpl::getImpl(pTable.get())->needSorting();
}
