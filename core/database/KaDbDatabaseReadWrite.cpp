/*
 * Reads, writes, saves and audits a database through modules loaded on demand, with the state of
 * these operations kept in m_pDbImpl. Saving by path checks the file and its name, then hands the
 * open stream to the stream overload, which settles whether the save is incremental and goes on
 * through writeFile(). The recover info and the two saving flags are reset by local scope objects,
 * so they are cleared on a throw as well.
 */
#include "KaDbDatabase.h"
#include "KaDbTransactionWrapper.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbFilingContext.h"
#include "KaDbAuditInfo.h"
#include "KaDbEntitiesModule.h"
#include "KaDbHeaderLoadInfo.h"
#include "KaDbHostAppServices.h"
#include "KaDbIOModule.h"
#include "KaError_CantOpenFile.h"
#include "KaRxSystemServices.h"
#include "KaStreamBuf.h"
#include "KaDbKey.h"
#include "KaDbIncrementalSave.h"
#include "KaRxInit.h"

void KaDbDatabase::readFile(KaStreamBuf* pStream, bool partialLoad, KaDbAuditInfo* pAuditInfo,
                            const KaString& password, bool allowCPConversion)
{
  if (!pStream)
    throw KaError(eNullObjectPointer, KaString(L"stream"));
  KaDbIOModule* pModule = KaDbIOModule::load();
  struct RecoverScope
  {
    KaDbDatabaseImpl* pImpl;
    // Ends the time in which auditInfo() returns the caller's object; no pointer to it is left
    // behind, even when the read throws.
    ~RecoverScope() { pImpl->m_pRecoverInfo = nullptr; }
  } scope{m_pDbImpl};
  m_pDbImpl->m_pRecoverInfo = pAuditInfo;
  pModule->readFile(this, pStream, partialLoad, pAuditInfo, password, allowCPConversion);
}

KaDbAuditInfo* KaDbDatabase::auditInfo() const
{
  return m_pDbImpl->m_pRecoverInfo;
}

void KaDbDatabase::writeFile(KaStreamBuf* pStream, KaDb::SaveType saveType, KaDb::DwgVersion version,
                             bool saveThumbnail, int dxfPrecision)
{
  if (!pStream)
    throw KaError(eNullObjectPointer, KaString(L"stream"));
  KaDbIOModule* pModule = KaDbIOModule::load();
  // Stored before the module runs and not reset afterwards, unlike the flags of save().
  m_pDbImpl->m_saveType = saveType;
  pModule->writeFile(this, pStream, saveType, version, saveThumbnail, dxfPrecision);
}

void KaDbDatabase::save(KaStreamBuf* pStream, bool saveThumbnail)
{
  if (!pStream)
    throw KaError(eNullObjectPointer, KaString(L"stream"));
  const bool incremental = IncSaveNamespace::isIncrementalSave(this, pStream);
  struct SaveScope
  {
    KaDbDatabaseImpl* pImpl;
    // Runs on a throw too: a failed write must not leave the database marked as saving.
    ~SaveScope()
    {
      pImpl->m_bIncrementalSave = false;
      pImpl->m_bSaving = false;
    }
  } scope{m_pDbImpl};
  m_pDbImpl->m_bIncrementalSave = incremental;
  m_pDbImpl->m_bSaving = true;
  writeFile(pStream, KaDb::kDwg, KaDb::kDHL_2018, saveThumbnail, 16);
  // A whole file written over a longer one ends where it ends: the old file's tail is no part of it.
  if (!incremental && pStream->tell() < pStream->length())
    pStream->truncate();
}

void KaDbDatabase::save(const KaString& path, bool saveThumbnail)
{
  // Only an existing file: a mistyped path must not leave an empty file behind.
  KaRxSystemServices* pSystem = karxSystemServices();
  KaSmartPtr<KaStreamBuf> pStream;
  if (pSystem)
    pStream = pSystem->createFile(path, Zev::kFileRead | Zev::kFileWrite, Zev::kShareDenyReadWrite,
                                  Zev::kOpenExisting);
  // Covers missing system services as well as a file that did not open.
  if (pStream.isNull())
    throw KaError_CantOpenFile(path);
  constexpr KaUInt32 kFileHeaderSize = 24;
  // A file of exactly 24 bytes is refused too; from 25 on, the read below gets its full header.
  if (pStream->length() <= kFileHeaderSize)
    throw KaError(eInvalidInput, KaString(L"Can't save incrementally to an empty stream!"));
  KaUInt8 header[kFileHeaderSize];
  pStream->seek(0, KaDb::kSeekFromStart);
  pStream->getBytes(header, kFileHeaderSize);
  // The check moved the position, and save() is to receive the stream at its start.
  pStream->seek(0, KaDb::kSeekFromStart);
  // Two bytes decide: a file that begins with "AC1032" passes, one that begins with "PK" does not.
  if (header[0] != 'A' || header[1] != 'C')
    throw KaError(eInvalidInput, KaString(L"Can't save incrementally to a non-dwg stream!"));
  // The path is compared as a string with the stored file name, not resolved: a relative path does
  // not match a stored full one.
  if (!(m_pDbImpl->m_fileName == path))
    throw KaError(eInvalidInput, KaString(L"Can't save incrementally using the specified path!"));
  save(pStream.get(), saveThumbnail);
}

void KaDbDatabase::closeInput()
{
  if (m_pDbImpl->m_pFilerController.isNull())
    return;
  // The controller drops itself from the database once the load is finished.
  const KaRxObjectPtr keep(m_pDbImpl->m_pFilerController.get());
  if (KaDbFilingContext* pController = KaDbFilingContext::ofObject(keep.get()))
    pController->filingCloseInput();
}

void KaDbDatabase::auditDatabase(KaDbAuditInfo* pAuditInfo)
{
  if (!pAuditInfo)
    throw KaError(eNullObjectPointer);
  closeInput();
  {
    // A module that throws halfway leaves no half-made repairs behind.
    KaDbTransactionWrapper transaction(this);
    KaDbEntitiesModule::load()->auditDatabase(this, pAuditInfo);
    transaction.endTransaction();
  }
  // Without host services of its own the database formats through the audit context's.
  KaDbBaseHostAppServices* pHost = appServices();
  if (!pHost)
    pHost = pAuditInfo->hostAppServices();
  // With no host at all the audit itself is done and its transaction ended; only the two summary
  // lines are left out.
  if (!pHost)
    return;
  const int nAudited = static_cast<int>(approxNumObjects());
  pAuditInfo->printInfo(pHost->formatMessage(518, nAudited));
  pAuditInfo->printInfo(pHost->formatMessage(519, pAuditInfo->numErrors(), pAuditInfo->numFixes()));
}

KaResult KaDbDatabase::dwgInFields(KaDbDwgFiler* pFiler)
{
  // The load info lives for this call only: what it gathers is dropped on return, and the caller
  // gets just the result code.
  KaDbHeaderLoadInfo loadInfo;
  return m_pDbImpl->dwgInFields(pFiler, &loadInfo);
}

void KaDbDatabase::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  KaDbHostAppServices* pHost = appServices();
  if (!pFiler || !pHost)
    throw KaError(eNullObjectPointer);
  // The header is written by the key object of the host services, so a database without a host
  // cannot be filed out.
  const KaDbKey* pKey = pHost->key();
  if (!pKey)
    throw KaError(eNullObjectPointer, KaString(L"header filer"));
  pKey->KaDbDatabase_dwgOutFields(this, pFiler);
}

KaString KaDbDatabase::getFilename() const
{
  return m_pDbImpl->m_fileName;
}

void KaDbDatabase::setFilename(const KaString& fileName)
{
  m_pDbImpl->m_fileName = fileName;
}

KaString KaDbDatabase::originalFilename() const
{
  return m_pDbImpl->m_originalFileName;
}

void KaDbDatabase::setSecurityParams(const KaSecurityParams& params, bool)
{
  m_pDbImpl->m_securityParams = params;
}

bool KaDbDatabase::securityParams(KaSecurityParams& params) const
{
  params = m_pDbImpl->m_securityParams;
  // The parameters are copied out in either case; the result tells whether they ask for
  // protection. Flags of 1 with an empty password give false.
  return params.nFlags != 0 && !params.password.isEmpty();
}

bool KaDbDatabase::isPerObjectConverting() const
{
  return !m_pDbImpl->m_pFilerController.isNull();
}

bool KaDbDatabase::isPartiallyOpened() const
{
  if (m_pDbImpl->m_pFilerController.isNull())
    return false;
  const KaDbFilingContext* pController = KaDbFilingContext::ofObject(m_pDbImpl->m_pFilerController.get());
  // A controller for which ofObject() gives null counts as not partially opened.
  return pController && pController->filingIsPartiallyOpened();
}

// loadLineTypeFile lives with the symbol tables, whose parser it drives (core/tables).
