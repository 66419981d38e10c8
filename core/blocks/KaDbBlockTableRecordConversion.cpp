// What a block converts when saved to an older version and when read from one.

#include "KaDbBlockBegin.h"
#include "KaDbBlockBeginImpl.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbXrefIdMapping.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbDwgClassMap.h"
#include "KaDbEntity.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbHostAppServices.h"
#include "KaDbMTLoadEnd.h"
#include "KaDbObjectConversion.h"
#include "KaDbObjectImpl.h"
#include "KaDbObjectNames.h"
#include "KaDbOpenObject.h"
#include "KaDbProxyEntityData.h"
#include "KaDbRegAppTableRecord.h"
#include "KaDbStub.h"
#include "KaDbSymUtil.h"
#include "KaDbSymbolTable.h"
#include "KaDbXrecord.h"

namespace
{
using Impl = KaDbBlockTableRecordImpl;
// An older file carries scaling and explodability in the block's extension dictionary, as an
// "Edit" record inside a dictionary of this name, while insert units travel in the "ACAD" extended
// data. Writer and reader share these keys, so a changed key would leave the data of earlier files
// unread.
const wchar_t kRecordData[] = L"AcDbBlockTableRecordData";
const wchar_t kEdit[] = L"Edit";
const wchar_t kDesignCenter[] = L"DesignCenter Data";

KaDbHostAppServices* hostOf(const KaDbDatabase* pDb)
{
  return pDb ? pDb->appServices() : nullptr;
}

// Adds the application name that the extended data written here is filed under. The table is
// opened for reading first and upgraded only when the name is missing, so repeated calls add
// nothing.
void registerAcad(KaDbDatabase* pDb)
{
  const KaString& acad = KaDbSymUtil::regAppAcadName();
  KaSmartPtr<KaDbSymbolTable> pTable = KaDbSymbolTable::cast(pDb->getRegAppTableId().openObject(KaDb::kForRead).get());
  if (pTable.isNull() || pTable->has(acad))
    return;
  KaDbRegAppTableRecordPtr pRecord = KaDbRegAppTableRecord::createObject();
  pRecord->setName(acad);
  pTable->upgradeOpen();
  pTable->add(pRecord.get());
}

// The "DesignCenter Data" item of the "ACAD" data, or null.
KaResBufPtr designCenter(const KaResBuf* pChain)
{
  // The head of the chain holds the application name, so the search starts behind it. Both the
  // string code 1000 and the exact text must match.
  for (KaResBufPtr p = pChain ? pChain->next() : KaResBufPtr(); !p.isNull(); p = p->next())
    if (p->restype() == 1000 && p->getString() == kDesignCenter)
      return p;
  return KaResBufPtr();
}

KaDbDictionaryPtr openDictionary(const KaDbObjectId& id, KaDb::OpenMode mode)
{
  // A null id, an erased one and an object of another class all give a null pointer, so callers
  // need a single test.
  return id.isNull() || id.isErased() ? KaDbDictionaryPtr() : KaDbDictionary::cast(id.openObject(mode).get());
}

// An entity of a class without a fixed file type with an extension dictionary, which may hold what its
// proxy left. Asked of a closed resident object too: its fields are read, it is not opened.
bool mayHoldProxyData(const KaDbObject* pObject)
{
  if (!pObject)
    return false;
  const KaDbStub* pXDict = KaDbObjectImpl::getImpl(pObject)->xDictionaryStub();
  return pXDict && !pXDict->isSet(kStubErasedMask) && KaDbDwgClassMap::dwgType(pObject->isA()) == 0 &&
         pObject->isKindOf(KaDbEntity::desc());
}

// The block's entities of a custom class convert here and take back the transform their proxy left; the
// others convert with the walk that follows the block's own conversion, left closed here.
void composeCustomEntities(const KaObjectContainer& list, KaDb::SaveType saveType, KaDb::DwgVersion version,
                           KaDbAuditInfo* pAudit)
{
  // By place, read again each time: a conversion may change the list.
  for (std::size_t at = 0; at < list.slotCount(); ++at)
  {
    const KaDbObjectId id = list.slotAt(at).id();
    KaDbStub* pStub = id;
    // An entity already composed must not be converted a second time, and an erased one has
    // nothing to complete.
    if (!pStub || pStub->isSet(kStubComposedForLoad) || pStub->isSet(kStubErasedMask))
      continue;
    // Only one that is not in memory as itself is opened to be asked.
    if (const KaDbObject* pResident = kaResidentObject(pStub); pResident && !mayHoldProxyData(pResident))
      continue;
    KaDbObjectPtr pObject = id.openObject(KaDb::kForRead);
    // An entity just brought into memory could not be asked before it was opened, so the question
    // is put here for it.
    if (!mayHoldProxyData(pObject.get()))
      continue;
    try
    {
      pObject->upgradeOpen();
      // The conversion runs before the proxy's data is applied, and the dictionary is looked up
      // again in between because the conversion may have dropped it.
      kadbComposeWithOwned(pObject.get(), saveType, version, pAudit);
      if (!pObject->extensionDictionary().isNull())
        KaDbProxyEntityData_applyTo(KaDbEntity::cast(pObject.get()).get());
    }
    catch (const KaError& e)
    {
      // One entity of an unusual form costs its own completion, not its block's.
      if (e.code() == eUserBreak)
        throw;
      if (KaDbHostAppServices* pHost = hostOf(pObject->database()))
        pHost->warning(kaDbGetWarningName(id) + L": " + e.description() + L" while completing it after the read, kept as read");
    }
  }
}

bool isLayoutObject(const KaDbObjectId& id)
{
  // Climbing the parent classes lets a class derived from the layout pass too. An id that opens
  // nothing gives false.
  KaDbObjectPtr p = id.openObject(KaDb::kForRead);
  for (KaRxClass* pClass = p.isNull() ? nullptr : p->isA(); pClass; pClass = pClass->myParent())
    if (pClass->dxfName() == L"LAYOUT")
      return true;
  return false;
}
} // namespace

// Writes three 16-bit items: 0, the scaling, the explodable state. Scaling 1 on a block that
// cannot be exploded gives 0, 1, 0. A block with explodable 1 and scaling 0 needs no record, since
// these are the defaults.
void KaDbBlockTableRecordImpl::saveBlockTableRecordData(KaDbObject* pRecord)
{
  if (m_explodable == 1 && m_blockScaling == 0)
    return;
  if (pRecord->extensionDictionary().isNull())
    pRecord->createExtensionDictionary();
  KaDbDictionaryPtr pXDict = KaDbDictionary::cast(pRecord->extensionDictionary().safeOpenObject(KaDb::kForWrite).get());
  // Each level is created only when it is missing, so saving again refills the same record instead
  // of adding another.
  KaDbDictionaryPtr pData = KaDbDictionary::cast(pXDict->getAt(kRecordData, KaDb::kForWrite).get());
  if (pData.isNull())
  {
    KaDbDictionaryPtr pNew = KaDbDictionary::createObject();
    pXDict->setAt(KaString(kRecordData), pNew.get());
    pData = pNew;
  }
  KaSmartPtr<KaDbXrecord> pEdit = KaDbXrecord::cast(pData->getAt(kEdit, KaDb::kForWrite).get());
  if (pEdit.isNull())
  {
    KaSmartPtr<KaDbXrecord> pNew = KaDbXrecord::createObject();
    pData->setAt(KaString(kEdit), pNew.get());
    pEdit = pNew;
  }
  KaResBufPtr pHead = KaResBuf::newRb(1070, KaInt16(0));
  KaResBufPtr pScaling = KaResBuf::newRb(1070, KaInt16(m_blockScaling));
  pHead->setNext(pScaling.get());
  pScaling->setNext(KaResBuf::newRb(1070, KaInt16(m_explodable)).get());
  pEdit->setFromRbChain(pHead.get(), database());
}

// The counterpart of saveBlockTableRecordData: it moves the values into the fields and then
// removes the record.
void KaDbBlockTableRecordImpl::readBlockTableRecordData(KaDbObject* pRecord)
{
  KaDbDictionaryPtr pXDict = openDictionary(pRecord->extensionDictionary(), KaDb::kForRead);
  if (pXDict.isNull())
    return;
  KaDbDictionaryPtr pData = KaDbDictionary::cast(pXDict->getAt(kRecordData, KaDb::kForWrite).get());
  KaSmartPtr<KaDbXrecord> pEdit =
      pData.isNull() ? KaSmartPtr<KaDbXrecord>() : KaDbXrecord::cast(pData->getAt(kEdit, KaDb::kForWrite).get());
  if (pEdit.isNull())
    return;
  KaResBufPtr pItem = pEdit->rbChain(database());
  // The leading 0 is stepped over, so the second item is the scaling and the third the explodable
  // state. With 0, 1, 0 the block gets scaling 1 and explodable 0; a chain that ends early leaves
  // the remaining fields as they were.
  pItem = pItem.isNull() ? pItem : pItem->next();
  if (!pItem.isNull())
  {
    m_blockScaling = static_cast<KaUInt8>(pItem->getInt16());
    pItem = pItem->next();
    if (!pItem.isNull())
      m_explodable = pItem->getInt16() != 0 ? 1 : 0;
  }
  // The fields hold the values from here on. A record left behind would be a second copy that goes
  // stale when a field changes.
  pEdit->erase();
  pData->remove(KaString(kEdit));
}

// Keeps the units as the third item after the "DesignCenter Data" string: an opening brace, the
// number 1, then the units, then a closing brace. A section long enough is updated in place,
// otherwise a new one is built.
void KaDbBlockTableRecordImpl::setBlockInsertUnits(KaDbObject* pRecord)
{
  KaResBufPtr pChain = pRecord->xData(KaDbSymUtil::regAppAcadName().c_str());
  KaResBufPtr pAt = designCenter(pChain.get());
  if (pChain.isNull())
    pChain = KaResBuf::newRb(1001, KaDbSymUtil::regAppAcadName());
  if (!pAt.isNull() && !pAt->next().isNull() && !pAt->next()->next().isNull() && !pAt->next()->next()->next().isNull())
    pAt->next()->next()->next()->setInt16(m_insertUnits);
  else
  {
    KaResBufPtr pSection = KaResBuf::newRb(1000, KaString(kDesignCenter));
    KaResBufPtr pOpen = KaResBuf::newRb(1002, KaString(L"{"));
    KaResBufPtr pVersion = KaResBuf::newRb(1070, KaInt16(1));
    KaResBufPtr pUnits = KaResBuf::newRb(1070, m_insertUnits);
    pSection->setNext(pOpen.get());
    pOpen->setNext(pVersion.get());
    pVersion->setNext(pUnits.get());
    pUnits->setNext(KaResBuf::newRb(1002, KaString(L"}")).get());
    // The new section is spliced in right behind the application name. Its tail must take over the
    // old rest of the chain before the head is pointed at the section, or the other "ACAD" items
    // would be lost.
    pUnits->next()->setNext(pChain->next().get());
    pChain->setNext(pSection.get());
  }
  registerAcad(database());
  pRecord->setXData(pChain.get());
}

KaInt16 KaDbBlockTableRecordImpl::getBlockInsertUnits(const KaDbObject* pRecord)
{
  KaResBufPtr pChain = pRecord->xData(KaDbSymUtil::regAppAcadName().c_str());
  KaResBufPtr pAt = designCenter(pChain.get());
  // Three steps from the section's name reach the units: brace, number, units. A missing section,
  // a chain that ends early or an item of another type gives 0, the same value as a block without
  // units.
  for (int i = 0; i < 3 && !pAt.isNull(); ++i)
    pAt = pAt->next();
  return pAt.isNull() || pAt->restype() != 1070 ? 0 : pAt->getInt16();
}

// Hides a dynamic block behind an anonymous name. It needs both the "ACAD_ENHANCEDBLOCK" entry and
// extended data with room for the true name; without either the block keeps its name, as nothing
// could bring it back.
void KaDbBlockTableRecordImpl::anonymizeDynamicBlock(KaDbBlockTableRecord* pRecord)
{
  KaDbDictionaryPtr pXDict = openDictionary(pRecord->extensionDictionary(), KaDb::kForRead);
  if (pXDict.isNull() || !pXDict->has(KaString(L"ACAD_ENHANCEDBLOCK")))
    return;
  pXDict.release();
  KaResBufPtr pData = pRecord->xData(L"AcDbDynamicBlockTrueName");
  if (pData.isNull())
    pData = pRecord->xData(L"AcDbDynamicBlockTrueName2");
  if (pData.isNull() || pData->next().isNull())
    return;
  // The true name has to be stored before the block is renamed, because m_name is its source. A
  // block "Door" leaves here named "*U" with "Door" in its data, and composeForLoad asks for that
  // name to be restored at its end.
  if (KaResBufPtr pItem = pData->next(); pItem->getString() != m_name)
  {
    pItem->setString(m_name);
    pRecord->setXData(pData.get());
  }
  pRecord->setName(KaString(L"*U"));
}

bool KaDbBlockTableRecordImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  const bool deeper = KaDbSymbolTableRecordImpl::decomposeObject(pObject, saveType, version);
  auto* pRecord = static_cast<KaDbBlockTableRecord*>(pObject);
  if (m_id.isNull() || !database())
    return deeper;
  if (m_blockBeginId.isNull())
    openMarker(pRecord, true, KaDb::kForRead);
  if (m_blockEndId.isNull())
    openMarker(pRecord, false, KaDb::kForRead);
  const bool space = KaDbSymUtil::isBlockModelSpaceName(m_name) || KaDbSymUtil::isKindOfBlockPaperSpaceName(m_name, KaDb::kDHL_CURRENT);
  // One differing property is enough. With explodable 1, scaling 0 and units 4 this is true, yet
  // saveBlockTableRecordData returns at once and only the units are written.
  const bool nonDefault = m_explodable != 1 || m_blockScaling != 0 || m_insertUnits != 0;
  KaDbHostAppServices* pHost = hostOf(database());
  if (version <= KaDb::kDHL_2004 && !isFlagSet(kAnonymous) && !space && nonDefault)
  {
    // The values survive only as round-trip data, which takes a version after R12 and the host's
    // setting. Otherwise they are left out of the file and the user is told.
    if (version > KaDb::kDHL_R12 && pHost && pHost->getSAVEROUNDTRIP())
    {
      saveBlockTableRecordData(pObject);
      if (m_insertUnits != 0)
        setBlockInsertUnits(pObject);
    }
    else if (pHost)
      pHost->warning(kaDbGetWarningName(m_id) + L": insert units, explodable and scaling left out, " +
                     KaDb::DwgVersionToStr(version) + L" cannot hold them");
  }
  if (version <= KaDb::kDHL_2007 && !isFlagSet(kAnonymous) && m_layoutId.isNull() &&
      !KaDbSymUtil::isBlockModelSpaceName(m_name))
    anonymizeDynamicBlock(pRecord);
  const bool xref = isFlagSet(kXref) || isFlagSet(kOverlaid);
  // The layer states taken over from a loaded reference are the reference's, not the host's to keep.
  if (xref && m_pXrefDatabase)
    KaDbXrefIdMapping::cleanForSave(database(), m_pXrefDatabase, pRecord->getName());
  // For these versions the unloaded state is the mere presence of an "ACAD_UNLOAD" record, which
  // stays empty. composeForLoad turns it back into the flag.
  if (xref && getFlags(kXrefUnloaded) && version <= KaDb::kDHL_R14)
  {
    if (pObject->extensionDictionary().isNull())
      pObject->createExtensionDictionary();
    KaDbDictionaryPtr pXDict = KaDbDictionary::cast(pObject->extensionDictionary().safeOpenObject(KaDb::kForWrite).get());
    if (!pXDict->has(KaString(L"ACAD_UNLOAD")))
      pXDict->setAt(KaString(L"ACAD_UNLOAD"), KaDbXrecord::createObject().get());
  }
  return xref ? false : deeper;
}

// Undoes the older version's forms step by step: names first, then dictionary markers, then
// round-trip data, and only then the base class conversion. The entities, the layout link and the
// dynamic name come last and need a block with an id.
void KaDbBlockTableRecordImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  auto* pRecord = static_cast<KaDbBlockTableRecord*>(pObject);
  if (!m_id.isNull() && database())
  {
    if (m_blockBeginId.isNull())
      openMarker(pRecord, true, KaDb::kForRead);
    if (m_blockEndId.isNull())
      openMarker(pRecord, false, KaDb::kForRead);
  }
  if (version <= KaDb::kDHL_R12)
  {
    if (m_name == KaDbSymUtil::blockModelSpaceName(version))
      setName(KaDbSymUtil::blockModelSpaceName());
    else if (m_name == KaDbSymUtil::blockPaperSpaceName(version))
      setName(KaDbSymUtil::blockPaperSpaceName());
    else if (KaString stored = m_nameWithIndex, withIndex;
             !stored.isEmpty() && !verifyNameWithIndex(stored, withIndex, KaDb::kDHL_CURRENT))
      // An anonymous name of a kind later versions do not hold ('*ABC') becomes a plain anonymous block.
      setName(KaString(L"*U"));
  }
  if (version <= KaDb::kDHL_R14)
  {
    KaDbDictionaryPtr pXDict = openDictionary(pObject->extensionDictionary(), KaDb::kForWrite);
    if (!pXDict.isNull())
    {
      bool removed = false;
      for (const wchar_t* key : {L"ACAD_BLKREFS", L"ACAD_UNLOAD"})
      {
        const KaDbObjectId entry = pXDict->getAt(KaString(key));
        if (entry.isNull())
          continue;
        // The sixth character tells the two keys apart: 'B' in "ACAD_BLKREFS", 'U' in
        // "ACAD_UNLOAD". The unload mark counts only on an external reference; on another block
        // the entry is left alone.
        if (key[5] == L'U')
        {
          if (!isFlagSet(kXref) && !isFlagSet(kOverlaid))
            continue;
          setFlags(kXrefUnloaded, kXrefUnloaded);
        }
        if (KaDbObjectPtr pEntry = entry.openObject(KaDb::kForWrite); !pEntry.isNull())
          pEntry->erase();
        pXDict->remove(KaString(key));
        removed = true;
      }
      // The dictionary goes only if this loop emptied it. The pointer is released first so that
      // the dictionary is not held open while the object gives it up.
      if (removed && pXDict->numEntries() == 0)
      {
        pXDict.release();
        pObject->releaseExtensionDictionary();
      }
    }
  }
  if (version <= KaDb::kDHL_2004 && !m_id.isNull())
  {
    readBlockTableRecordData(pObject);
    // A 0 from the extended data may just mean that there is none, so it does not overwrite units
    // the block already has: 4 stays 4, while a stored 1 replaces it.
    if (const KaInt16 units = getBlockInsertUnits(pObject); units != 0 || m_insertUnits == 0)
      m_insertUnits = units;
  }
  const KaString shortName = m_name;
  KaDbSymbolTableRecordImpl::composeForLoad(pObject, saveType, version);
  // The long name an older version could not hold is back: the name the block is written under follows.
  if (m_name != shortName && m_nameWithIndex == shortName)
    m_nameWithIndex = m_name;
  if (m_id.isNull())
    return;
  // Entities are not converted from here while objects convert one by one or while worker threads
  // are still loading.
  if (KaDbDatabase* pDb = database();
      pDb && !pDb->isPerObjectConverting() && pDb->multiThreadedMode() != KaDb::kMTLoading)
    composeCustomEntities(*this, saveType, version, pDb->auditInfo());
  // An extension dictionary the file left empty is not kept.
  if (!openDictionary(pObject->extensionDictionary(), KaDb::kForRead).isNull())
    pObject->releaseExtensionDictionary();
  // A link to something that is not a layout is cut, so later code can take a set id for a real
  // layout.
  if (!m_layoutId.isNull() && !isLayoutObject(m_layoutId))
    m_layoutId.setNull();
  // A dynamic block written as an anonymous one takes its name back.
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pObject->ownerId().openObject(KaDb::kForRead).get());
  restoreDynamicBlockName(pRecord, pTable.get());
}

void KaDbBlockTableRecordImpl::endMTLoading(KaDbObject* pObject, KaDb::SaveType, KaDb::DwgVersion version)
{
  KaDbBlockTableRecordPtr pRecord = KaDbBlockTableRecord::cast(pObject);
  if (pRecord.isNull())
    throw KaError(eWrongObjectType, KaString(L"the end of a load on worker threads: no block table record"));
  Impl* p = getImpl(pRecord.get());
  KaDbObjectPtr pObjectBegin = p->m_blockBeginId.openObject(KaDb::kForRead, true);
  // Read on a worker, a block begin may name another owner: the block is its owner.
  KaDbStub* pBeginStub = p->m_blockBeginId;
  KaDbStub* pRecordStub = pObject->objectId();
  if (pBeginStub && pRecordStub && pBeginStub->owner() != pRecordStub)
    pBeginStub->setOwner(pRecordStub);
  KaDbBlockBeginPtr pBegin = KaDbBlockBegin::cast(pObjectBegin.get());
  if (pBegin.isNull())
    return;
  KaDbBlockBeginImpl* pBeginImpl = KaDbBlockBeginImpl::getImpl(pBegin.get());
  // The name is copied before the pending one is cleared. Only names starting with '*' are taken
  // up; others stay pending and the block is left as it is.
  const KaString name = pBeginImpl->m_pendingName;
  if (name.isEmpty() || name.c_str()[0] != L'*')
    return;
  pBeginImpl->m_pendingName = KaString();
  // With "*U12" pending, a block without a '*' name is named from it, while one already called
  // "*U" keeps that name and only records "*U12" as its name with index.
  if (p->m_name.isEmpty() || p->m_name.c_str()[0] != L'*')
    p->setNameFromDXF(name, version);
  else
    p->m_nameWithIndex = name;
}

namespace
{
const KaDbMTLoadEnd g_mtLoadEnd = {&KaDbBlockTableRecordImpl::endMTLoading};

// Its constructor hooks endMTLoading into the loader during static initialization and its
// destructor unhooks it, so the loader is not left with a pointer to a table that is gone. It must
// stay below g_mtLoadEnd.
struct MTLoadEndInstaller
{
  MTLoadEndInstaller() { kadbSetMTLoadEnd(&g_mtLoadEnd); }
  ~MTLoadEndInstaller() { kadbSetMTLoadEnd(nullptr); }
} const g_mtLoadEndInstaller;
} // namespace
