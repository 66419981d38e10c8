/*
 * Gives each drawing one manager for its named layer states and tells the registered reactors
 * about saves, restores, deletions and renames. The methods lean on KaDbLayerState for the stored
 * records and on LayerStateData for taking, applying and comparing layer settings. Many of them
 * run their work inside resultOf, which turns a thrown KaError into a result code, but some let
 * errors through, so check which kind a method is before calling it. The implementation object
 * holds the shared state: the database, the reactors, the last restored name and the ids of
 * dependent states.
 */
#include "KaDbLayerStateManager.h"

#include "KaDbDictionary.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbIdMapping.h"
#include "KaDbLayerState.h"
#include "KaDbLayerStateManagerImpl.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLinetypeTable.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbViewport.h"
#include "KaDbXrecord.h"
#include "KaLyPerDatabase.h"
#include "KaResBuf.h"
#include "KaRxObjectImpl.h"
#include "LayerStateData.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbLayerStateManager, KaRxObject,
                           return KaRxObjectPtr(KaRxObjectImpl<KaDbLayerStateManager>::createObject().get()););

namespace
{
// The code of a thrown error, or 0.
template <class Step>
KaResult resultOf(Step&& step)
{
  try
  {
    // Only KaError is turned into a code; an exception of another type passes through to the
    // caller. Whatever the step did before it threw stays done, so the steps below read first and
    // write late.
    step();
    return eOk;
  }
  catch (const KaError& error)
  {
    return error.code();
  }
}
} // namespace

KaDbLayerStateManagerPtr kadbGetLayerStateManager(KaDbDatabase* pDb)
{
  return KaLyPerDatabase<KaDbLayerStateManager>::instance().get(pDb, [](KaDbDatabase* pNewDb) {
    KaDbLayerStateManagerPtr pManager = KaDbLayerStateManager::createObject();
    // The database is set before the manager is handed out, because the methods take their drawing
    // from m_pDb and have no other way to learn it.
    KaDbLayerStateManagerImpl::getImpl(pManager.get())->m_pDb = pNewDb;
    return pManager;
  });
}

KaDbLayerStateManager::KaDbLayerStateManager() : m_pImpl(new KaDbLayerStateManagerImpl) {}

KaDbLayerStateManager::~KaDbLayerStateManager()
{
  delete m_pImpl;
}

KaDbDatabase* KaDbLayerStateManager::getDatabase() const
{
  return m_pImpl->m_pDb;
}

bool KaDbLayerStateManager::addReactor(KaDbLayerStateManagerReactor* pReactor)
{
  if (!pReactor)
    return false;
  // Reactors are told apart by address. A second registration is refused, as it would bring each
  // notification twice and removeReactor takes out only one entry per call.
  for (const auto& p : m_pImpl->m_reactors)
    if (p.get() == pReactor)
      return false;
  m_pImpl->m_reactors.append(KaSmartPtr<KaDbLayerStateManagerReactor>(pReactor));
  return true;
}

bool KaDbLayerStateManager::removeReactor(KaDbLayerStateManagerReactor* pReactor)
{
  for (KaArray<KaSmartPtr<KaDbLayerStateManagerReactor>>::size_type i = 0; i < m_pImpl->m_reactors.length(); ++i)
    if (m_pImpl->m_reactors[i].get() == pReactor)
    {
      // The loop is left right after the removal, so the shifted indices do not matter.
      m_pImpl->m_reactors.removeAt(i);
      return true;
    }
  return false;
}

KaDbObjectId KaDbLayerStateManager::layerStatesDictionaryId(bool createIfNotPresent)
{
  return KaDbLayerState::dictionaryId(m_pImpl->m_pDb, createIfNotPresent);
}

namespace
{
// What the operations on a named state ask first: a drawing and a name.
KaResult namedCheck(const KaDbDatabase* pDb, const KaString& name)
{
  // The drawing is tested before the name, so a call that lacks both gets eNoDatabase.
  if (!pDb)
    return eNoDatabase;
  return name.isEmpty() ? eInvalidInput : eOk;
}

KaSmartPtr<KaDbXrecord> existingRecord(KaDbDatabase* pDb, const KaString& name)
{
  KaSmartPtr<KaDbXrecord> pRecord = KaDbLayerState::record(pDb, name, false);
  // Restore and delete report a missing state as eKeyNotFound, while the mask and description
  // calls pass on the eInvalidKey thrown by KaDbLayerState.
  if (pRecord.isNull())
    throw KaError(eKeyNotFound);
  return pRecord;
}
} // namespace

bool KaDbLayerStateManager::hasLayerState(const KaString& name)
{
  return KaDbLayerState::has(m_pImpl->m_pDb, name);
}

KaResult KaDbLayerStateManager::saveLayerState(const KaString& name, KaUInt32 mask, const KaDbObjectId& viewportId)
{
  KaDbDatabase* pDb = m_pImpl->m_pDb;
  if (const KaResult checked = namedCheck(pDb, name); checked != eOk)
    return checked;
  return resultOf([&] {
    KaSmartPtr<KaDbViewport> pViewport;
    // A null id means a save without viewport data. An id that is given but cannot be opened
    // throws here, before any record is made.
    if (!viewportId.isNull())
      pViewport = KaSmartPtr<KaDbViewport>(viewportId.safeOpenObject(KaDb::kForRead));
    LayerStateData data;
    data.from(pDb, mask, KaString(), pViewport.get());
    KaSmartPtr<KaDbXrecord> pRecord = KaDbLayerState::record(pDb, name, true);
    KaDbLayerState::write(pRecord.get(), pDb, data);
    // The id is taken while the record is open, then the record is released so that a reactor can
    // open it in its callback. The same notification is sent whether the state is new or was
    // overwritten.
    const KaDbObjectId id = pRecord->objectId();
    pRecord.release();
    m_pImpl->notify([&](KaDbLayerStateManagerReactor* r) { r->layerStateCreated(name, id); });
  });
}

KaResult KaDbLayerStateManager::restoreLayerState(const KaString& name, const KaDbObjectId& viewportId,
                                                  int restoreFlags, const KaUInt32* pMask)
{
  KaDbDatabase* pDb = m_pImpl->m_pDb;
  if (const KaResult checked = namedCheck(pDb, name); checked != eOk)
    return checked;
  return resultOf([&] {
    KaSmartPtr<KaDbXrecord> pRecord = existingRecord(pDb, name);
    const KaDbObjectId id = pRecord->objectId();
    m_pImpl->notify([&](KaDbLayerStateManagerReactor* r) { r->layerStateToBeRestored(name, id); });
    LayerStateData data;
    KaDbLayerState::read(pRecord.get(), pDb, data);
    // The data now holds the whole state, so the record is let go before the layers are changed.
    pRecord.release();
    KaSmartPtr<KaDbViewport> pViewport;
    KaDbObjectPtr pObject;
    // Unlike in saveLayerState, a viewport that cannot be opened is no error: the state is then
    // restored without one.
    if (!viewportId.isNull() && viewportId.openObject(pObject, KaDb::kForWrite) == eOk)
      pViewport = KaDbViewport::cast(pObject.get());
    // A null mask pointer stands for all bits set, so the caller's side holds nothing back.
    data.to(pDb, pMask ? *pMask : 0xFFFFFFFFu, pViewport.get(), restoreFlags);
    m_pImpl->notify([&](KaDbLayerStateManagerReactor* r) { r->layerStateRestored(name, id); });
    // Set last, so a restore that throws keeps the earlier name, and a reactor that asks during
    // layerStateRestored still gets the earlier one too.
    m_pImpl->m_lastRestored = name;
  });
}

KaResult KaDbLayerStateManager::setLayerStateMask(const KaString& name, KaUInt32 mask)
{
  return resultOf([&] { KaDbLayerState::setMask(m_pImpl->m_pDb, name, mask); });
}

KaResult KaDbLayerStateManager::getLayerStateMask(const KaString& name, KaUInt32& mask)
{
  // The caller's mask is assigned only once the lookup has succeeded; on an error it keeps its
  // value.
  return resultOf([&] { mask = KaDbLayerState::mask(m_pImpl->m_pDb, name); });
}

KaResult KaDbLayerStateManager::setLayerStateDescription(const KaString& name, const KaString& description)
{
  return resultOf([&] { KaDbLayerState::setDescription(m_pImpl->m_pDb, name, description); });
}

KaResult KaDbLayerStateManager::getLayerStateDescription(const KaString& name, KaString& description)
{
  return resultOf([&] { description = KaDbLayerState::description(m_pImpl->m_pDb, name); });
}

bool KaDbLayerStateManager::layerStateHasViewportData(const KaString& name)
{
  // Not wrapped in resultOf, as a bool has no room for a code: a missing state, or one without
  // group 290, throws.
  return KaDbLayerState::hasViewportData(m_pImpl->m_pDb, name);
}

KaResult KaDbLayerStateManager::deleteLayerState(const KaString& name)
{
  KaDbDatabase* pDb = m_pImpl->m_pDb;
  if (const KaResult checked = namedCheck(pDb, name); checked != eOk)
    return checked;
  return resultOf([&] {
    KaSmartPtr<KaDbXrecord> pRecord = existingRecord(pDb, name);
    const KaDbObjectId id = pRecord->objectId();
    m_pImpl->notify([&](KaDbLayerStateManagerReactor* r) { r->layerStateToBeDeleted(name, id); });
    const KaResult erased = pRecord->erase();
    // Once reactors have heard that a deletion is coming, they hear either that it was done or
    // that it was called off. The abort is sent before the error is thrown, as resultOf ends the
    // step there.
    if (erased != eOk)
    {
      m_pImpl->notify([&](KaDbLayerStateManagerReactor* r) { r->abortLayerStateDelete(name, id); });
      throw KaError(erased);
    }
    m_pImpl->notify([&](KaDbLayerStateManagerReactor* r) { r->layerStateDeleted(name); });
  });
}

KaResult KaDbLayerStateManager::renameLayerState(const KaString& oldName, const KaString& newName)
{
  // Sent before anything is checked, so an attempt on a state that does not exist is announced as
  // well and then ends in the abort notification.
  m_pImpl->notify([&](KaDbLayerStateManagerReactor* r) { r->layerStateToBeRenamed(oldName, newName); });
  bool renamed = false;
  const KaResult result = resultOf([&] {
    const KaDbObjectId id = KaDbLayerState::dictionaryId(m_pImpl->m_pDb, false);
    if (!id.isNull())
      renamed = KaSmartPtr<KaDbDictionary>(id.safeOpenObject(KaDb::kForWrite))->setName(oldName, newName);
  });
  // Three cases meet here: an error was thrown, there is no dictionary of states, or setName
  // refused. The caller gets eKeyNotFound for each, so a manager without a database also reports
  // that code rather than eNoDatabase.
  if (result != eOk || !renamed)
  {
    m_pImpl->notify([&](KaDbLayerStateManagerReactor* r) { r->abortLayerStateRename(oldName, newName); });
    return eKeyNotFound;
  }
  m_pImpl->notify([&](KaDbLayerStateManagerReactor* r) { r->layerStateRenamed(oldName, newName); });
  return eOk;
}

KaResult KaDbLayerStateManager::importLayerState(KaStreamBuf* pStream, KaString* pName)
{
  try
  {
    KaDbLayerState::importData(m_pImpl->m_pDb, pStream, pName);
    return eOk;
  }
  catch (const KaError& error)
  {
    // Only a stream that is no layer-state file comes back as a code. Other errors, such as
    // eInvalidInput for a file without a name, are thrown on to the caller.
    if (error.code() == eInvalidGroupCode)
      return eInvalidGroupCode;
    throw;
  }
}

KaResult KaDbLayerStateManager::exportLayerState(const KaString& name, KaStreamBuf* pStream)
{
  return resultOf([&] { KaDbLayerState::exportData(m_pImpl->m_pDb, name, pStream); });
}

KaResult KaDbLayerStateManager::importLayerStateFromDb(const KaString& name, KaDbDatabase* pSource)
{
  if (!pSource)
    return eNoDatabase;
  if (!KaDbLayerState::has(pSource, name))
    return eInvalidKey;
  KaDbDatabase* pDb = m_pImpl->m_pDb;
  if (!pDb)
    return eNoDatabase;
  return resultOf([&] {
    // Read whole, by names, before anything of this drawing changes: a source that cannot be read leaves it
    // as it was.
    LayerStateData data;
    KaDbLayerState::read(KaDbLayerState::record(pSource, name, false).get(), pSource, data);
    // The test comes after the read, so a state that cannot be read is reported even when source
    // and target are the same drawing.
    if (pSource == pDb)
      return; // the state is already here, as it is
    // Every linetype and plot style name of the source this drawing lacks, used by the state or not.
    KaDbObjectIdArray linetypes;
    {
      KaDbLinetypeTablePtr pTheirs(pSource->getLinetypeTableId().safeOpenObject(KaDb::kForRead));
      KaDbLinetypeTablePtr pOurs(pDb->getLinetypeTableId().safeOpenObject(KaDb::kForRead));
      for (KaSmartPtr<KaDbSymbolTableIterator> pIt = pTheirs->newIterator(); !pIt->done(); pIt->step())
      {
        KaDbSymbolTableRecordPtr pRecord = pIt->getRecord(KaDb::kForRead);
        // If the source has Continuous, DASHED and HIDDEN and this drawing has the first two, only
        // HIDDEN is collected. The enclosing block releases both tables before the cloning, which
        // writes to this drawing's table.
        if (!pRecord.isNull() && !pOurs->has(pRecord->getName()))
          linetypes.append(pRecord->objectId());
      }
    }
    if (!linetypes.isEmpty())
    {
      KaDbIdMappingPtr pMapping = KaDbIdMapping::createObject();
      pDb->wblockCloneObjects(linetypes, pDb->getLinetypeTableId(), *pMapping, KaDb::kDrcIgnore);
    }
    KaDbObjectIdArray plotStyles;
    if (const KaDbObjectId theirs = pSource->getPlotStyleNameDictionaryId(false); !theirs.isNull() && !theirs.isErased())
    {
      KaSmartPtr<KaDbDictionary> pTheirs(theirs.safeOpenObject(KaDb::kForRead));
      const KaDbObjectId ours = pDb->getPlotStyleNameDictionaryId(false);
      KaSmartPtr<KaDbDictionary> pOurs =
          ours.isNull() ? KaSmartPtr<KaDbDictionary>() : KaSmartPtr<KaDbDictionary>(ours.safeOpenObject(KaDb::kForRead));
      for (KaDbDictionaryIteratorPtr pIt = pTheirs->newIterator(KaRx::kDictCollated); !pIt->done(); pIt->next())
        if (pOurs.isNull() || !pOurs->has(pIt->name()))
          plotStyles.append(pIt->objectId());
    }
    if (!plotStyles.isEmpty())
    {
      // The dictionary is created only now, when there is something to put in it; the lookup above
      // passed false so as not to leave an empty one behind.
      const KaDbObjectId ours = pDb->getPlotStyleNameDictionaryId(true);
      KaDbIdMappingPtr pMapping = KaDbIdMapping::createObject();
      pDb->wblockCloneObjects(plotStyles, ours, *pMapping, KaDb::kDrcIgnore);
    }
    // An existing state of the name is replaced. It goes through deleteLayerState so that reactors
    // hear of it, and only after the cloning, so that an error there leaves the old state in
    // place.
    if (KaDbLayerState::has(pDb, name))
    {
      if (const KaResult removed = deleteLayerState(name); removed != eOk)
        throw KaError(removed);
    }
    // The layers come after the linetypes and plot styles, since the data refers to those by name
    // and they must be in the drawing by then.
    data.createMissingLayersIn(pDb);
    KaDbLayerState::write(KaDbLayerState::record(pDb, name, true).get(), pDb, data);
  });
}

KaResult KaDbLayerStateManager::getLayerStateNames(KaArray<KaString>& names, bool includeHidden, bool includeDependent)
{
  const KaDbObjectId id = KaDbLayerState::dictionaryId(m_pImpl->m_pDb, false);
  if (id.isNull())
    return eNotInitializedYet;
  KaSmartPtr<KaDbDictionary> pStates(id.safeOpenObject(KaDb::kForRead));
  for (KaDbDictionaryIteratorPtr pIt = pStates->newIterator(KaRx::kDictCollated); !pIt->done(); pIt->next())
  {
    if (!includeHidden)
    {
      KaSmartPtr<KaDbXrecord> pRecord = KaDbXrecord::cast(pIt->getObject(KaDb::kForRead).get());
      KaInt32 mask = 0;
      // The mask is read from the entry at hand, which spares a second lookup by name. An entry
      // that is no xrecord, or has no group 91, keeps mask 0 and so is not taken for hidden.
      for (KaResBufPtr p = pRecord.isNull() ? KaResBufPtr() : pRecord->rbChain(); !p.isNull(); p = p->next())
        if (p->restype() == 91)
        {
          mask = p->getInt32();
          break;
        }
      if (mask & kLsHidden)
        continue;
    }
    if (!includeDependent && m_pImpl->m_dependentStates.count(pIt->objectId()))
      continue;
    // Names are appended to what the caller's array already holds.
    names.append(pIt->name());
  }
  return eOk;
}

KaResult KaDbLayerStateManager::getLastRestoredLayerState(KaString& name, KaDbObjectId& id)
{
  if (m_pImpl->m_lastRestored.isEmpty())
    return eKeyNotFound;
  const KaDbObjectId dictionaryId = KaDbLayerState::dictionaryId(m_pImpl->m_pDb, false);
  if (dictionaryId.isNull())
    return eNotInitializedYet;
  id = KaSmartPtr<KaDbDictionary>(dictionaryId.safeOpenObject(KaDb::kForRead))->getAt(m_pImpl->m_lastRestored);
  name = m_pImpl->m_lastRestored;
  // The name is remembered apart from the dictionary, so the state may be gone by now. The id is
  // then null and the result eKeyNotFound, though the name has been filled in.
  return id.isNull() ? eKeyNotFound : eOk;
}

KaResult KaDbLayerStateManager::getLayerStateLayers(KaArray<KaString>& layers, const KaString& name, bool invert)
{
  KaDbDatabase* pDb = m_pImpl->m_pDb;
  KaSmartPtr<KaDbXrecord> pRecord = KaDbLayerState::record(pDb, name, false);
  if (pRecord.isNull())
    return eKeyNotFound;
  LayerStateData data;
  KaDbLayerState::read(pRecord.get(), pDb, data);
  // The plain answer comes from the record alone and may name layers the drawing no longer has.
  if (!invert)
  {
    layers.clear();
    for (const LayerStateData::LayerState& entry : data.layers)
      layers.append(entry.name);
    return eOk;
  }
  KaDbLayerTablePtr pTable(pDb->getLayerTableId().safeOpenObject(KaDb::kForRead));
  for (KaSmartPtr<KaDbSymbolTableIterator> pIt = pTable->newIterator(); !pIt->done(); pIt->step())
  {
    const KaString layer = pIt->getRecord(KaDb::kForRead)->getName();
    bool listed = false;
    // Names are compared ignoring case. For a state that lists 0 and WALLS in a drawing with 0,
    // Walls and DOORS, the inverted answer adds DOORS alone.
    for (const LayerStateData::LayerState& entry : data.layers)
      listed = listed || entry.name.iCompare(layer) == 0;
    if (!listed)
      layers.append(layer);
  }
  return eOk;
}

bool KaDbLayerStateManager::compareLayerStateToDb(const KaString& name, const KaDbObjectId& viewportId)
{
  KaDbDatabase* pDb = m_pImpl->m_pDb;
  KaSmartPtr<KaDbXrecord> pRecord = KaDbLayerState::record(pDb, name, false);
  if (pRecord.isNull())
  {
    m_pImpl->notify([&](KaDbLayerStateManagerReactor* r) { r->layerStateCompareFailed(name, KaDbObjectId()); });
    return false;
  }
  const KaDbObjectId id = pRecord->objectId();
  LayerStateData stored;
  KaDbLayerState::read(pRecord.get(), pDb, stored);
  pRecord.release();
  KaSmartPtr<KaDbViewport> pViewport;
  if (!viewportId.isNull())
    pViewport = KaSmartPtr<KaDbViewport>(viewportId.safeOpenObject(KaDb::kForRead));
  LayerStateData current;
  // The snapshot is taken with the stored mask and description, so those two cannot cause a
  // difference and the comparison turns on the layers' settings.
  current.from(pDb, KaUInt32(stored.mask), stored.description, pViewport.get());
  if (current == stored)
    return true;
  m_pImpl->notify([&](KaDbLayerStateManagerReactor* r) { r->layerStateCompareFailed(name, id); });
  return false;
}

KaResult KaDbLayerStateManager::addLayerStateLayers(const KaString& name, const KaArray<KaDbObjectId>& layerIds)
{
  // The manager's own database plays no part here; the ids decide which drawing is changed.
  return KaDbLayerState::addLayerStateLayers(name, layerIds);
}

KaResult KaDbLayerStateManager::removeLayerStateLayers(const KaString& name, const KaArray<KaString>& layerNames)
{
  return KaDbLayerState::removeLayerStateLayers(m_pImpl->m_pDb, name, layerNames);
}

bool KaDbLayerStateManager::isDependentLayerState(const KaString& name)
{
  KaDbDatabase* pDb = m_pImpl->m_pDb;
  if (!pDb || name.isEmpty())
    return false;
  KaSmartPtr<KaDbXrecord> pRecord = KaDbLayerState::record(pDb, name, false);
  // Dependent states are kept by object id, so the name must first be resolved to its record. An
  // unknown name gives false, as do the missing drawing and the empty name tested above.
  return !pRecord.isNull() && m_pImpl->m_dependentStates.count(pRecord->objectId()) != 0;
}
