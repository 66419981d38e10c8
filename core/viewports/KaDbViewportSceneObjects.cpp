#include "KaDbViewportSceneObjects.h"
#include "KaDbDatabase.h"
#include "KaDbUndoRecording.h"
#include "KaDbViewport.h"
#include "KaDbViewportImpl.h"
#include "KaDbViewportTable.h"
#include "KaDbViewportTableRecord.h"
#include "KaError.h"
#include "KaRxClass.h"
#include "KaRxInit.h"
#include "KaUpgradeOpenNotClose.h"

namespace
{
KaRxClass* sunClass()
{
  KaRxDictionary* pClasses = karxClassDictionary();
  return pClasses ? dynamic_cast<KaRxClass*>(pClasses->getAt(KaString(L"AcDbSun")).get()) : nullptr;
}

// The sun of the model space's "*Active" record, for floating viewports to start from.
KaDbObjectPtr modelSpaceSun(KaDbDatabase* pDb)
{
  KaDbViewportTablePtr pTable = KaDbViewportTable::cast(pDb->getViewportTableId().openObject(KaDb::kForRead).get());
  if (pTable.isNull())
    return KaDbObjectPtr();
  KaDbViewportTableRecordPtr pActive =
      KaDbViewportTableRecord::cast(pTable->getActiveViewportId().openObject(KaDb::kForRead).get());
  return pActive.isNull() ? KaDbObjectPtr() : pActive->sunId().openObject(KaDb::kForRead);
}
} // namespace

KaDbObject* kadbSunCastByClassName(KaDbObject* pObject)
{
  KaRxClass* pClass = sunClass();
  return pObject && pClass && pObject->isKindOf(pClass) ? pObject : nullptr;
}

KaDbObjectPtr kadbSunSafeCreateByClassName()
{
  KaRxClass* pClass = sunClass();
  if (!pClass)
    throw KaError(eNotImplementedYet, KaString(L"AcDbSun class was not found"));
  return KaDbObject::cast(pClass->create().get());
}

void kadbInitializeViewportSceneEnablerObjects(KaDbObject* pObject)
{
  KaDbDatabase* pDb = pObject ? pObject->database() : nullptr;
  if (!pDb || pObject->isUndoing() || KaDbUndoRecording(pDb).isPerformingUndo() || pDb->isDatabaseLoading() ||
      pDb->isDatabaseConverting())
    return;
  if (KaDbViewportTableRecord* pRecord = KaDbViewportTableRecord::cast(pObject).get())
  {
    if (!pRecord->sunId().isNull())
      return;
    KaUpgradeOpenNotClose writable(pRecord);
    pRecord->setSun(kadbSunSafeCreateByClassName().get());
    return;
  }
  KaDbViewport* pViewport = KaDbViewport::cast(pObject).get();
  if (!pViewport || !pViewport->sunId().isNull())
    return;
  KaUpgradeOpenNotClose writable(pViewport);
  KaDbObjectPtr pSun;
  if (!KaDbViewportImpl::isOverallVport(pViewport))
    if (KaDbObjectPtr pModel = modelSpaceSun(pDb); kadbSunCastByClassName(pModel.get()))
      pSun = KaDbObject::cast(pModel->clone().get());
  if (pSun.isNull())
    pSun = kadbSunSafeCreateByClassName();
  pViewport->setSun(pSun.get());
}
