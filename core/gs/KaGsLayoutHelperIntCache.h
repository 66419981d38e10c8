#ifndef KA_GS_LAYOUT_HELPER_INT_CACHE_H
#define KA_GS_LAYOUT_HELPER_INT_CACHE_H

#include "KaGsModel.h"
#include "KaGsModelRedirectionWrapper.h"

#include <thread>
#include <vector>

class KaDbDatabase;
class KaGsDevice;

// The Gs models that the layout helpers of one drawing share, kept on the drawing as its Gs node. Helpers
// share a model when their devices accept it and they were bound with the same plot setting on the same
// thread; the cache leaves the drawing with its last model.
class KA_EXPORT KaGsLayoutHelperIntCache : public KaGsCache
{
public:
  struct CacheEntry
  {
    KaGsModelPtr model;
    bool plotGeneration = false;
    std::thread::id thread;
    int useCount = 0;
  };

  KaGsLayoutHelperIntCache();

  // The one model, or with several the model that passes every call on to all of them.
  KaGsModel* model() const override;
  // The drawing's node caches no drawable graphics of its own: nothing to let go of, no extents.
  void setDrawableNull() override {}
  bool extents(KaGeExtents3d&) const override { return false; }
  int numModels() const { return int(m_entries.size()); }
  KaGsModel* gsModelAt(int index) const;
  const CacheEntry* entryAt(int index) const;

  // The drawing's cache, null when it has none (or another kind of Gs node).
  static KaGsLayoutHelperIntCache* of(const KaDbDatabase* pDb);
  // A model for a helper on the device: a shared one that fits, else a new one from the device; null when
  // the device makes none (and a cache made for it is gone again).
  static KaGsModelPtr initCache(KaDbDatabase* pDb, KaGsDevice* pDevice, bool plotGeneration,
                                KaGsModel::OpenDrawableFn openDrawable);
  // The helper no longer uses the model; error 420 when the drawing has no cache.
  static void release(KaDbDatabase* pDb, const KaGsModel* pModel);

private:
  std::vector<CacheEntry> m_entries;
  KaGsModelRedirectionWrapper m_redirection;
};

#endif
