/*
 * Captures the layers of a drawing into memory, files that snapshot as DXF groups and puts it
 * back. from and fromGroup walk the layer table and fill one entry per layer; to finds the layers
 * again by name and applies what the mask selects. Entries hold the names of layers, linetypes and
 * plot styles instead of ids, so a state can move to another drawing; ids come in only while
 * filing through filers that carry them. Since to skips names the drawing lacks,
 * createMissingLayersIn has to run before it when those layers are wanted too.
 */
#include "LayerStateData.h"

#include <set>

#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbDxfFiler.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbSymUtil.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbViewport.h"

namespace
{
// What a restore applies. The five lowest bits cover the same states as in EntryFlags, but from
// 0x20 on the two part: there the mask means colour and an entry means frozen in the viewport, for
// which the mask has 0x200.
enum Mask : KaUInt32
{
  kOnOff = 0x1,
  kFrozen = 0x2,
  kLocked = 0x4,
  kPlottable = 0x8,
  kNewVpFrozen = 0x10,
  kColor = 0x20,
  kLinetype = 0x40,
  kLineWeight = 0x80,
  kPlotStyle = 0x100,
  kVpFrozen = 0x200,
  kTransparency = 0x400
};

KaString linetypeName(const KaDbObjectId& id)
{
  return id.isNull() ? KaString() : KaDbSymUtil::getSymbolName(id);
}

template <class Visit>
void forEachLayer(const KaDbDatabase* pDb, Visit&& visit)
{
  KaDbLayerTablePtr pTable(pDb->getLayerTableId().safeOpenObject(KaDb::kForRead));
  for (KaSmartPtr<KaDbSymbolTableIterator> pIt = pTable->newIterator(); !pIt->done(); pIt->step())
    visit(KaDbLayerTableRecordPtr(pIt->getRecord(KaDb::kForRead)));
}

KaString currentLayerName(const KaDbDatabase* pDb)
{
  return KaDbSymUtil::getSymbolName(const_cast<KaDbDatabase*>(pDb)->getCLAYER());
}
} // namespace

bool LayerStateData::namesForm(const KaDbDxfFiler* pFiler)
{
  // A filer that reports the type -1 counts as a file filer too and gets names.
  const int type = pFiler->filerType();
  return type == KaDb::kFileFiler || type == -1;
}

void LayerStateData::LayerState::from(const KaDbLayerTableRecord* pLayer, const KaDbViewport* pViewport)
{
  name = pLayer->getName();
  // These flags are the layer's own, with or without a viewport. A layer that is off, locked and
  // plottable gives 0x1 + 0x4 + 0x8 = 0xD.
  flags = (pLayer->isOff() ? kEntryOff : 0) | (pLayer->isFrozen() ? kEntryFrozen : 0) |
          (pLayer->isLocked() ? kEntryLocked : 0) | (pLayer->isPlottable() ? kEntryPlottable : 0) |
          (pLayer->VPDFLT() ? kEntryNewVpFrozen : 0);
  // With a viewport the properties are read as the layer has them there, and the early return
  // keeps the general values below from replacing them.
  if (pViewport)
  {
    const KaDbObjectId viewportId = pViewport->objectId();
    if (pViewport->isLayerFrozenInViewport(pLayer->objectId()))
      flags |= kEntryVpFrozen;
    color = pLayer->color(viewportId);
    lineWeight = pLayer->lineWeight(viewportId);
    linetype = linetypeName(pLayer->linetypeObjectId(viewportId));
    plotStyle = pLayer->plotStyleName(viewportId);
    transparency = pLayer->transparency(viewportId);
    return;
  }
  color = pLayer->color();
  lineWeight = pLayer->lineWeight();
  linetype = linetypeName(pLayer->linetypeObjectId());
  plotStyle = pLayer->plotStyleName();
  transparency = pLayer->transparency();
}

void LayerStateData::LayerState::to(KaDbLayerTableRecord* pLayer, KaUInt32 mask, KaDbViewport* pViewport,
                                    bool asViewportOverrides) const
{
  // With a viewport the general on and frozen states are passed over here, because they act on the
  // whole drawing; the kVpFrozen step below deals with visibility instead.
  if ((mask & kOnOff) && !pViewport)
    pLayer->setIsOff((flags & kEntryOff) != 0);
  if ((mask & kFrozen) && !pViewport)
    pLayer->setIsFrozen((flags & kEntryFrozen) != 0);
  if (mask & kLocked)
    pLayer->setIsLocked((flags & kEntryLocked) != 0);
  if (mask & kPlottable)
    pLayer->setIsPlottable((flags & kEntryPlottable) != 0);
  if (mask & kNewVpFrozen)
    pLayer->setVPDFLT((flags & kEntryNewVpFrozen) != 0);
  // Has to follow the kFrozen step: without a viewport an entry frozen only in its viewport is
  // thawed there and frozen for the whole drawing here. With a viewport, an entry that was hidden
  // in whichever way is frozen in that viewport; one that was visible is thawed there, and also
  // switched on and thawed in general, or it would still not show.
  if (mask & kVpFrozen)
  {
    if (pViewport)
    {
      KaDbObjectIdArray ids;
      ids.append(pLayer->objectId());
      if (flags & (kEntryVpFrozen | kEntryFrozen | kEntryOff))
        pViewport->freezeLayersInViewport(ids);
      else
      {
        pViewport->thawLayersInViewport(ids);
        pLayer->setIsOff(false);
        pLayer->setIsFrozen(false);
      }
    }
    else if (flags & kEntryVpFrozen)
      pLayer->setIsFrozen(true);
  }
  const bool overrides = asViewportOverrides && pViewport;
  const KaDbObjectId viewportId = pViewport ? pViewport->objectId() : KaDbObjectId();
  if (mask & kColor)
    overrides ? pLayer->setColor(color, viewportId) : pLayer->setColor(color);
  if (mask & kLineWeight)
    overrides ? pLayer->setLineWeight(KaDb::LineWeight(lineWeight), viewportId)
              : pLayer->setLineWeight(KaDb::LineWeight(lineWeight));
  if (mask & kLinetype)
  {
    KaDbDatabase* pDb = pLayer->database();
    KaDbObjectId id = KaDbSymUtil::getLinetypeId(linetype, pDb);
    // A linetype the drawing lacks, or has erased, becomes Continuous, so the layer is not given a
    // null id.
    if ((id.isNull() || id.isErased()) && pDb)
      id = pDb->getLinetypeContinuousId();
    overrides ? pLayer->setLinetypeObjectId(id, viewportId) : pLayer->setLinetypeObjectId(id);
  }
  if (mask & kPlotStyle)
  {
    if (overrides)
    {
      // A plot style the drawing cannot name leaves the override as it was.
      try
      {
        pLayer->setPlotStyleName(plotStyle, viewportId);
      }
      catch (const KaError&)
      {
      }
    }
    else
      pLayer->setPlotStyleName(plotStyle);
  }
  // The cast to void gives both branches the same type, which the conditional operator needs once
  // one of them is void.
  if (mask & kTransparency)
    overrides ? pLayer->setTransparency(transparency, viewportId) : (void)pLayer->setTransparency(transparency);
}

bool LayerStateData::LayerState::dxfIn(KaDbDxfFiler* pFiler)
{
  const int first = pFiler->nextItem();
  if (first == 8)
    pFiler->rdString(name);
  else if (first == 330)
    name = KaDbSymUtil::getSymbolName(pFiler->rdObjectId());
  else
    throw KaError(eInvalidGroupCode, KaString().format(L"a layer-state entry begins with group %d, not 8 or 330", first));
  // Reads until the next 8 or 330, which opens the following entry and is pushed back for it.
  // Groups with other unknown codes are passed over, so whatever stands after an entry's start is
  // taken as part of that entry.
  while (!pFiler->atEOF())
  {
    switch (pFiler->nextItem())
    {
    // The plot style name comes as group 1 from the form with ids and as group 2 from the form
    // with names.
    case 1:
    case 2:
      pFiler->rdString(plotStyle);
      break;
    case 6:
      pFiler->rdString(linetype);
      break;
    case 331:
      linetype = KaDbSymUtil::getSymbolName(pFiler->rdObjectId());
      break;
    case 8:
    case 330:
      pFiler->pushBackItem();
      return true;
    case 62:
    {
      const KaInt16 index = pFiler->rdInt16();
      if (index >= 0)
        color.setColorIndex(KaUInt16(index));
      else if (index == -1)
        color.setColorMethod(KaCmEntityColor::kByLayer);
      else if (index == -2)
        color.setColorMethod(KaCmEntityColor::kByBlock);
      break;
    }
    case 90:
      flags = pFiler->rdUInt32();
      // Bit 0x200 is accepted as a second spelling of the viewport freeze and turned into
      // kEntryVpFrozen: 0x203 becomes 0x3 + 0x20 = 0x23.
      if (flags & 0x200)
        flags = (flags & ~KaUInt32(0x200)) | kEntryVpFrozen;
      break;
    case 92:
      color.setColorMethod(KaCmEntityColor::kByColor);
      color.setColor(pFiler->rdUInt32());
      break;
    case 300:
    {
      KaString key;
      pFiler->rdString(key);
      color.setNamesFromDictionaryKey(key);
      break;
    }
    case 370:
      lineWeight = pFiler->rdInt16();
      break;
    case 390:
    {
      // Here the plot style comes as an id and is looked up backwards in the dictionary to get its
      // name; without a dictionary plotStyle keeps what it had.
      const KaDbObjectId id = pFiler->rdObjectId();
      KaDbDatabase* pDb = pFiler->database();
      const KaDbObjectId dictionaryId = pDb ? pDb->getPlotStyleNameDictionaryId(false) : KaDbObjectId();
      if (!dictionaryId.isNull())
        plotStyle = KaSmartPtr<KaDbDictionary>(dictionaryId.safeOpenObject(KaDb::kForRead))->nameAt(id);
      break;
    }
    case 440:
      transparency.serializeIn(pFiler->rdUInt32());
      break;
    default:
      break;
    }
  }
  return false;
}

void LayerStateData::LayerState::dxfOut(KaDbDxfFiler* pFiler) const
{
  const bool names = namesForm(pFiler);
  KaDbDatabase* pDb = pFiler->database();
  if (names)
    pFiler->wrString(8, name);
  else
    pFiler->wrObjectId(330, KaDbSymUtil::getLayerId(name, pDb));
  pFiler->wrUInt32(90, flags);
  pFiler->wrInt16(62, KaInt16(color.colorIndex()));
  pFiler->wrInt16(370, KaInt16(lineWeight));
  if (names)
    pFiler->wrString(6, linetype);
  else
    pFiler->wrObjectId(331, KaDbSymUtil::getLinetypeId(linetype, pDb));
  pFiler->wrString(names ? 2 : 1, plotStyle);
  // Comes after group 62, because reading applies groups in order: the index is set first and the
  // true colour then replaces it. Written the other way round, a true colour would come back as
  // its index.
  if (color.colorMethod() == KaCmEntityColor::kByColor)
  {
    pFiler->wrUInt32(92, color.color());
    pFiler->wrStringOpt(300, color.getDictionaryKey());
  }
  pFiler->wrUInt32(440, transparency.serializeOut());
}

namespace
{
// Colours as they are filed: the index, and the whole value only for true colours. A layer's
// foreground colour files as index 7 and must not differ from its stored self.
bool sameFiledColor(const KaCmColor& a, const KaCmColor& b)
{
  const bool aTrue = a.colorMethod() == KaCmEntityColor::kByColor;
  if (aTrue != (b.colorMethod() == KaCmEntityColor::kByColor))
    return false;
  return aTrue ? a.color() == b.color() : a.colorIndex() == b.colorIndex();
}
} // namespace

bool LayerStateData::LayerState::operator==(const LayerState& other) const
{
  return flags == other.flags && sameFiledColor(color, other.color) && lineWeight == other.lineWeight &&
         linetype == other.linetype && plotStyle == other.plotStyle &&
         transparency.serializeOut() == other.transparency.serializeOut();
}

void LayerStateData::from(const KaDbDatabase* pDb, KaUInt32 newMask, const KaString& text, const KaDbViewport* pViewport)
{
  mask = KaInt32(newMask);
  description = text;
  savedWithViewport = pViewport != nullptr;
  currentLayer = currentLayerName(pDb);
  layers.clear();
  forEachLayer(pDb, [&](const KaDbLayerTableRecordPtr& pLayer) {
    LayerState entry;
    entry.from(pLayer.get(), pViewport);
    layers.append(entry);
  });
}

void LayerStateData::fromGroup(const KaDbDatabase* pDb, const KaArray<KaDbObjectId>& layerIds, KaUInt32 newMask,
                               KaUInt32 inFlags, KaUInt32 outFlags)
{
  mask = KaInt32(newMask);
  description.empty();
  savedWithViewport = false;
  currentLayer = currentLayerName(pDb);
  layers.clear();
  forEachLayer(pDb, [&](const KaDbLayerTableRecordPtr& pLayer) {
    LayerState entry;
    entry.from(pLayer.get(), nullptr);
    // For a member the bits outside the mask survive. With flags 0xA, mask 0x3 and inFlags 0x1 the
    // result is 0x8 + 0x1 = 0x9.
    entry.flags = layerIds.contains(pLayer->objectId()) ? (entry.flags & ~newMask) | (newMask & inFlags)
                                                        : (newMask & outFlags);
    layers.append(entry);
  });
}

void LayerStateData::to(KaDbDatabase* pDb, KaUInt32 applyMask, KaDbViewport* pViewport, int restoreFlags) const
{
  // All bits set means the mask saved with the state; when that is itself -1, its default,
  // everything is applied.
  if (applyMask == 0xFFFFFFFFu)
    applyMask = KaUInt32(mask);
  const KaDbObjectId currentId = KaDbSymUtil::getLayerId(currentLayer, pDb);
  if (!currentId.isNull() && !currentId.isErased())
    pDb->setCLAYER(currentId);
  // Filled with the names of the layers in the drawing, then reduced by those the state restores.
  // With layers 0, A and B and a state that names A, the names 0 and B remain for the last loop.
  // It stays empty when neither flag asks for it.
  std::set<KaString> others;
  if (restoreFlags & (kRestoreOffOthers | kRestoreFreezeOthers))
    forEachLayer(pDb, [&](const KaDbLayerTableRecordPtr& pLayer) { others.insert(pLayer->getName()); });
  KaDbLayerTablePtr pTable(pDb->getLayerTableId().safeOpenObject(KaDb::kForRead));
  for (const LayerState& entry : layers)
  {
    const KaDbObjectId id = pTable->getAt(entry.name);
    if (id.isNull())
      continue;
    KaDbLayerTableRecordPtr pLayer(id.safeOpenObject(KaDb::kForWrite));
    entry.to(pLayer.get(), applyMask, pViewport, (restoreFlags & kRestoreAsVpOverrides) != 0);
    // Erased under the record's own name, the spelling the set was filled with, and not under the
    // entry's.
    others.erase(pLayer->getName());
  }
  for (const KaString& name : others)
  {
    KaDbLayerTableRecordPtr pLayer(pTable->getAt(name).safeOpenObject(KaDb::kForWrite));
    if (restoreFlags & kRestoreOffOthers)
      pLayer->setIsOff(true);
    if (restoreFlags & kRestoreFreezeOthers)
      pLayer->setIsFrozen(true);
  }
}

void LayerStateData::createMissingLayersIn(KaDbDatabase* pDb) const
{
  KaDbLayerTablePtr pTable(pDb->getLayerTableId().safeOpenObject(KaDb::kForRead));
  bool upgraded = false;
  for (const LayerState& entry : layers)
  {
    KaDbObjectPtr pExisting;
    const KaDbObjectId id = pTable->getAt(entry.name);
    // An id that does not open counts as missing, and a new record is made under the name. That
    // record has default properties until to applies the entry.
    if (!id.isNull() && id.openObject(pExisting, KaDb::kForRead) == eOk)
      continue;
    KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::createObject();
    pLayer->setName(entry.name);
    // The table is opened for write at the first layer to add, so a drawing that lacks none is
    // left with its table open for read.
    if (!upgraded)
    {
      pTable->upgradeOpen();
      upgraded = true;
    }
    pTable->add(pLayer.get());
  }
}

void LayerStateData::dxfIn(KaDbDxfFiler* pFiler)
{
  layers.clear();
  while (!pFiler->atEOF())
  {
    switch (pFiler->nextItem())
    {
    case 8:
    case 330:
    {
      pFiler->pushBackItem();
      LayerState entry;
      entry.dxfIn(pFiler);
      // An entry whose layer name came out empty is dropped, as to could not find a layer for it.
      if (!entry.name.isEmpty())
        layers.append(entry);
      break;
    }
    case 91:
      mask = pFiler->rdInt32();
      break;
    case 290:
      savedWithViewport = pFiler->rdBool();
      break;
    case 301:
      pFiler->rdString(description);
      break;
    case 302:
      pFiler->rdString(currentLayer);
      break;
    default:
      break;
    }
  }
}

void LayerStateData::dxfOut(KaDbDxfFiler* pFiler) const
{
  // These four groups have to come before the entries: LayerState::dxfIn passes over codes it does
  // not know, so a mask or description written after an entry would be lost in it.
  pFiler->wrInt32(91, mask);
  pFiler->wrString(301, description);
  pFiler->wrBool(290, savedWithViewport);
  pFiler->wrString(302, currentLayer);
  for (const LayerState& entry : layers)
    entry.dxfOut(pFiler);
}

bool LayerStateData::operator==(const LayerStateData& stored) const
{
  // Walks the stored entries, so layers added to the drawing since then make no difference. Mask,
  // description and savedWithViewport are not compared either.
  for (const LayerState& entry : stored.layers)
  {
    const LayerState* pMine = nullptr;
    for (const LayerState& mine : layers)
      if (mine.name.iCompare(entry.name) == 0)
      {
        pMine = &mine;
        break;
      }
    if (!pMine || !(*pMine == entry))
      return false;
  }
  return currentLayer == stored.currentLayer;
}
