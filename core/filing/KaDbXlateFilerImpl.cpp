/*
 * Replaces the ids inside a cloned object by writing the object to a memory stream and reading it
 * back into itself. dwgOut stores the old ids; the id reads made by dwgIn then pass through
 * translate, which asks the mapping first and falls back to validate.
 */
#include "KaDbXlateFilerImpl.h"
#include "KaDbIdMapping.h"
#include "KaDbObject.h"
#include "KaDbObjectImpl.h"
#include "KaDbObjectUndoRecords.h"
#include "KaMemoryStreamImpl.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbXlateFilerImpl, KaDbDwgFiler, KA_RX_NO_CONSTRUCTOR);

namespace
{
constexpr KaUInt32 kXlatePageSize = 256;
} // namespace

KaDbXlateFilerImpl::KaDbXlateFilerImpl(KaDbIdMapping* pMapping) : m_pMapping(pMapping)
{
  setStream(KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>, KaStreamBuf>::createObject(kXlatePageSize).get());
}

KaDbXlateFilerImpl::~KaDbXlateFilerImpl()
{
  releaseStream();
}

KaDbObjectId KaDbXlateFilerImpl::validate(const KaDbObjectId& id) const
{
  return !id.isNull() && id.originalDatabase() == database() ? id : KaDbObjectId();
}

KaDbObjectId KaDbXlateFilerImpl::translate(const KaDbObjectId& raw) const
{
  if (!raw.isNull() && m_pMapping)
  {
    // Only the key is given; compute supplies the value, and a false return sends the id on to
    // validate.
    KaDbIdPair pair(raw, KaDbObjectId(), false);
    if (m_pMapping->compute(pair))
      return pair.value();
  }
  return validate(raw);
}

KaDbObjectId KaDbXlateFilerImpl::rdSoftOwnershipId()
{
  return translate(KaDbDwgCopyFiler::rdSoftOwnershipId());
}

KaDbObjectId KaDbXlateFilerImpl::rdHardOwnershipId()
{
  return translate(KaDbDwgCopyFiler::rdHardOwnershipId());
}

KaDbObjectId KaDbXlateFilerImpl::rdHardPointerId()
{
  return translate(KaDbDwgCopyFiler::rdHardPointerId());
}

KaDbObjectId KaDbXlateFilerImpl::rdSoftPointerId()
{
  return translate(KaDbDwgCopyFiler::rdSoftPointerId());
}

void KaDbXlateFilerImpl::translateObjectIds(KaDbObject* pObject)
{
  if (!pObject)
    return;
  if (!m_pMapping)
    throw KaError(eNullObjectPointer, KaString(L"id mapping"));
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  // A finished translation clears the flag, so with this option on a second call leaves the object
  // alone.
  if (m_translateOnlyInFlux && !pImpl->isFlagSet(kObjIdsInFlux))
    return;
  // Kept now and put back at the end, so that reading the object in does not by itself change its
  // modified-graphics mark.
  const bool graphicsModified = pImpl->isFlagSet(kObjModifiedGraphics);

  seek(0, KaDb::kSeekFromStart);
  setDatabaseRef(m_pMapping->origDb());
  pObject->dwgOut(this);
  seek(0, KaDb::kSeekFromStart);
  // validate compares with the database set during dwgIn, so the destination must be in place
  // before reading starts. Without one the source database stays set.
  if (KaDbDatabase* pDest = m_pMapping->destDb())
    setDatabaseRef(pDest);
  pObject->dwgIn(this);
  if (m_translateXData)
    KaDbObjectUndoRecords::translateXData(pObject, *m_pMapping);

  // Reached only when nothing above threw; after a failure the object still counts as in flux.
  pImpl->setFlag(kObjIdsInFlux, false);
  pImpl->setFlag(kObjModifiedGraphics, graphicsModified);
}

void KaDbXlateFilerImpl::translateIds(KaDbIdMapping* pMapping)
{
  if (!pMapping)
    throw KaError(eNullObjectPointer, KaString(L"id mapping"));
  m_pMapping = pMapping;
  for (KaDbIdMappingIterPtr it = pMapping->newIterator(); !it->done(); it->next())
  {
    KaDbIdPair pair;
    it->getMap(pair);
    // Pairs that are not clones still serve translate as lookups, but have no copy to rewrite.
    if (!pair.isCloned())
      continue;
    KaDbObjectPtr pClone = pair.value().openObject(KaDb::kForWrite);
    if (pClone.isNull())
      continue;
    translateObjectIds(pClone.get());
    KaDbObjectPtr pSource = pair.key().openObject(KaDb::kForRead, true);
    if (!pSource.isNull())
      KaDbObjectImpl::getImpl(pSource.get())->fire_copied(pSource.get(), pClone.get());
  }
}
