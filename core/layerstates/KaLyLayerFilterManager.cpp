#include "KaLyLayerFilterManager.h"

#include <map>
#include <mutex>

#include "KaDbDatabase.h"
#include "KaDbDatabaseReactor.h"
#include "KaLyLayerFilterManagerImpl.h"
#include "KaStaticRxObject.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaLyLayerFilterManager, KaRxObject, KA_RX_NO_CONSTRUCTOR);

namespace
{
// The managers by drawing. The database has no slot of its own for one, so each drawing is followed
// and its manager dropped when it goes.
class Registry : public KaStaticRxObject<KaDbDatabaseReactor>
{
public:
  KaLyLayerFilterManagerPtr find(KaDbDatabase* pDb)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_managers.find(pDb);
    return it == m_managers.end() ? KaLyLayerFilterManagerPtr() : it->second;
  }
  void add(KaDbDatabase* pDb, const KaLyLayerFilterManagerPtr& pManager)
  {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_managers[pDb] = pManager;
    }
    pDb->addReactor(this);
  }
  void goodbye(const KaDbDatabase* pDb) override
  {
    KaLyLayerFilterManagerPtr pGone;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_managers.find(pDb);
    if (it == m_managers.end())
      return;
    pGone = it->second;
    m_managers.erase(it);
  }

private:
  std::mutex m_mutex;
  std::map<const KaDbDatabase*, KaLyLayerFilterManagerPtr> m_managers;
};

Registry& registry()
{
  static Registry* pRegistry = new Registry; // outlives every drawing, also those freed at exit
  return *pRegistry;
}
} // namespace

KaLyLayerFilterManagerPtr kalyGetLayerFilterManager(KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  if (KaLyLayerFilterManagerPtr pFound = registry().find(pDb); !pFound.isNull())
    return pFound;
  KaRxClass* pClass = KaLyLayerFilterManagerImpl::desc();
  if (!pClass)
    throw KaError(eNotInitializedYet, KaString(L"KaLyLayerFilterManagerImpl"));
  KaSmartPtr<KaLyLayerFilterManagerImpl> pManager(pClass->create());
  pManager->setDatabase(pDb);
  registry().add(pDb, pManager);
  return pManager;
}
