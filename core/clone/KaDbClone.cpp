/*
 * Copies objects between two drawings through one id mapping, whose rows pair a source id with a
 * destination id and carry the flags cloned, primary and owner translated. The containers of the
 * source are mapped onto the destination's, and objects, dictionary entries and table records are
 * cloned against them. xlateObjects closes the work: it attaches the copies to their owners,
 * translates the ids they hold and erases the copies that found no place. An owner still in
 * another drawing is found only through the mapping, so containers have to be mapped before that
 * step.
 */
#include "KaDbClone.h"

#include "KaDbAssocNetCloneCtx.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbDictionaryWithDefault.h"
#include "KaDbIdMapping.h"
#include "KaDbIdMappingImpl.h"
#include "KaDbIdPair.h"
#include "KaDbObjectImpl.h"
#include "KaDbStub.h"
#include "KaDbStubExtFactory.h"
#include "KaDbSymbolTableAccess.h"
#include "KaDbXlateFilerImpl.h"
#include "KaIdFiler.h"
#include "KaStaticRxObject.h"
#include "KaViVezaClassTable.h"

namespace
{
bool isPresent(const KaDbObjectId& id)
{
  return !id.isNull() && !id.isErased();
}

// A container of the source stands for the destination's: nothing of it is copied.
void mapOnto(KaDbIdMapping& mapping, const KaDbObjectId& source, const KaDbObjectId& dest, bool isPrimary = true)
{
  if (source.isNull() || dest.isNull())
    return;
  // Not cloned, owner already translated: with these flags xlateOwners passes the row by and never
  // tries to append a container of the destination anywhere.
  mapping.assign(KaDbIdPair(source, dest, false, isPrimary, true));
}

KaDbObjectId namedEntry(KaDbDatabase* pDb, const wchar_t* name)
{
  // A dictionary that does not open gives a null id, which the callers' isPresent test turns down.
  KaDbDictionaryPtr pNod = KaDbDictionary::cast(pDb->getNamedObjectsDictionaryId().openObject(KaDb::kForRead).get());
  return pNod.isNull() ? KaDbObjectId() : pNod->getAt(KaString(name));
}

using DictionaryGetter = KaDbClone::DictionaryGetter;

// Rows whose destination dictionary is made when the source has one.
void mapMadeWhenMissing(KaDbIdMapping& mapping, KaDbDatabase* pSource, KaDbDatabase* pDest, DictionaryGetter get,
                        bool isPrimary = true)
{
  // The flag given to the getter tells looking from making: false only asks for the dictionary,
  // true creates it.
  const KaDbObjectId source = (pSource->*get)(false);
  if (isPresent(source))
    mapOnto(mapping, source, (pDest->*get)(true), isPrimary);
}

// Rows mapped only when both drawings have the dictionary.
void mapWhenBoth(KaDbIdMapping& mapping, KaDbDatabase* pSource, KaDbDatabase* pDest, DictionaryGetter get)
{
  const KaDbObjectId source = (pSource->*get)(false);
  const KaDbObjectId dest = (pDest->*get)(false);
  if (isPresent(source) && isPresent(dest))
    mapOnto(mapping, source, dest);
}

bool isClonedKey(const KaDbIdMapping& mapping, const KaDbObjectId& key)
{
  // The probe carries just the key; compute tells whether there is a row for it and fills in the
  // value and the flags.
  KaDbIdPair pair(key, KaDbObjectId(), false, false, false);
  return mapping.compute(pair) && pair.isCloned();
}
} // namespace

// Pairs the tables, standard records and standard dictionaries of the source with those of the
// destination; it clones no object. Without a destination it returns quietly, without a source it
// throws.
void KaDbClone::wblockCloneTables(KaDbIdMapping& mapping)
{
  KaDbDatabase* pDest = mapping.destDb();
  KaDbDatabase* pSource = mapping.origDb();
  if (!pDest)
    return;
  if (!pSource)
    throw KaError(eNoDatabase);
  // Within one drawing the containers stand for themselves, and a source database that itself has
  // a cloned row is left alone too.
  if (pSource == pDest || isClonedKey(mapping, pSource->objectId()))
    return;
  // A drawing read from an R12 file may lack tables (and has no dictionaries): what it lacks maps nothing.
  mapOnto(mapping, pSource->getLayerTableId(), pDest->getLayerTableId());
  // The standard records are asked for only when their table exists; line types and registered
  // applications below follow the same rule.
  if (!pSource->getLayerTableId().isNull())
  {
    if (isPresent(pSource->getLayerZeroId()))
      mapOnto(mapping, pSource->getLayerZeroId(), pDest->getLayerZeroId());
    // The destination's layer is made only when the source has one, and the row is not primary.
    if (const KaDbObjectId defpoints = pSource->getLayerDefpointsId(false); isPresent(defpoints))
      mapOnto(mapping, defpoints, pDest->getLayerDefpointsId(true), false);
  }
  mapOnto(mapping, pSource->getBlockTableId(), pDest->getBlockTableId());
  mapOnto(mapping, pSource->getModelSpaceId(), pDest->getModelSpaceId());
  // For kDcWblkObjects the source's paper space gets no row here, so an owner lookup on it fails
  // unless another step maps it.
  if (mapping.deepCloneContext() != KaDb::kDcWblkObjects)
    mapOnto(mapping, pSource->getPaperSpaceId(), pDest->getPaperSpaceId());
  mapOnto(mapping, pSource->getLinetypeTableId(), pDest->getLinetypeTableId());
  if (!pSource->getLinetypeTableId().isNull())
  {
    mapOnto(mapping, pSource->getLinetypeContinuousId(), pDest->getLinetypeContinuousId());
    mapOnto(mapping, pSource->getLinetypeByBlockId(), pDest->getLinetypeByBlockId());
    mapOnto(mapping, pSource->getLinetypeByLayerId(), pDest->getLinetypeByLayerId());
  }
  mapOnto(mapping, pSource->getDimStyleTableId(), pDest->getDimStyleTableId());
  mapOnto(mapping, pSource->getRegAppTableId(), pDest->getRegAppTableId());
  if (!pSource->getRegAppTableId().isNull())
    mapOnto(mapping, pSource->getRegAppAcadId(), pDest->getRegAppAcadId());
  mapOnto(mapping, pSource->getTextStyleTableId(), pDest->getTextStyleTableId());
  mapOnto(mapping, pSource->getViewTableId(), pDest->getViewTableId());
  mapOnto(mapping, pSource->getViewportTableId(), pDest->getViewportTableId());
  mapOnto(mapping, pSource->getUCSTableId(), pDest->getUCSTableId());
  mapOnto(mapping, pSource->getNamedObjectsDictionaryId(), pDest->getNamedObjectsDictionaryId());
  // The rows from here on concern dictionaries reached from the named-objects dictionary. If
  // either drawing has none, the work ends with the tables mapped.
  if (pSource->getNamedObjectsDictionaryId().isNull() || pDest->getNamedObjectsDictionaryId().isNull())
    return;
  mapMadeWhenMissing(mapping, pSource, pDest, &KaDbDatabase::getGroupDictionaryId);
  mapMadeWhenMissing(mapping, pSource, pDest, &KaDbDatabase::getLayoutDictionaryId);
  mapMadeWhenMissing(mapping, pSource, pDest, &KaDbDatabase::getPlotSettingsDictionaryId);
  const KaDbObjectId sourceStyles = pSource->getPlotStyleNameDictionaryId(false);
  if (isPresent(sourceStyles))
  {
    const KaDbObjectId destStyles = pDest->getPlotStyleNameDictionaryId(true);
    mapOnto(mapping, sourceStyles, destStyles, false);
    KaDbDictionaryWithDefaultPtr pFrom = KaDbDictionaryWithDefault::cast(sourceStyles.safeOpenObject(KaDb::kForRead).get());
    if (pFrom.isNull())
      throw KaError(eNotThatKindOfClass, KaString(L"the plot style name dictionary"));
    // The default entry gets a row of its own besides the dictionary's, so a reference to the
    // source's default style becomes one to the destination's default, even if the two have
    // different names.
    if (isPresent(pFrom->defaultId()))
    {
      KaDbDictionaryWithDefaultPtr pTo = KaDbDictionaryWithDefault::cast(destStyles.safeOpenObject(KaDb::kForRead).get());
      if (pTo.isNull())
        throw KaError(eNotThatKindOfClass, KaString(L"the plot style name dictionary"));
      mapOnto(mapping, pFrom->defaultId(), pTo->defaultId());
    }
  }
  mapMadeWhenMissing(mapping, pSource, pDest, &KaDbDatabase::getMLStyleDictionaryId);
  for (const wchar_t* name : {L"ACAD_IMAGE_DICT"})
  {
    // Looked up by name on both sides and never created: if the destination has no such
    // dictionary, the source's stays unmapped.
    const KaDbObjectId from = namedEntry(pSource, name);
    const KaDbObjectId to = namedEntry(pDest, name);
    if (isPresent(from) && isPresent(to))
      mapOnto(mapping, from, to);
  }
  mapWhenBoth(mapping, pSource, pDest, &KaDbDatabase::getColorDictionaryId);
  mapWhenBoth(mapping, pSource, pDest, &KaDbDatabase::getMaterialDictionaryId);
  mapWhenBoth(mapping, pSource, pDest, &KaDbDatabase::getTableStyleDictionaryId);
  mapWhenBoth(mapping, pSource, pDest, &KaDbDatabase::getMLeaderStyleDictionaryId);
  mapWhenBoth(mapping, pSource, pDest, &KaDbDatabase::getScaleListDictionaryId);
  mapWhenBoth(mapping, pSource, pDest, &KaDbDatabase::getVisualStyleDictionaryId);
  const KaDbObjectId fromClouds = namedEntry(pSource, L"ACAD_POINTCLOUD_EX_DICT");
  const KaDbObjectId toClouds = namedEntry(pDest, L"ACAD_POINTCLOUD_EX_DICT");
  if (isPresent(fromClouds) && isPresent(toClouds))
    mapOnto(mapping, fromClouds, toClouds);
}

// Attaches each cloned object whose owner is not yet translated to its owner in the destination. A
// copy ends in one of three ways: it has no owner there and its row is emptied, it is merged into
// an existing object, or it is attached. The copies of the first two kinds go into pRemoved, still
// unerased, for the caller to dispose of.
void KaDbClone::xlateOwners(KaDbIdMapping& mapping, KaArray<KaDbObjectPtr>* pRemoved)
{
  KaDbDatabase* pDest = mapping.destDb();
  if (pRemoved)
    pRemoved->setLogicalLength(0);
  // Appending may add pairs (records a copy brings along): the walk meets them after the others.
  for (KaDbIdMappingIterPtr it = mapping.newIterator(); !it->done(); it->next())
  {
    KaDbIdPair pair;
    it->getMap(pair);
    if (!pair.isCloned() || pair.isOwnerXlated() || pair.value().isNull())
      continue;
    KaDbObjectPtr pCopy = pair.value().safeOpenObject(KaDb::kForWrite);
    const KaDbObjectId owner = pCopy->ownerId();
    KaDbObjectId destOwner = owner;
    // An owner already in the destination is used as it stands, for instance one set on the stub
    // while cloning. Any other owner is still a source id and has to be looked up in the mapping.
    if (owner.isNull() || owner.database() != pDest)
    {
      KaDbIdPair ownerPair(owner, KaDbObjectId(), false, false, false);
      if (owner.isNull() || !mapping.compute(ownerPair) || ownerPair.value().isNull())
      {
        // Nothing in the destination can own it.
        if (pRemoved)
          pRemoved->append(pCopy);
        // The row stays but loses its value and its cloned flag, so isClonedTo answers no for this
        // key from now on.
        mapping.assign(KaDbIdPair(pair.key(), KaDbObjectId(), false, pair.isPrimary(), true));
        continue;
      }
      destOwner = ownerPair.value();
    }
    if (destOwner.database() != pDest)
      throw KaError(eInvalidOwnerObject, KaString(L"the owner of a copy is in another drawing"));
    KaDbObjectPtr pOwner = destOwner.safeOpenObject(KaDb::kForWrite);
    // Appending can change the row, the copy's own id, or neither, and comparing with the id from
    // before tells which. Say the copy is 5A and the owner already holds 3F under the same name: a
    // row that now says 3F while the copy is still 5A means a merge, while a copy that has itself
    // become 3F has taken over the existing id.
    const KaDbObjectId noted = pCopy->objectId();
    pCopy->appendToOwner(pair, pOwner.get(), mapping);
    // Read again, because appendToOwner is given the mapping and may have pointed the key at
    // another object.
    mapping.compute(pair);
    if (pair.value() != pCopy->objectId())
    {
      // Merged into an object that was there: the copy goes.
      if (pRemoved)
        pRemoved->append(pCopy);
      // An object that was in the destination before is no copy, so the flag goes. One whose ids
      // are still in flux is itself a copy awaiting translation and stays marked as cloned.
      KaDbObjectPtr pKept = pair.value().isNull() ? KaDbObjectPtr() : pair.value().openObject(KaDb::kForRead);
      if (pKept.isNull() || !pKept->isKaDbObjectIdsInFlux())
        pair.setIsCloned(false);
    }
    else if (pCopy->objectId() != noted)
    {
      // The copy took over an existing id: the id it gave up must not name an owner of another drawing.
      KaDbStub* pOld = static_cast<KaDbStub*>(noted);
      KaDbStub* pOldOwner = pOld ? pOld->owner() : nullptr;
      if (pOldOwner && KaDbObjectId(pOldOwner).database() != pDest)
        pOld->setOwner(static_cast<KaDbStub*>(pDest->objectId()));
    }
    // The row is finished, and another walk passes it by. The local pair has to be assigned back,
    // or the changed flags would be lost.
    pair.setIsOwnerXlated(true);
    mapping.assign(pair);
  }
}

namespace
{
// Sees only the ids an object writes: what it owns is made to name the owner given (null for a copy that is
// released). An owned object not in memory is brought in first, so that its stub is the one kept.
class OwnerIdUpdateFiler : public KaIdFiler
{
public:
  explicit OwnerIdUpdateFiler(KaDbDatabase* pDb) : m_pDb(pDb) {}
  KaDbDatabase* database() const override { return m_pDb; }

  // Lets the object write its fields into this filer, so its ownership ids reach own without any
  // knowledge of its layout. The owner has to be set first, since own reads it during the write.
  void update(const KaDbObject* pObject, const KaDbObjectId& owner)
  {
    m_owner = owner;
    pObject->dwgOutFields(this);
  }
  void wrSoftOwnershipId(const KaDbObjectId& id) override { own(id); }
  void wrHardOwnershipId(const KaDbObjectId& id) override { own(id); }
  void wrHardPointerId(const KaDbObjectId&) override {}
  void wrSoftPointerId(const KaDbObjectId&) override {}
  // References that are reported rather than written as fields are sorted by type here, and only
  // the two ownership types count.
  void addReference(const KaDbObjectId& id, KaDb::ReferenceType type) override
  {
    if (type == KaDb::kSoftOwnershipRef || type == KaDb::kHardOwnershipRef)
      own(id);
  }

private:
  void own(const KaDbObjectId& id)
  {
    if (id.isNull())
      return;
    KaDbStub* pStub = static_cast<KaDbStub*>(id);
    if (pStub->isSet(kStubNotInMemoryMask))
      id.openObject(KaDb::kForRead, true);
    pStub->setOwner(static_cast<KaDbStub*>(m_owner));
  }

  KaDbDatabase* m_pDb;
  KaDbObjectId m_owner;
};

// Also false when the class table has no descriptor for block records.
bool isBlockRecord(const KaDbObject* pObject)
{
  KaRxClass* pBlock = KaViVezaClassTable::desc(L"KaDbBlockTableRecord");
  return pBlock && pObject->isKindOf(pBlock);
}
} // namespace

// Erases the copies that xlateOwners set aside. Errors are caught object by object, so one that
// refuses does not keep the rest from going. On return the list is empty, and pErased, if given,
// has gained the ids of those whose erase succeeded.
void KaDbClone::removeRefused(KaArray<KaDbObjectPtr>& removed, KaDbIdMapping& mapping, KaDbObjectIdArray* pErased)
{
  KaStaticRxObject<KaDbXlateFilerImpl> translator(&mapping);
  KaStaticRxObject<OwnerIdUpdateFiler> owners(mapping.destDb());
  for (unsigned i = removed.length(); i-- > 0;)
  {
    KaDbObjectPtr pObject = removed[i];
    if (pObject.isNull() || pObject->isErased())
      continue;
    try
    {
      // A copy that cannot be opened for writing is left as it is and is not reported in pErased.
      pObject->upgradeOpen();
    }
    catch (const KaError&)
    {
      continue;
    }
    // A block record's entities are left alone: they were never attached to it.
    if (!isBlockRecord(pObject.get()))
    {
      try
      {
        // The order matters: an untranslated copy may still hold the ids of the source's objects,
        // and clearing owners through those would take the source's own objects away from their
        // owners. Once translated, the ids written to the filer can be those of the destination.
        translator.translateObjectIds(pObject.get());
        owners.update(pObject.get(), KaDbObjectId());
      }
      catch (const KaError&)
      {
        // After a failure the reactor list may still hold untranslated ids, so it is emptied
        // before the erase.
        KaDbObjectImpl::getImpl(pObject.get())->setPersistentReactors(KaDbObjectIdArray());
      }
    }
    try
    {
      pObject->erase(true);
      if (pErased && !pObject->objectId().isNull())
        pErased->append(pObject->objectId());
    }
    catch (const KaError&)
    {
      // Left erased or not, the others still go.
    }
  }
  removed.setLogicalLength(0);
}

// Finishes the erasing of ids such as those collected by removeRefused. It does nothing while a
// transaction is active, since aborting one can bring erased objects back.
void KaDbClone::eraseForGood(const KaDbObjectIdArray& erased, KaDbDatabase* pDb)
{
  if (!pDb || pDb->numActiveTransactions() > 0)
    return;
  for (unsigned i = 0; i < erased.length(); ++i)
  {
    KaDbStub* pStub = static_cast<KaDbStub*>(erased[i]);
    // The state is read from the stub at this moment, so an object that was restored since its id
    // was collected is kept.
    if (pStub && pStub->isSet(kStubErased) && !pStub->isSet(kStubPermanentlyErased))
      forseErasing(erased[i]);
  }
}

// Owners come first because attaching may change rows: if copy 5A is merged into 3F, the row names
// 3F by the time translateIds runs, and references follow to the object that stays. The refused
// copies go last, when the mapping is settled.
void KaDbClone::xlateObjects(KaDbIdMapping& mapping, KaDbObjectIdArray* pErased)
{
  KaArray<KaDbObjectPtr> removed;
  xlateOwners(mapping, &removed);
  KaStaticRxObject<KaDbXlateFilerImpl> translator(&mapping);
  translator.translateIds(&mapping);
  removeRefused(removed, mapping, pErased);
}

KaDbIdMappingImpl& KaDbClone::implOf(KaDbIdMapping& mapping)
{
  KaDbIdMappingImpl* pImpl = KaDbIdMappingImpl::cast(&mapping);
  if (!pImpl)
    throw KaError(eNotThatKindOfClass, KaString(L"the id mapping is not the system's"));
  return *pImpl;
}

namespace
{
template <class Clone>
void cloneEach(const KaDbObjectIdArray& ids, const KaDbObjectId& owner, Clone clone)
{
  // Null ids and objects that do not open are skipped without an error. The owner is opened afresh
  // for each object, and a null owner id is passed on as a null pointer.
  for (unsigned i = 0; i < ids.length(); ++i)
  {
    KaDbObjectPtr pObject = ids[i].isNull() ? KaDbObjectPtr() : ids[i].openObject(KaDb::kForRead);
    if (pObject.isNull())
      continue;
    KaDbObjectPtr pOwner = owner.isNull() ? KaDbObjectPtr() : owner.openObject(KaDb::kForRead);
    clone(pObject.get(), pOwner.get());
  }
}

// Stricter than isClonedKey, as the copy must also have an id. The pair is overwritten even when
// the answer is no; after a yes it holds the whole row, ready to be changed and assigned back.
bool isClonedTo(const KaDbIdMapping& mapping, const KaDbObjectId& key, KaDbIdPair& pair)
{
  pair = KaDbIdPair(key, KaDbObjectId(), false, false, false);
  return mapping.compute(pair) && pair.isCloned() && !pair.value().isNull();
}
} // namespace

void KaDbClone::deepCloneObjects(const KaDbObjectIdArray& ids, const KaDbObjectId& owner, KaDbIdMapping& mapping)
{
  cloneEach(ids, owner, [&](KaDbObject* pObject, KaDbObject* pOwner) { pObject->deepClone(mapping, pOwner, true); });
}

void KaDbClone::wblockCloneObjects(const KaDbObjectIdArray& ids, const KaDbObjectId& owner, KaDbIdMapping& mapping)
{
  cloneEach(ids, owner, [&](KaDbObject* pObject, KaDbObject* pOwner) { pObject->wblockClone(mapping, pOwner, true); });
}

// The result is read from the mapping, not from what wblockClone returns, so an object with a
// cloned row from an earlier call gives that copy's id again. A null object, or one without a
// cloned row, gives a null id and adds nothing to pIds.
KaDbObjectId KaDbClone::wblockCloneObject(const KaDbObject* pObject, KaDbIdMapping& mapping, const KaDbObjectId& owner,
                                          KaDbObjectIdArray* pIds, bool isPrimary)
{
  if (!pObject)
    return KaDbObjectId();
  KaDbObjectPtr pOwner = owner.isNull() ? KaDbObjectPtr() : owner.openObject(KaDb::kForRead);
  pObject->wblockClone(mapping, pOwner.get(), isPrimary);
  KaDbIdPair pair;
  if (!isClonedTo(mapping, pObject->objectId(), pair))
    return KaDbObjectId();
  // Only the stub is told its owner; the copy is not yet entered in that container. The appending
  // is left to xlateOwners, which uses an owner in the destination directly.
  static_cast<KaDbStub*>(pair.value())->setOwner(static_cast<KaDbStub*>(owner));
  // A copy meant to have no owner is marked as done, or xlateOwners would count it as refused and
  // hand it over for removal.
  if (owner.isNull())
  {
    pair.setIsOwnerXlated(true);
    mapping.assign(pair);
  }
  if (pIds)
    pIds->append(pair.value());
  return pair.value();
}

namespace
{
// The entries of one dictionary copied under the other (scratch: the entries taken); with onlyNew, those
// the mapping has no copy of yet.
void cloneEntries(KaDbIdMapping& mapping, const KaDbObjectId& from, const KaDbObjectId& to, KaDbObjectIdArray& scratch,
                  bool onlyNew)
{
  scratch.setLogicalLength(0);
  KaDbDictionaryPtr pFrom = KaDbDictionary::cast(from.safeOpenObject(KaDb::kForRead).get());
  if (pFrom.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"a standard dictionary"));
  for (KaDbDictionaryIteratorPtr pIter = pFrom->newIterator(KaRx::kDictCollated); !pIter->done(); pIter->next())
  {
    KaDbIdPair pair;
    if (!onlyNew || !isClonedTo(mapping, pIter->objectId(), pair))
      scratch.append(pIter->objectId());
  }
  // The source dictionary is let go before any cloning starts; the loop below needs only the
  // gathered ids.
  pFrom.release();
  for (const KaDbObjectId& id : scratch)
  {
    KaDbObjectPtr pEntry = id.openObject(KaDb::kForRead);
    if (pEntry.isNull())
      continue;
    KaDbObjectPtr pTo = to.openObject(KaDb::kForRead);
    KaDbObjectPtr pClone = pEntry->wblockClone(mapping, pTo.get(), true);
    KaDbIdPair pair;
    // An entry that was mapped onto an existing object, or not copied at all, keeps its owner and
    // reactors untouched.
    if (!isClonedTo(mapping, pEntry->objectId(), pair))
      continue;
    if (!pClone.isNull())
    {
      pClone->upgradeOpen();
      // A dictionary entry has its dictionary as a persistent reactor, so the copy has to name the
      // destination's dictionary in place of the source's.
      pClone->removePersistentReactor(from);
      pClone->addPersistentReactor(to);
    }
    static_cast<KaDbStub*>(pair.value())->setOwner(static_cast<KaDbStub*>(to));
  }
}
} // namespace

// Clones the entries of one standard dictionary, chosen by its getter, into the same dictionary of
// the destination. A source without that dictionary is no error, while a missing database is.
void KaDbClone::wblockCloneDictionaryItems(KaDbIdMapping& mapping, DictionaryGetter get)
{
  KaDbDatabase* pSource = mapping.origDb();
  KaDbDatabase* pDest = mapping.destDb();
  if (!pSource || !pDest)
    throw KaError(eNoDatabase);
  if (pSource->getNamedObjectsDictionaryId().isNull())
    return;
  const KaDbObjectId from = (pSource->*get)(false);
  if (!isPresent(from))
    return;
  KaDbObjectId to = (pDest->*get)(false);
  if (!isPresent(to))
  {
    to = (pDest->*get)(true);
    // The dictionary was made for this copy, so its row counts as cloned. Its owner is already in
    // place, which keeps xlateOwners from appending it again.
    mapping.assign(KaDbIdPair(from, to, true, false, true));
  }
  KaDbObjectIdArray copied;
  cloneEntries(mapping, from, to, copied, false);
}

// Copies only the entries that have no copy yet, so entries cloned earlier are not visited again.
void KaDbClone::wblockStyles(KaDbIdMapping& mapping, const KaDbObjectId& from, const KaDbObjectId& to,
                             KaDbObjectIdArray& scratch)
{
  cloneEntries(mapping, from, to, scratch, true);
}

void KaDbClone::wblockCloneTableRecords(const KaDbObjectId& from, const KaDbObjectId& to, KaDbIdMapping& mapping)
{
  if (from.isNull())
    return;
  KaDbObjectPtr pFrom = from.safeOpenObject(KaDb::kForRead);
  const KaDbSymbolTable* pTable = kadbSymbolTableIn(pFrom.get(), L"copying the records of a table");
  const KaDbSymbolTableAccess& access = kadbSymbolTableAccessFor(L"copying the records of a table");
  const int count = access.itemCount(pTable);
  // The count is taken once, before the first clone. An index may yield a null or erased record,
  // which is passed over.
  for (int i = 0; i < count; ++i)
  {
    const KaDbObjectId id = access.recordAtIndex(pTable, i);
    if (!isPresent(id))
      continue;
    KaDbObjectPtr pRecord = id.openObject(KaDb::kForRead);
    if (pRecord.isNull())
      continue;
    KaDbObjectPtr pTo = to.openObject(KaDb::kForRead);
    pRecord->wblockClone(mapping, pTo.get(), true);
    KaDbIdPair pair;
    // A record mapped without being cloned keeps its owner, as layer zero does after
    // wblockCloneTables.
    if (isClonedTo(mapping, id, pair))
      static_cast<KaDbStub*>(pair.value())->setOwner(static_cast<KaDbStub*>(to));
  }
}

// Copies the records of the style-like tables and the entries of the matching dictionaries.
// Blocks, views, viewports, coordinate systems, groups and layouts are not asked for here.
void KaDbClone::wblockCloneTableRecords(KaDbIdMapping& mapping, bool withLayers)
{
  KaDbDatabase* pSource = mapping.origDb();
  KaDbDatabase* pDest = mapping.destDb();
  if (!pSource || !pDest)
    throw KaError(eNoDatabase);
  if (withLayers)
    wblockCloneTableRecords(pSource->getLayerTableId(), pDest->getLayerTableId(), mapping);
  wblockCloneTableRecords(pSource->getLinetypeTableId(), pDest->getLinetypeTableId(), mapping);
  wblockCloneTableRecords(pSource->getDimStyleTableId(), pDest->getDimStyleTableId(), mapping);
  wblockCloneTableRecords(pSource->getRegAppTableId(), pDest->getRegAppTableId(), mapping);
  wblockCloneTableRecords(pSource->getTextStyleTableId(), pDest->getTextStyleTableId(), mapping);
  if (pSource->getNamedObjectsDictionaryId().isNull() || pDest->getNamedObjectsDictionaryId().isNull())
    return;
  for (DictionaryGetter get :
       {&KaDbDatabase::getPlotStyleNameDictionaryId, &KaDbDatabase::getPlotSettingsDictionaryId,
        &KaDbDatabase::getMLStyleDictionaryId, &KaDbDatabase::getColorDictionaryId,
        &KaDbDatabase::getMaterialDictionaryId, &KaDbDatabase::getTableStyleDictionaryId,
        &KaDbDatabase::getMLeaderStyleDictionaryId})
    wblockCloneDictionaryItems(mapping, get);
  // For the two insert contexts the entries of the scale list are not copied by this method.
  const KaDb::DeepCloneType context = mapping.deepCloneContext();
  if (context != KaDb::kDcInsert && context != KaDb::kDcInsertCopy)
    wblockCloneDictionaryItems(mapping, &KaDbDatabase::getScaleListDictionaryId);
  wblockCloneDictionaryItems(mapping, &KaDbDatabase::getVisualStyleDictionaryId);
}

// Does nothing when no context is attached to the database at the time of the call.
void KaDbClone::setActionTransform(KaDbDatabase* pDb, const KaGeMatrix3d& xform)
{
  if (KaSmartPtr<KaDbAssocNetCloneCtx> pContext = KaDbAssocNetCloneCtx::fromDatabase(pDb); !pContext.isNull())
    pContext->setActionTransform(xform);
}

// Brings the source's scale list and its scales into the destination: the list is cloned or
// matched with the existing one, entered under its key if that is free, and then each scale is
// checked for a copy and a place in it.
void KaDbClone::cloneScales(KaDbDatabase* pSource, KaDbIdMapping& mapping)
{
  KaDbDatabase* pDest = mapping.destDb();
  if (!pSource || !pDest)
    throw KaError(eNoDatabase);
  // A drawing without dictionaries (R12 and before) has nowhere to keep a scale list.
  if (pSource->getNamedObjectsDictionaryId().isNull() || pDest->getNamedObjectsDictionaryId().isNull())
    return;
  // Asking with true makes the list if the source lacks one, so this call can change the source
  // drawing.
  KaDbDictionaryPtr pFrom = KaDbDictionary::cast(pSource->getScaleListDictionaryId(true).safeOpenObject(KaDb::kForRead).get());
  KaDbDictionaryPtr pNod = KaDbDictionary::cast(pDest->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForWrite).get());
  if (pFrom.isNull() || pNod.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the scale list or the named-objects dictionary"));
  // A destination that has a scale list keeps it: the source's stands for it, as the standard
  // dictionaries do, rather than a second list that nothing would own.
  const KaDbObjectId destList = pNod->getAt(KaString(L"ACAD_SCALELIST"));
  // A row made earlier is respected; the existing list of the destination is mapped only when the
  // source's has no row yet.
  KaDbIdPair listPair(pFrom->objectId(), KaDbObjectId(), false, false, false);
  if (isPresent(destList) && !mapping.compute(listPair))
    mapOnto(mapping, pFrom->objectId(), destList);
  KaDbObjectPtr pCopy = pFrom->wblockClone(mapping, pNod.get(), true);
  // A list mapped onto one the destination had already keeps that list's scales: the copies join it by the
  // scales' own rule (same name and units merge) when their owners are attached.
  const bool freshList = !pCopy.isNull();
  if (pCopy.isNull())
  {
    KaDbIdPair pair(pFrom->objectId(), KaDbObjectId(), false, false, false);
    mapping.compute(pair);
    pCopy = pair.value().safeOpenObject(KaDb::kForWrite);
  }
  KaDbDictionaryPtr pList = KaDbDictionary::cast(pCopy.get());
  if (pList.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the copied scale list"));
  pList->upgradeOpen();
  const KaString key(L"ACAD_SCALELIST");
  // The list is attached right here, so its row is marked as done and xlateOwners does not append
  // it a second time.
  if (!pNod->has(key))
  {
    pNod->setAt(key, pList.get());
    KaDbIdPair pair(pFrom->objectId(), KaDbObjectId(), false, false, false);
    if (mapping.compute(pair))
    {
      pair.setIsOwnerXlated(true);
      mapping.assign(pair);
    }
  }
  // Without a descriptor for scales the loop skips every entry, and the list stays as the cloning
  // above left it.
  KaRxClass* pScaleClass = KaViVezaClassTable::desc(L"KaDbScale");
  for (KaDbDictionaryIteratorPtr pIter = pFrom->newIterator(KaRx::kDictCollated); !pIter->done(); pIter->next())
  {
    KaDbObjectPtr pScale = pIter->getObject(KaDb::kForRead);
    if (pScale.isNull() || !pScaleClass || !pScale->isKindOf(pScaleClass))
      continue;
    KaDbIdPair pair;
    // Cloning the list may have brought its scales along, so only those still without a copy are
    // cloned one by one.
    if (!isClonedTo(mapping, pScale->objectId(), pair))
    {
      pScale->wblockClone(mapping, pList.get(), true);
      if (!isClonedTo(mapping, pScale->objectId(), pair))
        continue;
    }
    if (pair.isOwnerXlated())
      continue;
    // A copy missing from the list is stored here only if the list is new and the name is free.
    // For example, if key A2 is already taken in a new list, the second copy is skipped. Its row
    // keeps the owner flag unset, so xlateOwners still deals with it.
    if (!pList->has(pair.value()))
    {
      // Stored only where the key is free: a copy left out of the list would belong to nothing.
      if (!freshList || pList->has(pIter->name()))
        continue;
      KaDbObjectPtr pScaleCopy = pair.value().safeOpenObject(KaDb::kForWrite);
      pList->setAt(pIter->name(), pScaleCopy.get());
    }
    // Reached only by copies the list really holds, whether found there or stored just now.
    pair.setIsOwnerXlated(true);
    mapping.assign(pair);
  }
}
