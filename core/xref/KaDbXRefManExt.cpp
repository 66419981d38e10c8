/*
 * Makes the host records that mirror an external drawing's layers, linetypes and text styles,
 * makes the reference block itself, and keeps that block's list of nested references. Layers and
 * linetypes pass a name check and then share addDependent, while text styles take the same steps
 * on their own because of the empty name case. Each dependent record carries the id of its block,
 * by which KaDbXrefBind later finds the records to bind. The block must therefore already be a
 * reference in a database before dependents are made for it.
 */
#include "KaDbXRefManExt.h"

#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLinetypeTable.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbSymUtil.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaDbTextStyleTable.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbXrefBind.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"

namespace
{
constexpr KaResult kNotAnXref = static_cast<KaResult>(105);
constexpr KaResult kBadLayerName = static_cast<KaResult>(173);
constexpr KaResult kBadLinetypeName = static_cast<KaResult>(177);
constexpr KaResult kInvalidContext = static_cast<KaResult>(225);

// A null database counts as not tracing, so a block without one goes on to
// kaCreateXRefDependentRecord and is refused there with eNoDatabase.
bool isTraceMode(const KaDbDatabase* pDb)
{
  return pDb && pDb->getTRACEMODE() == 2;
}

// The record made for the block and added to the host table of the id the getter gives.
template <class Record>
KaSmartPtr<Record> addDependent(KaDbBlockTableRecord* pBlock, const KaString& name,
                                KaDbObjectId (KaDbDatabase::*tableId)() const)
{
  KaDbDatabase* pHost = pBlock->database();
  if (isTraceMode(pHost))
    return KaSmartPtr<Record>();
  // Going through mapClass creates whatever class is registered under the record's class name at
  // the time of the call.
  KaSmartPtr<Record> pRecord(
      kaCreateXRefDependentRecord(pBlock, name, KaDbXRefManExt::mapClass(Record::desc())).get());
  if (pRecord.isNull())
    throw KaError(eNotThatKindOfClass);
  // Opened only once the record exists, so a refused block throws before the table is touched.
  KaSmartPtr<KaDbSymbolTable> pTable = KaDbSymbolTable::cast((pHost->*tableId)().safeOpenObject(KaDb::kForWrite).get());
  pTable->add(pRecord.get());
  return pRecord;
}

// The mode is tested first, so under TRACEMODE 2 even an ordinary block gives 225 and not 105.
void refuseNestedListOperation(const KaDbBlockTableRecord* pBlock)
{
  if (isTraceMode(pBlock->database()))
    throw KaError(kInvalidContext);
  if (!KaDbBlockTableRecordImpl::getImpl(pBlock)->isXrefBlock())
    throw KaError(kNotAnXref);
}
} // namespace

KaSmartPtr<KaDbSymbolTableRecord> kaCreateXRefDependentRecord(KaDbBlockTableRecord* pBlock, const KaString& name,
                                                              KaRxClass* pClass)
{
  if (!pBlock)
    throw KaError(eNullObjectPointer);
  if (!KaDbBlockTableRecordImpl::getImpl(pBlock)->isXrefBlock())
    throw KaError(kNotAnXref);
  if (!pBlock->database())
    throw KaError(eNoDatabase);
  // A null class ends in the same eNotThatKindOfClass as a class whose objects are no symbol table
  // records.
  KaSmartPtr<KaDbSymbolTableRecord> pRecord = KaDbSymbolTableRecord::cast(pClass ? pClass->create().get() : nullptr);
  if (pRecord.isNull())
    throw KaError(eNotThatKindOfClass);
  // Block "X" and name "WALLS" give "X|WALLS"; the bind takes the part after the bar as the
  // drawing's own name.
  pRecord->setName(pBlock->getName() + L"|" + name);
  // The bind selects records by this id and not by the name's prefix.
  KaDbSymbolTableRecordImpl::setXrefBlockIdOf(pRecord.get(), pBlock->objectId());
  return pRecord;
}

KaSmartPtr<KaDbLayerTableRecord> KaDbXRefManExt::addNewXRefDependentLayer(KaDbBlockTableRecord* pBlock,
                                                                         const KaString& name)
{
  // Tested on the bare name and ahead of the trace mode check, so a reserved name throws in that
  // mode too.
  if (KaDbSymUtil::isLayerDefpointsName(name) || KaDbSymUtil::isLayerZeroName(name))
    throw KaError(kBadLayerName);
  return addDependent<KaDbLayerTableRecord>(pBlock, name, &KaDbDatabase::getLayerTableId);
}

KaSmartPtr<KaDbLinetypeTableRecord> KaDbXRefManExt::addNewXRefDependentLinetype(KaDbBlockTableRecord* pBlock,
                                                                               const KaString& name)
{
  if (KaDbSymUtil::isLinetypeContinuousName(name) || KaDbSymUtil::isLinetypeByBlockName(name) ||
      KaDbSymUtil::isLinetypeByLayerName(name))
    throw KaError(kBadLinetypeName);
  return addDependent<KaDbLinetypeTableRecord>(pBlock, name, &KaDbDatabase::getLinetypeTableId);
}

KaSmartPtr<KaDbTextStyleTableRecord> KaDbXRefManExt::addNewXRefDependentTextStyle(KaDbBlockTableRecord* pBlock,
                                                                                 const KaString& name)
{
  KaDbDatabase* pHost = pBlock->database();
  if (isTraceMode(pHost))
    return KaSmartPtr<KaDbTextStyleTableRecord>();
  // "REF" only fills in for an empty name until the full name is set below.
  KaSmartPtr<KaDbTextStyleTableRecord> pStyle(
      kaCreateXRefDependentRecord(pBlock, name.isEmpty() ? KaString(L"REF") : name,
                                  mapClass(KaDbTextStyleTableRecord::desc()))
          .get());
  if (pStyle.isNull())
    throw KaError(eNotThatKindOfClass);
  if (name.isEmpty())
  {
    // Replaces the whole name, block prefix included, so only the block id set at creation still
    // ties the style to its reference. It must happen before the add, so that the table receives
    // the style under its final name.
    pStyle->setName(KaString(L"SHAPE|REF"));
    pStyle->setIsShapeFile(true);
  }
  KaDbTextStyleTablePtr pTable =
      KaDbTextStyleTable::cast(pHost->getTextStyleTableId().safeOpenObject(KaDb::kForWrite).get());
  pTable->add(pStyle.get());
  return pStyle;
}

KaDbBlockTableRecordPtr KaDbXRefManExt::addNewXRefDefBlock(KaDbDatabase* pHost, const KaString& path,
                                                           const KaString& name, bool overlaid,
                                                           const KaString& password, const KaDbHandle& handle)
{
  if (!pHost)
    throw KaError(eNoDatabase);
  if (isTraceMode(pHost))
    return KaDbBlockTableRecordPtr();
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
  pBlock->setPathName(path);
  pBlock->setName(name);
  KaDbBlockTableRecordImpl::getImpl(pBlock.get())->setFlag(KaDbBlockTableRecordImpl::kXref, true);
  pBlock->setIsFromOverlayReference(overlaid);
  // Runs before the lookup below, so the password is cached even when an existing block is
  // returned.
  if (KaDbHostAppServices* pServices = pHost->appServices(); pServices && !password.isEmpty())
    if (KaPwdCachePtr pCache = pServices->getPasswordCache(); !pCache.isNull())
      pCache->add(password);
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pHost->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
  const KaDbObjectId existingId = pTable->getAt(name);
  KaDbBlockTableRecordPtr pExisting =
      existingId.isNull() ? KaDbBlockTableRecordPtr()
                          : KaDbBlockTableRecord::cast(existingId.safeOpenObject(KaDb::kForWrite).get());
  // An ordinary block of the same name does not count as existing here and falls through to the
  // add.
  if (!pExisting.isNull() && pExisting->xrefStatus() != KaDbBlockTableRecord::kXrfNotAnXref)
  {
    // The new block is dropped, and with it the path and overlay setting passed in.
    if (pExisting->xrefStatus() == KaDbBlockTableRecord::kXrfResolved)
      return pExisting;
    // This way out skips the add below, and a handle passed in is not used.
    pExisting->handOverTo(pBlock.get());
    return pBlock;
  }
  // A requested handle has to be given as the block enters the database, so this precedes the
  // table's add.
  if (!handle.isNull())
    pHost->addKaDbObject(pBlock.get(), pTable->objectId(), handle);
  pTable->add(pBlock.get());
  return pBlock;
}

// The id is stored unchecked: null ids and duplicates are accepted, and getNestedXRefIds filters
// out the null ones.
KaResult KaDbXRefManExt::addNestedXRefId(KaDbBlockTableRecord* pBlock, const KaDbObjectId& nestedId)
{
  refuseNestedListOperation(pBlock);
  pBlock->assertWriteEnabled();
  KaDbBlockTableRecordImpl::getImpl(pBlock)->m_nestedXrefs.push_back(nestedId);
  return eOk;
}

// Appends to what the array already holds; ids whose objects were erased after being listed are
// left out.
void KaDbXRefManExt::getNestedXRefIds(KaDbBlockTableRecord* pBlock, KaDbObjectIdArray& ids)
{
  refuseNestedListOperation(pBlock);
  for (const KaDbObjectId& id : KaDbBlockTableRecordImpl::getImpl(pBlock)->m_nestedXrefs)
    if (!id.isNull() && !id.isErased())
      ids.append(id);
}

KaDbObjectId KaDbXRefManExt::getSymbolTableRecordXrefBlockId(const KaDbSymbolTableRecord* pRecord)
{
  if (isTraceMode(pRecord->database()))
    return KaDbObjectId::kNull;
  return KaDbSymbolTableRecordImpl::xRefBlockId(pRecord);
}

// Null for a null class or when there is no class dictionary, which kaCreateXRefDependentRecord
// turns into an error.
KaRxClass* KaDbXRefManExt::mapClass(const KaRxClass* pClass)
{
  if (!pClass)
    return nullptr;
  KaRxDictionary* pClasses = karxClassDictionary();
  return pClasses ? static_cast<KaRxClass*>(pClasses->getAt(pClass->name()).get()) : nullptr;
}

// A KaError raised inside the bind's transaction aborts it and comes back as the result code.
KaResult KaDbXRefManExt::bindRecords(const KaDbObjectIdArray& recordIds, KaDbDatabase* pHost)
{
  return KaDbXrefBind::bindRecords(recordIds, pHost);
}
