#ifndef KA_DB_CONTEXT_DATA_SUB_MANAGER_H
#define KA_DB_CONTEXT_DATA_SUB_MANAGER_H

#include "KaDbObjectContextData.h"

#include <utility>
#include <vector>

// The context data of one object for one collection: per context a working copy, with the id of its
// persistent copy in the object's extension dictionary (null while there is none).
class KA_EXPORT KaDbContextDataSubManager
{
public:
  using Entry = std::pair<KaDbObjectId, KaDbObjectContextDataPtr>;

  explicit KaDbContextDataSubManager(const KaString& collectionName) : m_collectionName(collectionName) {}
  virtual ~KaDbContextDataSubManager() = default;

  const KaString& collectionName() const { return m_collectionName; }
  const KaDbObjectId& dictionaryId() const { return m_dictionaryId; }
  const std::vector<Entry>& entries() const { return m_entries; }

  // Null is ignored; data of a database is kept as a working copy with its id (data without a context
  // is ignored), other data is kept itself.
  void addContextData(KaDbObject* pData);
  // The first entry whose context has the identifier; -1 when none.
  int findContextData(std::intptr_t identifier) const;
  bool hasContext(const KaDbObjectContext* pContext) const;
  KaDbObjectContextDataPtr getContextData(const KaDbObjectContext* pContext) const;
  // The first working copy marked default; null when none.
  KaDbObjectContextDataPtr getDefaultContextData() const;
  int getDataCount() const { return static_cast<int>(m_entries.size()); }
  // 26 for a context without data; else only the data of that context is marked default.
  KaResult setDefaultContext(const KaDbObjectContext* pContext);
  // 26 for a context without data. The persistent copy is erased; when the default goes, the first left
  // becomes default.
  virtual KaResult removeContextData(const KaDbObjectContext* pContext);
  // All (true), or all but the default, which stays the only entry (false).
  void removeAllContextData(bool eraseAll);

private:
  // Fills the entries from the extension dictionary and the inline form, and writes them back.
  friend class KaDbObjectContextDataManager;

  static void erasePersistent(const KaDbObjectId& id);

  std::vector<Entry> m_entries;
  KaString m_collectionName;
  KaDbObjectId m_dictionaryId;
};

#endif
