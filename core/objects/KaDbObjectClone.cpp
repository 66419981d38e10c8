#include "KaDbObject.h"
#include "KaDbSymbolTableAccess.h"
#include "KaDbDatabase.h"
#include "KaDbDeepCloneFiler.h"
#include "KaDbDictionary.h"
#include "KaDbIdMapping.h"
#include "KaDbWblockCloneFiler.h"
#include "KaError_InvalidOwnerObject.h"
#include "KaDbObjectOverrule.h"
#include "KaDbPropertiesOverrule.h"
#include "KaDbDwgFiler.h"
#include "KaError_WithId.h"
#include "KaDbObjectInternal.h"
#include "KaDbMergedEntryKey.h"
#include "KaCopyFilerBase.h"
#include "KaDbDatabaseFiling.h"
#include "KaProxyClass.h"
#include "KaProxyStuff.h"

using KaDbObjectInternal::classNameOf;

KaResult KaDbObject::getClassID(KaString* pClassId) const
{
  if (auto* pOverrule = KaDbPropertiesOverrule::first(this))
    return pOverrule->getClassID(this, pClassId);
  return subGetClassID(pClassId);
}

KaResult KaDbObject::subGetClassID(KaString*) const
{
  return eNotImplementedYet;
}

KaSmartPtr<KaDbObject> KaDbObject::deepClone(KaDbIdMapping& mapping, KaDbObject* pOwner, bool isPrimary) const
{
  if (KaDbObjectOverrule* pOverrule = KaDbObjectImpl::objectOverrule(this))
    return pOverrule->deepClone(this, mapping, pOwner, isPrimary);
  return subDeepClone(mapping, pOwner, isPrimary);
}

KaSmartPtr<KaDbObject> KaDbObject::wblockClone(KaDbIdMapping& mapping, KaDbObject* pOwner, bool isPrimary) const
{
  if (KaDbObjectOverrule* pOverrule = KaDbObjectImpl::objectOverrule(this))
    return pOverrule->wblockClone(this, mapping, pOwner, isPrimary);
  return subWblockClone(mapping, pOwner, isPrimary);
}

namespace
{
bool isDatabaseObject(const KaDbObject* pObject)
{
  const KaDbDatabase* pDb = KaDbObjectImpl::getImpl(pObject)->database();
  return pDb && static_cast<const KaDbObject*>(pDb) == pObject;
}

// A pair as a new key starts: no value and no flag set.
KaDbIdPair blankPair(const KaDbObjectId& key)
{
  return KaDbIdPair(key, KaDbObjectId(), false, false, false);
}

// Mapped to a copy, or to anything at all: the object is not copied again.
bool isMappedAlready(const KaDbIdMapping& mapping, const KaDbObjectId& key)
{
  KaDbIdPair pair = blankPair(key);
  return mapping.compute(pair) && (pair.isCloned() || !pair.value().isNull());
}

// A new, empty object of the source's class to copy into (a proxy's is the proxy class).
KaDbObjectPtr newObjectLike(const KaDbObject* pSource)
{
  KaRxClass* pClass = pSource->isA();
  KaDbObjectPtr pClone = pClass ? KaDbObject::cast(pClass->create().get()) : KaDbObjectPtr();
  if (pClone.isNull())
    throw KaError_WithId(eWrongObjectType, KaDbObjectImpl::getImpl(pSource)->m_id, classNameOf(pSource));
  return pClone;
}

// The copy a clone filer carries: the source written (before the copy joins the drawing, so a source
// that cannot be written leaves no orphan), the copy added and read back, then hooked under its owner.
KaDbObjectPtr copyThrough(const KaDbObject* pSource, KaDbDwgFiler* pFiler, KaDbDatabase* pDest, bool isPrimary,
                          KaDbObject* pOwner)
{
  pSource->dwgOut(pFiler);
  KaDbObjectPtr pClone = newObjectLike(pSource);
  pDest->addKaDbObject(pClone.get());
  pFiler->seek(0, KaDb::kSeekFromStart);
  pClone->dwgIn(pFiler);
  KaDbObject::setOwnerToPrimaryClone(isPrimary, pClone.get(), pOwner);
  return pClone;
}

// The class record a proxy stands for, as its own drawing lists it; refused when the list lacks it (the
// copy could not say what it is).
const KaRxClass* proxiedClass(const KaDbObject* pSource, const KaProxyStuff* pData)
{
  if (const KaRxClass* pClass = pData->originalClass())
    return pClass;
  KaDbDatabase* pDb = KaDbObjectImpl::getImpl(pSource)->database();
  const KaRxClass* pClass = pDb ? KaDbDatabaseFiling(pDb).classOfNumber(pData->originalClassNumber()) : nullptr;
  if (!pClass || pClass->name().isEmpty())
    throw KaError_WithId(eInvalidInput, KaDbObjectImpl::getImpl(pSource)->m_id, classNameOf(pSource),
                         KaString().format(L"the class %d the proxy stands for is not in its drawing's class list",
                                           pData->originalClassNumber()));
  return pClass;
}

// A copy of a proxy in another drawing stands for the same class under that drawing's number for it;
// a drawing that lacks the class gets a record of its own.
void adoptProxiedClass(KaDbObject* pClone, const KaRxClass* pClass, KaDbDatabase* pDest)
{
  KaProxyStuff* pData = KaProxyStuff::of(pClone);
  if (!pData)
    return;
  KaDbDatabaseFiling dest(pDest);
  int number = dest.classNumberOf(pClass->name());
  if (number < 0)
  {
    KaSmartPtr<KaProxyClass> pRecord(static_cast<KaProxyClass*>(new KaProxyClass), kKaRxObjAttach);
    pRecord->copyFrom(pClass);
    if (const auto* pProxy = dynamic_cast<const KaProxyClass*>(pClass))
    {
      pRecord->setAnEntity(pProxy->isAnEntity());
      pRecord->setWasAProxy(pProxy->wasAProxy());
    }
    kaDbAppendClass(pDest, pRecord.get(), false);
    number = dest.classNumberOf(pClass->name());
  }
  pData->setOriginalClassNumber(number);
  pData->setOriginalClass(KaDbDatabaseFiling(pDest).classOfNumber(number));
}

// The clone's pair: its value, cloned, primary as asked; the owner flag stays as the mapping had it.
void recordClone(KaDbIdMapping& mapping, const KaDbObjectId& key, const KaDbObjectId& clone, bool isPrimary)
{
  KaDbIdPair pair = blankPair(key);
  mapping.compute(pair);
  pair.setValue(clone);
  pair.setIsCloned(true);
  pair.setIsPrimary(isPrimary);
  mapping.assign(pair);
}

// True when the object is owned by its own database's paper-space block. A database without a block
// table has no paper space.
bool isOwnedByPaperSpace(const KaDbObject* pObject)
{
  KaDbDatabase* pDb = KaDbObjectImpl::getImpl(pObject)->database();
  if (!pDb || pDb->getBlockTableId().isNull())
    return false;
  const KaDbObjectId owner = pObject->ownerId();
  return !owner.isNull() && owner == pDb->getPaperSpaceId();
}

// The name of the symbol-table record with the id (erased records included); empty for anything else.
KaString symbolNameOf(const KaDbObjectId& id)
{
  if (id.isNull())
    return KaString();
  // Without the tables installed there are no records to name.
  const KaDbSymbolTableAccess* pTables = kadbSymbolTableAccess();
  return pTables ? pTables->recordName(id) : KaString();
}

// The source object's key in its own owner, when that owner is a dictionary that holds it.
bool sourceEntryName(const KaDbObjectId& sourceId, KaDbObjectId& sourceOwnerId, KaString& name)
{
  KaDbObjectPtr pSource = sourceId.isNull() ? KaDbObjectPtr() : sourceId.openObject(KaDb::kForRead, true);
  if (pSource.isNull())
    return false;
  sourceOwnerId = pSource->ownerId();
  KaDbObjectPtr pOwner = sourceOwnerId.isNull() ? KaDbObjectPtr() : sourceOwnerId.openObject(KaDb::kForRead, true);
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pOwner.get());
  if (pDict.isNull())
    return false;
  KaDbDictionaryIteratorPtr pIter = pDict->newIterator(KaRx::kDictCollated);
  if (pIter.isNull() || !pIter->setPosition(sourceId))
    return false;
  name = pIter->name();
  return true;
}

bool isAnonymousKey(const KaString& key)
{
  return key.getLength() >= 2 && key[0] == L'*' && (key[1] == L'A' || key[1] == L'a');
}
} // namespace

KaSmartPtr<KaDbObject> KaDbObject::subDeepClone(KaDbIdMapping& mapping, KaDbObject* pOwner, bool isPrimary) const
{
  assertReadEnabled();
  // The database object itself is never copied.
  if (isDatabaseObject(this))
    return KaDbObjectPtr();
  const KaDbObjectId key = m_pImpl->m_id;
  if (isMappedAlready(mapping, key))
    return KaDbObjectPtr();
  KaDbDatabase* pDest = mapping.destDb();
  if (!pDest)
    throw KaError(eNoDatabase);
  if (m_pImpl->database() != pDest)
    throw KaError(eWrongDatabase);
  // A copy that only took the database's pointer has no id to map.
  if (key.isNull())
    throw KaError(eNotInDatabase);
  KaDbDeepCloneFilerPtr pFiler = KaDbDeepCloneFiler::createObject(&mapping);
  KaDbObjectPtr pClone = copyThrough(this, pFiler.get(), pDest, isPrimary, pOwner);
  // The same drawing: the class number came through the filer, the record it was made for follows.
  if (const KaProxyStuff* pData = KaProxyStuff::of(this))
    if (KaProxyStuff* pCloneData = KaProxyStuff::of(pClone.get()))
      pCloneData->setOriginalClass(pData->originalClass());
  recordClone(mapping, key, pClone->objectId(), isPrimary);
  pClone->setKaDbObjectIdsInFlux();
  pFiler->defaultProcessReferences();
  return pClone;
}

KaSmartPtr<KaDbObject> KaDbObject::subWblockClone(KaDbIdMapping& mapping, KaDbObject* pOwner, bool isPrimary) const
{
  assertReadEnabled();
  if (isDatabaseObject(this))
    return KaDbObjectPtr();
  KaDbDatabase* pDest = mapping.destDb();
  if (!pDest)
    throw KaError(eNoDatabase);
  if (pOwner && pOwner->database() != pDest)
    throw KaError_InvalidOwnerObject(eWrongDatabase);
  const KaDb::DeepCloneType context = mapping.deepCloneContext();
  if (context == KaDb::kDcXrefBind && isOwnedByPaperSpace(this))
    return KaDbObjectPtr();
  const KaDbObjectId key = m_pImpl->m_id;
  if (key.isNull())
    throw KaError(eNotInDatabase);
  if (isMappedAlready(mapping, key))
    return KaDbObjectPtr();
  // An insert that moves takes the object itself: it must have been let go by any other drawing first.
  const bool moves = context == KaDb::kDcInsert;
  if (moves && m_pImpl->database() && m_pImpl->database() != pDest)
    throw KaError(eWrongDatabase);
  // A proxy that cannot say what it stands for is refused before anything changes.
  const KaProxyStuff* pProxyData = KaProxyStuff::of(this);
  const KaRxClass* pProxied = pProxyData ? proxiedClass(this, pProxyData) : nullptr;
  // A primary copy without an owner is placed by its caller (an insert that transforms what it copies).
  if (isPrimary && pOwner)
  {
    // The source owner maps to the new owner, so the copy's owner reads back as the new one.
    const KaDbObjectId sourceOwner = ownerId();
    if (pOwner->objectId().isNull())
      throw KaError_InvalidOwnerObject();
    KaDbIdPair ownerPair = blankPair(sourceOwner);
    if (!sourceOwner.isNull() && !(mapping.compute(ownerPair) && !ownerPair.value().isNull()))
    {
      ownerPair.setValue(pOwner->objectId());
      mapping.assign(ownerPair);
    }
  }
  KaDbWblockCloneFilerPtr pFiler = KaDbWblockCloneFiler::createObject(&mapping);
  KaDbObjectPtr pClone;
  if (moves)
  {
    KaDbObject* pSelf = const_cast<KaDbObject*>(this);
    if (!isWriteEnabled())
      pSelf->upgradeOpen();
    dwgOut(pFiler.get());
    pDest->addKaDbObject(pSelf);
    pFiler->seek(0, KaDb::kSeekFromStart);
    pSelf->dwgIn(pFiler.get());
    setOwnerToPrimaryClone(isPrimary, pSelf, pOwner);
    pClone = pSelf;
  }
  else
    pClone = copyThrough(this, pFiler.get(), pDest, isPrimary, pOwner);
  if (pProxied && !moves)
    adoptProxiedClass(pClone.get(), pProxied, pDest);
  pClone->setKaDbObjectIdsInFlux();
  recordClone(mapping, key, pClone->objectId(), isPrimary);
  pFiler->defaultProcessReferences();
  if (key.isErased())
  {
    if (!moves)
      pClone->erase(true);
    mapping.del(key);
    return KaDbObjectPtr();
  }
  return pClone;
}

void KaDbObject::setOwnerToPrimaryClone(bool isPrimary, KaDbObject* pClone, const KaDbObject* pOwner)
{
  if (!isPrimary || !pClone)
    return;
  KaDbObjectId owner = pOwner ? KaDbObjectImpl::getImpl(pOwner)->m_id : KaDbObjectId();
  if (owner.isNull())
  {
    KaDbDatabase* pDb = pClone->database();
    if (!pDb)
      throw KaError(eNoDatabase);
    owner = pDb->objectId();
  }
  pClone->setOwnerId(owner);
}

void KaDbObject::appendToOwner(KaDbIdPair& pair, KaDbObject* pOwner, KaDbIdMapping& mapping)
{
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pOwner);
  if (pDict.isNull())
    throw KaError_InvalidOwnerObject();
  const KaDbObjectId previousOwner = ownerId();
  const KaDbObjectId dictId = pDict->objectId();
  removePersistentReactor(previousOwner);
  if (pDict->has(objectId()))
  {
    // Already an entry: it must go on hearing of its own erasure through the dictionary.
    addPersistentReactor(dictId);
    return;
  }
  KaString key(L"*A");
  KaDbObjectId existing;
  KaDbObjectId sourceOwner;
  KaString name;
  if (sourceEntryName(pair.key(), sourceOwner, name) && !isAnonymousKey(name))
  {
    key = name;
    const KaDbObjectId xrefBlock = mapping.insertingXrefBlockId();
    KaDbIdPair ownerPair = blankPair(sourceOwner);
    const bool ownerCloned = mapping.compute(ownerPair) && ownerPair.isCloned();
    if (!xrefBlock.isNull() && !ownerCloned)
      key = kadbMergedEntryKey(symbolNameOf(xrefBlock), name, mapping.deepCloneContext(), pDict.get());
    existing = pDict->getAt(key);
  }
  if (existing.isNull())
  {
    pDict->setAt(key, this);
    if (pDict->isKaDbObjectIdsInFlux())
      setOwnerId(previousOwner);
    return;
  }
  pair.setValue(existing);
  if (mapping.duplicateRecordCloning() == KaDb::kDrcReplace)
  {
    swapIdWith(existing, false, false);
    addPersistentReactor(dictId);
  }
  else
  {
    KaDbDatabase* pDest = mapping.destDb();
    if (!pDest)
      throw KaError(eNoDatabase);
    setOwnerId(pDest->objectId());
    pair.setIsCloned(false);
  }
  mapping.assign(pair);
}

namespace
{
// Copies the source's state into the destination, which keeps its identity and persistent reactors.
void copyState(KaDbObject* pDest, const KaDbObject* pSource)
{
  if (!pSource)
    throw KaError(eNullObjectPointer);
  KaDbObjectImpl* pDestImpl = KaDbObjectImpl::getImpl(pDest);
  KaDbObjectImpl* pSourceImpl = KaDbObjectImpl::getImpl(pSource);
  if (KaDbDatabase* pSourceDb = pSourceImpl->database())
  {
    if (!pDestImpl->database())
      pDestImpl->setDatabase(pSourceDb);
    else if (pDestImpl->database() != pSourceDb)
      throw KaError(eWrongDatabase);
  }
  KaSmartPtr<KaDbDwgFiler> pFiler = kadbCreateCopyFiler(pDestImpl->database());
  const KaDbObjectIdArray reactors = pDestImpl->persistentReactors();
  try
  {
    if (pSource->isA() == pDest->isA())
    {
      pSource->dwgOut(pFiler.get());
      pFiler->seek(0, KaDb::kSeekFromStart);
      pDest->dwgIn(pFiler.get());
    }
    else
    {
      pSource->dwgOutFields(pFiler.get());
      pFiler->seek(0, KaDb::kSeekFromStart);
      pDest->dwgInFields(pFiler.get());
      if (KaResBufPtr pXData = pSource->xData(nullptr); !pXData.isNull())
        pDest->setXData(pXData.get());
    }
  }
  catch (...)
  {
    pDestImpl->setPersistentReactors(reactors);
    throw;
  }
  pDestImpl->setPersistentReactors(reactors);
  pSourceImpl->fire_copied(const_cast<KaDbObject*>(pSource), pDest);
}
} // namespace

void KaDbObject::copyFrom(const KaRxObject* pSource)
{
  if (!pSource)
    throw KaError(eNullObjectPointer);
  const KaDbObject* pObject = dynamic_cast<const KaDbObject*>(pSource);
  if (!pObject || pSource->isA() != isA())
    throw KaError(eWrongObjectType);
  copyState(this, pObject);
}

void KaDbObject::copyMeFrom(const KaDbObject* pSource)
{
  if (!pSource)
    throw KaError(eNullObjectPointer);
  if (!pSource->isKindOf(isA()))
    throw KaError(eWrongObjectType);
  copyState(this, pSource);
}
