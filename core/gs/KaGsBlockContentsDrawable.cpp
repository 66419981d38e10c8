/*
 * Feeds a block record's entities to the geometry of a world draw, one by one as its iterator
 * yields them. Objects that are not entities are passed over, and a null draw or a missing block
 * draws nothing and still answers true.
 */
#include "KaGsBlockContentsDrawable.h"

#include "KaDbBlockTableRecord.h"
#include "KaDbEntity.h"
#include "KaGiWorldDraw.h"

bool KaGsBlockContentsDrawable::worldDraw(KaGiWorldDraw* pWd) const
{
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(m_blockId.openObject(KaDb::kForRead).get());
  if (!pWd || pBlock.isNull())
    return true;
  for (KaDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
  {
    KaDbEntityPtr pEntity = KaDbEntity::cast(it->objectId().openObject(KaDb::kForRead).get());
    if (!pEntity.isNull())
      pWd->geometry().draw(pEntity.get());
  }
  return true;
}
