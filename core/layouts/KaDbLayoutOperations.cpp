/*
 * Carries out the layout operations on a drawing: finding, switching, creating, renaming and
 * deleting layouts, repairing them after a read, and auditing their links. A layout is an entry of
 * the layout dictionary tied to a block, and the block names its layout in return; much of the
 * code keeps these two links, the tab orders and the current paper space in agreement. Switches
 * meet in kaSetCurrentLayout, creations in createLayout. Events go to the host's manager around
 * the changes, and static objects at load time hand the switch and audit functions to the code
 * that calls them.
 */
#include "KaDbLayoutOperations.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableImpl.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbHostAppServices.h"
#include "KaDbLayoutImpl.h"
#include "KaDbLayoutLinksAudit.h"
#include "KaDbAuditInfo.h"
#include "KaDbObjectNames.h"
#include "KaSysVarAuditor.h"
#include "KaDbLayoutManagerImpl.h"
#include "KaDbSymUtil.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbUndoRecording.h"
#include "KaDbLayoutSwitch.h"
#include "KaDbLayoutUpdater.h"
#include "KaDbPlotSettingsValidatorImpl.h"
#include "KaError.h"

#include <algorithm>
#include <vector>

namespace
{
// 228 is thrown for an unknown name or a space without a layout, 230 and 231 when kadbDeleteLayout
// refuses, 236 by createLayout before anything is filed.
constexpr KaResult kSetActiveLayoutFailed = static_cast<KaResult>(228);
constexpr KaResult kModelNotDeleted = static_cast<KaResult>(230);
constexpr KaResult kLastPaperNotDeleted = static_cast<KaResult>(231);
constexpr KaResult kInvalidLayoutName = static_cast<KaResult>(236);

// Never returns null: a missing database or an object of another class throws, so callers use the
// result unchecked.
KaDbDictionaryPtr layoutDictionary(KaDbDatabase* pDb, KaDb::OpenMode mode)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pDb->getLayoutDictionaryId(true).safeOpenObject(mode).get());
  if (pDict.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"ACAD_LAYOUT"));
  return pDict;
}

// Follows the block's own link to its layout. The result is null when the object is no block
// record, so callers must allow for that.
KaDbObjectId layoutOfBlock(const KaDbObjectId& blockId)
{
  KaSmartPtr<KaDbBlockTableRecord> pBlock = KaDbBlockTableRecord::cast(blockId.safeOpenObject(KaDb::kForRead).get());
  return pBlock.isNull() ? KaDbObjectId() : pBlock->getLayoutId();
}

KaDbLayoutPtr openLayout(const KaDbObjectId& id, KaDb::OpenMode mode)
{
  KaDbLayoutPtr pLayout = KaDbLayout::cast(id.safeOpenObject(mode).get());
  if (pLayout.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"KaDbLayout"));
  return pLayout;
}

// Changes only which block is the paper space. The layout lists, TILEMODE and the events are left
// to the caller.
void makePaperSpace(KaDbDatabase* pDb, const KaDbObjectId& blockId)
{
  KaSmartPtr<KaDbBlockTable> pTable = KaDbBlockTable::cast(pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
  if (pTable.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"KaDbBlockTable"));
  KaDbBlockTableImpl::swapPaperSpaceId(pTable.get(), blockId);
}

// Null without a host, and also when the host's validator is of another class; callers then leave
// the plot settings as they are.
KaSmartPtr<KaDbPlotSettingsValidatorImpl> validatorOf(KaDbDatabase* pDb)
{
  KaDbHostAppServices* pHost = pDb->appServices();
  if (!pHost)
    return KaSmartPtr<KaDbPlotSettingsValidatorImpl>();
  KaRxObjectPtr pObject = pHost->plotSettingsValidator();
  return KaSmartPtr<KaDbPlotSettingsValidatorImpl>(dynamic_cast<KaDbPlotSettingsValidatorImpl*>(pObject.get()));
}
// Gives an empty name instead of throwing when the layout does not open, because it serves events
// told after the change is already made.
KaString nameOf(const KaDbObjectId& layoutId)
{
  KaDbLayoutPtr pLayout = KaDbLayout::cast(layoutId.openObject(KaDb::kForRead).get());
  return pLayout.isNull() ? KaString() : pLayout->getLayoutName();
}

// Every event goes to the manager of the drawing's host, fetched anew each time.
template <class Fire> void tell(KaDbDatabase* pDb, Fire&& fire)
{
  if (KaDbLayoutManagerImpl* pManager = KaDbLayoutManagerImpl::of(pDb))
    fire(*pManager);
}
} // namespace

KaDbObjectId kadbFindLayoutNamed(KaDbDatabase* pDb, const KaString& name)
{
  return layoutDictionary(pDb, KaDb::kForRead)->getAt(name);
}

// Counts the dictionary's entries without opening them, so the model layout counts too.
unsigned kadbCountLayouts(KaDbDatabase* pDb)
{
  return layoutDictionary(pDb, KaDb::kForRead)->numEntries();
}

// TILEMODE alone decides: on means the model space, off the block that is now the paper space.
KaDbObjectId kadbActiveLayoutBlockId(KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  return pDb->getTILEMODE() ? pDb->getModelSpaceId() : pDb->getPaperSpaceId();
}

KaDbObjectId kadbCurrentLayoutId(KaDbDatabase* pDb)
{
  return layoutOfBlock(kadbActiveLayoutBlockId(pDb));
}

// With active false the answer is the paper space's layout even while the model layout is current.
// The name returned is the dictionary key, found by comparing ids, and is empty when no entry
// matches.
KaString kadbFindActiveLayout(KaDbDatabase* pDb, bool active)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  const KaDbObjectId layout = layoutOfBlock(active ? kadbActiveLayoutBlockId(pDb) : pDb->getPaperSpaceId());
  KaDbDictionaryPtr pDict = layoutDictionary(pDb, KaDb::kForRead);
  for (KaDbDictionaryIteratorPtr it = pDict->newIterator(KaRx::kDictCollated); !it->done(); it->next())
    if (it->objectId() == layout)
      return it->name();
  return KaString();
}

void kadbSetCurrentLayout(KaDbDatabase* pDb, const KaString& name)
{
  const KaDbObjectId id = kadbFindLayoutNamed(pDb, name);
  if (id.isNull())
    throw KaError(kSetActiveLayoutFailed, name);
  kadbSetCurrentLayout(pDb, id);
}

// The public switch: it wraps kaSetCurrentLayout in a pair of undo marks and then tells the
// reactors. Asking for the layout that is already current writes no mark and fires no event.
void kadbSetCurrentLayout(KaDbDatabase* pDb, const KaDbObjectId& layoutId)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  if (pDb->getTRACEMODE() == 2)
    return;
  const KaDbObjectId current = kadbCurrentLayoutId(pDb);
  if (current == layoutId)
    return;
  kaDbWriteSwitchLayoutUndoMark(pDb, true, current, layoutId);
  kaSetCurrentLayout(pDb, layoutId, current);
  kaDbWriteSwitchLayoutUndoMark(pDb, false, current, layoutId);
  const KaString name = nameOf(layoutId);
  tell(pDb, [&](KaDbLayoutManagerImpl& m) { m.fire_layoutSwitched(name, layoutId); });
}

// The switch itself, without undo marks or the layoutSwitched event, which are left to the callers
// so that a deletion can put more steps between them. A null oldId skips the steps for the layout
// left.
void kaSetCurrentLayout(KaDbDatabase* pDb, const KaDbObjectId& newId, const KaDbObjectId& oldId)
{
  if (!oldId.isNull())
    if (KaDbLayoutPtr pOld = KaDbLayout::cast(oldId.openObject(KaDb::kForRead).get()); !pOld.isNull())
    {
      // The name is copied while the layout is open, as the event comes after the pointer is let
      // go.
      const KaString oldName = pOld->getLayoutName();
      pOld.release();
      tell(pDb, [&](KaDbLayoutManagerImpl& m) { m.fire_layoutToBeDeactivated(oldName, oldId); });
    }
  KaDbLayoutPtr pNew = openLayout(newId, KaDb::kForRead);
  KaDbLayoutImpl::validateLists(pNew.get());
  // Read before makePaperSpace changes it: the undo record needs the block that was paper space
  // until now.
  const KaDbObjectId paper = pDb->getPaperSpaceId();
  const KaDbObjectId block = pNew->getBlockTableRecordId();
  const bool model = block == pDb->getModelSpaceId();
  // The switch's undo record (TILEMODE has none of its own): the layout left, and the paper-space block
  // unless the new layout's block is it already.
  kaDbWriteSwitchLayoutUndo(pDb, oldId, block == paper ? KaDbObjectId() : paper);
  // Going to the model layout leaves the paper space with the block it had, so the last paper
  // layout is found again later.
  if (!model && block != paper)
    makePaperSpace(pDb, block);
  // Worked out before the header is written; afterwards the comparison would be false and the
  // second announcement would be missed.
  const bool tilemodeChanges = pDb->getTILEMODE() != model;
  if (tilemodeChanges)
  {
    // Stored as the switch's own result (the setter of TILEMODE is what calls for a switch), but heard of
    // as the setter's change is.
    kaDbAnnounceTILEMODE(pDb, true);
    KaDbDatabaseFiling(pDb).header().setTILEMODE(model);
    // Bit 4 stays set while the new layout is activated and is cleared just before the closing
    // announcement.
    KaDbLayoutImpl::getImpl(pNew.get())->m_stateFlags |= 4;
  }
  // The layout left keeps the PSLTSCALE that was in force while it was current; an undo puts back what
  // it held itself.
  if (!oldId.isNull() && !KaDbUndoRecording(pDb).isPerformingUndo())
  {
    KaDbLayoutPtr pOld = KaDbLayout::cast(oldId.openObject(KaDb::kForRead).get());
    // Opened for write only when the value differs, and not when both layouts name the same block.
    if (!pOld.isNull() && pOld->getPSLTSCALE() != pDb->getPSLTSCALE() && pOld->getBlockTableRecordId() != block)
    {
      pOld->upgradeOpen();
      KaDbLayoutImpl* pOldImpl = KaDbLayoutImpl::getImpl(pOld.get());
      // Bit 1 holds PSLTSCALE and the other bits are kept: flags 6 become 7 when it is on, and 7
      // become 6 when it is off.
      pOldImpl->m_layoutFlags = pDb->getPSLTSCALE() ? KaUInt16(pOldImpl->m_layoutFlags | 1)
                                                    : KaUInt16(pOldImpl->m_layoutFlags & ~1);
    }
  }
  // A drawing being read sets its header as its file gives it.
  if (!pDb->isDatabaseLoading())
    KaDbLayoutImpl::activated(pNew.get());
  if (tilemodeChanges)
  {
    // Told once: the mark goes with the announcement.
    KaDbLayoutImpl::getImpl(pNew.get())->m_stateFlags &= static_cast<KaUInt16>(~4);
    kaDbAnnounceTILEMODE(pDb, false);
  }
}

// Announces the removal, moves the paper space to another layout if this one holds it, erases
// layout and block, closes the gap in the tab orders and then reports. The order matters: the
// paper space must have its new block before the old one is erased.
void kadbDeleteLayout(KaDbDatabase* pDb, const KaString& name)
{
  const KaDbObjectId id = kadbFindLayoutNamed(pDb, name);
  if (id.isNull() || id.isErased())
    throw KaError(eInvalidKey, name);
  tell(pDb, [&](KaDbLayoutManagerImpl& m) { m.fire_layoutToBeRemoved(name, id); });
  // Does not return: it tells the reactors that the announced removal is off, then throws. The
  // code after each call relies on that.
  const auto refuse = [&](KaResult code) {
    tell(pDb, [&](KaDbLayoutManagerImpl& m) { m.fire_abortLayoutRemoved(name, id); });
    throw KaError(code, name);
  };
  const KaDbObjectId block = openLayout(id, KaDb::kForRead)->getBlockTableRecordId();
  if (block == pDb->getModelSpaceId())
    refuse(kModelNotDeleted);
  // Needed only to keep the model layout from being picked as the replacement paper layout.
  const KaDbObjectId modelLayout = layoutOfBlock(pDb->getModelSpaceId());
  bool switched = false;
  bool marked = false;
  if (block == pDb->getPaperSpaceId())
  {
    // The loop runs to the end, so the last fitting entry in collated order is taken: with A, B
    // and C and C being deleted, that is B.
    KaDbObjectId replacement;
    {
      KaDbDictionaryPtr pDict = layoutDictionary(pDb, KaDb::kForRead);
      for (KaDbDictionaryIteratorPtr it = pDict->newIterator(KaRx::kDictCollated); !it->done(); it->next())
        if (it->objectId() != modelLayout && it->objectId() != id && !it->objectId().isErased())
          replacement = it->objectId();
    }
    if (replacement.isNull())
      refuse(kLastPaperNotDeleted);
    // With TILEMODE off the layout being deleted is the current one, so a full switch is needed;
    // with it on, only the paper space changes hands.
    if (!pDb->getTILEMODE())
    {
      const KaDbObjectId current = kadbCurrentLayoutId(pDb);
      if (current != replacement)
      {
        kaDbWriteSwitchLayoutUndoMark(pDb, true, current, replacement);
        kaSetCurrentLayout(pDb, replacement, current);
        // The closing undo mark waits until layout and block are erased, so that these steps lie
        // between the two marks.
        marked = true;
      }
      switched = true;
    }
    else
    {
      // The model layout stays current: the reactors hear of it once the paper space changed hands.
      KaDbLayoutPtr pReplacement = openLayout(replacement, KaDb::kForRead);
      KaDbLayoutImpl::validateLists(pReplacement.get());
      const KaDbObjectId replacementBlock = pReplacement->getBlockTableRecordId();
      if (replacementBlock != pDb->getPaperSpaceId())
      {
        // No TILEMODE change or switch record is involved here; the replacement is activated as
        // the switch would do it, and likewise not while the drawing is being read.
        makePaperSpace(pDb, replacementBlock);
        if (!pDb->isDatabaseLoading())
          KaDbLayoutImpl::activated(pReplacement.get());
      }
      switched = true;
    }
  }
  int tab = 0;
  {
    KaDbLayoutPtr pLayout = openLayout(id, KaDb::kForWrite);
    // The tab order is read before the erase, as the renumbering below needs it.
    tab = pLayout->getTabOrder();
    pLayout->erase();
  }
  if (KaDbObjectPtr pBlock = block.openObject(KaDb::kForWrite); !pBlock.isNull())
    pBlock->erase();
  KaDbDictionaryPtr pDict = layoutDictionary(pDb, KaDb::kForRead);
  for (KaDbDictionaryIteratorPtr it = pDict->newIterator(KaRx::kDictCollated); !it->done(); it->next())
  {
    KaDbLayoutPtr pOther = KaDbLayout::cast(it->objectId().openObject(KaDb::kForRead).get());
    // Tabs after the deleted one move down by one: of 0, 1, 2, 3 with 1 deleted, 2 becomes 1 and 3
    // becomes 2. Layouts before it are not opened for write.
    if (!pOther.isNull() && pOther->getTabOrder() > tab)
    {
      pOther->upgradeOpen();
      pOther->setTabOrder(pOther->getTabOrder() - 1);
    }
  }
  if (switched)
  {
    // Asked for again because the two cases differ: after a full switch it is the replacement,
    // with TILEMODE on it is still the model layout.
    const KaDbObjectId current = kadbCurrentLayoutId(pDb);
    if (marked)
      kaDbWriteSwitchLayoutUndoMark(pDb, false, id, current);
    const KaString currentName = nameOf(current);
    tell(pDb, [&](KaDbLayoutManagerImpl& m) { m.fire_layoutSwitched(currentName, current); });
  }
  // The last event, after any layoutSwitched. The id now belongs to an erased layout, so the name
  // is passed along from the argument.
  tell(pDb, [&](KaDbLayoutManagerImpl& m) { m.fire_layoutRemoved(name, id); });
}

// The id is looked up once under the old name and serves every event, since the new name may be
// the only one that finds it afterwards.
void kadbRenameLayout(KaDbDatabase* pDb, const KaString& oldName, const KaString& newName)
{
  const KaDbObjectId id = kadbFindLayoutNamed(pDb, oldName);
  tell(pDb, [&](KaDbLayoutManagerImpl& m) { m.fire_layoutToBeRenamed(oldName, newName, id); });
  try
  {
    // Opening is inside the try as well, so a layout that cannot be opened also brings the abort
    // event before the error goes on to the caller.
    openLayout(id, KaDb::kForWrite)->setLayoutName(newName);
  }
  catch (...)
  {
    tell(pDb, [&](KaDbLayoutManagerImpl& m) { m.fire_abortLayoutRename(oldName, newName, id); });
    throw;
  }
  // Written only once the name has changed, so a failed rename leaves no mark.
  kaDbWriteRenameLayoutUndoMark(pDb, oldName, newName);
  tell(pDb, [&](KaDbLayoutManagerImpl& m) { m.fire_layoutRenamed(oldName, newName, id); });
}

// Makes the paper-space block first, because the layout is filed against a block id. The block id
// is handed out only when the layout was made too.
KaDbObjectId kadbCreateLayout(KaDbDatabase* pDb, const KaString& name, KaDbObjectId* pBlockId)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  // The scope lets go of the block table, open for write, before createLayout goes on with the
  // drawing.
  KaDbObjectId blockId;
  {
    KaSmartPtr<KaDbBlockTable> pTable =
        KaDbBlockTable::cast(pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    if (pTable.isNull())
      throw KaError(eNotThatKindOfClass, KaString(L"KaDbBlockTable"));
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(KaDbSymUtil::blockPaperSpaceName());
    blockId = pTable->add(pBlock.get());
  }
  const KaDbObjectId layoutId = createLayout(pDb, name, blockId)->objectId();
  if (pBlockId)
    *pBlockId = blockId;
  return layoutId;
}

// The common path of all creations here: check the name, set the paper units, file the layout with
// its block, then tell the reactors. The layout comes back still open, and the callers use that to
// set tab order and header values, which therefore follow the creation event.
KaDbLayoutPtr createLayout(KaDbDatabase* pDb, const KaString& name, const KaDbObjectId& blockId)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  KaDbLayoutPtr pLayout = KaDbLayout::createObject();
  // Checked before anything is filed, so a bad name leaves the dictionary and the block as they
  // were.
  if (!KaDbLayoutImpl::isValidLayoutName(name, pDb))
    throw KaError(kInvalidLayoutName, name);
  pLayout->setLayoutName(name);
  // Done only for a metric drawing; otherwise the units stay those of a new layout.
  if (pDb->getMEASUREMENT() == KaDb::kMetric)
    if (KaSmartPtr<KaDbPlotSettingsValidatorImpl> pValidator = validatorOf(pDb); !pValidator.isNull())
      pValidator->setPlotPaperUnits(pLayout.get(), KaDbPlotSettings::kMillimeters);
  pLayout->addToLayoutDict(pDb, blockId);
  // Read back after filing, so that the event carries the name the layout holds and not the
  // argument.
  const KaString stored = pLayout->getLayoutName();
  const KaDbObjectId id = pLayout->objectId();
  tell(pDb, [&](KaDbLayoutManagerImpl& m) { m.fire_layoutCreated(stored, id); });
  return pLayout;
}

// Builds on createLayout with the fixed name \"Model\" and tab 0, then takes values from the
// header's model-space variables.
KaDbLayoutPtr createModelLayout(KaDbDatabase* pDb, const KaDbObjectId& modelSpaceId)
{
  KaDbLayoutPtr pLayout = createLayout(pDb, KaString(L"Model"), modelSpaceId);
  pLayout->setTabOrder(0);
  pLayout->setModelType(true);
  if (KaSmartPtr<KaDbPlotSettingsValidatorImpl> pValidator = validatorOf(pDb); !pValidator.isNull())
  {
    // Their results are the recalculation's, which a drawing without its view records cannot give.
    pValidator->setStdScaleType(pLayout.get(), 0);
    pValidator->setPlotType(pLayout.get(), KaDbPlotSettings::kDisplay);
    pValidator->setPlotCfgName(pLayout.get(), KaString(L"None"), KaString());
  }
  KaDbLayoutImpl* pImpl = KaDbLayoutImpl::getImpl(pLayout.get());
  pImpl->m_limMax = pDb->getLIMMAX();
  pImpl->m_extMin = pDb->getEXTMIN();
  pImpl->m_extMax = pDb->getEXTMAX();
  pImpl->m_insBase = pDb->getINSBASE();
  // Bit 2 holds LIMCHECK and the others stay: flags 1 become 3 when it is on.
  pImpl->m_layoutFlags = pDb->getLIMCHECK() ? KaUInt16(pImpl->m_layoutFlags | 2) : KaUInt16(pImpl->m_layoutFlags & ~2);
  return pLayout;
}

// The number n gives both the name and the tab order: without a host, 3 makes \"Layout3\" at tab
// 3. A null pDb passes the first line and is refused by createLayout.
KaDbLayoutPtr createPaperLayout(KaDbDatabase* pDb, const KaDbObjectId& blockId, int n)
{
  KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  const KaString name = pHost ? pHost->formatMessage(514, n) : KaString().format(L"Layout%d", n);
  KaDbLayoutPtr pLayout = createLayout(pDb, name, blockId);
  pLayout->setTabOrder(n);
  // The header holds one set of paper-space values, and they go to the first paper layout; later
  // ones keep what a new layout has.
  if (n == 1)
  {
    KaDbLayoutImpl* pImpl = KaDbLayoutImpl::getImpl(pLayout.get());
    pImpl->m_limMax = pDb->getPLIMMAX();
    pImpl->m_extMin = pDb->getPEXTMIN();
    pImpl->m_extMax = pDb->getPEXTMAX();
    pImpl->m_insBase = pDb->getPINSBASE();
    KaUInt16 flags = pImpl->m_layoutFlags;
    // Bit 1 is PSLTSCALE and bit 2 PLIMCHECK: flags 4 with the first on and the second off become
    // 5.
    flags = pDb->getPSLTSCALE() ? KaUInt16(flags | 1) : KaUInt16(flags & ~1);
    flags = pDb->getPLIMCHECK() ? KaUInt16(flags | 2) : KaUInt16(flags & ~2);
    pImpl->m_layoutFlags = flags;
  }
  return pLayout;
}

namespace
{
// Without a host the text is dropped and the repair still goes ahead.
void warn(KaDbDatabase* pDb, const KaString& text)
{
  if (KaDbHostAppServices* pHost = pDb->appServices())
    pHost->warning(text);
}

KaString handleOf(const KaDbObjectId& id)
{
  return id.getHandle().ascii();
}
} // namespace

void kaAdjustLayouts(KaDbDatabase* pDb)
{
  kaAdjustLayouts(pDb, false);
}

// Makes the layouts of a drawing consistent in four passes: note which block names which layout,
// repair or drop each dictionary entry, make a layout for a model or paper space that has none,
// and number the tabs from 0 without gaps. With olderVersion set, the links and layouts that such
// a drawing lacks are made without a warning.
void kaAdjustLayouts(KaDbDatabase* pDb, bool olderVersion)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  const KaDbObjectId model = pDb->getModelSpaceId();
  const KaDbObjectId paper = pDb->getPaperSpaceId();
  bool haveModel = false, havePaper = false;
  // Layouts that survive or are made here; only these take part in the tab numbering.
  std::vector<KaDbObjectId> kept;
  // Which block names which layout: a layout that lost its block gets back the one that still names it.
  std::vector<std::pair<KaDbObjectId, KaDbObjectId>> blockOfLayout;
  if (KaSmartPtr<KaDbBlockTable> pBlocks = KaDbBlockTable::cast(pDb->getBlockTableId().openObject(KaDb::kForRead).get());
      !pBlocks.isNull())
    for (KaDbSymbolTableIteratorPtr it = pBlocks->newIterator(); !it->done(); it->step())
      if (KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(it->getRecordId().openObject(KaDb::kForRead).get());
          !pBlock.isNull() && !pBlock->getLayoutId().isNull())
        blockOfLayout.emplace_back(pBlock->getLayoutId(), it->getRecordId());
  // Null when no block names the layout or more than one does. With the pairs (A, P), (B, Q), (B,
  // R), A gives P and B gives null.
  const auto namingBlock = [&](const KaDbObjectId& layout) {
    KaDbObjectId found;
    for (const auto& [named, block] : blockOfLayout)
      if (named == layout)
      {
        if (!found.isNull())
          return KaDbObjectId(); // two claim it: neither is taken
        found = block;
      }
    return found;
  };
  {
    KaDbDictionaryPtr pDict = layoutDictionary(pDb, KaDb::kForWrite);
    // The entries are copied first because the loop removes some from the dictionary, which would
    // disturb a running iterator.
    std::vector<std::pair<KaString, KaDbObjectId>> entries;
    for (KaDbDictionaryIteratorPtr it = pDict->newIterator(KaRx::kDictSorted); !it->done(); it->next())
      entries.emplace_back(it->name(), it->objectId());
    for (const auto& [key, id] : entries)
    {
      KaDbLayoutPtr pLayout = KaDbLayout::cast(id.openObject(KaDb::kForWrite).get());
      if (pLayout.isNull())
      {
        pDict->remove(id);
        warn(pDb, KaString(L"DICTIONARY handle ") + handleOf(pDict->objectId()) + L": entry \"" + key +
                      L"\" removed from ACAD_LAYOUT, it is no layout");
        continue;
      }
      KaDbObjectId block = pLayout->getBlockTableRecordId();
      KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(block.openObject(KaDb::kForWrite).get());
      if (pBlock.isNull())
      {
        const KaDbObjectId named = namingBlock(id);
        pBlock = KaDbBlockTableRecord::cast(named.openObject(KaDb::kForWrite).get());
        if (!pBlock.isNull())
        {
          block = named;
          // The viewport lists belong to the block, so they are made invalid as soon as the block
          // id is replaced.
          KaDbLayoutImpl::getImpl(pLayout.get())->m_blockId = block;
          KaDbLayoutImpl::invalidateLists(pLayout.get());
          warn(pDb, KaString(L"LAYOUT handle ") + handleOf(id) + L": \"" + key +
                        L"\" named no block that opens, given BLOCK_RECORD handle " + handleOf(block) +
                        L" that names it");
        }
      }
      if (pBlock.isNull())
      {
        // Its entry goes too, or it would keep the name from a layout made in its place.
        pDict->remove(id);
        pLayout->erase();
        warn(pDb, KaString(L"LAYOUT handle ") + handleOf(id) + L": \"" + key + L"\" erased, its block does not open");
        continue;
      }
      // Noted only for layouts whose block opened; an entry dropped above does not stop a new
      // layout from being made for its space.
      haveModel = haveModel || block == model;
      havePaper = havePaper || block == paper;
      if (pBlock->getLayoutId() != id)
      {
        pBlock->setLayoutId(id);
        // Block records before 2000 have no place for their layout: linking them is no repair.
        if (!olderVersion)
          warn(pDb, KaString(L"BLOCK_RECORD handle ") + handleOf(block) + L": its layout is \"" + key + L"\" again");
      }
      // Done for every kept layout, repaired or not, so that no list from before the adjustment is
      // used again.
      KaDbLayoutImpl::invalidateLists(pLayout.get());
      kept.push_back(id);
    }
  }
  // By now the dictionary opened for write has been let go, as creating a layout files a new entry
  // in it. A null model space gets no layout.
  if (!haveModel && !model.isNull())
  {
    kept.push_back(createModelLayout(pDb, model)->objectId());
    if (!olderVersion)
      warn(pDb, KaString(L"ACAD_LAYOUT: no layout had the model space, layout \"Model\" made"));
  }
  if (!havePaper && !paper.isNull())
  {
    KaDbLayoutPtr pMade = createPaperLayout(pDb, paper, 1);
    // Its viewport lists come from what the file gave its viewports, as a read layout's do.
    KaDbLayoutImpl::invalidateLists(pMade.get());
    kept.push_back(pMade->objectId());
    if (!olderVersion)
      warn(pDb, KaString(L"ACAD_LAYOUT: no layout had the paper space, layout \"") + pMade->getLayoutName() + L"\" made");
  }
  std::vector<std::pair<KaInt32, KaDbObjectId>> tabs;
  for (const KaDbObjectId& id : kept)
    if (KaDbLayoutPtr pLayout = KaDbLayout::cast(id.openObject(KaDb::kForRead).get()); !pLayout.isNull())
      tabs.emplace_back(pLayout->getTabOrder(), id);
  // Stable, so layouts with equal tab orders stay in the order they were kept: dictionary order
  // first, then those just made.
  std::stable_sort(tabs.begin(), tabs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < tabs.size(); ++i)
  {
    // Sorted orders 0, 2, 2, 5 become 0, 1, 2, 3. The second and the last are written and
    // reported, while the third already equals its index and is not opened for write.
    if (tabs[i].first == static_cast<KaInt32>(i))
      continue;
    KaDbLayoutPtr pLayout = KaDbLayout::cast(tabs[i].second.openObject(KaDb::kForWrite).get());
    // The field is set directly, since the whole sequence is being assigned here.
    KaDbLayoutImpl::getImpl(pLayout.get())->m_tabOrder = static_cast<KaInt32>(i);
    warn(pDb, KaString(L"LAYOUT handle ") + handleOf(tabs[i].second) +
                  KaString().format(L": \"%ls\" tab order %d made %d", pLayout->getLayoutName().c_str(),
                                    static_cast<int>(tabs[i].first), static_cast<int>(i)));
  }
}

namespace
{
// Here on stands for TILEMODE on. A space without a layout throws, so the caller gets a usable id
// or an error before any switch begins.
KaDbObjectId layoutFor(KaDbDatabase* pDb, bool on)
{
  const KaDbObjectId layout = layoutOfBlock(on ? pDb->getModelSpaceId() : pDb->getPaperSpaceId());
  if (layout.isNull())
    throw KaError(kSetActiveLayoutFailed,
                  KaString(on ? L"the model space has no layout" : L"the paper space has no layout"));
  return layout;
}

// Neither undo marks nor layoutSwitched come from here; the event has its own entry in the table,
// switched.
void switchTo(KaDbDatabase* pDb, const KaDbObjectId& layoutId)
{
  kaSetCurrentLayout(pDb, layoutId, kadbCurrentLayoutId(pDb));
}

// Back to the model layout: the block that was paper space before the switch is again.
void restorePaperSpace(KaDbDatabase* pDb, const KaDbObjectId& layoutId, const KaDbObjectId& paperBlockId)
{
  // Acts only when the target is the model layout and the paper space has moved since. For a paper
  // layout the switch itself has set the block.
  if (openLayout(layoutId, KaDb::kForRead)->getBlockTableRecordId() == pDb->getModelSpaceId() &&
      pDb->getPaperSpaceId() != paperBlockId)
    makePaperSpace(pDb, paperBlockId);
}

void followHeader(KaDbDatabase* pDb)
{
  pDb->addReactor(KaDbLayoutUpdater::instance());
}

// Picks the overload that takes an id, with undo marks and event, for a table entry that needs one
// plain function type.
void setCurrent(KaDbDatabase* pDb, const KaDbObjectId& layoutId)
{
  kadbSetCurrentLayout(pDb, layoutId);
}

void switched(KaDbDatabase* pDb, const KaDbObjectId& layoutId)
{
  const KaString name = openLayout(layoutId, KaDb::kForRead)->getLayoutName();
  tell(pDb, [&](KaDbLayoutManagerImpl& m) { m.fire_layoutSwitched(name, layoutId); });
}

// Filled by position, so the order must be that of the members of KaDbLayoutSwitch.
const KaDbLayoutSwitch g_switch{&layoutFor, &switchTo, &restorePaperSpace, &followHeader, &switched, &kadbRenameLayout,
                                &setCurrent};

// The table lives in this same code, so it is withdrawn on destruction and no pointer to it stays
// behind.
struct Installer
{
  Installer() { kadbSetLayoutSwitch(&g_switch); }
  ~Installer() { kadbSetLayoutSwitch(nullptr); }
} const g_installer;
} // namespace

// Checks that every dictionary entry is a layout, that its block opens and that the block names it
// in return. Returns the number of errors found, which is the same count whether or not they are
// fixed; without a dictionary, its database or an audit it returns 0.
int kadbAuditLayoutLinks(KaDbDictionary* pLayouts, KaDbAuditInfo* pAudit)
{
  KaDbDatabase* pDb = pLayouts ? pLayouts->database() : nullptr;
  if (!pDb || !pAudit)
    return 0;
  const bool fix = pAudit->fixErrors();
  const auto text = [&](unsigned code, auto... args) { return kaDbAuditMessage(pDb, pAudit, code, args...); };
  const KaString owner = text(520, L"ACAD_LAYOUT");
  int errors = 0;
  std::vector<KaDbObjectId> entries;
  for (KaSmartPtr<KaDbDictionaryIterator> pIter = pLayouts->newIterator(); !pIter->done(); pIter->next())
    entries.push_back(pIter->objectId());
  // Entries to drop are gathered in both modes, but removed only after the loop and only when
  // fixing.
  std::vector<KaDbObjectId> removed;
  for (const KaDbObjectId& entry : entries)
  {
    KaDbObjectPtr pObject = entry.openObject(KaDb::kForRead);
    if (pObject.isNull())
      continue; // the header audit's own step drops it
    KaDbLayoutPtr pLayout = KaDbLayout::cast(pObject.get());
    // A layout carried as read (its class not built) is left as it is.
    if (pLayout.isNull())
    {
      if (pObject->isA()->name().find(L"KaDbDxfRaw") == 0)
        continue;
      ++errors;
      pAudit->printError(owner, text(539, kaDbGetObjectIdName(entry).c_str()), text(563), text(582));
      removed.push_back(entry);
      continue;
    }
    const KaDbObjectId blockId = pLayout->getBlockTableRecordId();
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(blockId.openObject(KaDb::kForRead).get());
    if (pBlock.isNull())
    {
      ++errors;
      pAudit->printError(owner, text(540, kaDbGetObjectIdName(entry).c_str()), text(563), text(582));
      removed.push_back(entry);
      continue;
    }
    const KaDbObjectId named = pBlock->getLayoutId();
    if (named == entry)
      continue;
    // Two cases: if A and B both name block P and P names A, B is the stray entry and is dropped.
    // If P names nothing, or a layout that is not in the dictionary, P is linked to this entry
    // instead.
    ++errors;
    // The block keeps a layout of its own: this entry is the stray one.
    const bool ownLayout = !named.isNull() && pLayouts->has(named) && !named.openObject(KaDb::kForRead).isNull();
    pAudit->printError(owner,
                       text(541, kaDbGetObjectIdName(entry).c_str(), kaDbGetObjectIdName(blockId).c_str()),
                       text(563), text(ownLayout ? 582 : 584));
    if (!fix)
      continue;
    if (ownLayout)
      removed.push_back(entry);
    else
    {
      pBlock->upgradeOpen();
      // The new link counts at once: a later entry naming the same block then finds that the block
      // has a layout of its own and is dropped.
      pBlock->setLayoutId(entry);
    }
  }
  if (fix && !removed.empty())
  {
    // The caller may have opened the dictionary for read or for write, so it is upgraded only when
    // needed.
    if (!pLayouts->isWriteEnabled())
      pLayouts->upgradeOpen();
    for (const KaDbObjectId& id : removed)
      pLayouts->remove(id);
  }
  return errors;
}

namespace
{
// Hands the audit function over at load time and withdraws it at the end, so that its callers need
// no direct link to this code.
const struct LayoutLinksInstaller
{
  LayoutLinksInstaller() { kadbSetLayoutLinksAudit(&kadbAuditLayoutLinks); }
  ~LayoutLinksInstaller() { kadbSetLayoutLinksAudit(nullptr); }
} g_layoutLinksInstaller;
} // namespace
