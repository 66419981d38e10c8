// The viewports, the layouts and the view records all sit above the database: the active viewport and the UCS
// set through it are answered here, where every layer is in reach.
#include "KaDbCurrentUcs.h"

#include "KaDbAbstractViewTableRecord.h"
#include "KaDbAbstractViewportData.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbLayout.h"
#include "KaDbViewport.h"
#include "KaDbViewportTable.h"
#include "KaError.h"

KaDbObjectId kadbActiveViewportId(const KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  if (pDb->getTILEMODE())
  {
    KaSmartPtr<KaDbViewportTable> pTable(pDb->getViewportTableId().safeOpenObject(KaDb::kForRead));
    return pTable->getActiveViewportId();
  }
  KaDbBlockTableRecordPtr pBlock(const_cast<KaDbDatabase*>(pDb)->getPaperSpaceId().safeOpenObject(KaDb::kForRead));
  KaDbLayoutPtr pLayout(pBlock->getLayoutId().safeOpenObject(KaDb::kForRead));
  return pLayout->activeViewportId();
}

namespace
{
// Opens the active viewport for write and sets its UCS through the form given (of a viewport entity or of a
// viewport record), keeping whether the viewport saves its own UCS as it was.
template <class SetEntity, class SetRecord>
void setActiveUcs(const KaDbDatabase* pDb, SetEntity setEntity, SetRecord setRecord)
{
  KaDbObjectPtr pObject = kadbActiveViewportId(pDb).safeOpenObject(KaDb::kForWrite);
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

void kadbSetCurrentUCS(KaDbDatabase* pDb, KaDb::OrthographicView view)
{
  setActiveUcs(
      pDb, [&](KaDbViewport* p, const KaDbAbstractViewportData*) { p->setUcs(view, pDb); },
      [&](KaDbAbstractViewTableRecord* p, const KaDbAbstractViewportData*) { p->setUcs(view, pDb); });
}

void kadbSetCurrentUCS(KaDbDatabase* pDb, const KaDbObjectId& ucsId)
{
  setActiveUcs(
      pDb, [&](KaDbViewport* p, const KaDbAbstractViewportData*) { p->setUcs(ucsId); },
      [&](KaDbAbstractViewTableRecord* p, const KaDbAbstractViewportData*) { p->setUcs(ucsId); });
}

void kadbSetCurrentUCS(KaDbDatabase* pDb, const KaGePoint3d& origin, const KaGeVector3d& xAxis,
                       const KaGeVector3d& yAxis)
{
  const auto set = [&](KaDbObject* p, const KaDbAbstractViewportData* pData) { pData->setUcs(p, origin, xAxis, yAxis); };
  setActiveUcs(pDb, set, set);
}
