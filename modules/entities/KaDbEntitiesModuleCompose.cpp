// What an older version's save took apart, put together again: annotative objects decomposed per scale and
// hatches that version kept as inserts of their fill.
#include "KaDbEntitiesModuleImpl.h"

#include "KaDbBlockReference.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbEntity.h"
#include "KaDbEntityImpl.h"
#include "KaDbHatch.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectContextManager.h"
#include "KaDbObjectContextPE.h"
#include "KaDbObjectImpl.h"
#include "KaDbObjectNames.h"
#include "KaDbRecomposeSet.h"
#include "KaDbAnnotationScaleAccess.h"
#include "KaError.h"
#include "KaResBuf.h"

namespace
{
const wchar_t* const kDecompositionApps[] = {L"AcadAnnotativeDecomposition", L"AcadAnnotativeMTextDecomposition",
                                             L"AcadNonAnnoHatchDecomposition"};
} // namespace

KaResult KaDbEntitiesModuleImpl::composeDecomposedAnnotative(KaDbEntity* pEntity)
{
  if (!pEntity)
    return eNullObjectPointer;
  if (!pEntity->isWriteEnabled())
    return eNotOpenForWrite;
  const KaDbObjectContextPE* pContexts = KaDbObjectContextPE::of(pEntity);
  KaDbEntityImpl* pImpl = KaDbEntityImpl::getImpl(pEntity);
  if (!pContexts)
    return eNotApplicable;
  const bool annotative = pImpl->isAnnotativeByXdata();
  // The per-scale layer gives the scale back and the layer the entity came from.
  kadbComposeAnnotatively(pEntity);
  KaDbDatabase* pDb = pEntity->database();
  const KaString collection(KADB_ANNOTATIONSCALES_COLLECTION);
  // Marked annotative with no scale's layer to tell which: the scale current in the drawing.
  if (annotative && pDb && pContexts->getDefaultContextData(pEntity, collection).isNull() && kadbAnnotationScaleAccess())
    if (KaDbObjectContextPtr pCurrent = KaDbObjectContext::cast(kadbCannoscale(pDb).get()); !pCurrent.isNull())
      pContexts->addContext(pEntity, pCurrent.get());
  for (const wchar_t* app : kDecompositionApps)
    if (!pEntity->xData(app).isNull())
      pEntity->setXData(KaResBuf::newRb(1001, KaString(app)).get());
  if (pDb)
    KaDbDatabaseFiling(pDb).recomposeSet().remove(pEntity->objectId());
  return eOk;
}

KaResult KaDbEntitiesModuleImpl::restoreHatchFromBlockReference(int, const KaResBuf* pAcadData, KaDbObject* pObject)
{
  KaDbBlockReferencePtr pReference = KaDbBlockReference::cast(pObject);
  if (pReference.isNull() || !pAcadData)
    return eInvalidInput;
  KaDbHatchPtr pHatch = KaDbHatch::fromR12Section(pAcadData);
  // Data of another form, or an insert with attributes, stands for no hatch of ours.
  if (pHatch.isNull() || !pReference->attributeIterator()->done())
    return eOk;
  if (!pObject->isWriteEnabled())
    return eNotOpenForWrite;
  KaDbDatabase* pDb = pObject->database();
  const KaDbObjectId id = pObject->objectId();
  if (!pDb || id.isNull())
    return eNoDatabase;
  const KaDbObjectId blockId = pReference->blockTableRecord();
  pHatch->setPropertiesFrom(pReference.get());
  pObject->handOverTo(pHatch.get(), true, true);
  // The outline is the hatch's now: its section goes from the data, and the pattern's lines are looked up
  // as the drawing's host finds them.
  bool found = false;
  KaDbHatchPtr pNow = KaDbHatch::cast(id.openObject(KaDb::kForWrite).get());
  if (pNow.isNull())
    return eOk;
  KaResBufPtr pAcad = pNow->xData(L"ACAD");
  if (KaResBufPtr pRest = KaDbHatch::withoutR12Section(pAcad.get(), found); found && !pRest.isNull())
    pNow->setXData(pRest.get());
  if (!pNow->isSolidFill())
    (void)pNow->setPattern(pNow->patternType(), pNow->patternName());
  // The fill's anonymous block no longer lists the insert; it stays, unreferenced, until a purge takes it.
  if (KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(blockId.openObject(KaDb::kForWrite).get());
      !pBlock.isNull())
    KaDbBlockTableRecordImpl::getImpl(pBlock.get())->removeReferenceId(id);
  if (KaDbHostAppServices* pHost = pDb->appServices())
    pHost->warning(kaDbGetWarningName(id) + L": the insert of an older version's hatch made a HATCH again");
  return eOk;
}
