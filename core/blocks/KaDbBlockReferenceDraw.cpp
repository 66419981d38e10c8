#include "KaDbBlockReference.h"
#include "KaDbAnnotationDrawing.h"
#include "KaDbBlkRefObjectContextData.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbBlockReferenceImpl.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaGiViewportDraw.h"
#include "KaGiWorldDraw.h"

namespace
{
// A block that holds an insert of itself, directly or further down, in a damaged drawing.
constexpr int kMaxNesting = 64;
thread_local int t_nesting = 0;

struct NestingGuard
{
  NestingGuard() { ++t_nesting; }
  ~NestingGuard() { --t_nesting; }
};

// What the flags of a compound object, one with attributes and one from another drawing say to the drawer.
constexpr unsigned kDrawableIsCompoundObject = 0x4;
constexpr unsigned kDrawableHasAttributes = 0x20;
constexpr unsigned kDrawableIsExternalReference = 0x2000;

// Kinds of drawing that show a missing external drawing by its first entity (its name, as the host made it).
bool showsUnresolved(int regenType)
{
  return regenType == 2 || regenType == 3 || regenType == 4 || regenType == 7;
}

// Placed by the data of one annotation scale, or (null) by the reference's own placement.
void drawReference(const KaDbBlockReference* pReference, KaGiWorldDraw* pWd, const KaDbBlkRefObjectContextData* pData)
{
  if (t_nesting >= kMaxNesting)
    return;
  NestingGuard guard;
  const KaDbBlockReferenceImpl* p = KaDbBlockReferenceImpl::getImpl(pReference);
  KaGiGeometry& geometry = pWd->geometry();
  KaDbBlockTableRecordPtr pBlock =
      KaDbBlockTableRecord::cast(pReference->blockTableRecord().openObject(KaDb::kForRead).get());
  const int regenType = pWd->regenType();
  if (!pBlock.isNull())
  {
    const KaGeMatrix3d placement = p->blockTransform(pData);
    if (pBlock->isFromExternalReference())
    {
      // An external reference shows the model space of its drawing, loaded on first sight.
      try
      {
        KaDbBlockTableRecordImpl::verifyBlock(pBlock.get());
      }
      catch (const KaError&)
      {
        // Open elsewhere: it is drawn as it stands, and loaded another time.
      }
      if (pBlock->xrefStatus() > KaDbBlockTableRecord::kXrfUnreferenced)
      {
        // A drawing that could not be found shows what the block holds in its stead, its first entity.
        if (showsUnresolved(regenType))
        {
          geometry.pushModelTransform(placement);
          KaDbObjectIteratorPtr it = pBlock->newIterator();
          if (!it->done())
            if (KaDbEntityPtr pFirst = KaDbEntity::cast(it->objectId().openObject(KaDb::kForRead).get()); !pFirst.isNull())
              geometry.draw(pFirst.get());
          geometry.popModelTransform();
        }
        pBlock.release();
      }
      else
      {
        KaDbDatabase* pXrefDb = pBlock->xrefDatabase();
        pBlock = pXrefDb ? KaDbBlockTableRecord::cast(pXrefDb->getModelSpaceId().openObject(KaDb::kForRead).get())
                         : KaDbBlockTableRecordPtr();
      }
    }
    if (!pBlock.isNull())
    {
      geometry.pushModelTransform(placement);
      for (KaDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
      {
        KaDbEntityPtr pEntity = KaDbEntity::cast(it->objectId().openObject(KaDb::kForRead).get());
        // Definitions show through the insert's attributes.
        if (pEntity.isNull() || pEntity->dxfTypeName() == L"ATTDEF")
          continue;
        geometry.draw(pEntity.get());
      }
      geometry.popModelTransform();
    }
  }
  // Drawing of the block's geometry alone leaves the attributes out.
  if (regenType == 5)
    return;
  for (KaDbObjectIteratorPtr it = pReference->attributeIterator(); !it->done(); it->step())
  {
    KaDbEntityPtr pAttribute = KaDbEntity::cast(it->objectId().openObject(KaDb::kForRead).get());
    if (!pAttribute.isNull())
      geometry.draw(pAttribute.get());
  }
}
} // namespace

unsigned KaDbBlockReference::subSetAttributes(KaGiDrawableTraits* pTraits) const
{
  unsigned flags = KaDbEntity::subSetAttributes(pTraits) | kDrawableIsCompoundObject;
  const KaDbBlockReferenceImpl* p = KaDbBlockReferenceImpl::getImpl(this);
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(p->resolveBlock().openObject(KaDb::kForRead).get());
  if (pBlock.isNull())
    return flags;
  if (pBlock->isFromExternalReference())
    flags |= kDrawableIsExternalReference;
  if (!attributeIterator()->done())
    flags |= kDrawableHasAttributes;
  return flags;
}

bool KaDbBlockReference::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  // An annotative insert shows at the scale that applies now. The drawers of this system ask no view for a
  // second drawing, so answering false to be drawn view by view would leave the insert out everywhere.
  KaDbBlkRefObjectContextDataPtr pData;
  if (pWd->regenType() <= 6 && KaDbBlockReferenceImpl::getImpl(this)->contextDataManager() &&
      KaDbBlockReferenceImpl::getImpl(this)->isBlockAnnotative())
  {
    const KaDbObjectContextDataPtr pCurrent = KaDbEntityImpl::getImpl(this)->getCurrentContextData(this);
    pData = KaDbBlkRefObjectContextData::cast(pCurrent.get());
    if (!pData.isNull() && pData->isDefaultContextData())
      pData.release();
  }
  drawReference(this, pWd, pData.get());
  return true;
}

void KaDbBlockReference::subViewportDraw(KaGiViewportDraw* pVd) const
{
  assertReadEnabled();
  KaSmartPtr<KaDbAnnotScaleObjectContextData> pData;
  try
  {
    if (!kadbGetContextDataAndScale(pVd, this, pData, nullptr, false))
      return;
  }
  catch (const KaError&)
  {
    // Without the context extension the insert is drawn with its own placement.
    pData.release();
  }
  const KaDbBlkRefObjectContextDataPtr pPlaced = KaDbBlkRefObjectContextData::cast(pData.get());
  drawReference(this, pVd, pPlaced.isNull() || pPlaced->isDefaultContextData() ? nullptr : pPlaced.get());
}
