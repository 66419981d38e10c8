/*
 * Gives annotative entities their per-context behaviour: adding, removing and looking up context
 * data, and choosing the default. Requests go through managerOf, which fetches the entity's data
 * manager and makes it on demand from filed data, and then to the sub-manager named by the
 * context's collection. Changes are made to the working copies first; adding a context, or
 * removing an annotation scale, then saves them to the extension dictionary if the object is in a
 * database. When the default data changes through a removal, its values are copied back into the
 * entity.
 */
#include "KaDbObjectContextPE.h"

#include "KaDbAnnotationScaleAccess.h"
#include "KaDbAnnotativeObjectPE.h"
#include "KaDbDictionary.h"
#include "KaDbEntity.h"
#include "KaDbEntityImpl.h"
#include "KaDbObjectContextDataManager.h"
#include "KaDbObjectContextManager.h"
#include "KaError.h"
#include "KaRxClass.h"

#include <memory>

KA_RX_DEFINE_TABLE_MEMBERS(KaDbObjectContextPE, KaDbObjectContextInterface, KA_RX_NO_CONSTRUCTOR);

namespace
{
KaDbObjectContextPtr contextOf(const KaRxObject* pContext)
{
  return KaDbObjectContext::cast(pContext);
}

KaDbContextDataSubManager* subOf(const KaRxObject* pObject, const KaString& name)
{
  KaDbObjectContextDataManager* pManager = KaDbObjectContextPE::managerOf(pObject);
  return pManager ? pManager->getSubManager(name) : nullptr;
}

bool isAnnotationScales(const KaString& name)
{
  return name.iCompare(KADB_ANNOTATIONSCALES_COLLECTION) == 0;
}

// Looks just for the manager's key and reads no context data, so managerOf can ask cheaply. An
// entity outside a database, or with an erased extension dictionary, counts as having none.
bool holdsFiledData(const KaDbEntity* pEntity)
{
  const KaDbObjectId xdict = pEntity->extensionDictionary();
  if (xdict.isNull() || xdict.isErased() || !pEntity->database())
    return false;
  try
  {
    KaDbDictionaryPtr pDict = KaDbDictionary::cast(xdict.openObject(KaDb::kForRead).get());
    return !pDict.isNull() && pDict->has(KaString(L"AcDbContextDataManager"));
  }
  catch (const KaError&)
  {
    return false; // a dictionary that does not open now holds nothing to ask for
  }
}

// Does nothing for an object that is not an entity; the entity's implementation decides what is
// copied.
void copyFromContextData(KaDbObject* pObject, KaDbObjectContextData* pData, KaDbObjectContextData* pDefault)
{
  if (KaDbEntityPtr pEntity = KaDbEntity::cast(pObject); !pEntity.isNull())
    KaDbEntityImpl::getImpl(pEntity.get())->copyFromContextData(pObject, pData, pDefault);
}
} // namespace

KaDbObjectContextDataManager* KaDbObjectContextPE::managerOf(const KaRxObject* pObject)
{
  KaDbEntityPtr pEntity = KaDbEntity::cast(pObject);
  if (pEntity.isNull())
    return nullptr;
  KaDbEntityImpl* pImpl = KaDbEntityImpl::getImpl(pEntity.get());
  // An entity read from a file gets its manager when first asked, made of the data its extension
  // dictionary holds; one without such data keeps having none.
  if (!pImpl->contextDataManager() && holdsFiledData(pEntity.get()))
    pImpl->ensureContextDataManager(pEntity.get());
  return pImpl->contextDataManager();
}

// Null when the class has no extension for the interface, or has one of another kind such as
// KaDbObjectContextDefaultPE, because the final cast then fails.
KaDbObjectContextPE* KaDbObjectContextPE::of(const KaRxObject* pObject)
{
  if (!pObject || !desc() || !KaDbObjectContextInterface::desc())
    return nullptr;
  // The class keeps its extension alive while attached.
  return dynamic_cast<KaDbObjectContextPE*>(pObject->isA()->getX(KaDbObjectContextInterface::desc()).get());
}

// Reports what the object has now, not what it could take: false for a collection without a
// sub-manager, even though addContext would make one on an object that has a manager.
bool KaDbObjectContextPE::supportsCollection(const KaRxObject* pObject, const KaString& collectionName) const
{
  return subOf(pObject, collectionName) != nullptr;
}

bool KaDbObjectContextPE::hasContext(const KaRxObject* pObject, const KaRxObject* pContext) const
{
  const KaDbObjectContextPtr pCtx = contextOf(pContext);
  if (pCtx.isNull())
    return false;
  const KaDbContextDataSubManager* pSub = subOf(pObject, pCtx->collectionName());
  return pSub && pSub->hasContext(pCtx.get());
}

void KaDbObjectContextPE::addContext(KaRxObject* pObject, const KaRxObject* pContext) const
{
  const KaDbObjectPtr pDbObject = KaDbObject::cast(pObject);
  const KaDbObjectContextPtr pCtx = contextOf(pContext);
  if (pDbObject.isNull() || pCtx.isNull())
    throw KaError(eInvalidInput, KaString(L"an object and a context"));
  // The interface methods return nothing, so a failing result code is turned into an exception
  // here and in removeContext.
  if (const KaResult res = addContextData(pDbObject.get(), pCtx.get()); res != eOk)
    throw KaError(res);
}

void KaDbObjectContextPE::removeContext(KaRxObject* pObject, const KaRxObject* pContext) const
{
  const KaDbObjectPtr pDbObject = KaDbObject::cast(pObject);
  const KaDbObjectContextPtr pCtx = contextOf(pContext);
  if (pDbObject.isNull() || pCtx.isNull())
    throw KaError(eInvalidInput, KaString(L"an object and a context"));
  if (const KaResult res = removeContextData(pDbObject.get(), pCtx.get()); res != eOk)
    throw KaError(res);
}

// Adding a context that is already there returns eOk and changes nothing.
KaResult KaDbObjectContextPE::addContextData(KaDbObject* pObject, const KaDbObjectContext* pContext) const
{
  KaDbObjectContextDataManager* pManager = managerOf(pObject);
  if (!pManager)
    return eNotImplementedYet;
  if (!pContext)
    return eInvalidInput;
  const KaString name = pContext->collectionName();
  KaDbContextDataSubManager* pSub = pManager->getSubManager(name);
  std::unique_ptr<KaDbContextDataSubManager> pOwn;
  if (!pSub)
  {
    pOwn = std::make_unique<KaDbContextDataSubManager>(name);
    pSub = pOwn.get();
  }
  else if (pSub->hasContext(pContext))
    return eOk;
  const KaDbObjectContextDataPtr pDefault = pSub->getDefaultContextData();
  // New data is made from the default data's context. If 1:1 is the default and 1:2 is added,
  // createContextData gets 1:2 and 1:1; for the first context, with no default yet, it gets 1:2
  // twice.
  const KaDbObjectContextPtr pFrom = pDefault.isNull() ? KaDbObjectContextPtr() : pDefault->context();
  KaDbObjectContextDataPtr pData = createContextData(pObject, pContext, pFrom.isNull() ? pContext : pFrom.get());
  // No data made is not an error: nothing is added, and a sub-manager created above goes away with
  // pOwn.
  if (pData.isNull())
    return eOk;
  // The first data of a collection becomes its default, and has to be marked before it is added.
  if (pSub->getDataCount() == 0)
    pData->setIsDefault(true);
  pObject->assertWriteEnabled();
  pSub->addContextData(pData.get());
  // The manager takes the new sub-manager only once it holds the data.
  if (pOwn)
    pManager->addSubManager(std::move(pOwn));
  if (pObject->database())
    return pManager->saveToExtensionDictionary(pObject);
  return eOk;
}

KaResult KaDbObjectContextPE::removeContextData(KaDbObject* pObject, const KaDbObjectContext* pContext) const
{
  KaDbObjectContextDataManager* pManager = managerOf(pObject);
  KaDbContextDataSubManager* pSub = pManager && pContext ? pManager->getSubManager(pContext->collectionName()) : nullptr;
  // Three cases end here: no manager gives eNotImplementedYet, a manager with a null context gives
  // eInvalidInput, and a manager without that collection gives eNotImplementedYet again.
  if (!pSub)
    return pManager && !pContext ? eInvalidInput : eNotImplementedYet;
  pObject->assertWriteEnabled();
  // Other collections end with the working copy's removal; the entity's values and the extension
  // dictionary are touched only for annotation scales.
  if (!isAnnotationScales(pContext->collectionName()))
    return pSub->removeContextData(pContext);
  // Holding the old default by smart pointer keeps it alive past its removal, so it can be
  // compared and handed on below. If the last data is removed there is no new default, and the
  // entity keeps its present values.
  const KaDbObjectContextDataPtr pBefore = pSub->getDefaultContextData();
  const KaResult res = pSub->removeContextData(pContext);
  const KaDbObjectContextDataPtr pAfter = pSub->getDefaultContextData();
  if (res == eOk && !pAfter.isNull() && pAfter.get() != pBefore.get())
    copyFromContextData(pObject, pAfter.get(), pBefore.get());
  if (res == eOk && pObject->database())
    return pManager->saveToExtensionDictionary(pObject);
  return res;
}

// eOk says only that the object has a manager: a null context, an absent collection and the
// sub-manager's own result are not reported. Nothing is saved to the extension dictionary here.
KaResult KaDbObjectContextPE::setDefaultContext(KaDbObject* pObject, const KaDbObjectContext* pContext) const
{
  KaDbObjectContextDataManager* pManager = managerOf(pObject);
  if (!pManager)
    return eNotImplementedYet;
  if (KaDbContextDataSubManager* pSub = pContext ? pManager->getSubManager(pContext->collectionName()) : nullptr)
    (void)pSub->setDefaultContext(pContext);
  return eOk;
}

KaDbObjectContextDataPtr KaDbObjectContextPE::getDefaultContextData(const KaDbObject* pObject,
                                                                    const KaString& collectionName) const
{
  const KaDbContextDataSubManager* pSub = subOf(pObject, collectionName);
  if (!pSub)
    return KaDbObjectContextDataPtr();
  KaDbObjectContextDataPtr pData = pSub->getDefaultContextData();
  // Without marked default data the first entry stands in, so a result is null only if the
  // collection is missing or empty, or that entry holds no data.
  if (pData.isNull() && !pSub->entries().empty())
    pData = pSub->entries().front().second;
  return pData;
}

KaDbObjectContextDataPtr KaDbObjectContextPE::getContextData(const KaDbObject* pObject,
                                                             const KaDbObjectContext* pContext) const
{
  const KaDbContextDataSubManager* pSub = pContext ? subOf(pObject, pContext->collectionName()) : nullptr;
  return pSub ? pSub->getContextData(pContext) : KaDbObjectContextDataPtr();
}

void KaDbObjectContextPE::removeAllContexts(KaDbObject* pObject, const KaString& collectionName) const
{
  KaDbContextDataSubManager* pSub = subOf(pObject, collectionName);
  if (!pSub)
    return;
  KaDbDatabase* pDb = pObject->database();
  const KaDbObjectContextPtr pCurrent =
      pDb && kadbAnnotationScaleAccess() ? KaDbObjectContext::cast(kadbCannoscale(pDb).get()) : KaDbObjectContextPtr();
  // The entity takes over the values of the current annotation scale before the data goes, since
  // afterwards there would be nothing to copy. If there is no current scale, or no data for it,
  // the entity keeps its values.
  if (KaDbObjectContextDataPtr pData = getContextData(pObject, pCurrent.get()); !pData.isNull())
    copyFromContextData(pObject, pData.get(), getDefaultContextData(pObject, collectionName).get());
  pSub->removeAllContextData(true);
}

void KaDbObjectContextPE::compose(KaDbObject* pObject) const
{
  // The layer is restored before the check for context data, so this also happens for an entity
  // that has none.
  if (KaDbEntityPtr pEntity = KaDbEntity::cast(pObject); !pEntity.isNull())
    KaDbEntityImpl::getImpl(pEntity.get())->restoreAnnotativeLayer(pObject, true);
  KaDbContextDataSubManager* pSub = subOf(pObject, KaString(KADB_ANNOTATIONSCALES_COLLECTION));
  if (!pSub || pSub->getDataCount() == 0)
    return;
  if (KaDbAnnotativeObjectPE* pX = KaDbAnnotativeObjectPE::of(pObject))
    (void)pX->setAnnotative(pObject, true);
  // The default data is passed in both roles, as the source and as the default.
  if (KaDbObjectContextDataPtr pDefault = pSub->getDefaultContextData(); !pDefault.isNull())
    copyFromContextData(pObject, pDefault.get(), pDefault.get());
}

// Valid means having a context; the object itself is not consulted.
bool KaDbObjectContextPE::isValidContextData(const KaDbObject*, const KaDbObjectContextData* pData) const
{
  return pData && !pData->context().isNull();
}
