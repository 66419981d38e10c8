#ifndef KA_DB_OBJECT_CONTEXT_DATA_MANAGER_H
#define KA_DB_OBJECT_CONTEXT_DATA_MANAGER_H

#include "KaDbContextDataSubManager.h"

#include <map>
#include <memory>

// The key of the manager dictionary in an annotative object's extension dictionary.
#define ACDBCONTEXTDATAMANAGER L"AcDbContextDataManager"

// The context data of one annotative object, one sub-manager per collection name (the manager owns them).
// Persistent copies live in the object's extension dictionary: "AcDbContextDataManager" -> one
// dictionary per collection -> the data under anonymous keys. Filers other than the file filer carry
// the working copies inline.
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

  // Rebuilds the working copies of the collections the dictionary names; data whose context does not
  // resolve any more is taken out of its collection dictionary (not erased). KaError 63 for an entry
  // of another class where a dictionary belongs.
  void updateFromExtensionDictionary(const KaDbObject* pObject);
  // Makes the dictionaries the working copies need and forgets ids that no longer lead into them.
  void validateCachedPointers(const KaDbObject* pObject);
  // 138 outside a database. Writes the working copies back (no undo record): existing copies of the
  // same class are overwritten, others added anonymously, and what no working copy has is erased.
  KaResult saveToExtensionDictionary(const KaDbObject* pObject);
  KaResult dwgOutFields(KaDbDwgFiler* pFiler) const;
  // A copy filer's ids are not taken: a copy never shares its source's persistent copies. KaError 63
  // for a class name that names no context data.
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
