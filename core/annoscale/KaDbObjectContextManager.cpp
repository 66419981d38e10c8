/*
 * Finds a database's context collections by name and keeps one manager per live database. A
 * process-wide registry makes the manager on first request, registers itself as a reactor of the
 * database, and lets the manager go when the database says goodbye. The two annotation-scale
 * collections start unfilled and are filled from the scale list when contextCollection is first
 * asked for one outside a load.
 */
#include "KaDbObjectContextManager.h"

#include "KaDbAnnotationScaleCollection.h"
#include "KaDbAnnotationScaleViewCollection.h"
#include "KaDbCurrentAnnotationScale.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseReactor.h"
#include "KaError.h"
#include "KaStaticRxObject.h"
#include "KaRxObjectImpl.h"

#include <mutex>

KA_RX_DEFINE_TABLE_MEMBERS(KaDbObjectContextManager, KaRxObject, {
  KaSmartPtr<KaDbObjectContextManager> p = KaRxObjectImpl<KaDbObjectContextManager>::createObject();
  return KaRxObjectPtr(p.get());
});

KaResult KaDbObjectContextManager::registerContextCollection(const KaString& name,
                                                             KaDbObjectContextCollection* pCollection)
{
  if (name.isEmpty() || !pCollection)
    return eInvalidInput;
  // emplace leaves an existing entry alone, so a second registration under the same name still
  // returns eOk but changes nothing.
  m_impl.m_collections.emplace(name, KaSmartPtr<KaDbObjectContextCollection>(pCollection));
  return eOk;
}

KaResult KaDbObjectContextManager::unregisterContextCollection(const KaString& name)
{
  return m_impl.m_collections.erase(name) ? eOk : eKeyNotFound;
}

KaDbObjectContextCollection* KaDbObjectContextManager::contextCollection(const KaString& name) const
{
  const auto it = m_impl.m_collections.find(name);
  if (it == m_impl.m_collections.end())
    return nullptr;
  KaDbObjectContextCollection* pCollection = it->second.get();
  KaDbDatabase* pDb = m_impl.m_pDb;
  // The collection is handed out as it stands while a fill is running, since filling may itself
  // ask for a collection and would otherwise start over, and while the database is still loading.
  if (!pDb || m_impl.m_filling || KaDbDatabaseFiling(pDb).isLoading())
    return pCollection;
  // A collection of another kind counts as filled and is returned untouched.
  bool filled = true;
  if (auto* pScales = dynamic_cast<KaDbAnnotationScaleCollection*>(pCollection))
    filled = pScales->record().filled();
  else if (auto* pViews = dynamic_cast<KaDbAnnotationScaleViewCollection*>(pCollection))
    filled = pViews->record().filled();
  if (!filled)
  {
    m_impl.m_filling = true;
    try
    {
      kadbInitializeRuntimeAnnotationCollection(pDb, pDb->getScaleListDictionaryId(false));
    }
    catch (...)
    {
      // The mark is reset on failure as well; left set, it would keep later calls from trying the
      // fill again.
      m_impl.m_filling = false;
      throw;
    }
    m_impl.m_filling = false;
  }
  return pCollection;
}

KaSmartPtr<KaDbObjectContextManager> KaDbObjectContextManager::createForDatabase(KaDbDatabase* pDb)
{
  KaSmartPtr<KaDbObjectContextManager> pManager = KaRxObjectImpl<KaDbObjectContextManager>::createObject();
  pManager->m_impl.m_pDb = pDb;
  pManager->registerContextCollection(KaString(KADB_ANNOTATIONSCALES_COLLECTION),
                                      KaDbAnnotationScaleCollection::createObject(pDb).get());
  pManager->registerContextCollection(KaString(KADB_ANNOTATIONSCALE_VIEW_COLLECTION),
                                      KaDbAnnotationScaleViewCollection::createObject(pDb).get());
  return pManager;
}

namespace
{
// The managers of the live databases; each leaves with its database (its reactor's goodbye).
class ManagerRegistry : public KaDbDatabaseReactor
{
public:
  void goodbye(const KaDbDatabase* pDb) override
  {
    // Declared before the lock so that it is destroyed after it: the manager's last reference is
    // dropped with the mutex already released.
    KaSmartPtr<KaDbObjectContextManager> pGone;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_managers.find(pDb);
    if (it == m_managers.end())
      return;
    pGone = it->second;
    m_managers.erase(it);
  }
  KaDbObjectContextManager* existing(const KaDbDatabase* pDb)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_managers.find(pDb);
    return it == m_managers.end() ? nullptr : it->second.get();
  }
  KaDbObjectContextManager* of(const KaDbDatabase* pDb)
  {
    // The mutex is not recursive and stays held while the manager is made, so nothing called from
    // here may come back to the registry. If creation throws, the slot stays null and the next
    // call tries again.
    std::lock_guard<std::mutex> lock(m_mutex);
    KaSmartPtr<KaDbObjectContextManager>& slot = m_managers[pDb];
    if (slot.isNull())
    {
      KaDbDatabase* pNonConst = const_cast<KaDbDatabase*>(pDb);
      slot = KaDbObjectContextManager::createForDatabase(pNonConst);
      pNonConst->addReactor(this);
    }
    return slot.get();
  }

private:
  std::mutex m_mutex;
  std::map<const KaDbDatabase*, KaSmartPtr<KaDbObjectContextManager>> m_managers;
};

ManagerRegistry& registry()
{
  static KaStaticRxObject<ManagerRegistry> s;
  return s;
}
} // namespace

KaDbObjectContextManager* kadbObjectContextManager(const KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  return registry().of(pDb);
}

// Unlike kadbObjectContextManager this neither makes a manager nor throws, which suits callers
// that must not cause one to appear.
KaDbObjectContextManager* kadbExistingObjectContextManager(const KaDbDatabase* pDb)
{
  return pDb ? registry().existing(pDb) : nullptr;
}
