/*
 * Files an object's common data through a filer and reads it back: owner, persistent reactors,
 * extension dictionary, then extended data. dwgOut and dwgIn run the field methods first and then
 * handle the extended data, and the filer's type decides the form of each part. Writer and reader
 * branch on the same type and version tests, so a change to one needs the matching change in the
 * other. Extended data names layers and objects by handle, so for purge and write-block copies
 * those are also reported to the filer as references.
 */
#include "KaDbObject.h"
#include "KaDbDwgFiler.h"
#include "KaXData.h"
#include "KaResBufFiling.h"
#include "KaDbStubExt.h"
#include "KaDbDatabase.h"
#include "KaDbXDataLayer.h"
#include "KaDbXDataRegApp.h"
#include "KaDxfCode.h"
#include "KaRxClass.h"

namespace
{
// Compares class names up the parent chain, so a class derived from the viewport counts too.
bool isViewport(const KaDbObject* pObject)
{
  for (const KaRxClass* pClass = pObject->isA(); pClass; pClass = pClass->myParent())
    if (pClass->name() == KaString(L"KaDbViewport"))
      return true;
  return false;
}

// The records extended data refers to, as references of the filer: for purge every object a 1003 or 1005
// handle names (a viewport's own ACAD data left out); for a write-block copy every application's record and
// every layer named.
void addXDataReferences(const KaDbObject* pObject, KaXData& xdata, KaDbDwgFiler* pFiler, bool purge)
{
  // An object not yet in a database resolves its names and handles in the filer's database; with
  // neither there is nothing to look them up in.
  KaDbDatabase* pDb = pObject->database();
  if (!pDb)
    pDb = pFiler->database();
  if (!pDb)
    return;
  const bool viewport = purge && isViewport(pObject);
  KaUInt32 pos = xdata.firstItemPos();
  KaXData::Item item;
  while (xdata.nextItem(pos, item))
  {
    const KaString app = item.getAppName();
    if (viewport && app.iCompare(L"ACAD") == 0)
      continue;
    if (!purge)
    {
      const KaDbObjectId appId = KaDbXDataRegApp::getRegAppId(app, pDb);
      if (!appId.isNull())
        pFiler->addReference(appId, KaDb::kHardPointerRef);
    }
    auto pIter = item.getReadIterator(true);
    while (!pIter->atEndOfApp())
    {
      // A group code of no known type ends this application's data only; the outer loop goes on
      // with the next application.
      const int code = pIter->curRestype();
      if (KaDxfCode::_getType(code) == KaDxfCode::kNone)
        break;
      if (code == 1003 || (purge && code == 1005))
      {
        const KaDbHandle handle = pIter->getHandle();
        // A layer counts by its name: an erased one is named no more.
        const bool named = purge || code != 1003 || !KaDbXDataLayer::layerName(pDb, handle).isEmpty();
        // A null handle, or one the database does not find, gives a null id and adds no reference.
        const KaDbObjectId id = handle.isNull() || !named ? KaDbObjectId() : pDb->getKaDbObjectId(handle, false);
        if (!id.isNull())
          pFiler->addReference(id, KaDb::kHardPointerRef);
      }
      pIter->next();
    }
  }
}
} // namespace

void KaDbObject::dwgOut(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  dwgOutFields(pFiler);
  KaDbObjectImpl* pImpl = m_pImpl;
  const int type = pFiler->filerType();
  switch (type)
  {
  case KaDb::kIdXlateFiler:
    break;
  case KaDb::kIdFiler:
    // The chain form names applications by their record ids, so that their records are seen as references.
    if (pImpl->xDataRecord() && !pImpl->xDataRecord()->empty())
    {
      KaDbDatabase* pDb = pImpl->database();
      if (!pDb)
        pDb = pFiler->database();
      for (KaResBufPtr pRb = pImpl->xData(nullptr, true); !pRb.isNull(); pRb = pRb->next())
      {
        // Each 1001 group, an application name, goes out as a 5006 group holding the record's id;
        // other groups pass unchanged. The -1 group written after the loop ends the chain even
        // when there is no extended data, because dwgIn reads until it meets it.
        if (pRb->restype() != 1001)
          writeResBuf(pFiler, pRb.get());
        else
          writeResBuf(pFiler, KaResBuf::newRb(5006, KaDbXDataRegApp::getRegAppId(pRb->getString(), pDb)).get());
      }
    }
    writeResBuf(pFiler, KaResBuf::newRb(-1, KaDbObjectId()).get());
    break;
  case KaDb::kPurgeFiler:
    pImpl->dwgOutXData(pFiler);
    if (pImpl->xDataRecord() && !pImpl->xDataRecord()->empty())
      addXDataReferences(this, *pImpl->xDataRecord(), pFiler, true);
    break;
  case KaDb::kWblockCloneFiler:
    if (pImpl->xDataRecord() && !pImpl->xDataRecord()->empty() && pFiler->usesReferences())
      addXDataReferences(this, *pImpl->xDataRecord(), pFiler, false);
    pImpl->dwgOutXData(pFiler);
    break;
  default:
    if (type > 9)
      break;
    pImpl->dwgOutXData(pFiler);
  }
}

void KaDbObject::dwgIn(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  dwgInFields(pFiler);
  KaDbObjectImpl* pImpl = m_pImpl;
  const int type = pFiler->filerType();
  if (type == KaDb::kIdXlateFiler || type > 9)
    return;
  if (type == KaDb::kIdFiler)
  {
    // Read whole first: a chain that breaks off leaves the extended data as it was.
    KaResBufPtr pHead, pTail;
    for (KaResBufPtr pRb = readResBuf(pFiler); pRb->restype() != -1; pRb = readResBuf(pFiler))
    {
      // Only 5006 and 1000 to 1071 may appear before the terminator: 1070 is linked into the
      // chain, while 330 throws before the object's extended data is touched.
      const int code = pRb->restype();
      if (code != 5006 && (code < 1000 || code > 1071))
        throw KaError(eInvalidResBuf, KaString().format(L"extended data chain: group %d", code));
      if (pTail.isNull())
        pHead = pRb;
      else
        pTail->setNext(pRb.get());
      pTail = pRb;
    }
    // The old record goes first, so a chain holding only the terminator leaves the object without
    // extended data.
    pImpl->setXDataRecord(nullptr);
    if (!pHead.isNull())
      pImpl->setXData(pHead.get(), true, 0xFFFF, true, false);
    return;
  }
  pImpl->dwgInXData(pFiler);
}

void KaDbObject::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  const KaDbObjectImpl* pImpl = m_pImpl;
  KaDbStub* pStub = pImpl->m_id;
  const KaDbObjectId owner = pStub ? KaDbObjectId(pStub->owner()) : KaDbObjectId();
  const KaDb::FilerType type = pFiler->filerType();
  switch (type)
  {
  case KaDb::kUndoFiler:
  {
    // Bit 1 holds the erased state and bit 2 the undo-append flag, so an erased object with that
    // flag set writes 3.
    KaUInt8 flags = 0;
    if (pStub && pStub->isSet(kStubErased))
      flags |= 1;
    if (pImpl->isFlagSet(kObjUndoAppend))
      flags |= 2;
    pFiler->wrUInt8(flags);
    pFiler->wrSoftPointerId(owner);
    break;
  }
  case KaDb::kWblockCloneFiler:
    pFiler->wrHardPointerId(owner);
    break;
  // No owner is filed for a copy, and the reader skips it too, so the destination keeps the owner
  // it has.
  case KaDb::kCopyFiler:
    break;
  default:
    pFiler->wrSoftPointerId(owner);
  }
  const KaDbObjectIdArray& reactors = pImpl->persistentReactors();
  if (type == KaDb::kFileFiler)
  {
    // Erased reactors are left out of a file, so the count is of the ids written: five reactors
    // with two erased give 3.
    KaInt32 n = 0;
    for (const KaDbObjectId& id : reactors)
      if (!id.isErased())
      {
        pFiler->wrSoftPointerId(id);
        ++n;
      }
    pFiler->wrInt32(n);
  }
  else
  {
    pFiler->wrInt32(static_cast<KaInt32>(reactors.size()));
    for (const KaDbObjectId& id : reactors)
      pFiler->wrSoftPointerId(id);
  }
  const KaDbObjectId xdict = pStub ? KaDbObjectId(pImpl->xDictionaryStub()) : KaDbObjectId();
  const int ver = pFiler->dwgVersion();
  if (ver <= KaDb::kDHL_2000)
    pFiler->wrHardOwnershipId(xdict);
  else
  {
    // Above kDHL_2000 a flag comes first, and true means that no id follows. A null or an erased
    // dictionary both count as none, whereas the older form writes the id in either case.
    const bool none = xdict.isNull() || xdict.isErased();
    pFiler->wrBool(none);
    if (!none)
      pFiler->wrHardOwnershipId(xdict);
  }
  if (ver > 29)
    pFiler->wrBool(pImpl->isFlagSet(kObjHasDsData));
}

// Bad input is reported by an exception; the result here is eOk, and dwgIn does not look at what
// this method returns.
KaResult KaDbObject::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  KaDbObjectImpl* pImpl = m_pImpl;
  KaDbStub* pStub = pImpl->m_id;
  const KaDb::FilerType type = pFiler->filerType();
  switch (type)
  {
  case KaDb::kFileFiler:
  {
    KaDbObjectId owner = pFiler->rdSoftPointerId();
    if (pStub)
    {
      // An object named as its own owner is given none, which keeps a one-object cycle out of the
      // ownership chain.
      if (owner == pImpl->m_id)
        owner.setNull();
      pStub->setOwner(owner);
    }
    break;
  }
  case KaDb::kCopyFiler:
    break;
  case KaDb::kUndoFiler:
  {
    const KaUInt8 flags = pFiler->rdUInt8();
    // Called for a clear bit as well, so undo can bring an erased object back as well as erase it.
    erase((flags & 1) != 0);
    pImpl->setFlag(kObjUndoAppend, (flags & 2) != 0);
    const KaDbObjectId owner = pFiler->rdSoftPointerId();
    if (pStub)
      pStub->setOwner(owner);
    break;
  }
  case KaDb::kWblockCloneFiler:
  {
    const KaDbObjectId owner = pFiler->rdHardPointerId();
    if (pStub)
      pStub->setOwner(owner);
    break;
  }
  default:
  {
    const KaDbObjectId owner = pFiler->rdSoftPointerId();
    if (pStub)
      pStub->setOwner(owner);
  }
  }
  const KaInt32 count = pFiler->rdInt32();
  // Checked before the reactors are cleared, so a negative count leaves them as they were, though
  // the owner has been replaced by then.
  if (count < 0)
    throw KaError(eInvalidInput);
  pImpl->clearPersistentReactors();
  if (count > 0 && type == KaDb::kFileFiler)
  {
    KaDbObjectIdArray& reactors = pImpl->persistentReactorsToWrite();
    // In blocks, so a bad count cannot make us reserve what the stream does not hold.
    for (KaInt32 done = 0; done < count;)
    {
      // A count of 100000 is read as 65535 ids and then 34465.
      const KaInt32 block = std::min<KaInt32>(count - done, 65535);
      reactors.reserve(reactors.size() + static_cast<unsigned>(block));
      for (KaInt32 i = 0; i < block; ++i)
      {
        const KaDbObjectId id = pFiler->rdSoftPointerId();
        // Null and repeated ids from a file are dropped, so the list can end up shorter than the
        // count; the other filers' ids are kept exactly as read.
        if (!id.isNull() && !reactors.contains(id))
          reactors.append(id);
      }
      done += block;
    }
  }
  else if (count > 0)
  {
    KaDbObjectIdArray& reactors = pImpl->persistentReactorsToWrite();
    for (KaInt32 i = 0; i < count; ++i)
      reactors.append(pFiler->rdSoftPointerId());
  }
  const int ver = pFiler->dwgVersion();
  bool readId = true;
  if (ver > KaDb::kDHL_2000)
    readId = !pFiler->rdBool();
  if (readId)
  {
    // The id is read even when the object has no stub, to keep the filer in step, but is then not
    // kept.
    const KaDbObjectId xdict = pFiler->rdHardOwnershipId();
    pImpl->setXDictionaryStub(pStub ? static_cast<KaDbStub*>(xdict) : nullptr);
  }
  if (ver > 29)
    pImpl->setFlag(kObjHasDsData, pFiler->rdBool());
  return eOk;
}
