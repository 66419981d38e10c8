#ifndef KA_DB_OBJECT_CONTEXT_MANAGER_H
#define KA_DB_OBJECT_CONTEXT_MANAGER_H

#include "KaDbObjectContextCollection.h"

#include <map>

class KaDbDatabase;

// The names of the two collections every database registers.
#define KADB_ANNOTATIONSCALES_COLLECTION L"ACDB_ANNOTATIONSCALES"
#define KADB_ANNOTATIONSCALE_VIEW_COLLECTION L"ACDB_ANNOTATIONSCALE_VIEW_COLLECTION"

class KA_EXPORT KaDbObjectContextManagerImpl
{
public:
  // Case counts: names are compared as written.
  std::map<KaString, KaSmartPtr<KaDbObjectContextCollection>> m_collections;
  // The database whose annotation-scale collections fill from its scale list on first use; null for a
  // manager of no database.
  KaDbDatabase* m_pDb = nullptr;
  mutable bool m_filling = false;
};

// The context collections of a database by name (kadbObjectContextManager).
class KA_EXPORT KaDbObjectContextManager : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbObjectContextManager);

  KaDbObjectContextManager() = default;

  // 5 for an empty name or no collection; a name registered already keeps its collection (0).
  KaResult registerContextCollection(const KaString& name, KaDbObjectContextCollection* pCollection);
  // 26 for a name not registered.
  KaResult unregisterContextCollection(const KaString& name);
  // Null when none; no reference is added. A database's annotation-scale collections hold every scale of
  // its list from their first use (outside a load).
  KaDbObjectContextCollection* contextCollection(const KaString& name) const;

  // A manager with the annotation-scale and view collections of the database; what the database's
  // objectContextManager makes on first use.
  static KaSmartPtr<KaDbObjectContextManager> createForDatabase(KaDbDatabase* pDb);

private:
  KaDbObjectContextManagerImpl m_impl;
};

using KaDbObjectContextManagerPtr = KaSmartPtr<KaDbObjectContextManager>;

// The database's manager, made with its two collections on first use and kept until the database goes;
// KaError 122 without a database.
KA_EXPORT KaDbObjectContextManager* kadbObjectContextManager(const KaDbDatabase* pDb);
// The database's manager when one was made; null otherwise (and for no database).
KA_EXPORT KaDbObjectContextManager* kadbExistingObjectContextManager(const KaDbDatabase* pDb);

#endif
