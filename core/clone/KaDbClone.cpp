#include "KaDbClone.h"

#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryWithDefault.h"
#include "KaDbIdMapping.h"
#include "KaDbIdPair.h"

#include <vector>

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
  mapping.assign(KaDbIdPair(source, dest, false, isPrimary, true));
}

KaDbObjectId namedEntry(KaDbDatabase* pDb, const wchar_t* name)
{
  KaDbDictionaryPtr pNod = KaDbDictionary::cast(pDb->getNamedObjectsDictionaryId().openObject(KaDb::kForRead).get());
  return pNod.isNull() ? KaDbObjectId() : pNod->getAt(KaString(name));
}

using DictionaryGetter = KaDbObjectId (KaDbDatabase::*)(bool);

// Rows whose destination dictionary is made when the source has one.
void mapMadeWhenMissing(KaDbIdMapping& mapping, KaDbDatabase* pSource, KaDbDatabase* pDest, DictionaryGetter get,
                        bool isPrimary = true)
{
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
  KaDbIdPair pair(key, KaDbObjectId(), false, false, false);
  return mapping.compute(pair) && pair.isCloned();
}
} // namespace

void KaDbClone::wblockCloneTables(KaDbIdMapping& mapping)
{
  KaDbDatabase* pDest = mapping.destDb();
  KaDbDatabase* pSource = mapping.origDb();
  if (!pDest)
    return;
  if (!pSource)
    throw KaError(eNoDatabase);
  if (pSource == pDest || isClonedKey(mapping, pSource->objectId()))
    return;
  mapOnto(mapping, pSource->getLayerTableId(), pDest->getLayerTableId());
  if (isPresent(pSource->getLayerZeroId()))
    mapOnto(mapping, pSource->getLayerZeroId(), pDest->getLayerZeroId());
  if (const KaDbObjectId defpoints = pSource->getLayerDefpointsId(false); isPresent(defpoints))
    mapOnto(mapping, defpoints, pDest->getLayerDefpointsId(true), false);
  mapOnto(mapping, pSource->getBlockTableId(), pDest->getBlockTableId());
  mapOnto(mapping, pSource->getModelSpaceId(), pDest->getModelSpaceId());
  if (mapping.deepCloneContext() != KaDb::kDcWblkObjects)
    mapOnto(mapping, pSource->getPaperSpaceId(), pDest->getPaperSpaceId());
  mapOnto(mapping, pSource->getLinetypeTableId(), pDest->getLinetypeTableId());
  mapOnto(mapping, pSource->getLinetypeContinuousId(), pDest->getLinetypeContinuousId());
  mapOnto(mapping, pSource->getLinetypeByBlockId(), pDest->getLinetypeByBlockId());
  mapOnto(mapping, pSource->getLinetypeByLayerId(), pDest->getLinetypeByLayerId());
  mapOnto(mapping, pSource->getDimStyleTableId(), pDest->getDimStyleTableId());
  mapOnto(mapping, pSource->getRegAppTableId(), pDest->getRegAppTableId());
  mapOnto(mapping, pSource->getRegAppAcadId(), pDest->getRegAppAcadId());
  mapOnto(mapping, pSource->getTextStyleTableId(), pDest->getTextStyleTableId());
  mapOnto(mapping, pSource->getViewTableId(), pDest->getViewTableId());
  mapOnto(mapping, pSource->getViewportTableId(), pDest->getViewportTableId());
  mapOnto(mapping, pSource->getUCSTableId(), pDest->getUCSTableId());
  mapOnto(mapping, pSource->getNamedObjectsDictionaryId(), pDest->getNamedObjectsDictionaryId());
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

void KaDbClone::xlateOwners(KaDbIdMapping& mapping, KaArray<KaDbObjectPtr>* pRemoved)
{
  KaDbDatabase* pDest = mapping.destDb();
  if (pRemoved)
    pRemoved->setLogicalLength(0);
  // Appending may add pairs (records a copy brings along): the work list is taken first.
  std::vector<KaDbIdPair> pending;
  for (KaDbIdMappingIterPtr it = mapping.newIterator(); !it->done(); it->next())
  {
    KaDbIdPair pair;
    it->getMap(pair);
    if (pair.isCloned() && !pair.isOwnerXlated() && !pair.value().isNull())
      pending.push_back(pair);
  }
  for (KaDbIdPair pair : pending)
  {
    // An earlier append may have settled this pair already.
    if (!mapping.compute(pair) || !pair.isCloned() || pair.isOwnerXlated() || pair.value().isNull())
      continue;
    KaDbObjectPtr pCopy = pair.value().safeOpenObject(KaDb::kForWrite);
    const KaDbObjectId owner = pCopy->ownerId();
    KaDbObjectId destOwner = owner;
    if (owner.isNull() || owner.database() != pDest)
    {
      KaDbIdPair ownerPair(owner, KaDbObjectId(), false, false, false);
      if (owner.isNull() || !mapping.compute(ownerPair) || ownerPair.value().isNull())
      {
        // Nothing in the destination can own it.
        if (pRemoved)
          pRemoved->append(pCopy);
        mapping.assign(KaDbIdPair(pair.key(), KaDbObjectId(), false, pair.isPrimary(), true));
        continue;
      }
      destOwner = ownerPair.value();
    }
    if (destOwner.database() != pDest)
      throw KaError(eInvalidOwnerObject, KaString(L"the owner of a copy is in another drawing"));
    KaDbObjectPtr pOwner = destOwner.safeOpenObject(KaDb::kForWrite);
    const KaDbObjectId noted = pCopy->objectId();
    pCopy->appendToOwner(pair, pOwner.get(), mapping);
    mapping.compute(pair);
    if (pair.value() != noted && pair.value() != pCopy->objectId())
    {
      // Merged into an object that was there: the copy goes.
      if (pRemoved)
        pRemoved->append(pCopy);
      KaDbObjectPtr pKept = pair.value().isNull() ? KaDbObjectPtr() : pair.value().openObject(KaDb::kForRead);
      if (pKept.isNull() || !pKept->isKaDbObjectIdsInFlux())
        pair.setIsCloned(false);
    }
    pair.setIsOwnerXlated(true);
    mapping.assign(pair);
  }
}

void KaDbClone::removeRefused(KaArray<KaDbObjectPtr>& removed)
{
  for (unsigned i = removed.length(); i-- > 0;)
  {
    KaDbObjectPtr pObject = removed[i];
    if (pObject.isNull() || pObject->isErased())
      continue;
    try
    {
      pObject->upgradeOpen();
      pObject->erase(true);
    }
    catch (const KaError&)
    {
      // Left erased or not, the others still go.
    }
  }
  removed.setLogicalLength(0);
}
