/*
 * Copies layouts within a drawing or from another one, keeps the list of layout reactors and tells
 * them of layout events; finding, switching, creating, renaming and deleting are handed straight
 * to the kadb functions of the same purpose. cloneLayout announces the copy, runs one of two copy
 * routines inside a transaction, then reports either the new layout or an abandoned copy. Both
 * routines make a new paper-space block, clone the entities, translate the ids among the clones
 * and only then append them to the block. addReactor and removeReactor replace the shared reactor
 * list instead of editing it, so a notification under way keeps its own snapshot.
 */
#include "KaDbLayoutManager.h"
#include "KaDbClone.h"
#include "KaDbDeepCloneEvent.h"
#include "KaDbDictionary.h"
#include "KaStaticRxObject.h"
#include "KaDbXlateFilerImpl.h"
#include "KaDbSymUtil.h"
#include "KaDbObjectIterator.h"
#include "KaDbIdPair.h"
#include "KaDbIdMappingImpl.h"
#include "KaDbEntity.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbLayoutImpl.h"
#include "KaDbLayoutManagerImpl.h"
#include "KaDbLayoutOperations.h"
#include "KaError.h"
#include "KaRxObjectImpl.h"

#include <algorithm>

KA_RX_DEFINE_TABLE_MEMBERS(KaDbLayoutManager, KaRxObject,
                           return KaRxObjectPtr(KaRxObjectImpl<KaDbLayoutManager>::createObject().get()););

KaDbLayoutManager::KaDbLayoutManager() : m_pImpl(new KaDbLayoutManagerImpl) {}

KaDbLayoutManager::~KaDbLayoutManager()
{
  // The manager owns its implementation, so a pointer got through getImpl or of must not be used
  // after the manager is gone.
  delete m_pImpl;
}

void KaDbLayoutManager::setCurrentLayout(KaDbDatabase* pDb, const KaDbObjectId& layoutId)
{
  kadbSetCurrentLayout(pDb, layoutId);
}

KaString KaDbLayoutManager::findActiveLayout(KaDbDatabase* pDb, bool active)
{
  return kadbFindActiveLayout(pDb, active);
}

KaDbObjectId KaDbLayoutManager::getActiveLayoutBTRId(KaDbDatabase* pDb)
{
  return kadbActiveLayoutBlockId(pDb);
}

KaDbObjectId KaDbLayoutManager::findLayoutNamed(KaDbDatabase* pDb, const KaString& name)
{
  return kadbFindLayoutNamed(pDb, name);
}

void KaDbLayoutManager::deleteLayout(KaDbDatabase* pDb, const KaString& name)
{
  kadbDeleteLayout(pDb, name);
}

KaDbObjectId KaDbLayoutManager::createLayout(KaDbDatabase* pDb, const KaString& name, KaDbObjectId* pBlockId)
{
  return kadbCreateLayout(pDb, name, pBlockId);
}

void KaDbLayoutManager::renameLayout(KaDbDatabase* pDb, const KaString& oldName, const KaString& newName)
{
  kadbRenameLayout(pDb, oldName, newName);
}

namespace
{
// The same two codes that KaDbLayout::setLayoutName reports. Thrown during a copy they stop at
// cloneLayout, whose caller sees a null id and not the code.
constexpr KaResult kInvalidLayoutName = static_cast<KaResult>(236);
constexpr KaResult kDuplicateLayoutName = static_cast<KaResult>(237);

// The checks of a copy (not the model layout; a valid name this drawing does not use) and the source's block.
KaDbBlockTableRecordPtr sourceBlockOfCopy(KaDbDatabase* pDb, const KaDbLayout* pSource, const KaString& newName)
{
  if (KaDbLayoutImpl::getImpl(pSource)->isModelLayout())
    throw KaError(eInvalidInput, KaString(L"the model layout is not copied"));
  // The empty name is refused here too, whatever the character check says of it.
  if (!KaDbLayoutImpl::isValidLayoutName(newName, pDb) || newName.isEmpty())
    throw KaError(kInvalidLayoutName, newName);
  // The name is looked up in the receiving drawing, so a copy from another drawing may keep its
  // source's name as long as this drawing has no such layout.
  if (!kadbFindLayoutNamed(pDb, newName).isNull())
    throw KaError(kDuplicateLayoutName, newName);
  KaDbBlockTableRecordPtr pSourceBlock =
      KaDbBlockTableRecord::cast(pSource->getBlockTableRecordId().safeOpenObject(KaDb::kForRead).get());
  if (pSourceBlock.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the block of the layout"));
  return pSourceBlock;
}

// Both drawings are the same one for a copy within a drawing. With kDrcIgnore a record whose name
// the destination already holds is not brought over: references go to the existing one.
KaSmartPtr<KaDbIdMappingImpl> newLayoutMapping(KaDbDatabase* pFrom, KaDbDatabase* pTo)
{
  KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
  pMapping->setOrigDb(pFrom);
  pMapping->setDestDb(pTo);
  pMapping->setDeepCloneContext(KaDb::kDcObjects);
  pMapping->setDuplicateRecordCloning(KaDb::kDrcIgnore);
  return pMapping;
}

// Clones of the block's entities for pBlock: deep clones within one drawing, write-block clones into
// another (their owner then already translated).
KaDbObjectIdArray cloneEntities(const KaDbBlockTableRecord* pSourceBlock, KaDbBlockTableRecord* pBlock,
                                KaDbIdMappingImpl& mapping, bool wblock)
{
  KaDbObjectIdArray clones;
  // The clones are gathered in the block's order and later appended in that order. This matters
  // because the first viewport of a block is its overall viewport, the sheet itself, and must stay
  // first in the copy.
  for (KaDbObjectIteratorPtr it = pSourceBlock->newIterator(); !it->done(); it->step())
  {
    KaDbObjectPtr pEntity = it->objectId().safeOpenObject(KaDb::kForRead);
    KaDbObjectPtr pClone =
        wblock ? pEntity->wblockClone(mapping, pBlock, true) : pEntity->deepClone(mapping, pBlock, true);
    // The pair carries only the key; compute fills in the clone's id and flags from the mapping.
    // An entity that gave no clone, or whose pair is not marked as cloned, is left out.
    KaDbIdPair pair(it->objectId(), KaDbObjectId(), false);
    if (pClone.isNull() || !mapping.compute(pair) || !pair.isCloned())
      continue;
    // Marked as translated for write-block clones, because KaDbClone::xlateOwners runs over that
    // mapping later and the caller sets the owner itself by appending. The copy within one drawing
    // runs no such owner pass.
    pair.setIsOwnerXlated(wblock);
    mapping.assign(pair);
    clones.append(pair.value());
  }
  return clones;
}

// The copy within the layout's own drawing: a new paper-space block with clones of the source block's
// entities, and a layout with the source's plot settings and sheet values for it.
KaDbObjectId copyLayout(KaDbDatabase* pDb, const KaDbLayout* pSource, const KaString& newName, int tabOrder)
{
  const KaDbObjectId sourceBlockId = pSource->getBlockTableRecordId();
  KaDbBlockTableRecordPtr pSourceBlock = sourceBlockOfCopy(pDb, pSource, newName);

  // The block goes into the table before anything else is made, since the dictionary entry, the
  // cloning and the id mapping below need it as a resident object. The inner scope closes the
  // block table again before the cloning starts.
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
  {
    KaSmartPtr<KaDbBlockTable> pTable =
        KaDbBlockTable::cast(pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    if (pTable.isNull())
      throw KaError(eNotThatKindOfClass, KaString(L"KaDbBlockTable"));
    pBlock->setName(KaDbSymUtil::blockPaperSpaceName());
    pTable->add(pBlock.get());
  }

  KaDbLayoutPtr pLayout = KaDbLayout::createObject();
  pLayout->copyFrom(pSource);
  const KaDbLayoutImpl* pFrom = KaDbLayoutImpl::getImpl(pSource);
  KaDbLayoutImpl* pTo = KaDbLayoutImpl::getImpl(pLayout.get());
  // The values are written straight into the copy's record, not through setters such as setLIMMIN,
  // which for the model or current paper layout set header variables instead.
  static_cast<KaUCSInfo&>(*pTo) = static_cast<const KaUCSInfo&>(*pFrom);
  pTo->m_limMin = pFrom->m_limMin;
  pTo->m_limMax = pFrom->m_limMax;
  pTo->m_insBase = pFrom->m_insBase;
  pTo->m_extMin = pFrom->m_extMin;
  pTo->m_extMax = pFrom->m_extMax;
  pTo->m_layoutFlags = pFrom->m_layoutFlags;
  // The name must be set before the layout enters the dictionary, because it is the key there.
  pLayout->setLayoutName(newName);
  pLayout->addToLayoutDict(pDb, pBlock->objectId());
  // Set after the dictionary entry, as a layout entering the dictionary gets the last tab. A
  // tabOrder of 0 or less means the source's tab: with the source at 2, passing 0 sets 2 and
  // passing 5 sets 5.
  pLayout->setTabOrder(tabOrder > 0 ? tabOrder : pSource->getTabOrder());

  // The entities, with references among them following the clones.
  KaSmartPtr<KaDbIdMappingImpl> pMapping = newLayoutMapping(pDb, pDb);
  const KaDbObjectIdArray clones = cloneEntities(pSourceBlock.get(), pBlock.get(), *pMapping, false);
  pSourceBlock.release();
  KaDbIdPair blockPair(sourceBlockId, pBlock->objectId(), true, true, true);
  // With this pair in the mapping, ids in the clones that name the source block are translated to
  // the new block.
  pMapping->assign(blockPair);
  {
    KaStaticRxObject<KaDbXlateFilerImpl> translator(pMapping.get());
    // Only objects still in flux, the fresh clones, are translated; the source entities live in
    // the same drawing and must keep their references.
    translator.setTranslateOnlyInFluxObjects(true);
    translator.translateIds(pMapping.get());
  }
  pMapping->del(sourceBlockId);
  for (unsigned i = 0; i < clones.length(); ++i)
  {
    KaDbEntityPtr pClone = KaDbEntity::cast(clones[i].safeOpenObject(KaDb::kForWrite).get());
    if (pClone.isNull())
      continue;
    // Cloning named the new block as owner; the link is cleared so that appendKaDbEntity receives
    // an entity that belongs to no block yet.
    pClone->setOwnerId(KaDbObjectId());
    pBlock->appendKaDbEntity(pClone.get());
  }
  return pLayout->objectId();
}

// The copy from another drawing: the source block's entities and the layout come over as write-block
// clones into a new paper-space block, the records and dictionaries they name mapped onto this drawing's
// by name (those it lacks come along); the layout's viewport lists follow the copied viewports.
KaDbObjectId copyLayoutFromOther(KaDbDatabase* pDb, const KaDbLayout* pSource, const KaString& newName, int tabOrder)
{
  KaDbDatabase* pSourceDb = pSource->database();
  const KaDbObjectId sourceBlockId = pSource->getBlockTableRecordId();
  KaDbBlockTableRecordPtr pSourceBlock = sourceBlockOfCopy(pDb, pSource, newName);
  // Held open for writing because the layout's clone needs it as owner; it is released again
  // before addToLayoutDict works on the same dictionary.
  KaDbDictionaryPtr pDict =
      KaDbDictionary::cast(pDb->getLayoutDictionaryId(true).safeOpenObject(KaDb::kForWrite).get());
  if (pDict.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"ACAD_LAYOUT"));

  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
  {
    KaSmartPtr<KaDbBlockTable> pTable =
        KaDbBlockTable::cast(pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    if (pTable.isNull())
      throw KaError(eNotThatKindOfClass, KaString(L"KaDbBlockTable"));
    pBlock->setName(KaDbSymUtil::blockPaperSpaceName());
    pTable->add(pBlock.get());
  }

  KaSmartPtr<KaDbIdMappingImpl> pMapping = newLayoutMapping(pSourceDb, pDb);
  KaDbDeepCloneEvent notices(pDb, pMapping.get());
  KaDbClone::wblockCloneTables(*pMapping);
  // The source block, current paper space there or not, stands for the new one.
  pMapping->assign(KaDbIdPair(sourceBlockId, pBlock->objectId(), false, true, true));
  // The clones join the new block below, not through their owner.
  const KaDbObjectIdArray clones = cloneEntities(pSourceBlock.get(), pBlock.get(), *pMapping, true);
  pSourceBlock.release();
  // Cloned after the source block was paired with the new one, so the layout's own block reference
  // can be translated along with the entities' ids.
  KaDbObjectPtr pLayoutClone = pSource->wblockClone(*pMapping, pDict.get(), true);
  KaDbIdPair layoutPair(pSource->objectId(), KaDbObjectId(), false);
  if (pLayoutClone.isNull() || !pMapping->compute(layoutPair) || !layoutPair.isCloned())
    throw KaError(eNotThatKindOfClass, KaString(L"the layout was not copied"));
  // It joins the dictionary under its new name below.
  layoutPair.setIsOwnerXlated(true);
  pMapping->assign(layoutPair);
  pLayoutClone.release();
  // Comes after the last clone is made and before the first owner or id is translated; finalize
  // closes the sequence once the layout is complete.
  notices.beginXlation();
  KaArray<KaDbObjectPtr> refused;
  KaDbClone::xlateOwners(*pMapping, &refused);
  {
    KaStaticRxObject<KaDbXlateFilerImpl> translator(pMapping.get());
    translator.setTranslateOnlyInFluxObjects(true);
    translator.translateIds(pMapping.get());
  }
  // What xlateOwners put on the list is taken out only after the ids have been translated.
  KaDbClone::removeRefused(refused, *pMapping);
  for (unsigned i = 0; i < clones.length(); ++i)
  {
    KaDbEntityPtr pClone = KaDbEntity::cast(clones[i].safeOpenObject(KaDb::kForWrite).get());
    if (pClone.isNull())
      continue;
    pClone->setOwnerId(KaDbObjectId());
    pBlock->appendKaDbEntity(pClone.get());
  }
  KaDbLayoutPtr pLayout = KaDbLayout::cast(layoutPair.value().safeOpenObject(KaDb::kForWrite).get());
  if (pLayout.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the copied layout"));
  // Read before addToLayoutDict, since entering the dictionary gives the layout the last tab and
  // the copied number would be lost.
  const int sourceTab = pLayout->getTabOrder();
  pLayout->setOwnerId(KaDbObjectId());
  // Stored directly because the clone is already resident and setLayoutName would run its
  // dictionary checks; sourceBlockOfCopy has checked this name already.
  KaDbLayoutImpl::getImpl(pLayout.get())->m_layoutName = newName;
  pDict.release();
  pLayout->addToLayoutDict(pDb, pBlock->objectId());
  pLayout->setTabOrder(tabOrder > 0 ? tabOrder : sourceTab);
  // Done after the viewports were appended, so that the next use rebuilds both lists from the new
  // block's contents.
  KaDbLayoutImpl::invalidateLists(pLayout.get());
  notices.finalize();
  return pLayout->objectId();
}
} // namespace

KaDbObjectId KaDbLayoutManager::cloneLayout(KaDbDatabase* pDb, const KaDbLayout* pLayout, const KaString& newName,
                                            int tabOrder)
{
  if (!pLayout)
    return KaDbObjectId();
  if (!pDb)
    throw KaError(eNoDatabase);
  // The events go to the manager of the drawing's host when there is one, and only otherwise to
  // this manager. Reactors added to a different manager than the host's therefore do not hear of
  // the copy.
  KaDbLayoutManagerImpl* pEvents = KaDbLayoutManagerImpl::of(pDb);
  if (!pEvents)
    pEvents = m_pImpl;
  const KaDbObjectId sourceId = pLayout->objectId();
  const KaString sourceName = pLayout->getLayoutName();
  pEvents->fire_layoutToBeCopied(sourceName, sourceId);
  // A copy that fails is taken back whole: the reactors hear that it was abandoned.
  KaDbObjectId made;
  pDb->startTransaction();
  try
  {
    made = pLayout->database() == pDb ? copyLayout(pDb, pLayout, newName, tabOrder)
                                      : copyLayoutFromOther(pDb, pLayout, newName, tabOrder);
    pDb->endTransaction();
  }
  catch (const KaError&)
  {
    pDb->abortTransaction();
    // endTransaction may throw after made was assigned; the id would then name a layout that was
    // taken back, so it is cleared. A null id is also what selects the abort notice below.
    made = KaDbObjectId();
  }
  if (made.isNull())
    pEvents->fire_abortLayoutCopied(sourceName, sourceId);
  else
    pEvents->fire_layoutCopied(sourceName, sourceId, newName, made);
  return made;
}

KaDbObjectId KaDbLayoutManager::getNonRectVPIdFromClipId(const KaDbObjectId& clipId)
{
  if (clipId.isNull())
    return KaDbObjectId();
  KaDbObjectPtr pClip = clipId.openObject(KaDb::kForRead);
  // Clipping is known only to the viewport module, which installs this hook; without it the answer
  // is a null id.
  const auto clipOf = KaDbLayoutImpl::viewportHooks().clipEntityOf;
  if (pClip.isNull() || !clipOf)
    return KaDbObjectId();
  const KaDbObjectIdArray reactors = pClip->getPersistentReactors();
  // A clipping entity may have other persistent reactors, so each is asked for its own clip
  // entity. The hook gives null for an object that is no viewport, which cannot match because
  // clipId is not null here. The first match is returned.
  for (unsigned i = 0; i < reactors.length(); ++i)
    if (!reactors[i].isNull() && clipOf(reactors[i]) == clipId)
      return reactors[i];
  return KaDbObjectId();
}

bool KaDbLayoutManager::isVpnumClipped(KaDbDatabase*, KaInt16)
{
  throw KaError(eNotImplementedYet);
}

int KaDbLayoutManager::countLayouts(KaDbDatabase* pDb)
{
  return static_cast<int>(kadbCountLayouts(pDb));
}

void KaDbLayoutManager::addReactor(KaDbLayoutManagerReactor* pReactor)
{
  if (!pReactor)
    return;
  const KaDbLayoutManagerImpl::List& now = *m_pImpl->m_reactors;
  // Adding a reactor twice has no effect, so it is called once per event and a single
  // removeReactor takes it off.
  if (std::find(now.begin(), now.end(), KaSmartPtr<KaDbLayoutManagerReactor>(pReactor)) != now.end())
    return;
  auto pNext = std::make_shared<KaDbLayoutManagerImpl::List>(now);
  pNext->push_back(KaSmartPtr<KaDbLayoutManagerReactor>(pReactor));
  m_pImpl->m_reactors = std::move(pNext);
}

void KaDbLayoutManager::removeReactor(KaDbLayoutManagerReactor* pReactor)
{
  const KaDbLayoutManagerImpl::List& now = *m_pImpl->m_reactors;
  const auto at = std::find(now.begin(), now.end(), KaSmartPtr<KaDbLayoutManagerReactor>(pReactor));
  if (at == now.end())
    return;
  auto pNext = std::make_shared<KaDbLayoutManagerImpl::List>(now);
  // The iterator found belongs to the old list, so its offset is carried over: a reactor at index
  // 2 there is erased at index 2 of the copy.
  pNext->erase(pNext->begin() + (at - now.begin()));
  m_pImpl->m_reactors = std::move(pNext);
}

void KaDbLayoutManager::fireLayoutsReordered()
{
  m_pImpl->fire_layoutsReordered();
}

KaDbLayoutManagerImpl* KaDbLayoutManagerImpl::getImpl(const KaDbLayoutManager* pManager)
{
  return pManager ? pManager->m_pImpl : nullptr;
}

// Null when there is no drawing or host, when the host's manager is of another class, or when
// asking for it throws a KaError; callers need a fallback, as cloneLayout has.
KaDbLayoutManagerImpl* KaDbLayoutManagerImpl::of(KaDbDatabase* pDb)
{
  KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  if (!pHost)
    return nullptr;
  try
  {
    KaRxObjectPtr pObject = pHost->layoutManager();
    // The host keeps its manager for its whole life.
    return getImpl(dynamic_cast<KaDbLayoutManager*>(pObject.get()));
  }
  catch (const KaError&)
  {
    return nullptr;
  }
}

template <class Call> void KaDbLayoutManagerImpl::fire(Call&& call)
{
  // The snapshot keeps the list and its smart pointers alive while reactors add or remove others.
  // The live list is read anew before each call, so with A, B and C registered, if A removes B and
  // adds D, then B is skipped, C is called and D waits for the next event.
  const std::shared_ptr<const List> snapshot = m_reactors;
  for (const KaSmartPtr<KaDbLayoutManagerReactor>& pReactor : *snapshot)
  {
    const List& live = *m_reactors;
    if (std::find(live.begin(), live.end(), pReactor) != live.end())
      call(pReactor.get());
  }
}

// Params and Args are parenthesised lists pasted in whole, so Args must name the parameters in the
// order the reactor's method takes them. Capturing by reference works because fire makes its calls
// before it returns.
#define KA_LM_FIRE(Name, Params, Args)                                       \
  void KaDbLayoutManagerImpl::fire_##Name Params                             \
  {                                                                          \
    fire([&](KaDbLayoutManagerReactor* pReactor) { pReactor->Name Args; }); \
  }

KA_LM_FIRE(layoutCreated, (const KaString& name, const KaDbObjectId& id), (name, id))
KA_LM_FIRE(layoutToBeRemoved, (const KaString& name, const KaDbObjectId& id), (name, id))
KA_LM_FIRE(layoutRemoved, (const KaString& name, const KaDbObjectId& id), (name, id))
KA_LM_FIRE(abortLayoutRemoved, (const KaString& name, const KaDbObjectId& id), (name, id))
KA_LM_FIRE(layoutToBeCopied, (const KaString& name, const KaDbObjectId& id), (name, id))
KA_LM_FIRE(layoutCopied,
           (const KaString& name, const KaDbObjectId& id, const KaString& newName, const KaDbObjectId& newId),
           (name, id, newName, newId))
KA_LM_FIRE(abortLayoutCopied, (const KaString& name, const KaDbObjectId& id), (name, id))
KA_LM_FIRE(layoutToBeRenamed, (const KaString& oldName, const KaString& newName, const KaDbObjectId& id),
           (oldName, newName, id))
KA_LM_FIRE(layoutRenamed, (const KaString& oldName, const KaString& newName, const KaDbObjectId& id),
           (oldName, newName, id))
KA_LM_FIRE(abortLayoutRename, (const KaString& oldName, const KaString& newName, const KaDbObjectId& id),
           (oldName, newName, id))
KA_LM_FIRE(layoutSwitched, (const KaString& name, const KaDbObjectId& id), (name, id))
KA_LM_FIRE(layoutToBeDeactivated, (const KaString& name, const KaDbObjectId& id), (name, id))
KA_LM_FIRE(layoutsReordered, (), ())

#undef KA_LM_FIRE
