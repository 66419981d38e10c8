/*
 * Finds, reads and rewrites stored layer states. record opens a state by its path below the layer
 * table, and read and write carry its items through a DXF filer to and from LayerStateData, the
 * working copy for changes to the layer list and for import and export. The mask and the
 * description are edited straight in the item chain instead. save, restore, remove and rename go
 * to the drawing's layer state manager, which notifies its reactors and calls back into this class
 * for the storage, so new work on those four belongs there.
 */
#include "KaDbLayerState.h"

#include <functional>
#include <vector>

#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbIOModule.h"
#include "KaDbLayerStateManager.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbXrecDxfFiler.h"
#include "KaDbXrecord.h"
#include "KaResBuf.h"
#include "LayerStateData.h"

namespace
{
const wchar_t* const kStates = L"ACAD_LAYERSTATES";
const wchar_t* const kFileHead = L"LAYERSTATEDICTIONARY";
const wchar_t* const kStateHead = L"LAYERSTATE";

KaSmartPtr<KaDbXrecDxfFiler> filerOver(KaDbXrecord* pRecord, KaDbDatabase* pDb)
{
  return KaSmartPtr<KaDbXrecDxfFiler>(new KaDbXrecDxfFiler(pRecord, pDb), kKaRxObjAttach);
}

KaSmartPtr<KaDbXrecord> existing(KaDbDatabase* pDb, const KaString& name)
{
  KaSmartPtr<KaDbXrecord> pRecord = KaDbLayerState::record(pDb, name, false);
  // record answers a missing state with null; here that becomes eInvalidKey, so the item readers
  // and setters and exportData can use the record without a test of their own.
  if (pRecord.isNull())
    throw KaError(eInvalidKey, L"no layer state \"" + name + L"\"");
  return pRecord;
}

// The value of the first item with the code; 68 when there is none.
KaResBufPtr firstItem(KaDbDatabase* pDb, const KaString& name, int code)
{
  KaSmartPtr<KaDbXrecord> pRecord = existing(pDb, name);
  // The search goes by code alone, wherever the item stands, and the first match wins. setItem is
  // stricter and also demands the position, so a record with its items out of place can still be
  // read while a change to it throws.
  for (KaResBufPtr p = pRecord->rbChain(pDb); !p.isNull(); p = p->next())
    if (p->restype() == code)
      return p;
  throw KaError(eInvalidResBuf, KaString().format(L"layer state \"%ls\" has no group %d", name.c_str(), code));
}

// Items 1 and 2 of every stored state are the mask and the description.
void setItem(KaDbDatabase* pDb, const KaString& name, int index, int code, const std::function<void(KaResBuf*)>& set)
{
  KaSmartPtr<KaDbXrecord> pRecord = existing(pDb, name);
  KaResBufPtr pChain = pRecord->rbChain(pDb);
  KaResBufPtr p = pChain;
  // The index counts from 0: the mask is item 0 with code 91, the description item 1 with code
  // 301. A chain that ends early leaves p null, which the next test turns into the same error as a
  // wrong code.
  for (int i = 0; i < index && !p.isNull(); ++i)
    p = p->next();
  if (p.isNull() || p->restype() != code)
    throw KaError(eInvalidResBuf, KaString().format(L"layer state \"%ls\" has no group %d in its place", name.c_str(), code));
  set(p.get());
  // The edit was made in the chain, so the whole chain goes back into the record. The checks above
  // throw before this point, which leaves the record as it was.
  pRecord->setFromRbChain(pChain.get(), pDb);
}

KaDbLayerStateManagerPtr managerOf(KaDbDatabase* pDb)
{
  return kadbGetLayerStateManager(pDb);
}

void throwIfFailed(KaResult result)
{
  // The manager reports by result code while this class throws. Only the code survives the trip
  // through the manager; the message of the first error is lost.
  if (result != eOk)
    throw KaError(result);
}
} // namespace

KaDbObjectId KaDbLayerState::dictionaryId(KaDbDatabase* pDb, bool createIfNotPresent)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  KaDbObjectPtr pTable = pDb->getLayerTableId().safeOpenObject(KaDb::kForRead);
  KaDbObjectId extensionId = pTable->extensionDictionary();
  if (extensionId.isNull() || extensionId.isErased())
  {
    // A pure lookup ends here with a null id and the drawing unchanged. The table is opened for
    // read and upgraded only when the extension dictionary has to be made, so asking for a state
    // never needs write access.
    if (!createIfNotPresent)
      return KaDbObjectId();
    pTable->upgradeOpen();
    pTable->createExtensionDictionary();
    extensionId = pTable->extensionDictionary();
  }
  KaSmartPtr<KaDbDictionary> pExtension(extensionId.safeOpenObject(KaDb::kForRead));
  KaDbObjectId id = pExtension->getAt(KaString(kStates));
  // An erased dictionary counts as missing when creation is asked for, and a new one is set under
  // the same key.
  if ((id.isNull() || id.isErased()) && createIfNotPresent)
  {
    pExtension->upgradeOpen();
    KaSmartPtr<KaDbDictionary> pStates = KaDbDictionary::createObject();
    id = pExtension->setAt(KaString(kStates), pStates.get());
  }
  return id;
}

bool KaDbLayerState::has(KaDbDatabase* pDb, const KaString& name)
{
  const KaDbObjectId id = dictionaryId(pDb, false);
  return !id.isNull() && KaSmartPtr<KaDbDictionary>(id.safeOpenObject(KaDb::kForRead))->has(name);
}

KaSmartPtr<KaDbXrecord> KaDbLayerState::record(KaDbDatabase* pDb, const KaString& name, bool create)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  KaDbObjectPtr pTable = pDb->getLayerTableId().safeOpenObject(create ? KaDb::kForWrite : KaDb::kForRead);
  // The path is followed from the layer table: first the states' dictionary, then the state's
  // name.
  return KaDbXrecord::open(pTable.get(), std::vector<KaString>{KaString(kStates), name}, create ? 1 : 0,
                           KaDb::kDrcIgnore);
}

void KaDbLayerState::read(const KaDbXrecord* pRecord, KaDbDatabase* pDb, LayerStateData& data)
{
  // The filer takes a non-const record because it serves both directions; the cast is there for
  // reading only.
  data.dxfIn(filerOver(const_cast<KaDbXrecord*>(pRecord), pDb).get());
}

void KaDbLayerState::write(KaDbXrecord* pRecord, KaDbDatabase* pDb, const LayerStateData& data)
{
  // The old items are cleared first and the filer is pushed last, after dxfOut has written
  // everything to it.
  pRecord->setFromRbChain(nullptr, pDb);
  KaSmartPtr<KaDbXrecDxfFiler> pFiler = filerOver(pRecord, pDb);
  data.dxfOut(pFiler.get());
  pFiler->push();
}

void KaDbLayerState::save(KaDbDatabase* pDb, const KaString& name, KaUInt32 mask, const KaDbObjectId& viewportId)
{
  throwIfFailed(managerOf(pDb)->saveLayerState(name, mask, viewportId));
}

void KaDbLayerState::restore(KaDbDatabase* pDb, const KaString& name, int restoreFlags, KaUInt32 mask,
                             const KaDbObjectId& viewportId)
{
  throwIfFailed(managerOf(pDb)->restoreLayerState(name, viewportId, restoreFlags, &mask));
}

void KaDbLayerState::remove(KaDbDatabase* pDb, const KaString& name)
{
  throwIfFailed(managerOf(pDb)->deleteLayerState(name));
}

void KaDbLayerState::rename(KaDbDatabase* pDb, const KaString& oldName, const KaString& newName)
{
  throwIfFailed(managerOf(pDb)->renameLayerState(oldName, newName));
}

void KaDbLayerState::setMask(KaDbDatabase* pDb, const KaString& name, KaUInt32 mask)
{
  // Group 91 holds a signed 32-bit value, so a mask with the top bit set is stored as a negative
  // number: 0xFFFFFFFF goes in as -1, and the cast in mask() turns it back into 0xFFFFFFFF.
  setItem(pDb, name, 0, 91, [&](KaResBuf* p) { p->setInt32(KaInt32(mask)); });
}

KaUInt32 KaDbLayerState::mask(KaDbDatabase* pDb, const KaString& name)
{
  return KaUInt32(firstItem(pDb, name, 91)->getInt32());
}

void KaDbLayerState::setDescription(KaDbDatabase* pDb, const KaString& name, const KaString& description)
{
  setItem(pDb, name, 1, 301, [&](KaResBuf* p) { p->setString(description); });
}

KaString KaDbLayerState::description(KaDbDatabase* pDb, const KaString& name)
{
  return firstItem(pDb, name, 301)->getString();
}

bool KaDbLayerState::hasViewportData(KaDbDatabase* pDb, const KaString& name)
{
  return firstItem(pDb, name, 290)->getBool();
}

KaResult KaDbLayerState::saveGroup(KaDbDatabase* pDb, const KaString& name, const KaArray<KaDbObjectId>& layerIds,
                                   KaUInt32 mask, KaUInt32 inFlags, KaUInt32 outFlags)
{
  if (!pDb)
    return eNoDatabase;
  if (name.isEmpty())
    return eInvalidInput;
  LayerStateData data;
  // The data is gathered before the record is made, so an error while reading the layers leaves no
  // empty state behind. The two checks above return codes; an error from here on is thrown.
  data.fromGroup(pDb, layerIds, mask, inFlags, outFlags);
  write(record(pDb, name, true).get(), pDb, data);
  return eOk;
}

KaResult KaDbLayerState::addLayerStateLayers(const KaString& name, KaArray<KaDbObjectId> layerIds)
{
  if (layerIds.isEmpty())
    return eOk;
  // The drawing is taken from the first id, as no database is passed in. An empty list has already
  // returned eOk, even when no state has that name.
  KaDbDatabase* pDb = layerIds.first().database();
  KaSmartPtr<KaDbXrecord> pRecord = pDb ? record(pDb, name, false) : KaSmartPtr<KaDbXrecord>();
  if (pRecord.isNull())
    return eInvalidKey;
  LayerStateData data;
  read(pRecord.get(), pDb, data);
  for (const KaDbObjectId& id : layerIds)
  {
    KaDbObjectPtr pObject;
    if (id.openObject(pObject, KaDb::kForRead) != eOk)
      continue;
    KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::cast(pObject.get());
    if (pLayer.isNull())
      continue;
    bool listed = false;
    // The scan includes entries appended earlier in this loop, so an id given twice adds one
    // entry. Ids that do not open or are not layers are skipped without an error.
    for (const LayerStateData::LayerState& entry : data.layers)
      listed = listed || entry.name == pLayer->getName();
    if (listed)
      continue;
    LayerStateData::LayerState entry;
    entry.from(pLayer.get(), nullptr);
    data.layers.append(entry);
  }
  write(pRecord.get(), pDb, data);
  return eOk;
}

KaResult KaDbLayerState::removeLayerStateLayers(KaDbDatabase* pDb, KaString name, const KaArray<KaString>& layerNames)
{
  if (layerNames.isEmpty())
    return eOk;
  KaSmartPtr<KaDbXrecord> pRecord = record(pDb, name, false);
  if (pRecord.isNull())
    return eInvalidKey;
  LayerStateData data;
  read(pRecord.get(), pDb, data);
  // The walk runs from the end so that a removal shifts only entries already visited. With three
  // entries i takes 2, 1, 0; with none the test fails at once and the unsigned index is never
  // used.
  for (KaArray<LayerStateData::LayerState>::size_type i = data.layers.length(); i-- > 0;)
    if (layerNames.contains(data.layers[i].name))
      data.layers.removeAt(i);
  write(pRecord.get(), pDb, data);
  return eOk;
}

void KaDbLayerState::exportData(KaDbDatabase* pDb, const KaString& name, KaStreamBuf* pStream)
{
  KaSmartPtr<KaDbXrecord> pRecord = existing(pDb, name);
  LayerStateData data;
  read(pRecord.get(), pDb, data);
  KaSmartPtr<KaDbDxfFiler> pWriter = KaDbIOModule::load()->createDxfWriter(pDb, pStream);
  pWriter->wrString(0, KaString(kFileHead));
  pWriter->wrString(0, KaString(kStateHead));
  pWriter->wrString(1, name);
  data.dxfOut(pWriter.get());
}

bool KaDbLayerState::importData(KaDbDatabase* pDb, KaStreamBuf* pStream, KaString* pName)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  KaSmartPtr<KaDbDxfFiler> pReader = KaDbIOModule::load()->createDxfReader(pDb, pStream);
  KaString text;
  for (const wchar_t* pHead : {kFileHead, kStateHead})
  {
    // Only the text of the two heading items is compared; the group code serves just to tell an
    // item from the end of the stream, which becomes -1.
    const int code = pReader->atEOF() ? -1 : pReader->nextItem();
    if (code >= 0)
      pReader->rdString(text);
    if (code < 0 || text.compare(pHead) != 0)
      throw KaError(eInvalidGroupCode, KaString().format(L"a layer-state file begins with \"%ls\"; found \"%ls\"",
                                                         pHead, code < 0 ? L"(end of stream)" : text.c_str()));
  }
  KaString name;
  if (!pReader->atEOF())
  {
    pReader->nextItem();
    pReader->rdString(name);
  }
  // The name is handed out before the checks that follow, so the caller also learns it when the
  // state exists already or when the name is empty.
  if (pName)
    *pName = name;
  if (name.isEmpty())
    throw KaError(eInvalidInput, KaString(L"a layer-state file without the state's name"));
  if (has(pDb, name))
    return true;
  // Read whole before anything of the drawing changes: a bad entry throws with nothing touched.
  LayerStateData data;
  data.dxfIn(pReader.get());
  data.createMissingLayersIn(pDb);
  write(record(pDb, name, true).get(), pDb, data);
  return false;
}
