#ifndef KA_FILE_DEPENDENCY_MANAGER_H
#define KA_FILE_DEPENDENCY_MANAGER_H

#include "KaFileDependencyInfo.h"
#include "KaResult.h"
#include "KaRxDictionary.h"

class KaDbDatabase;

// The outside files one drawing depends on (fonts, external-reference drawings, images, plot styles), each
// counted by the objects that name it. Entries are made without looking at the disk; only getEntry without
// its skip flag, updateEntry, countEntries and iteratorNext look for the files. Made for every database
// through the factory the core module installs.
class KA_EXPORT KaFileDependencyManager : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaFileDependencyManager);

  // The entry's index (from 1); an entry that is there gets one more reference unless noIncrement.
  virtual KaInt32 createEntry(const KaString& feature, const KaString& fileName, bool affectsGraphics = false,
                              bool noIncrement = false) = 0;
  // 26 without the entry or when its file is not found (the entry is then dropped), 28 for an index with
  // no entry.
  virtual KaResult getEntry(const KaString& feature, const KaString& fileName, KaFileDependencyInfoPtr& pEntry,
                            bool skipUpdate = false) = 0;
  virtual KaResult getEntry(KaUInt32 index, KaFileDependencyInfoPtr& pEntry, bool skipUpdate = false) = 0;
  virtual KaResult updateEntry(const KaString& feature, const KaString& fileName) = 0;
  virtual KaResult updateEntry(KaUInt32 index) = 0;
  // One reference less; the entry goes with its last one, or at once when forced.
  virtual KaResult eraseEntry(const KaString& feature, const KaString& fileName, bool forceRemove = false) = 0;
  virtual KaResult eraseEntry(KaUInt32 index, bool forceRemove = false) = 0;
  // The live entries whose files are found.
  virtual KaInt32 countEntries() = 0;
  // An empty feature walks every feature. With the walk, the entries of the drawings that xref entries
  // name follow, indices above 65536.
  virtual void iteratorInitialize(const KaString& feature = KaString(), bool modifiedOnly = false,
                                  bool affectsGraphicsOnly = false, bool walkXRefTree = false) = 0;
  // 0 at the end.
  virtual KaUInt32 iteratorNext() = 0;
  virtual KaResult getFeatures(KaRxDictionaryPtr& pFeatures) = 0;
  // Drops the entries taken from referenced drawings.
  virtual void clearXRefEntries() = 0;
  virtual void iteratorUnInitialize() = 0;

  using Factory = KaSmartPtr<KaFileDependencyManager> (*)(KaDbDatabase* pDb);
  static void setFactory(Factory factory);
};

using KaFileDependencyManagerPtr = KaSmartPtr<KaFileDependencyManager>;

// The new database's manager; null while no factory is installed.
KA_EXPORT KaFileDependencyManagerPtr kadbCreateFileDependencyManager(KaDbDatabase* pDb);
// The manager the database keeps for its life; null for no database.
KA_EXPORT KaFileDependencyManagerPtr kadbFileDependencyManager(const KaDbDatabase* pDb);

#endif
