/*
 * Keeps the contexts of one collection by name and ties them to the drawing's scale list. add
 * makes a scale object for a new context and stores its id in the context's record; addForScale
 * goes the other way and builds a context for an existing scale; remove erases both. The current
 * context is held once found, until another is set or forgetCurrentOf drops it. The view flag, set
 * at construction, decides whether new contexts are plain scales or views.
 */
#include "KaDbAnnotationScaleCollectionImpl.h"
#include "KaDbAnnotationScale.h"
#include "KaDbAnnotationScaleView.h"
#include "KaDbDatabase.h"
#include "KaDbDefaultScales.h"
#include "KaDbDictionary.h"
#include "KaDbScale.h"

KaRxClass* KaDbAnnotationScaleCollectionImpl::annotationContextClass() const
{
  return m_view ? KaDbAnnotationScaleView::desc() : KaDbAnnotationScale::desc();
}

KaDbObjectContextPtr KaDbAnnotationScaleCollectionImpl::newContext() const
{
  if (m_view)
    return KaDbObjectContextPtr(KaDbAnnotationScaleView::createObject().get());
  return KaDbObjectContextPtr(KaDbAnnotationScale::createObject().get());
}

KaDbObjectContextPtr KaDbAnnotationScaleCollectionImpl::currentContext() const
{
  // A held context wins, so CANNOSCALE is read only while none is held; a null result is looked up
  // again at the next call.
  if (!m_pCurrent.isNull())
    return m_pCurrent;
  if (!m_pDb)
    throw KaError(eNoDatabase);
  KaDbObjectContextPtr pCurrent = KaDbObjectContext::cast(m_pDb->getCANNOSCALE().get());
  // A view collection does not hand out CANNOSCALE's context itself but its own of the same name,
  // null when none is filed.
  if (!m_view)
    m_pCurrent = pCurrent;
  else if (!pCurrent.isNull())
    m_pCurrent = get(pCurrent->getName());
  return m_pCurrent;
}

KaResult KaDbAnnotationScaleCollectionImpl::setCurrentContext(const KaDbObjectContext* pContext)
{
  if (!pContext)
    return eInvalidInput;
  const KaString name = pContext->getName();
  if (name.isEmpty())
    return eInvalidInput;
  // Only the argument's name counts: the filed context becomes current, even when the caller
  // passed another object of that name.
  KaDbObjectContextPtr pFiled = get(name);
  if (pFiled.isNull())
    return eKeyNotFound;
  m_pCurrent = pFiled;
  return eOk;
}

KaSmartPtr<KaDbObject> KaDbAnnotationScaleCollectionImpl::openScaleList(KaDbDatabase* pDb)
{
  // Must come before the look-up: in a drawing without a scale list the cast below would give null
  // and throw.
  kadbInitializeAnnotationScales(pDb);
  KaDbDictionaryPtr pRoot =
      KaDbDictionary::cast(pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForRead).get());
  KaDbDictionaryPtr pList = KaDbDictionary::cast(pRoot->getAt(L"ACAD_SCALELIST", KaDb::kForWrite).get());
  if (pList.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"ACAD_SCALELIST"));
  return KaSmartPtr<KaDbObject>(pList.get());
}

KaResult KaDbAnnotationScaleCollectionImpl::add(const KaDbObjectContext* pContext, bool unitScale)
{
  // isKindOf also takes derived classes, so the plain collection accepts a view, while the view
  // collection refuses a plain scale.
  if (!pContext || !pContext->isKindOf(annotationContextClass()))
    return eInvalidInput;
  const KaString name = pContext->getName();
  if (name.isEmpty())
    return eInvalidInput;
  // A name already filed counts as success; neither the filed context nor the scale list changes.
  if (m_contexts.count(name))
    return eOk;
  if (!m_pDb)
    throw KaError(eNoDatabase);
  // The caller's own object is filed, not a copy, and its record is changed below although the
  // pointer is const.
  auto* pScaleContext = const_cast<KaDbAnnotationScale*>(static_cast<const KaDbAnnotationScale*>(pContext));
  KaDbDictionaryPtr pList = KaDbDictionary::cast(openScaleList(m_pDb).get());
  KaDbScalePtr pScale = KaDbScale::createObject();
  pScale->setDrawingUnits(pScaleContext->getDrawingUnits());
  pScale->setPaperUnits(pScaleContext->getPaperUnits());
  pScale->setIsTemporaryScale(false);
  pScale->setIsUnitScale(unitScale);
  pScale->setScaleName(name);
  pScaleContext->record().m_scaleId = pList->setAt(KaString(L"*A"), pScale.get());
  m_contexts[name] = KaDbObjectContextPtr(pScaleContext);
  return eOk;
}

KaResult KaDbAnnotationScaleCollectionImpl::remove(const KaString& name)
{
  // The refusals all come before the scale is erased, so a result of 272 leaves both the scale
  // list and the map as they were.
  if (!m_pCurrent.isNull() && m_pCurrent->getName() == name)
    return static_cast<KaResult>(272); // the object is referenced
  if (m_pDb)
  {
    KaDbObjectContextPtr pCannoscale = KaDbObjectContext::cast(m_pDb->getCANNOSCALE().get());
    if (!pCannoscale.isNull() && pCannoscale->getName() == name)
      return static_cast<KaResult>(272);
  }
  const auto it = m_contexts.find(name);
  if (it == m_contexts.end())
    return eKeyNotFound;
  KaDbAnnotationScale* pContext = static_cast<KaDbAnnotationScale*>(it->second.get());
  const KaDbObjectId scaleId = pContext->record().m_scaleId;
  if (!scaleId.isNull() && scaleId.isValid())
  {
    KaDbScalePtr pScale = KaDbScale::cast(scaleId.safeOpenObject(KaDb::kForWrite).get());
    if (pScale.isNull())
      throw KaError(eNotThatKindOfClass, name);
    if (pScale->isUnitScale())
      return static_cast<KaResult>(272);
    pScale->erase();
    // The scale's collections are found through the database's context manager, which is not built:
    // this one lets its entry go itself.
  }
  // Erasing by name rather than by iterator does no harm if the entry has already gone while the
  // scale was being erased.
  m_contexts.erase(name);
  return eOk;
}

void KaDbAnnotationScaleCollectionImpl::addForScale(const KaDbScale* pScale)
{
  const KaString name = pScale->scaleName();
  if (m_contexts.count(name))
    return;
  KaDbObjectContextPtr p = newContext();
  // The cast holds for both kinds, as a view derives from KaDbAnnotationScale. Filling the record
  // directly avoids setName, which would also write to the scale object.
  KaDbAnnotationScaleImpl& record = static_cast<KaDbAnnotationScale*>(p.get())->record();
  record.m_name = name;
  record.m_paperUnits = pScale->paperUnits();
  record.m_drawingUnits = pScale->drawingUnits();
  record.m_unitScale = pScale->isUnitScale();
  record.m_temporary = pScale->isTemporaryScale();
  record.m_scaleId = pScale->objectId();
  m_contexts[name] = p;
}

KaDbObjectContextPtr KaDbAnnotationScaleCollectionImpl::get(const KaString& name) const
{
  const auto it = m_contexts.find(name);
  return it == m_contexts.end() ? KaDbObjectContextPtr() : it->second;
}

void KaDbAnnotationScaleCollectionImpl::forgetCurrentOf(const KaDbObjectId& scaleId)
{
  if (!m_pCurrent.isNull() && static_cast<KaDbAnnotationScale*>(m_pCurrent.get())->record().m_scaleId == scaleId)
    m_pCurrent = nullptr;
}
