/*
 * Gives an object's ids new values by filing the object out to a memory stream and back in through
 * read overrides that look up a map. The map has to be filled through idMap before
 * translateObjectIds runs.
 */
#include "KaDbUndoXlateFiler.h"
#include "KaDbObject.h"
#include "KaDbObjectImpl.h"
#include "KaMemoryStreamImpl.h"
#include "KaRxObjectImpl.h"

KaDbUndoXlateFiler::KaDbUndoXlateFiler(KaDbDatabase* pDb)
{
  setStream(KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>, KaStreamBuf>::createObject(256).get());
  setDatabaseRef(pDb);
}

KaDbUndoXlateFiler::~KaDbUndoXlateFiler()
{
  releaseStream();
}

KaDbObjectId KaDbUndoXlateFiler::mapped(const KaDbObjectId& id) const
{
  // One lookup, not a chain: with A to B and B to C in the map, A becomes B.
  const auto it = m_map.find(id);
  return it == m_map.end() ? id : it->second;
}

KaDbObjectId KaDbUndoXlateFiler::rdSoftOwnershipId()
{
  return mapped(KaDbDwgCopyFiler::rdSoftOwnershipId());
}

KaDbObjectId KaDbUndoXlateFiler::rdHardOwnershipId()
{
  return mapped(KaDbDwgCopyFiler::rdHardOwnershipId());
}

KaDbObjectId KaDbUndoXlateFiler::rdHardPointerId()
{
  return mapped(KaDbDwgCopyFiler::rdHardPointerId());
}

KaDbObjectId KaDbUndoXlateFiler::rdSoftPointerId()
{
  return mapped(KaDbDwgCopyFiler::rdSoftPointerId());
}

void KaDbUndoXlateFiler::translateObjectIds(KaDbObject* pObject)
{
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  // Reading the object back may touch this flag, so its state is taken first and restored
  // afterwards.
  const bool graphicsModified = pImpl->isFlagSet(kObjModifiedGraphics);
  seek(0, KaDb::kSeekFromStart);
  pObject->dwgOut(this);
  seek(0, KaDb::kSeekFromStart);
  pObject->dwgIn(this);
  pImpl->setFlag(kObjModifiedGraphics, graphicsModified);
}
