/*
 * Copies the saved layer states of a reference's drawing into its host and takes them out again.
 * The states are xrecords in a dictionary below the layer table's extension dictionary, and a copy
 * has its layer and linetype ids rewritten as names. A load names its copies after block and
 * state, and cleaning rebuilds those names from the drawing's dictionary, so it needs the drawing
 * still at hand and the block name unchanged. The taken-over set, reached through an installed
 * callback, tells such copies from the host's own states.
 */
#include "KaDbXrefLayerStates.h"

#include "KaDbDictionary.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbIdMapping.h"
#include "KaDbStub.h"
#include "KaDbSymbolTableRecord.h"
#include "KaDbXrecord.h"
#include "KaDbXrefIdMapping.h"
#include "KaResBuf.h"

#include <atomic>
#include <vector>

namespace
{
const wchar_t* const kStates = L"ACAD_LAYERSTATES";

// Null until installed. Being atomic, it can be set while another thread reads it.
std::atomic<KaDbXrefLayerStates::TakenOverSet> g_takenOver{nullptr};

std::set<KaDbObjectId>* takenOverSet(KaDbDatabase* pHost)
{
  const KaDbXrefLayerStates::TakenOverSet get = g_takenOver;
  return get ? get(pHost) : nullptr;
}

bool isLive(const KaDbObjectId& id)
{
  return !id.isNull() && !id.isErased();
}

// The drawing's layer-state dictionary; null when it has none. With create, made when missing.
KaDbObjectId statesDictionary(KaDbDatabase* pDb, bool create)
{
  if (!pDb || pDb->getLayerTableId().isNull())
    return KaDbObjectId();
  KaDbObjectPtr pTable = pDb->getLayerTableId().openObject(KaDb::kForRead);
  if (pTable.isNull())
    return KaDbObjectId();
  KaDbObjectId extension = pTable->extensionDictionary();
  // The table is upgraded to write only when the dictionary has to be made, so a mere lookup does
  // not modify it. The id is read again because the first one was null or erased.
  if (!isLive(extension))
  {
    if (!create)
      return KaDbObjectId();
    pTable->upgradeOpen();
    pTable->createExtensionDictionary();
    extension = pTable->extensionDictionary();
  }
  KaDbDictionaryPtr pExtension = KaDbDictionary::cast(extension.openObject(KaDb::kForRead).get());
  if (pExtension.isNull())
    return KaDbObjectId();
  KaDbObjectId id = pExtension->getAt(KaString(kStates));
  // An erased entry counts as missing and gives way to a new dictionary.
  if (!isLive(id) && create)
  {
    pExtension->upgradeOpen();
    id = pExtension->setAt(KaString(kStates), KaDbDictionary::createObject().get());
  }
  return isLive(id) ? id : KaDbObjectId();
}

// What the host calls the drawing's symbol: the name of the record the mapping makes of it, else its own.
KaString hostName(const KaDbIdMapping& mapping, const KaDbObjectId& id)
{
  KaDbIdPair pair(id, KaDbObjectId(), false);
  // The mapping's target is opened in place of the source, so a layer the host lists as "P|WALL"
  // is recorded under that name. An id that opens as no symbol record gives an empty name.
  const KaDbObjectId named = mapping.compute(pair) && !pair.value().isNull() ? pair.value() : id;
  KaSmartPtr<KaDbSymbolTableRecord> pRecord = KaDbSymbolTableRecord::cast(named.openObject(KaDb::kForRead).get());
  return pRecord.isNull() ? KaString() : pRecord->getName();
}

// The state's items with the drawing's layers and linetypes by host name: the host's copy names no
// object of the drawing. Other references are carried when the host has their counterparts.
KaResBufPtr hostChain(const KaDbIdMapping& mapping, KaDbXrecord* pState, KaDbDatabase* pXref)
{
  // The chain is the record's copy: its items are relinked as they are, or replaced.
  std::vector<KaResBufPtr> items;
  // Gathered in full first, since the relinking below rewrites the next pointers.
  for (KaResBufPtr p = pState->rbChain(pXref); !p.isNull(); p = p->next())
    items.push_back(p);
  std::vector<KaResBufPtr> out;
  for (std::size_t i = 0; i < items.size(); ++i)
  {
    const KaResBufPtr& p = items[i];
    const int code = p->restype();
    // These DXF group ranges carry object ids. The first item and those of other codes pass
    // unchanged.
    const bool isReference = (code >= 330 && code < 370) || (code >= 390 && code < 400);
    if (i == 0 || !isReference)
    {
      out.push_back(p);
      continue;
    }
    const KaDbObjectId id = p->getObjectId(pXref);
    if (id.isNull())
      continue;
    if (code == 330 || code == 331)
    {
      // A 330 item for layer WALL, mapped to the host's "P|WALL", becomes an 8 item with that
      // text; a 331 item becomes a 6 item with the linetype's name.
      out.push_back(KaResBuf::newRb(code == 330 ? 8 : 6, hostName(mapping, id)));
      continue;
    }
    KaDbIdPair pair(id, KaDbObjectId(), false);
    if (mapping.compute(pair) && !pair.value().isNull())
      out.push_back(KaResBuf::newRb(code, pair.value()));
  }
  // Dropped items leave gaps and new ones have no links, so the chain is strung afresh. The last
  // item is cut off explicitly: if C of A, B, C was dropped, B would still point to it.
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i]->setNext(i + 1 < out.size() ? out[i + 1].get() : nullptr);
  return out.empty() ? KaResBufPtr() : out.front();
}
} // namespace

void KaDbXrefLayerStates::setTakenOverSet(TakenOverSet pGet)
{
  g_takenOver = pGet;
}

bool KaDbXrefLayerStates::xrefLayerStatesDic(KaDbIdMapping& mapping, KaDbObjectId& xrefDictionary,
                                             KaDbObjectId& hostDictionary)
{
  // The host's dictionary is made only after the drawing's is found, so a reference without states
  // adds nothing to the host.
  xrefDictionary = statesDictionary(mapping.origDb(), false);
  hostDictionary = KaDbObjectId();
  if (xrefDictionary.isNull() || !mapping.destDb())
    return false;
  hostDictionary = statesDictionary(mapping.destDb(), true);
  return !hostDictionary.isNull();
}

void KaDbXrefLayerStates::xrefLayerStates(KaDbIdMapping& mapping, const KaString& blockName)
{
  // Installed ahead of the early return, so it is in place even when this drawing has no states.
  // The false keeps the erased states' ids in the taken-over set.
  KaDbXrefIdMapping::setSaveCleanup([](KaDbDatabase* pHost, KaDbDatabase* pXref, const KaString& name) {
    clean(pHost, pXref, name, false);
  });
  KaDbObjectId from;
  KaDbObjectId to;
  if (!xrefLayerStatesDic(mapping, from, to))
    return;
  KaDbDatabase* pXref = mapping.origDb();
  KaDbDatabase* pHost = mapping.destDb();
  KaDbDictionaryPtr pFrom = KaDbDictionary::cast(from.safeOpenObject(KaDb::kForRead).get());
  KaDbDictionaryPtr pTo = KaDbDictionary::cast(to.safeOpenObject(KaDb::kForWrite).get());
  if (pFrom.isNull() || pTo.isNull())
    throw KaError(eNotThatKindOfClass, KaString(kStates));
  std::set<KaDbObjectId>* pTakenOver = takenOverSet(pHost);
  for (KaDbDictionaryIteratorPtr it = pFrom->newIterator(KaRx::kDictCollated); !it->done(); it->next())
  {
    // State S of block P becomes "P__S". A name already there is kept, so a second load does not
    // overwrite it.
    const KaString name = blockName + L"__" + it->name();
    if (pTo->has(name))
      continue;
    KaSmartPtr<KaDbXrecord> pState = KaDbXrecord::cast(it->getObject(KaDb::kForRead).get());
    if (pState.isNull())
      continue;
    KaSmartPtr<KaDbXrecord> pCopy = KaDbXrecord::createObject();
    // The record joins the host's dictionary first and is filled after. A state with an empty
    // chain leaves an empty record.
    const KaDbObjectId id = pTo->setAt(name, pCopy.get());
    if (KaResBufPtr pChain = hostChain(mapping, pState.get(), pXref); !pChain.isNull())
      pCopy->setFromRbChain(pChain.get(), pHost);
    if (pTakenOver)
      pTakenOver->insert(id);
  }
}

void KaDbXrefLayerStates::clean(KaDbDatabase* pHost, KaDbDatabase* pXref, const KaString& blockName,
                                bool dropFromManager)
{
  const KaDbObjectId from = statesDictionary(pXref, false);
  const KaDbObjectId to = statesDictionary(pHost, false);
  if (from.isNull() || to.isNull() || blockName.isEmpty())
    return;
  KaDbDictionaryPtr pFrom = KaDbDictionary::cast(from.openObject(KaDb::kForRead).get());
  KaDbDictionaryPtr pTo = KaDbDictionary::cast(to.openObject(KaDb::kForRead).get());
  if (pFrom.isNull() || pTo.isNull())
    return;
  std::set<KaDbObjectId>* pTakenOver = takenOverSet(pHost);
  for (KaDbDictionaryIteratorPtr it = pFrom->newIterator(KaRx::kDictCollated); !it->done(); it->next())
  {
    // State S of block P is looked up as "P__S", the name the load gave it. Without an installed
    // set nothing tells the owners apart, and the name alone decides.
    const KaDbObjectId id = pTo->getAt(blockName + L"__" + it->name());
    // A state of the host's own that happens to bear the name is not the reference's to take.
    if (!isLive(id) || (pTakenOver && !pTakenOver->count(id)))
      continue;
    // For a save the id stays in the set, so the state is still known as taken over afterwards.
    if (pTakenOver && dropFromManager)
      pTakenOver->erase(id);
    if (KaDbObjectPtr pState = id.openObject(KaDb::kForWrite); !pState.isNull())
      pState->erase(true);
  }
}

void KaDbXrefLayerStates::bindLayerStates(KaDbIdMapping& mapping, const KaString& blockName, bool insert)
{
  KaDbObjectId from;
  KaDbObjectId to;
  if (!xrefLayerStatesDic(mapping, from, to))
    return;
  KaDbDictionaryPtr pFrom = KaDbDictionary::cast(from.safeOpenObject(KaDb::kForRead).get());
  KaDbDictionaryPtr pTo = KaDbDictionary::cast(to.safeOpenObject(KaDb::kForWrite).get());
  if (pFrom.isNull() || pTo.isNull())
    throw KaError(eNotThatKindOfClass, KaString(kStates));
  for (KaDbDictionaryIteratorPtr it = pFrom->newIterator(KaRx::kDictCollated); !it->done(); it->next())
  {
    // Entries that are no xrecords are passed by.
    KaSmartPtr<KaDbXrecord> pState = KaDbXrecord::cast(it->getObject(KaDb::kForRead).get());
    if (pState.isNull())
      continue;
    KaString name = it->name();
    if (insert)
    {
      // The host's own state of that name is kept.
      if (pTo->has(name))
        continue;
    }
    else
      for (int n = 0;; ++n)
      {
        // With "P$0$S" taken, S of block P becomes "P$1$S". The count starts at 0 for each state,
        // so the states of one bind can end up with different numbers.
        name = blockName + KaString().format(L"$%d$", n) + it->name();
        if (!pTo->has(name))
          break;
      }
    // A bound copy is not entered in the taken-over set: it is now a state of the host's own.
    KaSmartPtr<KaDbXrecord> pCopy = KaDbXrecord::createObject();
    pTo->setAt(name, pCopy.get());
    if (KaResBufPtr pChain = hostChain(mapping, pState.get(), mapping.origDb()); !pChain.isNull())
      pCopy->setFromRbChain(pChain.get(), mapping.destDb());
  }
}
