/*
 * Opens the internals of a drawing's KaDbDatabaseImpl to code that loads, saves and audits it.
 * Both constructors refuse a null pointer, so the methods forward to the implementation without
 * checking again. They are const because the object itself does not change, though many of them
 * alter the drawing. Several return references to stored members, so an assignment through them
 * changes the drawing at once, and they must not be kept beyond the implementation's life.
 */
#include "KaDbDatabaseFiling.h"
#include "KaDbDatabaseImpl.h"
#include "KaError.h"
#include "KaDwgR18IncrementalInfo.h"

namespace
{
// Checks before getImpl is called, so a null database ends in eNoDatabase.
KaDbDatabaseImpl* implOf(const KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  return KaDbDatabaseImpl::getImpl(pDb);
}
} // namespace

KaDbDatabaseFiling::KaDbDatabaseFiling(const KaDbDatabase* pDb) : m_pImpl(implOf(pDb)) {}

// The const is cast away so that the setters also work for a caller holding a const
// implementation.
KaDbDatabaseFiling::KaDbDatabaseFiling(const KaDbDatabaseImpl* pImpl) : m_pImpl(const_cast<KaDbDatabaseImpl*>(pImpl))
{
  if (!pImpl)
    throw KaError(eNoDatabase);
}

KaDbDatabase* KaDbDatabaseFiling::database() const
{
  return m_pImpl->database();
}

KaDbHostAppServices* KaDbDatabaseFiling::hostAppServices() const
{
  return m_pImpl->m_pHostApp;
}

void KaDbDatabaseFiling::setOriginalFileVersion(KaDb::DwgVersion version, KaDb::MaintReleaseVer maintVersion) const
{
  m_pImpl->m_originalFileVersion = version;
  m_pImpl->m_originalFileMaintVersion = maintVersion;
}

void KaDbDatabaseFiling::setOriginalFileType(int type) const
{
  m_pImpl->m_originalFileType = type;
}

KaCodePageId KaDbDatabaseFiling::codePage() const
{
  return m_pImpl->getDWGCODEPAGE();
}

void KaDbDatabaseFiling::setCodePage(KaCodePageId codePage) const
{
  // The qualified call goes to the header variables' own setter, whatever KaDbDatabaseImpl
  // declares under the same name.
  m_pImpl->KaDbHeaderVariables::setDWGCODEPAGE(codePage);
}

KaDbHandle KaDbDatabaseFiling::storedHandseed() const
{
  return m_pImpl->m_handseed;
}

void KaDbDatabaseFiling::setStoredHandseed(const KaDbHandle& handseed) const
{
  m_pImpl->m_handseed = handseed;
}

// The pointer is borrowed: the implementation keeps the reference, and setFileModuleData may end
// the object's life by replacing it.
KaRxObject* KaDbDatabaseFiling::fileModuleData() const
{
  return m_pImpl->m_pFileModuleData.get();
}

void KaDbDatabaseFiling::setFileModuleData(const KaRxObjectPtr& pData) const
{
  m_pImpl->m_pFileModuleData = pData;
}

void KaDbDatabaseFiling::setLoading(bool on) const
{
  m_pImpl->setDatabaseLoading(on);
}

bool KaDbDatabaseFiling::isLoading() const
{
  return m_pImpl->isDatabaseLoading();
}

void KaDbDatabaseFiling::dropFilerController() const
{
  m_pImpl->m_pFilerController = nullptr;
}

void KaDbDatabaseFiling::updateEntLastCache() const
{
  m_pImpl->updateEntLastCache(m_pImpl->database());
}

bool KaDbDatabaseFiling::isPerformingUndo() const
{
  return m_pImpl->isPerformingDbUndo();
}

void KaDbDatabaseFiling::startConversion(KaDb::SaveType saveType) const
{
  // The save type is stored before the meter starts, so it is already current for whatever runs
  // during the conversion.
  m_pImpl->m_saveType = saveType;
  m_pImpl->startConversionMeter();
}

KaDb::SaveType KaDbDatabaseFiling::saveType() const
{
  return m_pImpl->m_saveType;
}

void KaDbDatabaseFiling::progressConversion() const
{
  m_pImpl->progressConversionMeter();
}

void KaDbDatabaseFiling::endConversion() const
{
  m_pImpl->stopConversionMeter();
}

void KaDbDatabaseFiling::attachFilerController(KaRxObject* pController) const
{
  // The controller is in place before paging is initialized; the reverse order would initialize
  // paging with the previous controller or none.
  m_pImpl->m_pFilerController = pController;
  m_pImpl->initializePaging();
}

void KaDbDatabaseFiling::setMultiThreadedLoading(bool on) const
{
  m_pImpl->setMultiThreadedLoading(on);
}

KaDbRecomposeSet& KaDbDatabaseFiling::recomposeSet() const
{
  return m_pImpl->recomposeSet();
}

KaDs::RecordsSet& KaDbDatabaseFiling::dsRecordsSet() const
{
  return m_pImpl->dsRecordsSet();
}

// A null audit context is accepted here. When one is given, its own fixErrors replaces the fix
// argument for the dictionaries, while the symbol tables still receive the argument.
void KaDbDatabaseFiling::auditDefaultObjects(KaDbAuditInfo* pAuditInfo, bool fix) const
{
  m_pImpl->auditDefaultObjects(pAuditInfo, fix);
}

// Needs an audit context: null throws eNullObjectPointer.
void KaDbDatabaseFiling::auditFinal(KaDbAuditInfo* pAuditInfo) const
{
  m_pImpl->auditFinal(pAuditInfo);
}

bool KaDbDatabaseFiling::isDestroying() const
{
  return m_pImpl->isDatabaseDestroying();
}

// Null when the drawing has no incremental information, so callers have to test it.
KaDwgR18IncrementalInfo* KaDbDatabaseFiling::incrementalInfo() const
{
  return m_pImpl->m_pIncrementalInfo.get();
}

void KaDbDatabaseFiling::setIncrementalInfo(const KaSharedPtr<KaDwgR18IncrementalInfo>& pInfo) const
{
  m_pImpl->m_pIncrementalInfo = pInfo;
}

KaInt32 KaDbDatabaseFiling::lastSavedAsVersion() const
{
  return m_pImpl->m_lastSavedAsVersion;
}

// Returns the smart pointer itself, so a caller can replace the summary object as well as read it.
KaSmartPtr<KaDbDatabaseSummaryInfo>& KaDbDatabaseFiling::summaryInfo() const
{
  return m_pImpl->m_pSummaryInfo;
}

KaHandleTree& KaDbDatabaseFiling::handleTree() const
{
  return *m_pImpl->handleTree();
}

KaUInt32 KaDbDatabaseFiling::classCount() const
{
  return m_pImpl->classList().itemCount();
}

// Takes a zero-based position in the class list, not a class number; classOfNumber takes the
// number.
KaRxObjectPtr KaDbDatabaseFiling::classAt(KaUInt32 position) const
{
  return m_pImpl->classList().getAt(position);
}

KaRxClass* KaDbDatabaseFiling::classOfNumber(int classNumber) const
{
  return static_cast<KaRxClass*>(m_pImpl->classAt(classNumber));
}

// Class numbers start at 500: the class at position 0 has number 500, the one at position 3 has
// 503. A name not in the list gives -1, which cannot be mistaken for a number.
int KaDbDatabaseFiling::classNumberOf(const KaString& className) const
{
  const KaRxClassesDictionaryImpl& classes = m_pImpl->classList();
  if (!classes.has(className))
    return -1;
  return 500 + static_cast<int>(classes.idAt(className));
}

// The implementation is itself the header variables, so this is the live header and not a copy.
KaDbHeaderVariables& KaDbDatabaseFiling::header() const
{
  return *m_pImpl;
}

KaDimensionInfo& KaDbDatabaseFiling::dimensionInfo() const
{
  return m_pImpl->dimensionInfo();
}

// Returns the slot itself, so assigning an id redirects the drawing to another table without any
// check or notification here.
KaDbHardOwnershipId& KaDbDatabaseFiling::tableId(TableSlot slot) const
{
  return m_pImpl->m_tableIds[slot];
}

KaDbHardOwnershipId& KaDbDatabaseFiling::namedObjectsDictionaryId() const
{
  return m_pImpl->m_namedObjectsDictId;
}

KaDbHardPointerId& KaDbDatabaseFiling::dictionaryId(DictionarySlot slot) const
{
  return m_pImpl->m_dictionaryIds[slot];
}

KaDbHardPointerId& KaDbDatabaseFiling::cachedId(CachedSlot slot) const
{
  return m_pImpl->m_cachedIds[slot];
}

// The index goes to the array unchecked, as in reservedText and reservedInt, so the caller has to
// keep it in range.
double& KaDbDatabaseFiling::reservedReal(int index) const
{
  return m_pImpl->m_unnamedDoubles[index];
}

KaString& KaDbDatabaseFiling::reservedText(int index) const
{
  return m_pImpl->m_unnamedStrings[index];
}

KaInt32& KaDbDatabaseFiling::reservedInt(int index) const
{
  return m_pImpl->m_unnamedInts[index];
}

KaInt16& KaDbDatabaseFiling::reservedShort() const
{
  return m_pImpl->m_unnamedShort;
}

KaDbObjectId& KaDbDatabaseFiling::lastSavedPaperSpaceId() const
{
  return m_pImpl->m_lastSavedPaperSpaceId;
}

bool KaDbDatabaseFiling::isIncrementalSave() const
{
  return m_pImpl->m_bIncrementalSave;
}
