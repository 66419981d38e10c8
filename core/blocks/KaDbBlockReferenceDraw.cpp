#include "KaDbBlockReference.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbBlockReferenceImpl.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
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
} // namespace

bool KaDbBlockReference::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  if (t_nesting >= kMaxNesting)
    return true;
  NestingGuard guard;
  KaGiGeometry& geometry = pWd->geometry();
  KaDbBlockTableRecordPtr pBlock =
      KaDbBlockTableRecord::cast(blockTableRecord().openObject(KaDb::kForRead).get());
  if (!pBlock.isNull() && pBlock->isFromExternalReference())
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
    KaDbDatabase* pXrefDb = pBlock->xrefDatabase();
    pBlock = pXrefDb ? KaDbBlockTableRecord::cast(pXrefDb->getModelSpaceId().openObject(KaDb::kForRead).get())
                     : KaDbBlockTableRecordPtr();
  }
  if (!pBlock.isNull())
  {
    geometry.pushModelTransform(blockTransform());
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
  for (KaDbObjectIteratorPtr it = attributeIterator(); !it->done(); it->step())
  {
    KaDbEntityPtr pAttribute = KaDbEntity::cast(it->objectId().openObject(KaDb::kForRead).get());
    if (!pAttribute.isNull())
      geometry.draw(pAttribute.get());
  }
  return true;
}
