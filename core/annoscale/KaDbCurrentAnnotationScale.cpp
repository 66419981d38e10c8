/*
 * Supplies the operations on the current annotation scale as a table of function pointers, which
 * install registers and uninstall takes back. In a layout the scale belongs to the active
 * viewport, which refers to an entry of the scale list; otherwise resolve works it out from the
 * drawing's stored variable. The scale list holds KaDbScale objects while callers work with
 * contexts of the run-time collection, and the two are matched by name. The collection therefore
 * has to be filled from the list before names are looked up.
 */
#include "KaDbCurrentAnnotationScale.h"
#include "KaDbAnnoScaleXrecord.h"

#include "KaDbAnnotationScale.h"
#include "KaDbAnnotationScaleAccess.h"
#include "KaDbAnnotationScaleCollection.h"
#include "KaDbAnnotationScaleReactorMgr.h"
#include "KaDbAnnotationScaleViewCollection.h"
#include "KaDbAnnotativeObjectPE.h"
#include "KaDbDatabase.h"
#include "KaDbDefaultScales.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbDictionaryVar.h"
#include "KaDbLayout.h"
#include "KaDbLayoutOperations.h"
#include "KaDbObjectContextManager.h"
#include "KaDbScale.h"
#include "KaError.h"
#include "KaError_InvalidSysvarValue.h"

namespace
{
KaDbObjectContextCollection* scaleCollection(const KaDbDatabase* pDb)
{
  // A missing collection throws here, so callers use the returned pointer without a check.
  KaDbObjectContextCollection* p = kadbObjectContextManager(pDb)->contextCollection(KaString(KADB_ANNOTATIONSCALES_COLLECTION));
  if (!p)
    throw KaError(eNullObjectPointer, KaString(KADB_ANNOTATIONSCALES_COLLECTION));
  return p;
}

void initializeRuntime(KaDbDatabase* pDb)
{
  // The order matters: this call gives an empty drawing its built-in scales, and the next one
  // loads the list into the run-time collections and marks them filled. The other way round they
  // would be filled without those scales.
  kadbInitializeAnnotationScales(pDb);
  kadbInitializeRuntimeAnnotationCollection(pDb, pDb->getScaleListDictionaryId(false));
}

KaString nameOf(const KaRxObject* pScale)
{
  KaSmartPtr<KaDbObjectContext> p = KaDbObjectContext::cast(pScale);
  return p.isNull() ? KaString() : p->getName();
}

KaRxObjectPtr contextNamed(KaDbDatabase* pDb, const KaString& name)
{
  return KaRxObjectPtr(scaleCollection(pDb)->getContext(name).get());
}

KaRxObjectPtr firstContext(const KaDbDatabase* pDb)
{
  KaSmartPtr<KaDbObjectContextCollectionIterator> it = scaleCollection(pDb)->newIterator();
  return it.isNull() ? KaRxObjectPtr() : KaRxObjectPtr(it->getContext().get());
}

// Tries the scale named by the stored CANNOSCALE variable, then "1:1", then the first context of
// the collection. A stored "1:30" that the collection does not know thus ends at "1:1". The result
// is null only when all three give nothing. Unlike layoutScale, it does not fill the collection
// itself.
KaRxObjectPtr resolve(KaDbDatabase* pDb)
{
  KaDbDictionaryPtr pRoot =
      KaDbDictionary::cast(pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForRead).get());
  if (pRoot.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the named-objects dictionary"));
  KaRxObjectPtr pScale;
  KaDbDictionaryPtr pVariables = KaDbDictionary::cast(pRoot->getAt(L"AcDbVariableDictionary", KaDb::kForRead).get());
  if (!pVariables.isNull())
  {
    KaSmartPtr<KaDbDictionaryVar> pVar = KaDbDictionaryVar::cast(pVariables->getAt(L"CANNOSCALE", KaDb::kForRead).get());
    if (!pVar.isNull())
      pScale = contextNamed(pDb, pVar->value());
  }
  if (pScale.isNull())
    pScale = contextNamed(pDb, KaString(L"1:1"));
  if (pScale.isNull())
    pScale = firstContext(pDb);
  return pScale;
}

void fireChanged(KaDbDatabase* pDb, KaRxObject* pScale, bool first)
{
  if (KaDbAnnotationScaleReactorMgr* pMgr = kadbGetAnnotationScaleReactorMgr())
    pMgr->fire_AnnotationScaleChanged(pDb, nullptr, KaDbAnnotationScale::cast(pScale).get(), first);
}

KaDbLayoutPtr currentLayout(const KaDbDatabase* pDb)
{
  KaDbLayoutPtr pLayout =
      KaDbLayout::cast(kadbCurrentLayoutId(const_cast<KaDbDatabase*>(pDb)).safeOpenObject(KaDb::kForRead).get());
  if (pLayout.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the current layout"));
  return pLayout;
}

// A floating viewport answers with its own scale; one without a usable scale with the scale the first
// entry of the scale list names.
bool layoutScale(const KaDbDatabase* pConstDb, KaRxObjectPtr& scale)
{
  // False means that the layout gives no answer and leaves the caller's scale untouched. True
  // means that the scale was set here, though it may still be null when neither the list nor the
  // collection offers one.
  KaDbDatabase* pDb = const_cast<KaDbDatabase*>(pConstDb);
  KaDbLayoutPtr pLayout = currentLayout(pDb);
  const KaDbObjectId active = pLayout->activeViewportId();
  // The sheet has no scale of its own: the model-space scale answers, as its setter refuses a change.
  if (active == pLayout->overallVportId())
    return false;
  KaDbObjectPtr pViewport = active.openObject(KaDb::kForRead);
  pLayout.release();
  if (pViewport.isNull())
    return false;
  // Has to come before the lookups by name below, which search the run-time collection.
  initializeRuntime(pDb);
  if (KaDbScalePtr pOwn =
          KaDbScale::cast(kadbAnnoScaleEntryOf(pViewport.get(), kKaDbViewportAnnoScaleKey).openObject(KaDb::kForRead).get());
      !pOwn.isNull())
  {
    // The viewport refers to a list entry, not to a context, so the name leads from one to the
    // other. A name unknown to the collection falls through to the first entry of the list.
    scale = contextNamed(pDb, pOwn->scaleName());
    if (!scale.isNull())
      return true;
  }
  KaDbDictionaryPtr pList =
      KaDbDictionary::cast(pDb->getScaleListDictionaryId(false).safeOpenObject(KaDb::kForRead).get());
  if (pList.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"ACAD_SCALELIST"));
  // In the built-in list "1:1" comes first both by key (A0) and by order of adding, so a viewport
  // without a usable scale gets "1:1" there.
  KaDbDictionaryIteratorPtr it = pList->newIterator(KaRx::kDictCollated);
  if (it->done())
  {
    scale = firstContext(pDb);
    return true;
  }
  KaDbScalePtr pFirst = KaDbScale::cast(it->objectId().openObject(KaDb::kForRead).get());
  scale = pFirst.isNull() ? firstContext(pDb) : contextNamed(pDb, pFirst->scaleName());
  return true;
}

bool setLayoutScale(KaDbDatabase* pDb, KaRxObject* pScale)
{
  KaDbLayoutPtr pLayout = currentLayout(pDb);
  const KaDbObjectId active = pLayout->activeViewportId();
  // The sheet itself has no annotation scale to set.
  if (active == pLayout->overallVportId())
    throw KaError_InvalidSysvarValue(KaString(L"CANNOSCALE"));
  // Only the viewport id is needed from here on, so the layout is let go before the viewport is
  // opened for write.
  pLayout.release();
  KaDbObjectPtr pViewport = active.openObject(KaDb::kForWrite);
  if (pViewport.isNull())
    return false;
  // A null scale, an object that is not a context (its name is empty) and a name missing from the
  // list are all meant to end as a null entry, which is refused below before anything is stored on
  // the viewport.
  const KaDbObjectId entry = pScale ? kadbScaleListEntryNamed(pDb, nameOf(pScale)) : KaDbObjectId();
  if (entry.isNull())
    throw KaError_InvalidSysvarValue(KaString(L"CANNOSCALE"));
  kadbSetAnnoScaleEntry(pViewport.get(), kKaDbViewportAnnoScaleKey, entry, true);
  return true;
}

bool isAnnotative(const KaRxObject* pObject)
{
  // An object without the annotative extension counts as not annotative.
  KaDbAnnotativeObjectPE* pX = KaDbAnnotativeObjectPE::of(pObject);
  return pX && pX->annotative(KaDbObject::cast(pObject).get());
}

void followCurrent(KaDbDatabase* pDb, KaRxObject* pScale)
{
  // An object that is not a context leaves the current context as it was.
  KaSmartPtr<KaDbObjectContext> pContext = KaDbObjectContext::cast(pScale);
  if (!pContext.isNull())
    scaleCollection(pDb)->setCurrentContext(pContext.get());
}

// Filled by position, so the order here must follow the members of KaDbAnnotationScaleAccess. The
// table has static storage, which keeps the pointer handed over by install valid afterwards.
const KaDbAnnotationScaleAccess kAccess = {&initializeRuntime, &nameOf,         &contextNamed,   &resolve,
                                           &fireChanged,       &layoutScale,    &setLayoutScale, &isAnnotative,
                                           &followCurrent};
} // namespace

void kadbInitializeRuntimeAnnotationCollection(KaDbDatabase* pDb, const KaDbObjectId& scaleListId)
{
  KaDbObjectContextManager* pManager = kadbObjectContextManager(pDb);
  KaSmartPtr<KaDbAnnotationScaleCollection> pScales = KaDbAnnotationScaleCollection::cast(
      pManager->contextCollection(KaString(KADB_ANNOTATIONSCALES_COLLECTION)));
  KaSmartPtr<KaDbAnnotationScaleViewCollection> pViews = KaDbAnnotationScaleViewCollection::cast(
      pManager->contextCollection(KaString(KADB_ANNOTATIONSCALE_VIEW_COLLECTION)));
  // Each takes the whole list once, whatever contexts it was given before.
  KaDbAnnotationScaleCollectionImpl* pFillScales = !pScales.isNull() && !pScales->record().filled() ? &pScales->record() : nullptr;
  KaDbAnnotationScaleCollectionImpl* pFillViews = !pViews.isNull() && !pViews->record().filled() ? &pViews->record() : nullptr;
  // Once both are filled, repeated calls end here without opening the scale list.
  if (!pFillScales && !pFillViews)
    return;
  KaDbDictionaryPtr pList = KaDbDictionary::cast(scaleListId.openObject(KaDb::kForRead).get());
  // Leaves the collections unmarked, so a later call can still fill them when the list exists.
  if (pList.isNull())
    return;
  for (KaDbDictionaryIteratorPtr it = pList->newIterator(KaRx::kDictCollated); !it->done(); it->next())
  {
    KaDbScalePtr pScale = KaDbScale::cast(it->objectId().openObject(KaDb::kForRead).get());
    if (pScale.isNull())
      continue;
    // One walk over the list serves both collections, and one that was filled earlier is not given
    // its scales again.
    if (pFillScales)
      pFillScales->addForScale(pScale.get());
    if (pFillViews)
      pFillViews->addForScale(pScale.get());
  }
  // Marked only after the whole walk. A list without entries marks them too, so scales added to it
  // later are not picked up by this function.
  if (pFillScales)
    pFillScales->setFilled();
  if (pFillViews)
    pFillViews->setFilled();
}

void KaDbCurrentAnnotationScale::install()
{
  kadbSetAnnotationScaleAccess(&kAccess);
}

void KaDbCurrentAnnotationScale::uninstall()
{
  kadbSetAnnotationScaleAccess(nullptr);
}
