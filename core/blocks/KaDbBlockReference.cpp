#include "KaDbBlockReference.h"
#include "KaDbHostAppServices.h"
#include "KaDbEntity.h"
#include "KaDbAuditInfo.h"
#include "KaDbBlockReferenceImpl.h"
#include "KaDbObjectConversion.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableImpl.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabase.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbEntitiesModule.h"
#include "KaDbEntityPaperSpaceScope.h"
#include "KaDwgStream.h"
#include "KaDbObjectNames.h"
#include "KaDbSequenceEnd.h"
#include "KaDbStub.h"
#include "KaDbQuietOpen.h"
#include "KaDbSymUtil.h"
#include "KaDbUndoRecording.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

KA_DB_DEFINE_FIXED_MEMBERS(KaDbBlockReference, KaDbEntity, 7);

namespace
{
using Impl = KaDbBlockReferenceImpl;
constexpr double kPi = 3.14159265358979323846;
} // namespace

KaDbBlockReferenceImpl* KaDbBlockReferenceImpl::getImpl(const KaDbBlockReference* pReference)
{
  return static_cast<KaDbBlockReferenceImpl*>(KaDbObjectImpl::getImpl(pReference));
}

bool KaDbBlockReferenceImpl::isValidSubentityClass(const KaRxClass* pClass) const
{
  return pClass && pClass->dxfName() == L"ATTRIB";
}

KaDbObjectId KaDbBlockReferenceImpl::entNext(const KaDbObjectId& id)
{
  if (!id.isNull() && id == m_seqEndId)
    return KaDbObjectId();
  const KaDbObjectId next = KaObjectContainer::entNext(id);
  return next.isNull() ? m_seqEndId : next;
}

namespace
{
// The block the last lookup of a thread found. The inserts a load converts name a few blocks over and over,
// and a lookup by name cost about as much as the rest of an insert's conversion. The block is taken again for
// the same name while the table holds it at the same place, live, resident in the same record and named as it
// was: live records of a table have names of their own, so none can have come before it since. The table's
// items are compared by address alone, so that the block of a drawing closed since is never touched. Plain
// data, names of up to kLastNameRoom characters (longer ones are looked up each time): the thread's copy is
// reached without a call.
constexpr std::size_t kLastNameRoom = 64;

struct LastBlock
{
  KaDbStub* pBlock;
  const KaRxObject* pRecord; // the object the stub held then, and its class
  const KaRxClass* pClass;
  std::size_t position;
  std::size_t keyLength;
  std::size_t nameLength;
  wchar_t key[kLastNameRoom];
  wchar_t name[kLastNameRoom]; // the block's own then
};
thread_local LastBlock t_lastBlock{};

// A table of more records is searched for the block's place only up to here.
constexpr std::size_t kLastBlockReach = 64;

// True when the block kept is still in memory in the record it was found in, not erased and named as then.
bool lastBlockUnchanged(const LastBlock& last)
{
  const KaDbStub* pStub = last.pBlock;
  if (pStub->isSet(kStubNotInMemoryMask | kStubRedirected | kStubErasedMask) ||
      pStub->getObject().get() != last.pRecord || last.pRecord->isA() != last.pClass)
    return false;
  const auto* pRecord = static_cast<const KaDbBlockTableRecord*>(last.pRecord);
  return !KaDbObjectImpl::objectOverrule(pRecord) &&
         KaDbBlockTableRecordImpl::getImpl(pRecord)->nameRef().str() == std::wstring_view(last.name, last.nameLength);
}

KaDbObjectId lastBlockFound(const KaDbBlockTable* pTable, std::wstring_view name)
{
  const std::vector<KaDbObjectId>& items = KaDbBlockTableImpl::getImpl(pTable)->items();
  LastBlock& last = t_lastBlock;
  if (last.pBlock && last.position < items.size() && static_cast<KaDbStub*>(items[last.position]) == last.pBlock &&
      std::wstring_view(last.key, last.keyLength) == name && lastBlockUnchanged(last))
    return KaDbObjectId(last.pBlock);
  last.pBlock = nullptr;
  const KaDbObjectId found = pTable->getAt(name.data());
  if (found.isNull() || found.isErased())
    return found;
  const KaString* pName = KaDbSymUtil::residentSymbolName(found);
  if (!pName || name.size() > kLastNameRoom || pName->str().size() > kLastNameRoom ||
      !found->getObject()->isKindOf(KaDbBlockTableRecord::desc()))
    return found;
  const std::size_t reach = std::min(items.size(), kLastBlockReach);
  for (std::size_t at = 0; at < reach; ++at)
    if (static_cast<KaDbStub*>(items[at]) == static_cast<KaDbStub*>(found))
    {
      last.pBlock = found;
      last.pRecord = found->getObject().get();
      last.pClass = last.pRecord->isA();
      last.position = at;
      last.keyLength = name.copy(last.key, kLastNameRoom);
      last.nameLength = pName->str().copy(last.name, kLastNameRoom);
      break;
    }
  return found;
}

// The block of the name, looked up in place when opening the block table would change nothing.
KaDbObjectId blockNamed(KaDbDatabase* pDb, std::wstring_view name)
{
  const KaDbObjectId tableId = pDb->getBlockTableId();
  if (KaDbObject* pTable = tableId.isNull() ? nullptr : kadbQuietlyOpenable(tableId, KaDb::kForRead);
      pTable && pTable->isKindOf(KaDbBlockTable::desc()))
    return lastBlockFound(static_cast<const KaDbBlockTable*>(pTable), name);
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(tableId.openObject(KaDb::kForRead).get());
  return pTable.isNull() ? KaDbObjectId() : pTable->getAt(name.data());
}

// The reference joins the block's list of its inserts, in place when opening the block for write would
// change nothing (the list is the block record's own, changed without an announcement either way).
void joinBlock(const KaDbObjectId& block, const KaDbObjectId& reference, bool erasedBlock)
{
  if (block.isNull())
    return;
  if (KaDbObject* pBlock = kadbQuietlyOpenable(block, KaDb::kForWrite);
      pBlock && pBlock->isKindOf(KaDbBlockTableRecord::desc()))
  {
    if (!reference.isNull() && (erasedBlock || !block.isErased()))
      KaDbBlockTableRecordImpl::getImpl(static_cast<KaDbBlockTableRecord*>(pBlock))->addReferenceId(reference);
    return;
  }
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(block.openObject(KaDb::kForWrite, erasedBlock).get());
  if (!pBlock.isNull() && !reference.isNull())
    KaDbBlockTableRecordImpl::getImpl(pBlock.get())->addReferenceId(reference);
}
} // namespace

const KaGeScale3d KaDbBlockReferenceImpl::kUnitScale{1.0, 1.0, 1.0};

namespace
{
bool isUnitScale(const KaGeScale3d& s)
{
  return kaSameBits(s.sx, 1.0) && kaSameBits(s.sy, 1.0) && kaSameBits(s.sz, 1.0);
}
} // namespace

bool KaDbBlockReferenceImpl::Rare::isDefault() const
{
  return isUnitScale(scale) && !pNestedXDict;
}

void KaDbBlockReferenceImpl::setScale(const KaGeScale3d& scale)
{
  m_rare.change(!isUnitScale(scale), [&](Rare& rare) { rare.scale = scale; });
}

void KaDbBlockReferenceImpl::setBlockName(const KaString& name) const
{
  if (name.isEmpty())
  {
    m_pBlockName.reset();
    return;
  }
  const std::size_t length = name.str().size();
  m_pBlockName = std::make_unique_for_overwrite<wchar_t[]>(length + 2);
  m_pBlockName[0] = static_cast<wchar_t>(length);
  std::copy_n(name.c_str(), length + 1, m_pBlockName.get() + 1);
}

std::map<KaString, KaDbObjectId>& KaDbBlockReferenceImpl::makeNestedXDict()
{
  std::unique_ptr<std::map<KaString, KaDbObjectId>>& pEntries = m_rare.made().pNestedXDict;
  if (!pEntries)
    pEntries = std::make_unique<std::map<KaString, KaDbObjectId>>();
  return *pEntries;
}

void KaDbBlockReferenceImpl::dropNestedXDict()
{
  m_rare.change(false, [](Rare& rare) { rare.pNestedXDict.reset(); });
}

KaDbObjectId KaDbBlockReferenceImpl::blockOfName() const
{
  if (!m_blockId.isNull() || !hasBlockName() || !database())
    return m_blockId;
  // The kept characters searched for in place: no string made for each insert of a load.
  return blockNamed(database(), std::wstring_view(m_pBlockName.get() + 1, static_cast<std::size_t>(m_pBlockName[0])));
}

KaDbObjectId KaDbBlockReferenceImpl::resolveBlock() const
{
  if (!m_blockId.isNull() || !hasBlockName() || !database())
    return m_blockId;
  m_blockId = blockOfName();
  if (!m_blockId.isNull())
  {
    m_pBlockName.reset();
    joinBlock(m_blockId, m_id, true);
  }
  return m_blockId;
}

bool KaDbBlockReferenceImpl::readGroup(KaDbDxfFiler* pFiler, int groupCode)
{
  switch (groupCode)
  {
  case 2:
  {
    // Read into a buffer the thread keeps: the name is copied into its own block, no string made and freed
    // for each insert.
    thread_local KaString t_name;
    pFiler->rdString(t_name);
    setBlockName(t_name);
    m_blockId.setNull();
    return true;
  }
  case 10:
    pFiler->rdPoint3d(m_position);
    return true;
  case 20:
    m_position.y = pFiler->rdDouble();
    return true;
  case 30:
    m_position.z = pFiler->rdDouble();
    return true;
  case 41:
  case 42:
  case 43:
  {
    KaGeScale3d factors = scale();
    (groupCode == 41 ? factors.sx : groupCode == 42 ? factors.sy : factors.sz) = pFiler->rdDouble();
    setScale(factors);
    return true;
  }
  case 50:
    m_rotation = pFiler->rdDouble() * kPi / 180.0;
    return true;
  case 66:
    m_attributesFollow = pFiler->rdInt16() != 0;
    return true;
  case 210:
  {
    KaGeVector3d normal;
    pFiler->rdVector3d(normal);
    setPlaneNormal(normal);
    return true;
  }
  default:
    return readOwnGroup(pFiler, groupCode);
  }
}

int KaDbBlockReferenceImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  auto* pDxf = static_cast<KaDbDxfFiler*>(pFiler);
  if (groupCode == 100)
  {
    using namespace std::string_view_literals;
    const KaDbDxfFiler::Marker marker(pDxf, pData);
    // The marker's bytes compared as they are; an MINSERT's own marker besides.
    const wchar_t* pOwn = dxfMarker();
    if (marker.is("AcDbBlockReference"sv) || (std::wstring_view(pOwn) != L"AcDbBlockReference"sv && marker.is(pOwn)))
    {
      m_inOwnData = true;
      return 0;
    }
    // The entity's marker starts the common groups (layer, colour, linetype) the entity level reads.
    return KaDbEntityImpl::dxfReadData(pFiler, groupCode, marker.handedDown());
  }
  if (m_inOwnData && readGroup(pDxf, groupCode))
    return 0;
  return KaDbEntityImpl::dxfReadData(pFiler, groupCode, pData);
}

bool KaDbBlockReferenceImpl::isValidScaleComponent(double x)
{
  const double a = std::fabs(x);
  return a > 1e-15 && a < 1e99; // NaN fails both
}

bool KaDbBlockReferenceImpl::isValidScale(const KaGeScale3d& s)
{
  return isValidScaleComponent(s.sx) && isValidScaleComponent(s.sy) && isValidScaleComponent(s.sz);
}

void KaDbBlockReferenceImpl::fixScale(KaDbAuditInfo* pAudit)
{
  if (isValidScale(scale()))
    return;
  KaGeScale3d factors = scale();
  KaDbObjectPtr pReference = KaDbObjectId(m_id).openObject(KaDb::kForRead, true);
  KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
  const KaString value = pHost ? pHost->formatMessage(771, factors.sx, factors.sy, factors.sz)
                               : KaString().format(L"Scale has zero component (%g %g %g)", factors.sx, factors.sy, factors.sz);
  if (pAudit)
  {
    pAudit->errorsFound(1);
    pAudit->errorsFixed(1);
    pAudit->printError(pReference.get(), value, pHost ? pHost->formatMessage(772) : KaString(L"Scale must have no zero components"),
                       KaString(L"1.0"));
  }
  else if (pHost)
    pHost->warning(kaDbGetObjectName(pReference.get()) + L":\n" + value);
  for (double* pFactor : {&factors.sx, &factors.sy, &factors.sz})
    if (!isValidScaleComponent(*pFactor))
      *pFactor = 1.0;
  setScale(factors);
}

void KaDbBlockReferenceImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  if (!pAudit || m_id.isNull())
    return;
  const bool fix = pAudit->fixErrors();
  fixScale(pAudit);
  auditSeqEnd(pAudit);
  KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
  if (pHost && xDataRecord() && !kadbGetDecompositionXdata(this).isNull())
  {
    KaDbEntitiesModule* pModule = nullptr;
    try
    {
      pModule = KaDbEntitiesModule::load();
    }
    catch (const KaError&)
    {
    }
    if (!pModule)
      pHost->warning(KaString(L"XV_DbFull module was not found to compose annotative object"));
    else if (KaDbEntityPtr pSelf = KaDbEntity::cast(KaDbObjectId(m_id).openObject(KaDb::kForRead, true).get()); !pSelf.isNull())
      // An audit that does not fix has the reference open for read: the module then leaves it as it is.
      (void)pModule->composeDecomposedAnnotative(pSelf.get());
  }
  const KaDbObjectId block = resolveBlock();
  // A sound block that opens quietly is checked, and takes the reference, in place (as at load).
  if (KaDbObject* pQuiet = block.isNull() || block.isErased() ? nullptr
                                                             : kadbQuietlyOpenable(block, fix ? KaDb::kForWrite : KaDb::kForRead);
      pQuiet && pQuiet->isKindOf(KaDbBlockTableRecord::desc()))
  {
    if (fix)
      KaDbBlockTableRecordImpl::getImpl(static_cast<KaDbBlockTableRecord*>(pQuiet))->addReferenceId(m_id);
    return;
  }
  KaDbObjectPtr pRecord = block.isNull() ? KaDbObjectPtr() : block.openObject(KaDb::kForRead, true);
  const bool isRecord = !KaDbBlockTableRecord::cast(pRecord.get()).isNull();
  if (isRecord && !pRecord->isErased())
  {
    if (fix)
    {
      // The record opened above is the one to note the reference in: not opened a second time.
      pRecord->upgradeOpen();
      // A refused upgrade fails as the open for write does.
      const KaDbObjectPtr pWrite = pRecord->isWriteEnabled() ? pRecord : block.openObject(KaDb::kForWrite);
      if (KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(pWrite.get()); !pBlock.isNull())
        KaDbBlockTableRecordImpl::getImpl(pBlock.get())->addReferenceId(m_id);
    }
    return;
  }
  KaDbObjectPtr pReference = KaDbObjectId(m_id).openObject(KaDb::kForRead, true);
  pAudit->errorsFound(1);
  const KaString invalid = pHost ? pHost->formatMessage(563) : KaString(L"Invalid");
  if (isRecord)
  {
    // An erased block comes back: the reference still shows it.
    pAudit->printError(pReference.get(),
                       pHost ? pHost->formatMessage(768, kaDbGetObjectName(pRecord.get()).c_str())
                             : L"BlockTableRecord " + kaDbGetObjectName(pRecord.get()) + L" is erased",
                       invalid, pHost ? pHost->formatMessage(585) : KaString(L"UnErased"));
    if (!fix)
      return;
    pRecord->upgradeOpen();
    pRecord->erase(false);
    pAudit->errorsFixed(1);
    return;
  }
  pAudit->printError(pReference.get(),
                     pHost ? pHost->formatMessage(769, kaDbGetObjectIdName(block).c_str())
                           : L"BlockTableRecord " + kaDbGetObjectIdName(block),
                     invalid, pHost ? pHost->formatMessage(581) : KaString(L"Created"));
  if (!fix || !database())
    return;
  // The name a file gave keeps the insert's meaning; an insert without one gets a made-up name.
  const KaString name = hasBlockName() ? blockName() : kaDbGenerateName(block, pHost);
  KaString made;
  const KaDbObjectId found = missingBlock(database(), name, &made);
  if (found.isNull())
    return;
  m_blockId = found;
  setBlockName(KaString());
  if (KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(found.openObject(KaDb::kForWrite).get()); !pBlock.isNull())
    KaDbBlockTableRecordImpl::getImpl(pBlock.get())->addReferenceId(m_id);
  pAudit->errorsFixed(1);
}

void KaDbBlockReferenceImpl::addSeqEndIfNotPresent()
{
  if (!m_seqEndId.isNull() || slotCount() == 0 || m_id.isNull() || !database() || KaDbObjectId(m_id).isErased())
    return;
  KaDbEntity* pOwner = KaDbEntity::cast(static_cast<KaDbStub*>(m_id)->getObject().get());
  KaDbSequenceEndPtr pEnd = KaDbSequenceEnd::createObject();
  if (pOwner)
    pEnd->setPropertiesFrom(pOwner, false);
  m_seqEndId = database()->addKaDbObject(pEnd.get(), m_id);
}

void KaDbBlockReferenceImpl::auditSeqEnd(KaDbAuditInfo* pAudit)
{
  if (slotCount() == 0 && m_seqEndId.isNull())
    return;
  KaDbObjectPtr pEnd = m_seqEndId.isNull() ? KaDbObjectPtr() : m_seqEndId.openObject(KaDb::kForRead);
  if (!KaDbSequenceEnd::cast(pEnd.get()).isNull())
    return;
  pEnd.release();
  KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
  pAudit->errorsFound(1);
  KaDbObjectPtr pReference = KaDbObjectId(m_id).openObject(KaDb::kForRead, true);
  pAudit->printError(pReference.get(), pHost ? pHost->formatMessage(757, L"SEQEND") : KaString(L"Entry object SEQEND"),
                     pHost ? pHost->formatMessage(563) : KaString(L"Invalid"),
                     pHost ? pHost->formatMessage(581) : KaString(L"Created"));
  if (!pAudit->fixErrors())
    return;
  m_seqEndId.setNull();
  addSeqEndIfNotPresent();
  pAudit->errorsFixed(1);
}

KaDbObjectId KaDbBlockReferenceImpl::missingBlock(KaDbDatabase* pDb, const KaString& name, KaString* pMade)
{
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pDb->getBlockTableId().openObject(KaDb::kForWrite).get());
  if (pTable.isNull())
    return KaDbObjectId();
  if (const KaDbObjectId found = pTable->getAt(name.c_str()); !found.isNull())
    return found;
  KaString stored = name, withIndex;
  const bool noKind = name.isEmpty() || (name.c_str()[0] == L'*' &&
                                         !KaDbBlockTableRecordImpl::verifyNameWithIndex(stored, withIndex, KaDb::kDHL_CURRENT));
  KaDbBlockTableRecordPtr pNew = KaDbBlockTableRecord::createObject();
  KaDbBlockTableRecordImpl* pNewImpl = KaDbBlockTableRecordImpl::getImpl(pNew.get());
  // Set as a file's name is: an anonymous one keeps its number where the table has it free.
  pNewImpl->setNameFromDXF(noKind ? KaString(L"*U") : name, KaDb::kDHL_CURRENT);
  const KaDbObjectId made = pTable->add(pNew.get());
  if (made.isNull())
    return made;
  pNew->openBlockBegin(KaDb::kForRead);
  pNew->openBlockEnd(KaDb::kForRead);
  *pMade = pNewImpl->getName();
  return made;
}

void KaDbBlockReferenceImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  composeForLoad(pObject, saveType, version, nullptr);
}

void KaDbBlockReferenceImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version,
                                            KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::composeForLoad(pObject, saveType, version);
  if (m_id.isNull() || pObject->isErased())
    return;
  KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
  if (pHost && xDataRecord() && pHost->getRestoreHatchFromBlkRef())
    if (KaResBufPtr pAcad = xData(KaDbSymUtil::regAppAcadName().c_str(), false); !pAcad.isNull())
    {
      KaDbEntitiesModule* pModule = nullptr;
      try
      {
        pModule = KaDbEntitiesModule::load();
      }
      catch (const KaError&)
      {
      }
      if (pModule)
        (void)pModule->restoreHatchFromBlockReference(saveType, pAcad.get(), pObject);
      // Handed over: the id names the hatch now, this reference is in no drawing.
      if (m_id.isNull())
        return;
    }
  if (KaDbDatabase* pDb = database(); pDb && !pDb->isPerObjectConverting())
  {
    composeSubents(pObject, saveType, version, pAudit);
    if (!m_seqEndId.isNull() && !m_seqEndId->isSet(kStubComposedForLoad))
      if (KaDbObjectPtr pEnd = m_seqEndId.openObject(KaDb::kForWrite); !pEnd.isNull())
        kadbComposeWithOwned(pEnd.get(), saveType, version, pAudit);
  }
  else if (pDb && !pAudit && !m_seqEndId.isNull())
    // Converting object by object: the SEQEND converts on its own and is only opened for write here.
    (void)m_seqEndId.openObject(KaDb::kForWrite);
  composeAnnotation(pObject, saveType, version);
  // A reference read by its block's id joins the block's list of its inserts here; one read by name
  // joined it when the name was looked up: no second open for write.
  const bool byName = m_blockId.isNull() && hasBlockName() && database();
  const KaDbObjectId block = resolveBlock();
  if (!byName)
    joinBlock(block, m_id, false);
}

KaDbBlockReference::KaDbBlockReference() : KaDbEntity(new KaDbBlockReferenceImpl) {}

KaDbBlockReference::KaDbBlockReference(KaDbBlockReferenceImpl* pImpl) : KaDbEntity(pImpl) {}

KaDbObjectId KaDbBlockReference::blockTableRecord() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->resolveBlock();
}

void KaDbBlockReference::setBlockTableRecord(const KaDbObjectId& id)
{
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  // A reference still holding a name has joined no block's list yet.
  const KaDbObjectId old = p->m_blockId;
  if (old == id && !p->hasBlockName())
    return;
  p->m_blockId = id;
  p->setBlockName(KaString());
  if (!old.isNull() && !objectId().isNull())
    if (KaDbBlockTableRecordPtr pOld = KaDbBlockTableRecord::cast(old.openObject(KaDb::kForWrite, true).get()); !pOld.isNull())
      KaDbBlockTableRecordImpl::getImpl(pOld.get())->removeReferenceId(objectId());
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(id.openObject(KaDb::kForWrite).get());
  if (!pBlock.isNull() && !objectId().isNull())
    KaDbBlockTableRecordImpl::getImpl(pBlock.get())->addReferenceId(objectId());
}

void KaDbBlockReference::subHandOverTo(KaDbObject* pNewObject)
{
  KaDbEntity::subHandOverTo(pNewObject);
  // A replacing reference takes the place in the list with the id; an undo restores the list itself.
  if (!pNewObject || pNewObject->isKindOf(KaDbBlockReference::desc()) || objectId().isNull() ||
      (database() && KaDbUndoRecording(database()).isPerformingUndo()))
    return;
  const KaDbObjectId block = Impl::getImpl(this)->m_blockId;
  if (block.isNull())
    return;
  if (KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(block.openObject(KaDb::kForWrite, true).get());
      !pBlock.isNull())
    KaDbBlockTableRecordImpl::getImpl(pBlock.get())->removeReferenceId(objectId());
}

bool KaDbBlockReferenceImpl::validateRotation(double& rotation)
{
  // Beyond this a turn is lost in rounding: no angle is told by it.
  if (!(std::fabs(rotation) <= 1e15))
  {
    rotation = 0.0;
    return false;
  }
  if (rotation > 2 * kPi)
    rotation = std::fmod(rotation, 2 * kPi);
  else if (rotation < 0.0)
    rotation = 2 * kPi + std::fmod(rotation, 2 * kPi);
  return true;
}

KaGeVector3d KaDbBlockReference::normal() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->planeNormal();
}

KaDbObjectId KaDbBlockReference::appendAttribute(KaDbEntity* pAttribute)
{
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  const KaDbObjectId id = p->append(pAttribute);
  p->addSeqEndIfNotPresent();
  return id;
}

KaDbObjectIteratorPtr KaDbBlockReference::attributeIterator() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->newIterator(this, true, true);
}

KaDbObjectId KaDbBlockReference::seqEndId() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_seqEndId;
}

namespace
{
// The file's form: the scale by its flags from 2000, and up to 2000 the attributes linked from the
// first to the last (each attribute holds its neighbours), later listed.
KaResult dwgInFileForm(KaDbBlockReferenceImpl* p, KaDwgStream* pFiler)
{
  const int ver = pFiler->dwgVersion();
  p->m_position = pFiler->rdPoint3d();
  if (ver >= KaDb::kDHL_2000)
  {
    switch (pFiler->rdBB())
    {
    case 3:
      p->setScale(KaGeScale3d(1.0, 1.0, 1.0));
      break;
    case 1:
    {
      const double y = pFiler->rdDoubleWithDefault(1.0);
      p->setScale(KaGeScale3d(1.0, y, pFiler->rdDoubleWithDefault(1.0)));
      break;
    }
    case 2:
    {
      const double x = pFiler->rdRawDouble();
      p->setScale(KaGeScale3d(x, x, x));
      break;
    }
    default:
    {
      const double x = pFiler->rdRawDouble();
      const double y = pFiler->rdDoubleWithDefault(x);
      p->setScale(KaGeScale3d(x, y, pFiler->rdDoubleWithDefault(x)));
    }
    }
  }
  else
    p->setScale(pFiler->rdScale3d());
  p->m_rotation = pFiler->rdDouble();
  p->setPlaneNormal(pFiler->rdVector3d());
  const bool hasAttributes = pFiler->rdBool();
  p->m_blockId = pFiler->rdHardPointerId();
  p->setBlockName(KaString());
  p->clearEntityList();
  p->clearAc15List();
  p->m_seqEndId.setNull();
  if (hasAttributes)
  {
    if (ver <= KaDb::kDHL_2000)
    {
      const KaDbObjectId first = pFiler->rdSoftPointerId();
      const KaDbObjectId last = pFiler->rdSoftPointerId();
      p->setDBROContent(true);
      p->setAc15List(first, last);
    }
    else
      p->dwgInList(pFiler);
    p->m_seqEndId = pFiler->rdHardOwnershipId();
  }
  // A multiple insert's rows and columns follow the attributes' count.
  p->dwgInOwn(pFiler);
  return eOk;
}

void dwgOutFileForm(const KaDbBlockReferenceImpl* p, KaDwgStream* pFiler)
{
  const int ver = pFiler->dwgVersion();
  pFiler->wrPoint3d(p->m_position);
  const KaGeScale3d& s = p->scale();
  if (ver >= KaDb::kDHL_2000)
  {
    if (s.sx == 1.0 && s.sy == 1.0 && s.sz == 1.0)
      pFiler->wrBB(3);
    else if (s.sx == 1.0)
    {
      pFiler->wrBB(1);
      pFiler->wrDoubleWithDefault(s.sy, 1.0);
      pFiler->wrDoubleWithDefault(s.sz, 1.0);
    }
    else if (s.sy == s.sx && s.sz == s.sx)
    {
      pFiler->wrBB(2);
      pFiler->wrRawDouble(s.sx);
    }
    else
    {
      pFiler->wrBB(0);
      pFiler->wrRawDouble(s.sx);
      pFiler->wrDoubleWithDefault(s.sy, s.sx);
      pFiler->wrDoubleWithDefault(s.sz, s.sx);
    }
  }
  else
    pFiler->wrScale3d(s);
  pFiler->wrDouble(p->m_rotation);
  pFiler->wrVector3d(p->planeNormal());
  // Attributes the save leaves out stand as erased: an insert with none left writes none.
  bool hasAttributes = !p->isFullyLoaded();
  for (std::size_t i = 0; i < p->slotCount() && !hasAttributes; ++i)
    hasAttributes = !p->slotAt(i).id().isNull() && !p->slotAt(i).id().isErased();
  pFiler->wrBool(hasAttributes);
  pFiler->wrHardPointerId(p->resolveBlock());
  if (hasAttributes)
  {
    if (ver <= KaDb::kDHL_2000)
      p->saveAc15List(pFiler);
    else
      p->dwgOutList(pFiler);
    pFiler->wrHardOwnershipId(p->m_seqEndId);
  }
  p->dwgOutOwn(pFiler);
}
} // namespace

KaResult KaDbBlockReference::dwgInFields(KaDbDwgFiler* pFiler)
{
  const KaResult res = KaDbEntity::dwgInFields(pFiler);
  if (res != eOk)
    return res;
  Impl* p = Impl::getImpl(this);
  if (auto* pFile = pFiler->bitStream(); pFile && pFiler->filerType() == KaDb::kFileFiler)
    return dwgInFileForm(p, pFile);
  p->m_position = pFiler->rdPoint3d();
  p->setScale(pFiler->rdScale3d());
  p->m_rotation = pFiler->rdDouble();
  p->setPlaneNormal(pFiler->rdVector3d());
  const bool hasAttributes = pFiler->rdBool();
  p->dwgInOwn(pFiler);
  p->m_blockId = pFiler->rdHardPointerId();
  p->setBlockName(KaString());
  if (hasAttributes)
  {
    p->dwgInList(pFiler);
    p->m_seqEndId = pFiler->rdHardOwnershipId();
  }
  else
  {
    p->clearEntityList();
    p->m_seqEndId.setNull();
  }
  return eOk;
}

void KaDbBlockReference::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  KaDbEntity::dwgOutFields(pFiler);
  const Impl* p = Impl::getImpl(this);
  if (KaDwgStream* pFile = pFiler->bitStream(); pFile && pFiler->filerType() == KaDb::kFileFiler)
  {
    dwgOutFileForm(p, pFile);
    return;
  }
  pFiler->wrPoint3d(p->m_position);
  pFiler->wrScale3d(p->scale());
  pFiler->wrDouble(p->m_rotation);
  pFiler->wrVector3d(p->planeNormal());
  const bool hasAttributes = p->slotCount() != 0;
  pFiler->wrBool(hasAttributes);
  p->dwgOutOwn(pFiler);
  pFiler->wrHardPointerId(p->resolveBlock());
  if (hasAttributes)
  {
    p->dwgOutList(pFiler);
    pFiler->wrHardOwnershipId(p->m_seqEndId);
  }
}

KaResult KaDbBlockReference::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  p->m_inOwnData = false;
  const KaResult res = KaDbEntity::dxfInFields(pFiler);
  p->m_inOwnData = false;
  return res;
}

void KaDbBlockReference::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  KaDbEntity::dxfOutFields(pFiler);
  const Impl* p = Impl::getImpl(this);
  // The insert's marker made once, not once an insert (an MINSERT's is its own).
  static const KaString kReferenceMarker(L"AcDbBlockReference");
  const wchar_t* pMarker = p->dxfMarker();
  if (kReferenceMarker.str() == pMarker)
    pFiler->wrSubclassMarker(kReferenceMarker);
  else
    pFiler->wrSubclassMarker(pMarker);
  if (p->slotCount() != 0)
    pFiler->wrInt16(66, 1);
  const KaDbObjectId block = p->resolveBlock();
  // The block's name read in place where the record allows it, without an open and a copy.
  if (const KaString* pName = KaDbEntityPaperSpaceScope::residentRecordName(KaDbEntityPaperSpaceScope::of(database()), block))
    pFiler->wrName(2, *pName);
  else
  {
    KaString name = p->blockName();
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(block.openObject(KaDb::kForRead).get());
    if (!pBlock.isNull())
      name = KaDbBlockTableRecordImpl::getImpl(pBlock.get())->getName();
    pFiler->wrName(2, name);
  }
  pFiler->wrPoint3d(10, p->m_position);
  if (p->scale().sx != 1.0 || pFiler->includesDefaultValues())
    pFiler->wrDouble(41, p->scale().sx);
  if (p->scale().sy != 1.0 || pFiler->includesDefaultValues())
    pFiler->wrDouble(42, p->scale().sy);
  if (p->scale().sz != 1.0 || pFiler->includesDefaultValues())
    pFiler->wrDouble(43, p->scale().sz);
  if (p->m_rotation != 0.0 || pFiler->includesDefaultValues())
    pFiler->wrAngle(50, p->m_rotation * 180.0 / kPi);
  p->writeOwnGroups(pFiler, false);
  if (const KaGeVector3d normal = p->planeNormal(); normal != KaGeVector3d(0.0, 0.0, 1.0) || pFiler->includesDefaultValues())
    pFiler->wrVector3d(210, normal);
}

KaResult KaDbBlockReference::dxfInFields_R12(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  // The common groups resolve their layer and linetype through the object being read.
  KaDbEntityImpl* pEntity = p;
  pEntity->setDxfReadState(KaDbDxfReadState{0, this});
  struct Done
  {
    KaDbEntityImpl* p;
    ~Done() { p->setDxfReadState(KaDbDxfReadState()); }
  } done{pEntity};
  if (pFiler->filerType() == KaDb::kFileFiler)
    pEntity->setAllPropertiesSetFromFile();
  while (!pFiler->atEOF() && !pFiler->atEndOfObject() && !pFiler->atExtendedData())
  {
    const int code = pFiler->nextItem();
    if (code == 1001)
    {
      pFiler->pushBackItem();
      break;
    }
    if (!p->readGroup(pFiler, code))
      p->dxfReadCommon(pFiler, code, nullptr);
  }
  return eOk;
}

void KaDbBlockReference::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  KaDbEntity::dxfOutFields_R12(pFiler);
  const Impl* p = Impl::getImpl(this);
  if (p->slotCount() != 0)
    pFiler->wrInt16(66, 1);
  KaString name = p->blockName();
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(p->resolveBlock().openObject(KaDb::kForRead).get());
  if (!pBlock.isNull())
    name = KaDbBlockTableRecordImpl::getImpl(pBlock.get())->getName();
  pFiler->wrName(2, name);
  pFiler->wrPoint3d(10, p->m_position);
  if (p->scale().sx != 1.0)
    pFiler->wrDouble(41, p->scale().sx);
  if (p->scale().sy != 1.0)
    pFiler->wrDouble(42, p->scale().sy);
  if (p->scale().sz != 1.0)
    pFiler->wrDouble(43, p->scale().sz);
  if (p->m_rotation != 0.0)
    pFiler->wrAngle(50, p->m_rotation * 180.0 / kPi);
  p->writeOwnGroups(pFiler, true);
  if (const KaGeVector3d normal = p->planeNormal(); normal != KaGeVector3d(0.0, 0.0, 1.0))
    pFiler->wrVector3d(210, normal);
}
