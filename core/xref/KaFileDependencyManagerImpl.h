#ifndef KA_FILE_DEPENDENCY_MANAGER_IMPL_H
#define KA_FILE_DEPENDENCY_MANAGER_IMPL_H

#include "KaFileDependencyManager.h"
#include "KaMutex.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

// The list of one database: entries under "feature + file name" keys, each key with an id that is never
// given to another key (0 is no entry), so an entry dropped and made again keeps its index. Indices above
// 65536 are copies taken from the drawings that xref entries name, while walking them.
class KA_EXPORT KaFileDependencyManagerImpl : public KaFileDependencyManager
{
public:
  static constexpr KaUInt32 kNestedOffset = 65536;

  static KaFileDependencyManagerPtr create(KaDbDatabase* pDb);
  ~KaFileDependencyManagerImpl() override;

  KaInt32 createEntry(const KaString& feature, const KaString& fileName, bool affectsGraphics = false,
                      bool noIncrement = false) override;
  KaResult getEntry(const KaString& feature, const KaString& fileName, KaFileDependencyInfoPtr& pEntry,
                    bool skipUpdate = false) override;
  KaResult getEntry(KaUInt32 index, KaFileDependencyInfoPtr& pEntry, bool skipUpdate = false) override;
  KaResult updateEntry(const KaString& feature, const KaString& fileName) override;
  KaResult updateEntry(KaUInt32 index) override;
  KaResult eraseEntry(const KaString& feature, const KaString& fileName, bool forceRemove = false) override;
  KaResult eraseEntry(KaUInt32 index, bool forceRemove = false) override;
  KaInt32 countEntries() override;
  void iteratorInitialize(const KaString& feature = KaString(), bool modifiedOnly = false,
                          bool affectsGraphicsOnly = false, bool walkXRefTree = false) override;
  KaUInt32 iteratorNext() override;
  KaResult getFeatures(KaRxDictionaryPtr& pFeatures) override;
  void clearXRefEntries() override;
  void iteratorUnInitialize() override;

  // 5 for drawings, 1 for fonts, 4 for images, 0 for any other feature.
  static int searchHint(const KaString& feature);
  static KaString getActualFileName(const KaFileDependencyInfo* pEntry);
  // Resolves the entry's file once; a file not found drops the entry and clears pEntry.
  bool updatePath(KaFileDependencyInfoPtr& pEntry);
  // Whether the file changed since the entry's last check.
  bool updateFileInfo(KaFileDependencyInfo* pEntry);
  void setDatabase(KaDbDatabase* pDb) { m_pDb = pDb; }

private:
  using DatabaseMap = std::map<std::wstring, KaSmartPtr<KaDbDatabase>>;

  // How an entry found is checked: not at all, its file's change marked, or its file taken as it is now.
  enum class Check
  {
    kNone,
    kMarkChange,
    kAccept
  };
  // missing when there is no entry; else the entry's file looked for (not found: eKeyNotFound, the entry dropped) and checked.
  KaResult checkEntry(KaFileDependencyInfoPtr& pEntry, KaResult missing, Check check);
  static std::wstring keyOf(const KaString& feature, const KaString& fileName);
  KaFileDependencyInfoPtr entryAt(KaUInt32 id) const;
  // The key's id, or 0 when the key was never stored.
  KaUInt32 idOf(const std::wstring& key) const;
  void store(KaUInt32 id, KaFileDependencyInfo* pEntry);
  KaUInt32 addKey(const std::wstring& key, KaFileDependencyInfo* pEntry);
  static KaUInt32 withoutOffset(KaUInt32 index) { return index > kNestedOffset ? index - kNestedOffset : index; }
  // The manager of the drawing an xref entry names, read once per walk; null when it cannot be had or
  // is being walked already (drawings that name each other).
  KaFileDependencyManagerImpl* nestedFor(const KaFileDependencyInfo* pEntry);

  mutable std::mutex m_entriesMutex;
  std::vector<KaFileDependencyInfoPtr> m_entries;
  std::unordered_map<std::wstring, KaUInt32> m_keys;
  KaMutex m_createMutex;
  KaDbDatabase* m_pDb = nullptr;
  KaUInt32 m_pendingPaths = 0;

  bool m_iterating = false;
  std::size_t m_iterPos = 0;
  KaString m_iterFeature;
  bool m_iterModifiedOnly = false;
  bool m_iterAffectsGraphicsOnly = false;
  bool m_iterWalkXRefTree = false;
  bool m_walking = false;
  DatabaseMap m_xrefDatabases;
  KaFileDependencyManagerPtr m_pNested; // a KaFileDependencyManagerImpl
  std::set<KaUInt32> m_returnedNested;
};

#endif
