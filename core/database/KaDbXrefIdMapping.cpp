/*
 * Gives access to the external reference state kept in a database's implementation object: the id
 * mapping, the block id and the reference flag. It also holds three process-wide function pointers
 * for undo replay, release and cleanup before saving, which are null until they are installed.
 */
#include "KaDbXrefIdMapping.h"

#include "KaDbDatabaseImpl.h"
#include "KaDbIdMapping.h"
#include "KaError.h"

#include <atomic>

namespace
{
std::atomic<KaDbXrefIdMapping::UndoReplay> g_undoReplay{nullptr};
std::atomic<KaDbXrefIdMapping::Release> g_release{nullptr};
std::atomic<KaDbXrefIdMapping::SaveCleanup> g_saveCleanup{nullptr};

// Turns a null database into eNoDatabase, so the methods that go through here need no test of
// their own.
KaDbDatabaseImpl* implOf(const KaDbDatabase* pDb)
{
  KaDbDatabaseImpl* pImpl = pDb ? KaDbDatabaseImpl::getImpl(pDb) : nullptr;
  if (!pImpl)
    throw KaError(eNoDatabase);
  return pImpl;
}
} // namespace

KaDbIdMapping* KaDbXrefIdMapping::of(const KaDbDatabase* pDb)
{
  return implOf(pDb)->xrefIdMapping();
}

void KaDbXrefIdMapping::set(KaDbDatabase* pDb, KaDbIdMapping* pMapping)
{
  KaDbDatabaseImpl* pImpl = implOf(pDb);
  // Read before the call and written back after it, so that clearing the mapping leaves the block
  // id as it was. With a new mapping, whatever setXrefIdMapping leaves in the field stands.
  const KaDbObjectId blockId = pImpl->m_xrefBlockId;
  KaDbDatabaseImpl::setXrefIdMapping(pDb, pMapping);
  if (!pMapping)
    pImpl->m_xrefBlockId = blockId;
}

void KaDbXrefIdMapping::setXrefBlockId(KaDbDatabase* pDb, const KaDbObjectId& blockId)
{
  implOf(pDb)->m_xrefBlockId = blockId;
}

void KaDbXrefIdMapping::setIsXref(KaDbDatabase* pDb, bool isXref)
{
  implOf(pDb)->setIsXref(isXref);
}

bool KaDbXrefIdMapping::isXref(const KaDbDatabase* pDb)
{
  return implOf(pDb)->isXref();
}

void KaDbXrefIdMapping::setUndoReplay(UndoReplay pReplay)
{
  g_undoReplay = pReplay;
}

KaDbXrefIdMapping::UndoReplay KaDbXrefIdMapping::undoReplay()
{
  return g_undoReplay;
}

void KaDbXrefIdMapping::setRelease(Release pRelease)
{
  g_release = pRelease;
}

void KaDbXrefIdMapping::releaseFromBlock(KaDbDatabase* pDb, const KaDbObjectId& blockId)
{
  const Release release = g_release;
  // A null database is passed over here, not thrown on. The release runs only if the current
  // mapping is inserting this very block, so releasing another block leaves it alone.
  KaDbIdMapping* pMapping = pDb ? KaDbDatabaseImpl::getImpl(pDb)->xrefIdMapping() : nullptr;
  if (release && pMapping && pMapping->insertingXrefBlockId() == blockId)
    release(pDb);
}

void KaDbXrefIdMapping::setSaveCleanup(SaveCleanup pCleanup)
{
  g_saveCleanup = pCleanup;
}

void KaDbXrefIdMapping::cleanForSave(KaDbDatabase* pHost, KaDbDatabase* pXref, const KaString& blockName)
{
  // Does nothing unless the function and both databases are present, so a caller need not ask
  // whether a cleanup is installed.
  if (const SaveCleanup cleanup = g_saveCleanup; cleanup && pHost && pXref)
    cleanup(pHost, pXref, blockName);
}
