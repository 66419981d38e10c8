#include "KaDbLayoutManager.h"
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

KaDbObjectId KaDbLayoutManager::cloneLayout(KaDbDatabase*, const KaDbLayout* pLayout, const KaString&, int)
{
  if (!pLayout)
    return KaDbObjectId();
  throw KaError(eNotImplementedYet,
                KaString(L"copying a layout waits for the deep clone and insert of a database's objects"));
}

KaDbObjectId KaDbLayoutManager::getNonRectVPIdFromClipId(const KaDbObjectId& clipId)
{
  if (clipId.isNull())
    return KaDbObjectId();
  KaDbObjectPtr pClip = clipId.openObject(KaDb::kForRead);
  const auto clipOf = KaDbLayoutImpl::viewportHooks().clipEntityOf;
  if (pClip.isNull() || !clipOf)
    return KaDbObjectId();
  const KaDbObjectIdArray reactors = pClip->getPersistentReactors();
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
  const std::shared_ptr<const List> snapshot = m_reactors;
  for (const KaSmartPtr<KaDbLayoutManagerReactor>& pReactor : *snapshot)
  {
    const List& live = *m_reactors;
    if (std::find(live.begin(), live.end(), pReactor) != live.end())
      call(pReactor.get());
  }
}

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
