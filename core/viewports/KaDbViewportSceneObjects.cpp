/*
 * Gives a sun to a view that has none, finding the sun class by name at run time so that no sun
 * type is needed at compile time. The sync function is the guarded way in: it checks for the
 * class, for a hold on the database and for records still being made, then passes on to the
 * initializing function, which can also be called directly and skips those checks. Holds are kept
 * per thread.
 */
#include "KaDbViewportSceneObjects.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbUndoRecording.h"
#include "KaDbViewport.h"
#include "KaDbViewportImpl.h"
#include "KaDbViewportTable.h"
#include "KaDbViewportTableRecord.h"
#include "KaError.h"
#include "KaRxClass.h"
#include "KaRxDynamicLinker.h"
#include "KaRxInit.h"
#include "KaUpgradeOpenNotClose.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace
{
// Looked up afresh on each call, so a class registered by a module loaded later is found.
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

// Returns the same pointer, or null when the object is null, of another kind, or the class is not
// registered.
KaDbObject* kadbSunCastByClassName(KaDbObject* pObject)
{
  KaRxClass* pClass = sunClass();
  return pObject && pClass && pObject->isKindOf(pClass) ? pObject : nullptr;
}

// Never returns for want of the class: it throws when loading the module has not brought it in.
KaDbObjectPtr kadbSunSafeCreateByClassName()
{
  KaRxClass* pClass = sunClass();
  // The scene module is where the class may come from: asked for once before giving up.
  if (!pClass && karxLoadApp(KaString(L"SceneEnabler")))
    pClass = sunClass();
  if (!pClass)
    throw KaError(eExtendedError, KaString(L"AcDbSun class was not found"));
  return KaDbObject::cast(pClass->create().get());
}

namespace
{
// The view must belong to a database, which the caller has checked. The id that setSun returns is
// what the warning reports.
void giveSun(KaDbObject* pView, const wchar_t* dxfType, const std::function<KaDbObjectId(KaDbObject*)>& setSun,
             KaDbObjectPtr pSun)
{
  const KaDbObjectId sun = setSun(pSun.get());
  if (KaDbHostAppServices* pHost = pView->database()->appServices())
    pHost->warning(KaString(dxfType) + L" handle " + pView->objectId().getHandle().ascii() + L": given a sun (SUN handle " +
                   sun.getHandle().ascii() + L"), its view had none");
}
} // namespace

void kadbInitializeViewportSceneEnablerObjects(KaDbObject* pObject)
{
  KaDbDatabase* pDb = pObject ? pObject->database() : nullptr;
  // During undo, loading or conversion the view is left as it is, without a sun if it had none.
  if (!pDb || pObject->isUndoing() || KaDbUndoRecording(pDb).isPerformingUndo() || pDb->isDatabaseLoading() ||
      pDb->isDatabaseConverting())
    return;
  if (KaDbViewportTableRecord* pRecord = KaDbViewportTableRecord::cast(pObject).get())
  {
    // An existing sun is kept, so repeated calls change nothing.
    if (!pRecord->sunId().isNull())
      return;
    KaUpgradeOpenNotClose writable(pRecord);
    giveSun(pRecord, L"VPORT", [&](KaDbObject* pSun) { return pRecord->setSun(pSun); },
            kadbSunSafeCreateByClassName());
    return;
  }
  KaDbViewport* pViewport = KaDbViewport::cast(pObject).get();
  if (!pViewport || !pViewport->sunId().isNull())
    return;
  KaUpgradeOpenNotClose writable(pViewport);
  KaDbObjectPtr pSun;
  // A floating viewport starts from a clone, leaving the model space's own sun where it is. The
  // overall viewport, or one whose model space has no sun, gets a newly created one below.
  if (!KaDbViewportImpl::isOverallVport(pViewport))
    if (KaDbObjectPtr pModel = modelSpaceSun(pDb); kadbSunCastByClassName(pModel.get()))
      pSun = KaDbObject::cast(pModel->clone().get());
  if (pSun.isNull())
    pSun = kadbSunSafeCreateByClassName();
  giveSun(pViewport, L"VIEWPORT", [&](KaDbObject* p) { return pViewport->setSun(p); }, pSun);
}

namespace
{
// A database appears once for each hold placed on it.
thread_local std::vector<const KaDbDatabase*> t_held;
} // namespace

// Holds nest: after two holds on a database, one release still leaves it held. Releasing one that
// is not held does nothing.
void kadbHoldViewportSceneObjects(KaDbDatabase* pDb, bool hold)
{
  if (hold)
    t_held.push_back(pDb);
  else if (const auto at = std::find(t_held.begin(), t_held.end(), pDb); at != t_held.end())
    t_held.erase(at);
}

void kadbSyncViewportSceneEnablerObjects(KaDbObject* pObject)
{
  // Without a registered class this stops here, so the sync by itself does not cause the scene
  // module to be loaded.
  if (!pObject || !sunClass() || std::find(t_held.begin(), t_held.end(), pObject->database()) != t_held.end())
    return;
  // A record closed for the first time is being made (a new drawing's "*Active"), not shown.
  if (pObject->isNewObject() && KaDbViewportTableRecord::cast(pObject).get())
    return;
  kadbInitializeViewportSceneEnablerObjects(pObject);
}
