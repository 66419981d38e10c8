#ifndef KA_DB_OBJECT_CONTEXT_DATA_MANAGER_H
#define KA_DB_OBJECT_CONTEXT_DATA_MANAGER_H

#include "KaDbContextDataSubManager.h"

#include <map>
#include <memory>

// The context data of one annotative object, one sub-manager per collection name (the manager owns them).
// The persistent copies in the object's extension dictionary ("AcDbContextDataManager") and the inline
// form of the copy filers wait for the context data classes of the annotative kinds: those operations
// fail with result 3 naming it.
class KA_EXPORT KaDbObjectContextDataManager
{
public:
  KaDbObjectContextDataManager() = default;
  virtual ~KaDbObjectContextDataManager() = default;
  KaDbObjectContextDataManager(const KaDbObjectContextDataManager&) = delete;
  KaDbObjectContextDataManager& operator=(const KaDbObjectContextDataManager&) = delete;

  // Null when the object has no data of that collection; never adds one.
  virtual KaDbContextDataSubManager* getSubManager(const KaString& collectionName) const;
  // 27 when one of its name is there (the caller keeps it); else the manager takes it over.
  KaResult addSubManager(std::unique_ptr<KaDbContextDataSubManager> pSubManager);
  bool isEmpty() const { return m_subManagers.empty(); }
  const KaDbObjectId& dictionaryId() const { return m_dictionaryId; }

  void updateFromExtensionDictionary(const KaDbObject* pObject);
  KaResult saveToExtensionDictionary(const KaDbObject* pObject);
  KaResult dwgOutFields(KaDbDwgFiler* pFiler) const;
  KaResult dwgInFields(const KaDbObject* pObject, KaDbDwgFiler* pFiler);

private:
  std::map<KaString, std::unique_ptr<KaDbContextDataSubManager>> m_subManagers;
  KaDbObjectId m_dictionaryId;
};

// A walk over the entries of one sub-manager (none: done at once).
class KA_EXPORT KaDbObjectContextDataIterator
{
public:
  explicit KaDbObjectContextDataIterator(const KaDbContextDataSubManager* pSubManager) : m_pSubManager(pSubManager) {}

  bool done() const { return !m_pSubManager || m_at >= m_pSubManager->entries().size(); }
  // False at the end.
  bool next();
  KaDbObjectContextDataPtr contextData() const;

private:
  const KaDbContextDataSubManager* m_pSubManager = nullptr;
  std::size_t m_at = 0;
};

#endif
