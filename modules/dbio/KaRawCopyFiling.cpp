/*
 * Decides which filers see the contents of raw copies, and routes each id to the filer call for
 * its reference kind. writeId() and readId() map the kinds alike, so an id must be read with the
 * kind it was written with.
 */
#include "KaRawCopyFiling.h"

#include "KaDbDwgFiler.h"

bool KaRawCopyFiling::carriesData(const KaDbDwgFiler* pFiler)
{
  switch (pFiler->filerType())
  {
  case KaDb::kFileFiler:
  case KaDb::kPurgeFiler:
    return false;
  default:
    return true;
  }
}

void KaRawCopyFiling::writeId(KaDbDwgFiler* pFiler, int type, const KaDbObjectId& id)
{
  // A kind added here needs its twin in readId(), or it would be written one way and read as a
  // soft pointer.
  switch (type)
  {
  case KaDb::kHardPointerRef:
    return pFiler->wrHardPointerId(id);
  case KaDb::kSoftOwnershipRef:
    return pFiler->wrSoftOwnershipId(id);
  case KaDb::kHardOwnershipRef:
    return pFiler->wrHardOwnershipId(id);
  default:
    return pFiler->wrSoftPointerId(id);
  }
}

KaDbObjectId KaRawCopyFiling::readId(KaDbDwgFiler* pFiler, int type)
{
  switch (type)
  {
  case KaDb::kHardPointerRef:
    return pFiler->rdHardPointerId();
  case KaDb::kSoftOwnershipRef:
    return pFiler->rdSoftOwnershipId();
  case KaDb::kHardOwnershipRef:
    return pFiler->rdHardOwnershipId();
  default:
    return pFiler->rdSoftPointerId();
  }
}
