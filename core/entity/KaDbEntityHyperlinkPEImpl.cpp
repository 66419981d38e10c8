/*
 * Reads and writes the hyperlinks of an entity or block table record as extended data under one
 * application name. The single-object calls first pass through a check of the object's class, then
 * reading turns the extended data chain into a collection, and writing turns a collection back
 * into a chain. Counts and presence tests are built on the reading call, and the path overloads
 * repeat the work for each id, so no state is kept between calls.
 */
#include "KaDbEntityHyperlinkPEImpl.h"

#include "KaDbDatabase.h"
#include "KaDbHyperlinkCollection.h"
#include "KaDbObject.h"
#include "KaDbRegAppTableRecord.h"
#include "KaDbSymbolTable.h"
#include "KaError.h"
#include "KaViVezaClassTable.h"

#include <memory>

namespace
{
const wchar_t* const kApp = L"PE_URL";

// The object as a drawing object of an entity or block class.
const KaDbObject* objectOf(const KaRxObject* pObject)
{
  if (!pObject)
    throw KaError(eNullObjectPointer);
  KaRxClass* pEntity = KaViVezaClassTable::desc(L"KaDbEntity");
  if (!pObject->isKindOf(pEntity) && !pObject->isKindOf(KaViVezaClassTable::desc(L"KaDbBlockTableRecord")))
    throw KaError_NotThatKindOfClass(pObject->isA(), pEntity);
  // The class check above goes by runtime class descriptors, so the C++ type is tested separately
  // before the pointer is used.
  const auto* pDbObject = dynamic_cast<const KaDbObject*>(pObject);
  if (!pDbObject)
    throw KaError_NotThatKindOfClass(pObject->isA(), KaDbObject::desc());
  return pDbObject;
}
} // namespace

KaDbHyperlinkCollection* KaDbEntityHyperlinkPEImpl::getHyperlinkCollection(const KaRxObject* pObject, bool oneOnly,
                                                                           bool /*ignoreBlockDefinition*/) const
{
  const KaDbObject* pDbObject = objectOf(pObject);
  pDbObject->assertReadEnabled();
  // Held by a unique_ptr so that an exception while reading frees it; release() then hands it to
  // the caller.
  auto pCollection = std::make_unique<KaDbHyperlinkCollection>();
  getHyperlinks(pDbObject, pCollection.get(), oneOnly);
  return pCollection.release();
}

void KaDbEntityHyperlinkPEImpl::getHyperlinks(const KaDbObject* pObject, KaDbHyperlinkCollection* pCollection,
                                              bool oneOnly) const
{
  KaResBufPtr pChain = pObject->xData(kApp);
  if (!pChain.isNull())
    pCollection->appendFromXData(pChain.get(), oneOnly);
}

void KaDbEntityHyperlinkPEImpl::setHyperlinkCollection(KaRxObject* pObject, const KaDbHyperlinkCollection* pCollection) const
{
  auto* pDbObject = const_cast<KaDbObject*>(objectOf(pObject));
  pDbObject->assertWriteEnabled(true, true);
  // Extended data needs its application name registered in the drawing; an object outside a
  // database has no table to register in.
  if (KaDbDatabase* pDb = pDbObject->database())
  {
    // Opened for read and upgraded only when the name is missing, so repeated calls leave the
    // table unmodified.
    KaSmartPtr<KaDbSymbolTable> pTable = KaDbSymbolTable::cast(pDb->getRegAppTableId().openObject(KaDb::kForRead).get());
    if (!pTable.isNull() && !pTable->has(kApp))
    {
      KaDbRegAppTableRecordPtr pRecord = KaDbRegAppTableRecord::createObject();
      pRecord->setName(KaString(kApp));
      pTable->upgradeOpen();
      pTable->add(pRecord.get());
    }
  }
  // Stands in for a null collection, which therefore acts like an empty one.
  const KaDbHyperlinkCollection empty;
  pDbObject->setXData((pCollection ? pCollection : &empty)->toXData().get());
}

int KaDbEntityHyperlinkPEImpl::getHyperlinkCount(const KaRxObject* pObject) const
{
  std::unique_ptr<KaDbHyperlinkCollection> pCollection(getHyperlinkCollection(pObject, false, true));
  return pCollection->count();
}

bool KaDbEntityHyperlinkPEImpl::hasHyperlink(const KaRxObject* pObject) const
{
  std::unique_ptr<KaDbHyperlinkCollection> pCollection(getHyperlinkCollection(pObject, true, true));
  return pCollection->count() > 0;
}

KaDbHyperlinkCollection* KaDbEntityHyperlinkPEImpl::getHyperlinkCollection(const KaDbObjectIdArray& path, bool oneOnly,
                                                                           bool /*ignoreBlockDefinition*/) const
{
  auto pCollection = std::make_unique<KaDbHyperlinkCollection>();
  // Objects here go straight to getHyperlinks, without the class check of objectOf.
  for (const KaDbObjectId& id : path)
  {
    const KaDbObjectPtr pObject = id.safeOpenObject(KaDb::kForRead);
    getHyperlinks(pObject.get(), pCollection.get(), oneOnly);
    if (oneOnly && pCollection->count() > 0)
      break;
  }
  return pCollection.release();
}

int KaDbEntityHyperlinkPEImpl::getHyperlinkCount(const KaDbObjectIdArray& path) const
{
  int total = 0;
  // Objects with 2, 0 and 1 hyperlinks give 3; an id repeated in the path is counted again, and an
  // empty path gives 0.
  for (const KaDbObjectId& id : path)
    total += getHyperlinkCount(id.safeOpenObject(KaDb::kForRead).get());
  return total;
}

bool KaDbEntityHyperlinkPEImpl::hasHyperlink(const KaDbObjectIdArray& path) const
{
  // Ids after the first hit are not opened, so an open error among them does not surface.
  for (const KaDbObjectId& id : path)
    if (hasHyperlink(id.safeOpenObject(KaDb::kForRead).get()))
      return true;
  return false;
}
