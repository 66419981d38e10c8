#ifndef KA_DB_DATABASE_FILING_H
#define KA_DB_DATABASE_FILING_H

#include "KaDbDatabase.h"
#include "KaDbStub.h"
#include "KaHandleTree.h"
#include "KaRxObjectPtr.h"
#include "KaSharedPtr.h"

class KaDbAuditInfo;
class KaDbDatabaseImpl;
class KaDbDatabaseSummaryInfo;
class KaDbHeaderVariables;
class KaDbRecomposeSet;
class KaDimensionInfo;
class KaDwgR18IncrementalInfo;
class KaRxClass;
namespace KaDs
{
class RecordsSet;
}

// What file modules, hosts and the core's filing code reach of a database beyond its public interface,
// while they read and write it: the file's version, type and code page as read, the stored handle seed,
// the module's own data, the walk over every object in handle order, the class list, the header
// section's record, and the state of a load or save under way.
// A view, cheap to make and copy: every store is raw (no check, no undo record, no notification).
class KA_EXPORT KaDbDatabaseFiling
{
public:
  // eNoDatabase for null.
  explicit KaDbDatabaseFiling(const KaDbDatabase* pDb);
  // For a host's header filer, which the core hands the record alone.
  explicit KaDbDatabaseFiling(const KaDbDatabaseImpl* pImpl);

  KaDbDatabase* database() const;
  // The host services as set, without the database's fallbacks.
  KaDbHostAppServices* hostAppServices() const;

  // ---- The file ----
  void setOriginalFileVersion(KaDb::DwgVersion version, KaDb::MaintReleaseVer maintVersion) const;
  void setOriginalFileType(int type) const;
  KaCodePageId codePage() const;
  void setCodePage(KaCodePageId codePage) const;
  // The seed as stored; KaDbDatabase::handseed() is the larger of it and the handles in use.
  KaDbHandle storedHandseed() const;
  void setStoredHandseed(const KaDbHandle& handseed) const;
  // What the file module carries for the drawing and the core does not interpret; null when none.
  KaRxObject* fileModuleData() const;
  void setFileModuleData(const KaRxObjectPtr& pData) const;

  // ---- Reading and writing ----
  void setLoading(bool on) const;
  bool isLoading() const;
  // While an undo or redo replays: objects store what they replay without their usual checks.
  bool isPerformingUndo() const;
  // A failed read lets go of the filer controller, so that the partly read drawing can be released.
  void dropFilerController() const;
  // After a read: what the database-wide entity walk starts from.
  void updateEntLastCache() const;
  // A load starts: the controller (a KaDbFilerController) stays attached until dropFilerController,
  // and object paging is set up.
  void attachFilerController(KaRxObject* pController) const;
  // The filer controller says when worker threads are loading objects.
  void setMultiThreadedLoading(bool on) const;
  // Objects decomposed for an older format, to compose again at the next load.
  KaDbRecomposeSet& recomposeSet() const;
  // The drawing's data-storage records (modeler data, layout thumbnails) by type and handle.
  KaDs::RecordsSet& dsRecordsSet() const;
  // The check of the default symbol tables and dictionaries that ends a load.
  void auditDefaultObjects(KaDbAuditInfo* pAuditInfo, bool fix) const;
  // The last step of a database audit (the viewport-entity table), for the audit driver of the entity module.
  void auditFinal(KaDbAuditInfo* pAuditInfo) const;
  // A database on its way out has already let go of its stubs.
  bool isDestroying() const;
  // A save's conversion of the objects to an older format: the type of the save, and one step of its
  // meter per object converted.
  void startConversion(KaDb::SaveType saveType) const;
  KaDb::SaveType saveType() const;
  void progressConversion() const;
  void endConversion() const;
  // What the file module kept of a version 33 file to save back into it; null otherwise.
  KaDwgR18IncrementalInfo* incrementalInfo() const;
  // The module's record of the file just read or saved into; null drops it.
  void setIncrementalInfo(const KaSharedPtr<KaDwgR18IncrementalInfo>& pInfo) const;
  // The version the drawing was last saved as (meaningful once numberOfSaves() is not 0).
  KaInt32 lastSavedAsVersion() const;
  // The document summary as kept; null until the first put.
  KaSmartPtr<KaDbDatabaseSummaryInfo>& summaryInfo() const;

  // ---- Objects and classes ----
  KaHandleTree& handleTree() const;
  // Each stub that is not erased, in handle order; stubs may be touched, not added or removed.
  template <class Visit>
  void forEachLiveStub(Visit&& visit) const
  {
    for (KaHandleTreeIterator it(handleTree()); !it.done(); it.step())
      if (KaDbStub* pStub = it.getCurrentObjectId(); pStub && !pStub->isSet(kStubErasedMask))
        visit(pStub);
  }
  // The class list by position (position 0 is class number 500 when no proxy comes before it).
  KaUInt32 classCount() const;
  KaRxObjectPtr classAt(KaUInt32 position) const;
  // By class number (500 and up): null below 500 and for numbers past the list.
  KaRxClass* classOfNumber(int classNumber) const;
  // The number of the class of that name; -1 when the list has none.
  int classNumberOf(const KaString& className) const;

  // ---- The header section ----
  KaDbHeaderVariables& header() const;
  KaDimensionInfo& dimensionInfo() const;

  // Ids the database keeps by place. The dictionary and cached ids are caches: a null or erased one
  // is looked up again.
  enum DictionarySlot
  {
    kGroupDict,
    kMLStyleDict,
    kLayoutDict,
    kPlotSettingsDict,
    kColorDict,
    kMaterialDict,
    kVisualStyleDict,
    kTableStyleDict,
    kMLeaderStyleDict,
    kPlotStyleNameDict,
    kScaleListDict,
    kUnusedDict,
    kDetailViewStyleDict,
    kSectionViewStyleDict,
    kPointCloudDict,
    kDictionarySlots
  };
  enum TableSlot
  {
    kBlockTable,
    kDimStyleTable,
    kLayerTable,
    kLinetypeTable,
    kTextStyleTable,
    kUCSTable,
    kViewTable,
    kViewportTable,
    kRegAppTable,
    kVXTable,
    kTableSlots
  };
  enum CachedSlot
  {
    kModelSpace,
    kRegAppAcad,
    kTextStyleStandard,
    kDimStyleStandard,
    kLayerZero,
    kLayerDefpoints,
    kLinetypeByLayer,
    kLinetypeByBlock,
    kLinetypeContinuous,
    kMaterialByLayer,
    kMaterialByBlock,
    kMaterialGlobal,
    kVXHead,
    kUcsOrthoRef,
    kPUcsOrthoRef,
    kCachedSlots
  };
  KaDbHardOwnershipId& tableId(TableSlot slot) const;
  KaDbHardOwnershipId& namedObjectsDictionaryId() const;
  KaDbHardPointerId& dictionaryId(DictionarySlot slot) const;
  KaDbHardPointerId& cachedId(CachedSlot slot) const;
  // Values of the file header that have no variable, kept to write a file back as it was read:
  // four reals and texts, two integers (by index from 0) and a short.
  double& reservedReal(int index) const;
  KaString& reservedText(int index) const;
  KaInt32& reservedInt(int index) const;
  KaInt16& reservedShort() const;
  // The paper-space block the last file save wrote, which an incremental save writes again.
  KaDbObjectId& lastSavedPaperSpaceId() const;
  bool isIncrementalSave() const;

private:
  KaDbDatabaseImpl* m_pImpl;
};

#endif
