// Members of KaDbDatabase defined here: the viewports, the layouts and the view records they open all sit
// above the database, and only the composition root has every layer in reach.
#include "KaDbAbstractViewTableRecord.h"
#include "KaDbAbstractViewportData.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbLayout.h"
#include "KaDbViewport.h"
#include "KaDbViewportTable.h"
#include "KaError.h"

KaDbObjectId KaDbDatabase::currentLayoutId() const
{
  KaDbDatabase* pDb = const_cast<KaDbDatabase*>(this);
  KaDbBlockTableRecordPtr pBlock(
      (getTILEMODE() ? pDb->getModelSpaceId() : pDb->getPaperSpaceId()).safeOpenObject(KaDb::kForRead));
  return pBlock->getLayoutId();
}

KaDbObjectId KaDbDatabase::activeViewportId() const
{
  if (getTILEMODE())
  {
    KaSmartPtr<KaDbViewportTable> pTable(getViewportTableId().safeOpenObject(KaDb::kForRead));
    return pTable->getActiveViewportId();
  }
  KaDbLayoutPtr pLayout(currentLayoutId().safeOpenObject(KaDb::kForRead));
  return pLayout->activeViewportId();
}

namespace
{
// Opens the active viewport for write and sets its UCS through the form given (of a viewport entity or of a
// viewport record), keeping whether the viewport saves its own UCS as it was.
template <class SetEntity, class SetRecord>
void setActiveUcs(const KaDbDatabase* pDb, SetEntity setEntity, SetRecord setRecord)
{
  KaDbObjectPtr pObject = pDb->activeViewportId().safeOpenObject(KaDb::kForWrite);
  const KaSmartPtr<KaDbAbstractViewportData> pData(pObject.get());
  const bool saved = pData->isUcsSavedWithViewport(pObject.get());
  if (KaDbViewport* pViewport = KaDbViewport::cast(pObject.get()).get())
    setEntity(pViewport, pData.get());
  else if (KaDbAbstractViewTableRecord* pRecord = KaDbAbstractViewTableRecord::cast(pObject.get()).get())
    setRecord(pRecord, pData.get());
  else
    throw KaError_NotThatKindOfClass(pObject->isA(), KaDbAbstractViewTableRecord::desc());
  if (!saved)
    pData->setUcsPerViewport(pObject.get(), false);
}
} // namespace

void KaDbDatabase::setCurrentUCS(KaDb::OrthographicView view)
{
  KaDbDatabase* pDb = this;
  setActiveUcs(
      pDb, [&](KaDbViewport* p, const KaDbAbstractViewportData*) { p->setUcs(view, pDb); },
      [&](KaDbAbstractViewTableRecord* p, const KaDbAbstractViewportData*) { p->setUcs(view, pDb); });
}

void KaDbDatabase::setCurrentUCS(const KaDbObjectId& ucsId)
{
  setActiveUcs(
      this, [&](KaDbViewport* p, const KaDbAbstractViewportData*) { p->setUcs(ucsId); },
      [&](KaDbAbstractViewTableRecord* p, const KaDbAbstractViewportData*) { p->setUcs(ucsId); });
}

void KaDbDatabase::setCurrentUCS(const KaGePoint3d& origin, const KaGeVector3d& xAxis, const KaGeVector3d& yAxis)
{
  const auto set = [&](KaDbObject* p, const KaDbAbstractViewportData* pData) { pData->setUcs(p, origin, xAxis, yAxis); };
  setActiveUcs(this, set, set);
}
