/*
 * Reads and switches the annotative state of drawing objects through one extension object that
 * attach() hangs on a fixed list of entity classes. The state lives in two places on the object
 * itself: a marker in its extended data and its context data for annotation scales. Switching on
 * adds the scale data first and the marker last; switching off clears the marker, then the data
 * held by the entity and by its extension dictionary. A successful switch ends with an undo
 * record. attach() needs the listed classes registered beforehand, and detach() walks the same
 * list.
 */
#include "KaDbEntityAnnotativePE.h"

#include "KaDbAnnotationScaleAccess.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbObjectContextPE.h"
#include "KaDbObjectUndoRecords.h"
#include "KaDbRegAppTableRecord.h"
#include "KaDbSymbolTable.h"
#include "KaDbDimension.h"
#include "KaDbEntityImpl.h"
#include "KaDbFcf.h"
#include "KaDbHatch.h"
#include "KaDbLeader.h"
#include "KaDbMLeader.h"
#include "KaDbMText.h"
#include "KaDbText.h"
#include "KaStaticRxObject.h"

namespace
{
// Shared by every listed class, so it holds no per-entity state; each call works only on the
// object passed in.
KaStaticRxObject<KaDbEntityAnnotativePE> g_pe;

// Attributes and their definitions derive from text and inherit its extension.
KaRxClass* annotativeClasses(std::size_t i)
{
  KaRxClass* classes[] = {KaDbText::desc(), KaDbMText::desc(), KaDbDimension::desc(), KaDbLeader::desc(),
                          KaDbFcf::desc(),  KaDbHatch::desc(), KaDbMLeader::desc()};
  // The null past the last entry ends the loops of attach() and detach(). A class whose desc() is
  // still null would end them early too, leaving the classes after it without the extension.
  return i < std::size(classes) ? classes[i] : nullptr;
}
} // namespace

namespace
{
constexpr const wchar_t* kApp = L"AcadAnnotative";

void registerApp(KaDbDatabase* pDb)
{
  // Opened for read and upgraded only when the name is missing, so repeated calls leave the table
  // unmodified.
  KaDbSymbolTablePtr pTable = KaDbSymbolTable::cast(pDb->getRegAppTableId().openObject(KaDb::kForRead).get());
  if (pTable.isNull() || pTable->has(kApp))
    return;
  KaDbRegAppTableRecordPtr pRecord = KaDbRegAppTableRecord::createObject();
  pRecord->setName(KaString(kApp));
  pTable->upgradeOpen();
  pTable->add(pRecord.get());
}

// The marker the annotative state is read from: version 1, annotative 1.
KaResBufPtr annotativeMarker()
{
  // Resulting chain: 1001 application name, 1000 "AnnotativeData", 1002 "{", 1070 version, 1070
  // state, 1002 "}". Order matters, as the two 1070 groups are told apart only by position.
  KaResBufPtr pChain = KaResBuf::newRb(1001, KaString(kApp));
  KaResBuf* pLast = pChain.get();
  const auto append = [&pLast](const KaResBufPtr& p) {
    pLast->setNext(p.get());
    pLast = p.get();
  };
  append(KaResBuf::newRb(1000, KaString(L"AnnotativeData")));
  append(KaResBuf::newRb(1002, KaString(L"{")));
  append(KaResBuf::newRb(1070, KaInt16(1)));
  append(KaResBuf::newRb(1070, KaInt16(1)));
  append(KaResBuf::newRb(1002, KaString(L"}")));
  return pChain;
}

// The entity gets data of the drawing's current annotation scale (the first becomes its default) and
// the marker.
KaResult makeAnnotative(KaDbObject* pObject)
{
  KaDbObjectContextPE* pContexts = KaDbObjectContextPE::of(pObject);
  KaDbEntityPtr pEntity = KaDbEntity::cast(pObject);
  if (!pContexts || pEntity.isNull())
    return eNotImplementedYet;
  KaDbDatabase* pDb = pObject->database();
  if (!pDb)
    return eNoDatabase;
  // Without the scale access hook the scale stays null, which ends in eNotApplicable just as a
  // drawing without a current scale does.
  const KaDbObjectContextPtr pScale =
      kadbAnnotationScaleAccess() ? KaDbObjectContext::cast(kadbCannoscale(pDb).get()) : KaDbObjectContextPtr();
  if (pScale.isNull())
    return eNotApplicable;
  // The refusals above come before this, so an object that cannot be switched is not touched.
  pObject->assertWriteEnabled();
  KaDbEntityImpl::getImpl(pEntity.get())->ensureContextDataManager(pObject);
  if (const KaResult res = pContexts->addContextData(pObject, pScale.get()); res != eOk)
    return res;
  // The application name has to be in the drawing's table before extended data uses it. Coming
  // after addContextData, a failure there leaves no marker behind.
  registerApp(pDb);
  pObject->setXData(annotativeMarker().get());
  return eOk;
}

// Off: the marker and the data of every scale go.
KaResult makeNotAnnotative(KaDbObject* pObject)
{
  pObject->assertWriteEnabled();
  // An application name alone takes its data away: the marker goes.
  if (!pObject->xData(L"AcadAnnotative").isNull())
    pObject->setXData(KaResBuf::newRb(1001, KaString(L"AcadAnnotative")).get());
  if (KaDbEntityPtr pEntity = KaDbEntity::cast(pObject); !pEntity.isNull())
    KaDbEntityImpl::getImpl(pEntity.get())->createContextDataManager();
  const KaDbObjectId xdict = pObject->extensionDictionary();
  KaDbDictionaryPtr pDict = xdict.isNull() ? KaDbDictionaryPtr() : KaDbDictionary::cast(xdict.openObject(KaDb::kForWrite).get());
  if (!pDict.isNull() && pDict->has(KaString(L"AcDbContextDataManager")))
  {
    // Removing the entry only unhooks the manager from the dictionary; the object it named is then
    // erased separately through the returned id.
    const KaDbObjectId removed = pDict->remove(KaString(L"AcDbContextDataManager"));
    if (KaDbObjectPtr pGone = removed.isNull() ? KaDbObjectPtr() : removed.openObject(KaDb::kForWrite); !pGone.isNull())
      pGone->erase(true);
  }
  return eOk;
}
} // namespace

bool KaDbEntityAnnotativePE::annotative(const KaDbObject* pObject) const
{
  if (!pObject)
    return false;
  // The marker alone is enough, even for an object that is not an entity; context data is
  // consulted only when there is no marker.
  if (KaDbObjectImpl::getImpl(pObject)->isAnnotativeByXdata())
    return true;
  KaDbEntityPtr pEntity = KaDbEntity::cast(pObject);
  return !pEntity.isNull() && KaDbEntityImpl::getImpl(pEntity.get())->isAnnotativeForRendering();
}

KaResult KaDbEntityAnnotativePE::setAnnotative(KaDbObject* pObject, bool annotative)
{
  if (!pObject)
    return eNullObjectPointer;
  const KaResult res = annotative ? makeAnnotative(pObject) : makeNotAnnotative(pObject);
  // Undo switches back through the same call, which records the redo.
  if (res == eOk)
    kadbWriteAnnotationUndo(pObject, annotative);
  return res;
}

void KaDbEntityAnnotativePE::attach()
{
  // Without the core's annotation classes (a partial start) there is nothing to attach to.
  if (!KaDbAnnotativeObjectPE::desc())
    return;
  for (std::size_t i = 0; KaRxClass* pClass = annotativeClasses(i); ++i)
    pClass->addX(KaDbAnnotativeObjectPE::desc(), &g_pe);
}

void KaDbEntityAnnotativePE::detach()
{
  if (!KaDbAnnotativeObjectPE::desc())
    return;
  for (std::size_t i = 0; KaRxClass* pClass = annotativeClasses(i); ++i)
    pClass->delX(KaDbAnnotativeObjectPE::desc());
}
