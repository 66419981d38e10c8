/*
 * Hands out a drawing's shared Gs models and counts their use: initCache finds a model that fits
 * the device, plot setting and thread or asks the device for a new one, and release gives it back.
 * The first initCache on a drawing puts the cache on it as its Gs node, and the release that
 * empties the cache deletes it, so a pointer from of() must not be kept across a release. Each
 * initCache that returned a model needs one release with that model.
 */
#include "KaGsLayoutHelperIntCache.h"

#include "KaDbDatabase.h"
#include "KaError.h"
#include "KaGsDevice.h"

#include <algorithm>

KaGsLayoutHelperIntCache::KaGsLayoutHelperIntCache()
    : m_redirection([this] {
        // The list is gathered anew for each forwarded call, so the wrapper follows models that
        // join or leave without being told.
        std::vector<KaGsModel*> models;
        for (const CacheEntry& entry : m_entries)
          models.push_back(entry.model.get());
        return models;
      })
{
}

KaGsModel* KaGsLayoutHelperIntCache::model() const
{
  if (m_entries.size() == 1)
    return m_entries.front().model.get();
  // An empty cache ends here too: the redirection then passes calls on to nothing.
  return const_cast<KaGsModelRedirectionWrapper*>(&m_redirection);
}

KaGsModel* KaGsLayoutHelperIntCache::gsModelAt(int index) const
{
  const CacheEntry* pEntry = entryAt(index);
  return pEntry ? pEntry->model.get() : nullptr;
}

const KaGsLayoutHelperIntCache::CacheEntry* KaGsLayoutHelperIntCache::entryAt(int index) const
{
  return index >= 0 && index < numModels() ? &m_entries[std::size_t(index)] : nullptr;
}

KaGsLayoutHelperIntCache* KaGsLayoutHelperIntCache::of(const KaDbDatabase* pDb)
{
  return pDb ? dynamic_cast<KaGsLayoutHelperIntCache*>(pDb->gsNode()) : nullptr;
}

KaGsModelPtr KaGsLayoutHelperIntCache::initCache(KaDbDatabase* pDb, KaGsDevice* pDevice, bool plotGeneration,
                                                 KaGsModel::OpenDrawableFn openDrawable)
{
  if (!pDb || !pDevice)
    return nullptr;
  KaGsLayoutHelperIntCache* pCache = of(pDb);
  if (!pCache)
  {
    // Another kind of node belongs to someone else; the helpers then keep no shared model.
    if (pDb->gsNode())
      return nullptr;
    pCache = new KaGsLayoutHelperIntCache;
    pDb->setGsNode(pCache);
  }
  const std::thread::id thread = std::this_thread::get_id();
  for (CacheEntry& entry : pCache->m_entries)
    if (entry.plotGeneration == plotGeneration && entry.thread == thread && pDevice->isModelCompatible(entry.model.get()))
    {
      ++entry.useCount;
      return entry.model;
    }
  if (KaGsModelPtr pModel = pDevice->createModel())
  {
    pModel->setOpenDrawableFn(openDrawable);
    pCache->m_entries.push_back({pModel, plotGeneration, thread, 1});
    return pModel;
  }
  // A cache with entries stays although this device made no model, since other helpers still use
  // it.
  if (pCache->m_entries.empty())
  {
    pDb->setGsNode(nullptr);
    delete pCache;
  }
  return nullptr;
}

void KaGsLayoutHelperIntCache::release(KaDbDatabase* pDb, const KaGsModel* pModel)
{
  KaGsLayoutHelperIntCache* pCache = of(pDb);
  if (!pCache)
    throw KaError(static_cast<KaResult>(420), KaString(L"the drawing has no cache of shared graphics"));
  auto it = std::find_if(pCache->m_entries.begin(), pCache->m_entries.end(),
                         [pModel](const CacheEntry& entry) { return entry.model.get() == pModel; });
  // With two helpers on a model the count goes 2, 1, 0, and the second release drops the entry. A
  // model the cache does not hold changes nothing.
  if (it != pCache->m_entries.end() && --it->useCount <= 0)
    pCache->m_entries.erase(it);
  if (pCache->m_entries.empty())
  {
    pDb->setGsNode(nullptr);
    delete pCache;
  }
}
