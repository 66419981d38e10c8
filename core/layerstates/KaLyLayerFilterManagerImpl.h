#ifndef KA_LY_LAYER_FILTER_MANAGER_IMPL_H
#define KA_LY_LAYER_FILTER_MANAGER_IMPL_H

#include <set>

#include "KaDbObjectId.h"
#include "KaDbObjectReactor.h"
#include "KaLyLayerFilterManager.h"

class KaDbDictionary;
class KaDbObject;

class KA_EXPORT KaLyLayerFilterManagerImpl : public KaLyLayerFilterManager
{
public:
  KA_DECLARE_MEMBERS(KaLyLayerFilterManagerImpl);

  // Deeper stored filters are not read (a drawing may nest them without end, or in a loop), and a tree
  // nested deeper, or nested in itself, is refused by setFilters with 5 before anything is stored.
  static constexpr int kMaxNesting = 64;

  KaLyLayerFilterManagerImpl();
  ~KaLyLayerFilterManagerImpl() override;

  KaResult getFilters(KaLyLayerFilterPtr& pRoot, KaLyLayerFilterPtr& pCurrent) override;
  KaResult setFilters(const KaLyLayerFilterPtr& pRoot, const KaLyLayerFilterPtr& pCurrent) override;

  void setDatabase(KaDbDatabase* pDb) { m_pDb = pDb; }
  // Forgets the cached tree: the next getFilters reads the drawing again.
  void reset();

  // Told when a stored filter's dictionary or xrecord is erased or unerased. The objects it watches
  // hold it, so it outlives the manager and then does nothing.
  class R : public KaDbObjectReactor
  {
  public:
    explicit R(KaLyLayerFilterManagerImpl* pManager) : m_pManager(pManager) {}
    void erased(const KaDbObject* pObject, bool erasing) override;
    KaLyLayerFilterManagerImpl* m_pManager;
  };

private:
  void generateXrefFilters(KaLyLayerFilter* pRoot);
  void loadNestedFilters(const KaDbObject* pObject, KaLyLayerFilter* pParent, KaLyLayerFilterPtr& pCurrent, int depth);
  void mergeLegacyFilters(const KaDbDictionary* pExtension, KaLyLayerFilter* pRoot);
  void saveNestedFilters(KaDbObject* pObject, const KaLyLayerFilter* pFilter, const KaLyLayerFilter* pCurrent);

  KaLyLayerFilterPtr m_pRoot;
  KaLyLayerFilterPtr m_pCurrent;
  KaDbDatabase* m_pDb = nullptr;
  KaSmartPtr<R> m_pReactor;
  std::set<KaDbObjectId> m_loaded; // while loading
};

#endif
