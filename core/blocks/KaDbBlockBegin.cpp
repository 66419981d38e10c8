/*
 * Reads and writes the marker that opens a block definition, while the data itself lives in the
 * owning block table record. On output the owner is opened and its name, flags, origin and path
 * are written from there. On DXF input the groups are gathered in the marker's impl first;
 * applyTo() then moves them to the record and clears m_read, so one read is applied once. If the
 * owner cannot be opened yet, the data waits in the impl. The R12 reader can also make the record
 * itself, when the marker has a database but no owner.
 */
#include "KaDbBlockBegin.h"
#include "KaDbAuditInfo.h"
#include "KaDbBlockBeginImpl.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabase.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbFilerController.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectNames.h"
#include "KaDbStub.h"

KA_DB_DEFINE_FIXED_MEMBERS(KaDbBlockBegin, KaDbEntity, 4);

namespace
{
using Impl = KaDbBlockBeginImpl;

// Null when the marker has no owner or the owner is no block table record, so callers test the
// result. With erased set, an erased owner is opened too.
KaDbBlockTableRecordPtr ownerRecord(const KaDbObject* pMarker, KaDb::OpenMode mode, bool erased = false)
{
  const KaDbObjectId owner = pMarker->ownerId();
  return owner.isNull() ? KaDbBlockTableRecordPtr()
                        : KaDbBlockTableRecord::cast(owner.openObject(mode, erased).get());
}

// Builds the value of group 70. Bits 4, 8, 32 and 64 are set for external references alone: a
// resolved one with attributes gives 2 + 4 + 32 = 38. Bit 16 stands outside that branch because a
// dependent record need not be a reference itself. The caller decides on 8 and 16, which not every
// file version gets.
KaInt16 flagsOf(const KaDbBlockTableRecord* pRecord, bool withOverlay, bool withDependent)
{
  const KaDbBlockTableRecordImpl* p = KaDbBlockTableRecordImpl::getImpl(pRecord);
  KaInt16 flags = 0;
  flags |= p->isFlagSet(KaDbBlockTableRecordImpl::kAnonymous) ? 1 : 0;
  flags |= p->isFlagSet(KaDbBlockTableRecordImpl::kHasAttributes) ? 2 : 0;
  if (p->isFlagSet(KaDbBlockTableRecordImpl::kXref))
  {
    flags |= 4;
    flags |= withOverlay && p->isFlagSet(KaDbBlockTableRecordImpl::kOverlaid) ? 8 : 0;
    flags |= p->isFlagSet(KaDbSymbolTableRecordImpl::kResolved) ? 32 : 0;
    flags |= p->isFlagSet(KaDbSymbolTableRecordImpl::kReferenced) ? 64 : 0;
  }
  flags |= withDependent && p->isFlagSet(KaDbSymbolTableRecordImpl::kDependent) ? 16 : 0;
  return flags;
}

// Compares against the two ids the block table gives; a record without a database, or whose table
// does not open, counts as neither.
bool isLayoutSpace(const KaDbBlockTableRecord* pRecord)
{
  KaDbDatabase* pDb = pRecord->database();
  KaDbObjectPtr pObject = pDb ? pDb->getBlockTableId().openObject(KaDb::kForRead) : KaDbObjectPtr();
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pObject.get());
  return !pTable.isNull() &&
         (pRecord->objectId() == pTable->getModelSpaceId() || pRecord->objectId() == pTable->getPaperSpaceId());
}

// With always set the path goes out even when empty. Otherwise model and paper space get an empty
// string whatever their path, other records their path, and an empty path goes through wrName()
// instead of wrString().
void writePath(const KaDbBlockTableRecord* pRecord, KaDbDxfFiler* pFiler, bool always)
{
  const KaString path = KaDbBlockTableRecordImpl::getImpl(pRecord)->m_xrefPath;
  if (always)
    pFiler->wrString(1, path);
  else if (isLayoutSpace(pRecord))
    pFiler->wrString(1, KaString());
  else if (!path.isEmpty())
    pFiler->wrString(1, path);
  else
    pFiler->wrName(1, KaString());
}

// Without a database or host services the text is dropped.
void warn(KaDbDatabase* pDb, const KaString& text)
{
  if (KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr)
    pHost->warning(text);
}
} // namespace

// The cast holds because the constructor gives the marker a KaDbBlockBeginImpl.
KaDbBlockBeginImpl* KaDbBlockBeginImpl::getImpl(const KaDbBlockBegin* pMarker)
{
  return static_cast<KaDbBlockBeginImpl*>(KaDbObjectImpl::getImpl(pMarker));
}

int KaDbBlockBeginImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  auto* pDxf = static_cast<KaDbDxfFiler*>(pFiler);
  if (groupCode == 100)
  {
    const KaString marker = pDxf->rdString();
    // Setting m_read here means that data without this marker is not applied to a block.
    if (marker == L"AcDbBlockBegin")
      m_inBlockData = m_read = true;
    return 0;
  }
  // Codes are taken as block data only after the subclass marker; before it, they belong to the
  // entity level.
  if (!m_inBlockData)
    return KaDbEntityImpl::dxfReadData(pFiler, groupCode, pData);
  switch (groupCode)
  {
  case 1:
    m_path = pDxf->rdString();
    return 0;
  case 2:
    m_pendingName = pDxf->rdString();
    return 0;
  case 3:
    return 0; // the name again
  case 4:
    m_comments = pDxf->rdString();
    return 0;
  case 10:
    pDxf->rdPoint3d(m_origin);
    return 0;
  case 70:
    m_flags = pDxf->rdInt16();
    return 0;
  case 71:
    // Only the lowest bit is kept: 3 gives 1, 2 gives 0.
    m_unloaded = pDxf->rdInt16() & 1;
    return 0;
  default:
    return KaDbEntityImpl::dxfReadData(pFiler, groupCode, pData);
  }
}

bool KaDbBlockBeginImpl::applyTo(KaDbBlockTableRecord* pRecord, KaDb::DwgVersion version)
{
  if (!m_read || !pRecord)
    return false;
  KaDbBlockTableRecordImpl* p = KaDbBlockTableRecordImpl::getImpl(pRecord);
  p->setFlag(KaDbBlockTableRecordImpl::kAnonymous, (m_flags & 1) != 0);
  p->setFlag(KaDbBlockTableRecordImpl::kXref, (m_flags & 4) != 0);
  p->setFlag(KaDbBlockTableRecordImpl::kOverlaid, (m_flags & 8) != 0);
  p->setFlag(KaDbSymbolTableRecordImpl::kDependent, (m_flags & 16) != 0);
  // The file's bit 32 is not taken over, nor are 2 and 64: a value of 44 (4 + 8 + 32) gives an
  // overlaid reference that is not resolved.
  p->setFlag(KaDbSymbolTableRecordImpl::kResolved, false);
  p->m_comments = m_comments;
  p->m_xrefPath.setFileName(m_path, p->database(), (m_flags & 4) != 0);
  p->m_origin = m_origin;
  p->setFlags(KaDbBlockTableRecordImpl::kXrefUnloaded, m_unloaded ? KaDbBlockTableRecordImpl::kXrefUnloaded : 0);
  // An empty name leaves the record with the one it has.
  if (!m_pendingName.isEmpty())
    p->setNameFromDXF(m_pendingName, version);
  m_read = false;
  return true;
}

KaDbBlockBegin::KaDbBlockBegin() : KaDbEntity(new KaDbBlockBeginImpl) {}

KaResult KaDbBlockBegin::dwgInFields(KaDbDwgFiler* pFiler)
{
  const KaResult res = KaDbEntity::dwgInFields(pFiler);
  if (res != eOk || pFiler->filerType() != KaDb::kFileFiler)
    return res;
  // Read even if it is then ignored: dwgOutFields() writes a string for every file, and the stream
  // must stay in step.
  const KaString name = pFiler->rdString();
  if (name.isEmpty() || name.c_str()[0] != L'*')
    return eOk;
  // Read on a worker, the owner is not opened: the block takes the name when the load ends.
  if (const KaDbFilerController* pController = pFiler->controller(); pController && pController->useMTEngine())
  {
    Impl::getImpl(this)->m_pendingName = name;
    return eOk;
  }
  KaDbBlockTableRecordPtr pRecord = ownerRecord(this, KaDb::kForWrite, true);
  if (pRecord.isNull())
    return eOk;
  KaDbBlockTableRecordImpl* p = KaDbBlockTableRecordImpl::getImpl(pRecord.get());
  // Both names should be anonymous. If the record is called "DOOR" and the marker says "*U5", the
  // marker's name replaces it with a warning. If the record is "*U", it keeps that name and only
  // m_nameWithIndex becomes "*U5".
  if (p->m_name.isEmpty() || p->m_name.c_str()[0] != L'*')
  {
    warn(database(), kaDbGetObjectName(this) + L": Invalid BlockTableRecord name");
    p->setNameFromDXF(name, pFiler->dwgVersion());
  }
  else
    p->m_nameWithIndex = name;
  return eOk;
}

void KaDbBlockBegin::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  KaDbEntity::dwgOutFields(pFiler);
  if (pFiler->filerType() != KaDb::kFileFiler)
    return;
  KaDbBlockTableRecordPtr pRecord = ownerRecord(this, KaDb::kForRead);
  // Without an owner an empty string still goes out, because the reader expects one; it ignores
  // names that do not start with '*'.
  pFiler->wrString(pRecord.isNull() ? KaString() : KaDbBlockTableRecordImpl::getImpl(pRecord.get())->getName());
}

KaResult KaDbBlockBegin::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  // Values of an earlier read are dropped first, or applyTo() would give the block old data for
  // groups this input leaves out.
  p->m_inBlockData = p->m_read = false;
  p->m_pendingName = p->m_path = p->m_comments = KaString();
  p->m_flags = p->m_unloaded = 0;
  p->m_origin = KaGePoint3d();
  const KaResult res = KaDbEntity::dxfInFields(pFiler);
  // Cleared before the result is tested, so a failed read does not leave later groups being taken
  // as block data.
  p->m_inBlockData = false;
  if (res != eOk)
    return res;
  // A file's BLOCK may come before its owner is known: the block takes the data once it is.
  KaDbBlockTableRecordPtr pRecord = ownerRecord(this, KaDb::kForWrite, true);
  if (!pRecord.isNull())
  {
    // With no group 2 the record's own name is filled in, so applyTo() sets the name it already
    // has.
    if (p->m_pendingName.isEmpty())
    {
      p->m_pendingName = KaDbBlockTableRecordImpl::getImpl(pRecord.get())->getName();
      warn(database(), kaDbGetObjectName(this) + L": Record name is empty - " + p->m_pendingName);
    }
    p->applyTo(pRecord.get(), pFiler->dwgVersion());
  }
  return eOk;
}

void KaDbBlockBegin::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  KaDbEntity::dxfOutFields(pFiler);
  // Only a bag filer gets at an erased owner; for the others it must be live, or the throw below
  // follows.
  KaDbBlockTableRecordPtr pRecord = ownerRecord(this, KaDb::kForRead, pFiler->filerType() == KaDb::kBagFiler);
  if (pRecord.isNull())
    throw KaError(eWrongObjectType, kaDbGetObjectName(this) + L": its owner is no block table record");
  const KaDbBlockTableRecordImpl* p = KaDbBlockTableRecordImpl::getImpl(pRecord.get());
  pFiler->wrSubclassMarker(L"AcDbBlockBegin");
  pFiler->wrName(2, p->getName());
  pFiler->wrInt16(70, flagsOf(pRecord.get(), true, true));
  // A reader that finds no 71 keeps the 0 set before reading, which means loaded.
  if (p->getFlags(KaDbBlockTableRecordImpl::kXrefUnloaded) || pFiler->includesDefaultValues())
    pFiler->wrInt16(71, p->getFlags(KaDbBlockTableRecordImpl::kXrefUnloaded) ? 1 : 0);
  pFiler->wrPoint3d(10, p->m_origin);
  pFiler->wrString(3, p->getName());
  writePath(pRecord.get(), pFiler, pFiler->dwgVersion() > KaDb::kDHL_R14);
  // A bag filer gets no empty description, even when it includes default values.
  if (!p->m_comments.isEmpty() || (pFiler->filerType() != KaDb::kBagFiler && pFiler->includesDefaultValues()))
    pFiler->wrString(4, p->m_comments);
}

KaResult KaDbBlockBegin::dxfInFields_R12(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  // The common groups resolve their layer and linetype through the object being read.
  KaDbEntityImpl* pEntity = p;
  pEntity->setDxfReadState(KaDbDxfReadState{0, this});
  // Clears the read state on every way out, the early returns and the throw included, so no
  // pointer to this object stays behind.
  struct Done
  {
    KaDbEntityImpl* p;
    ~Done() { p->setDxfReadState(KaDbDxfReadState()); }
  } done{pEntity};
  if (pFiler->filerType() == KaDb::kFileFiler)
    pEntity->setAllPropertiesSetFromFile();
  p->m_pendingName = p->m_path = KaString();
  p->m_flags = 0;
  p->m_origin = KaGePoint3d();
  while (!pFiler->atEOF() && !pFiler->atEndOfObject() && !pFiler->atExtendedData())
  {
    const int code = pFiler->nextItem();
    switch (code)
    {
    // Extended data begins here; the code is pushed back so that its own reader finds it.
    case 1001:
      pFiler->pushBackItem();
      break;
    case 1:
      p->m_path = pFiler->rdString();
      continue;
    case 2:
      p->m_pendingName = pFiler->rdString();
      continue;
    case 3:
    case 67:
      continue;
    case 10:
      pFiler->rdPoint3d(p->m_origin);
      continue;
    case 20:
      p->m_origin.y = pFiler->rdDouble();
      continue;
    case 30:
      p->m_origin.z = pFiler->rdDouble();
      continue;
    case 70:
      p->m_flags = pFiler->rdInt16();
      continue;
    default:
      p->dxfReadCommon(pFiler, code, nullptr);
      continue;
    }
    // Reached only from the 1001 case, whose break leaves the switch; the other cases continue the
    // loop.
    break;
  }
  // There is no subclass marker to wait for here, so the end of the loop counts as read.
  p->m_read = true;
  // A marker read outside a database (a file module's load) leaves its block to the loader.
  KaDbDatabase* pDb = database();
  if (ownerId().isNull() && pDb)
  {
    KaDbObjectPtr pObject = pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite);
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pObject.get());
    if (pTable.isNull())
      throw KaError(eWrongObjectType, KaString(L"the drawing's block table is no KaDbBlockTable"));
    // The table is searched by the indexed form of the name. A copy is passed in so that
    // m_pendingName stays as read for setNameFromDXF().
    KaString stored = p->m_pendingName, indexed;
    KaDbBlockTableRecordImpl::verifyNameWithIndex(stored, indexed, pFiler->dwgVersion());
    // A name the drawing has already: nothing is made, so no block is left without its table, and the
    // marker goes.
    if (p->m_pendingName.isEmpty() || !pTable->getAt(indexed.c_str()).isNull())
    {
      warn(pDb, kaDbGetObjectName(this) + L": BlockBegin Id - Removed");
      if (!objectId().isNull())
        erase();
      return eWasErased;
    }
    KaDbBlockTableRecordPtr pRecord = KaDbBlockTableRecord::createObject();
    KaDbBlockTableRecordImpl::getImpl(pRecord.get())->setNameFromDXF(p->m_pendingName, pFiler->dwgVersion());
    // Added as every new object is: it takes a handle of its own and the handle seed moves past it.
    const KaDbObjectId id = pTable->add(pRecord.get());
    // The link is made both ways: the record notes its marker, and the marker's stub gets the
    // record as owner, which ownerRecord() needs when the marker is written.
    KaDbBlockTableRecordImpl::getImpl(pRecord.get())->m_blockBeginId = objectId();
    if (KaDbStub* pStub = objectId())
      pStub->setOwner(id);
    p->applyTo(pRecord.get(), pFiler->dwgVersion());
    return eOk;
  }
  // If no owner opens, applyTo() gets null and leaves m_read set, so the data can still be applied
  // later.
  KaDbBlockTableRecordPtr pRecord = ownerRecord(this, KaDb::kForWrite, true);
  p->applyTo(pRecord.get(), pFiler->dwgVersion());
  return eOk;
}

void KaDbBlockBegin::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  KaDbBlockTableRecordPtr pRecord = ownerRecord(this, KaDb::kForRead);
  if (pRecord.isNull())
    throw KaError(eWrongObjectType, kaDbGetObjectName(this) + L": its owner is no block table record");
  // A BLOCK carries its handle from R11 on, as every entity does.
  if (pFiler->dwgVersion() > KaDb::kDHL_R10 && !objectId().isNull())
    pFiler->wrHandle(5, getDbHandle());
  KaDbDatabase* pDb = database();
  KaDbObjectPtr pObject = pDb ? pDb->getBlockTableId().openObject(KaDb::kForRead) : KaDbObjectPtr();
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pObject.get());
  if (!pTable.isNull() && pRecord->objectId() == pTable->getPaperSpaceId())
    pFiler->wrInt16(67, 1);
  // A BLOCK is not written with an empty layer name; "0" stands in.
  const KaString layer = KaDbEntityImpl::getImpl(this)->layerName();
  pFiler->wrName(8, layer.isEmpty() ? KaString(L"0") : layer);
  const KaDbBlockTableRecordImpl* p = KaDbBlockTableRecordImpl::getImpl(pRecord.get());
  pFiler->wrName(2, p->getName());
  pFiler->wrInt16(70, flagsOf(pRecord.get(), false, pFiler->dwgVersion() > 13));
  // Overlays and unloading came after R12: a reference is written as attached and loaded, and says so.
  if (p->isFlagSet(KaDbBlockTableRecordImpl::kXref))
  {
    const bool overlay = p->isFlagSet(KaDbBlockTableRecordImpl::kOverlaid);
    const bool unloaded = p->getFlags(KaDbBlockTableRecordImpl::kXrefUnloaded) != 0;
    // An overlaid and unloaded reference is reported as written "attached and loaded, R12 files
    // have no overlays and no unloaded references"; one that is only overlaid as "attached, R12
    // files have no overlays".
    if (overlay || unloaded)
      warn(pDb, kaDbGetObjectName(this) + L": external reference \"" + p->getName() + L"\" written as " +
                    (overlay ? L"attached" : L"") + (overlay && unloaded ? L" and " : L"") +
                    (unloaded ? L"loaded" : L"") + L", R12 files have no " +
                    (overlay ? L"overlays" : L"") + (overlay && unloaded ? L" and no " : L"") +
                    (unloaded ? L"unloaded references" : L""));
  }
  pFiler->wrPoint3d(10, p->m_origin);
  // Files of version 13 or older get neither the repeated name nor the path.
  if (pFiler->dwgVersion() > 13)
  {
    pFiler->wrString(3, p->getName());
    writePath(pRecord.get(), pFiler, false);
  }
}

KaResult KaDbBlockBegin::subGetGeomExtents(KaGeExtents3d&) const
{
  assertReadEnabled();
  return eInvalidExtents;
}
