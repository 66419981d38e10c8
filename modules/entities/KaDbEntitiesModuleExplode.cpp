// Explode of block references into new entities placed by the reference.
#include "KaDbEntitiesModuleImpl.h"

#include "KaDbBlockReference.h"
#include "KaDbBlockReferenceExplode.h"
#include "KaDbBlockReferenceImpl.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbEntity.h"
#include "KaDbMInsertBlock.h"
#include "KaDbObjectIterator.h"
#include "KaDbViewport.h"
#include "KaDbViewportClipper.h"
#include "KaError.h"

#include <cmath>

namespace
{
constexpr KaResult eCannotExplodeEntity = static_cast<KaResult>(153);

// One insert of the block per cell of a multiple insert, each offset along the insert's turned axes.
KaResult explodeCells(const KaDbMInsertBlock* pInsert, KaDbEntityPtrArray& pieces)
{
  const double angle = pInsert->rotation();
  for (KaInt16 row = 0; row < pInsert->rows(); ++row)
    for (KaInt16 column = 0; column < pInsert->columns(); ++column)
    {
      const double dx = column * pInsert->columnSpacing();
      const double dy = row * pInsert->rowSpacing();
      KaDbBlockReferencePtr pCell = KaDbBlockReference::createObject();
      pCell->setPropertiesFrom(pInsert, false);
      pCell->setBlockTableRecord(pInsert->blockTableRecord());
      pCell->setNormal(pInsert->normal());
      pCell->setRotation(angle);
      pCell->setScaleFactors(pInsert->scaleFactors());
      const KaGePoint3d at = pInsert->position();
      pCell->setPosition(KaGePoint3d(at.x + dx * std::cos(angle) - dy * std::sin(angle),
                                     at.y + dx * std::sin(angle) + dy * std::cos(angle), at.z));
      pieces.append(KaDbEntityPtr(pCell.get()));
    }
  return eOk;
}
} // namespace

KaResult KaDbEntitiesModuleImpl::explodeBlockReference(const KaDbEntity* pEntity, KaDbEntityPtrArray& pieces)
{
  const KaDbBlockReference* pReference = KaDbBlockReference::cast(pEntity);
  if (!pReference)
    return eNotApplicable;
  if (const KaDbMInsertBlock* pInsert = KaDbMInsertBlock::cast(pEntity); pInsert && (pInsert->rows() > 1 || pInsert->columns() > 1))
    return explodeCells(pInsert, pieces);
  KaDbBlockTableRecordPtr pBlock =
      KaDbBlockTableRecord::cast(pReference->blockTableRecord().safeOpenObject(KaDb::kForRead).get());
  if (pBlock.isNull())
    return eNotApplicable;
  if (pBlock->isFromExternalReference())
    return eNotImplementedYet; // its entities are in the external reference's own drawing
  const KaGeMatrix3d xform = kadbExplodeTransform(pReference);
  // Built aside: a piece that cannot be placed leaves the caller's array as it was.
  KaDbEntityPtrArray placed;
  for (KaDbObjectIteratorPtr pIter = pBlock->newIterator(); !pIter->done(); pIter->step())
  {
    KaDbEntityPtr pSource = KaDbEntity::cast(pIter->entity().get());
    if (pSource.isNull())
      continue;
    KaDbEntityPtr pCopy = KaDbEntity::cast(pSource->clone().get());
    if (pCopy.isNull())
      return eCannotExplodeEntity;
    if (KaDbBlockReference* pNested = KaDbBlockReference::cast(pCopy.get()))
      KaDbBlockReferenceImpl::putNestedXDictAfterExplode(pNested, KaDbBlockReference::cast(pSource.get()));
    KaDbEntityPtr pMoved;
    if (kadbTransformViaCopy(pCopy.get(), xform, pMoved) == eOk && !pMoved.isNull())
    {
      placed.append(pMoved);
      continue;
    }
    KaDbEntityPtrArray parts;
    if (!kadbTransformViaExplode(pCopy.get(), xform, parts))
      return eCannotExplodeEntity;
    for (unsigned i = 0; i < parts.length(); ++i)
      placed.append(parts[i]);
  }
  for (unsigned i = 0; i < placed.length(); ++i)
    pieces.append(placed[i]);
  return eOk;
}

KaResult KaDbEntitiesModuleImpl::explodeGeometry(const KaDbEntity* pEntity, KaDbEntityPtrArray& pieces)
{
  if (!pEntity)
    return eNullObjectPointer;
  if (KaDbBlockReference::cast(pEntity))
    return explodeBlockReference(pEntity, pieces);
  return pEntity->explode(pieces);
}

KaResult KaDbEntitiesModuleImpl::explodeViewport(const KaDbEntity* pEntity, const KaArray<int>& loopCounts,
                                                 const KaArray<KaGePoint3d>& loopPoints,
                                                 const KaArray<const KaRxClass*>& unclipped, KaDbEntityPtrArray& pieces)
{
  const KaDbViewport* pViewport = KaDbViewport::cast(pEntity);
  if (!pViewport)
    return eNotApplicable;
  return KaDbViewportClipper(this, pViewport).explode(loopCounts, loopPoints, unclipped, pieces);
}

KaGeMatrix3d KaDbEntitiesModuleImpl::msWcsToPsWcs(const KaDbEntity* pEntity)
{
  const KaDbViewport* pViewport = KaDbViewport::cast(pEntity);
  if (!pViewport)
    throw KaError(eNotThatKindOfClass, KaString(L"the model-to-paper transform needs a viewport"));
  return KaDbViewportClipper::msToPs(pViewport);
}
