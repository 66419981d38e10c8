/*
 * Holds what a symbol table record knows about its name and its dependence on an external
 * reference, and keeps both in step with the owner table. Ordinary renaming goes through the
 * table's index; code that writes the name directly marks the table for sorting instead. The audit
 * functions report a fault and repair it only when the audit is set to fix. A save to an old
 * version shortens the name in decomposeObject and may store the long one in an extension record,
 * from which composeForLoad restores it when the file is read.
 */
#include "KaDbSymbolTableRecordImpl.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableImpl.h"
#include "KaDbSymbolTableRecord.h"
#include "KaDbSymUtil.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDxfFiler.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectNames.h"
#include "KaDbStub.h"
#include "KaError_DuplicateRecordName.h"
#include "KaDbDictionary.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbHeaderVariables.h"
#include "KaDbXrecord.h"
#include "KaExtendSymNameCounter.h"
#include "KaNameIterator.h"
#include "KaResBuf.h"

#include <algorithm>

#include <atomic>

namespace
{
// Null until setXrefBlockQuery is called. It is atomic so that one thread may set it while another
// audits; the audit copies it once and uses the same function throughout.
std::atomic<KaDbSymbolTableRecordImpl::XrefBlockQuery> g_xrefBlockQuery{nullptr};

// Null without a database or its services, so callers test the result or fall back to built-in
// texts.
KaDbHostAppServices* hostOf(const KaDbObjectImpl* pImpl)
{
  return pImpl->database() ? pImpl->database()->appServices() : nullptr;
}

// One audit finding on the record: counted, printed, and fixed when the audit fixes.
bool report(KaDbAuditInfo* pAudit, const KaDbObject* pObject, const KaString& value, const KaString& fix)
{
  KaDbHostAppServices* pHost = pObject->database() ? pObject->database()->appServices() : nullptr;
  const KaString invalid = pHost ? pHost->formatMessage(563) : KaString(L"Invalid");
  pAudit->printError(pObject, value, invalid, fix);
  pAudit->errorsFound(1);
  // Callers change the record only when this returns true. The finding counts as fixed before the
  // repair is made.
  if (pAudit->fixErrors())
  {
    pAudit->errorsFixed(1);
    return true;
  }
  return false;
}

KaString message(KaDbHostAppServices* pHost, unsigned code, const wchar_t* fallback, const KaString& arg = KaString())
{
  if (pHost)
    return arg.isEmpty() ? pHost->formatMessage(code) : pHost->formatMessage(code, arg.c_str());
  return KaString().format(fallback, arg.c_str());
}

// The writable record behind a read-opened one, for a repair.
KaDbSymbolTableRecord* writable(KaDbObject* pObject)
{
  if (!pObject->isWriteEnabled())
    pObject->upgradeOpen();
  pObject->assertWriteEnabled();
  return static_cast<KaDbSymbolTableRecord*>(pObject);
}
} // namespace

KaDbSymbolTableRecordImpl* KaDbSymbolTableRecordImpl::getImpl(const KaDbSymbolTableRecord* pRecord)
{
  return static_cast<KaDbSymbolTableRecordImpl*>(KaDbObjectImpl::getImpl(pRecord));
}

KaSmartPtr<KaDbSymbolTable> KaDbSymbolTableRecordImpl::ownerTable(KaDb::OpenMode mode) const
{
  // A record that has no id or no owner yet belongs to no table, and the result is null. An erased
  // table is still opened.
  KaDbStub* pStub = m_id;
  if (!pStub || !pStub->owner())
    return KaSmartPtr<KaDbSymbolTable>();
  return KaDbSymbolTable::cast(KaDbObjectId(pStub->owner()).openObject(mode, true).get());
}

// Renames the record, through the table's index when it is in a table. Throws on an empty or
// duplicate name and leaves the old one in place.
void KaDbSymbolTableRecordImpl::setName(const KaString& name)
{
  if (name == m_name)
    return;
  KaDbStub* pStub = m_id;
  // Without an id there is no table to tell. While an undo runs the name is put back as it was,
  // without the checks below.
  if (!pStub || (pStub->owner() && database() && KaDbDatabaseFiling(database()).isPerformingUndo()))
  {
    m_name = name;
    return;
  }
  if (name.isEmpty())
    throw KaError(eEmptyRecordName);
  KaSmartPtr<KaDbSymbolTable> pTable;
  if (pStub->owner())
    pTable = KaDbSymbolTable::cast(KaDbObjectId(pStub->owner()).openObject(KaDb::kForWrite, true).get());
  if (pTable.isNull())
  {
    m_name = name;
    return;
  }
  pTable->assertWriteEnabled();
  // The index is changed before m_name, because it looks the record up by its old name. If it does
  // not know that name, the record's own copy is still changed. On a duplicate the error carries
  // the id of the record that holds the name, which the cloning code uses to settle the clash.
  const KaResult res = KaDbSymbolTableImpl::getImpl(pTable.get())->resetRecordName(m_name, name, m_id);
  if (res == eOk)
    m_name = name; // the index's setKey stored it too; this keeps the record's own copy exact
  else if (res == eKeyNotFound)
    m_name = name;
  else if (res == eDuplicateRecordName)
    throw KaError_DuplicateRecordName(KaDbSymbolTableImpl::getImpl(pTable.get())->getRecordAt(name, false));
  else
    throw KaError(res);
}

void KaDbSymbolTableRecordImpl::setXrefBlockId(const KaDbObjectId& id, KaDbSymbolTableRecord* pRecord)
{
  setXrefBlockIdOf(pRecord, id);
}

KaDbObjectId KaDbSymbolTableRecordImpl::xRefBlockId(const KaDbSymbolTableRecord* pRecord)
{
  pRecord->assertReadEnabled();
  return getImpl(pRecord)->m_xrefBlockId;
}

void KaDbSymbolTableRecordImpl::setXrefBlockIdOf(KaDbSymbolTableRecord* pRecord, const KaDbObjectId& id)
{
  pRecord->assertWriteEnabled();
  KaDbSymbolTableRecordImpl* pImpl = getImpl(pRecord);
  pImpl->m_xrefBlockId = id;
  // The dependent flag follows the id: set for a block, cleared for a null id.
  pImpl->setFlag(kDependent, !id.isNull());
}

void KaDbSymbolTableRecordImpl::setXrefResolved(KaDbSymbolTableRecord* pRecord, bool resolved)
{
  pRecord->assertWriteEnabled();
  getImpl(pRecord)->setFlag(kResolved, resolved);
}

void KaDbSymbolTableRecordImpl::setXrefBlockQuery(XrefBlockQuery pQuery)
{
  g_xrefBlockQuery = pQuery;
}

int KaDbSymbolTableRecordImpl::verifyName(const KaString& name, bool allowLeadingStar)
{
  return KaDbSymUtil::verifyRecordName(name, allowLeadingStar);
}

void KaDbSymbolTableRecordImpl::verifyName(KaDbAuditInfo* pAudit)
{
  KaDbObjectPtr pObject = m_id.openObject(KaDb::kForRead, true);
  if (pObject.isNull())
    return;
  KaDbHostAppServices* pHost = hostOf(this);
  // There is nothing to correct in an empty name, so one is generated from the id.
  if (m_name.isEmpty())
  {
    const KaString fix = kaDbGenerateName(m_id, pHost);
    if (report(pAudit, pObject.get(), message(pHost, 685, L"Record name is empty"), fix))
      getImpl(writable(pObject.get()))->setKeyName(fix);
    return;
  }
  const int bad = verifyName(m_name, allowsLeadingStar());
  if (bad < 0)
    return;
  KaString fix = pHost ? pHost->fixName(pObject.get()) : kaDbGenerateName(m_id, nullptr);
  // If the bad character is at or after the bar and the corrected name has lost its bar, the part
  // up to the bar is put back. For a name that starts with PLAN| and a correction of WALL_1, the
  // result is PLAN|WALL_1.
  const int bar = m_name.find(L'|');
  if (bar >= 1 && bad >= bar && fix.find(L'|') < 0)
    fix = m_name.left(bar + 1) + fix;
  if (report(pAudit, pObject.get(), message(pHost, 686, L"Character(s) in record name"), fix))
  {
    getImpl(writable(pObject.get()))->setKeyName(fix);
    // setKeyName does not go through the index as setName does, so the table is told to sort
    // again.
    if (KaSmartPtr<KaDbSymbolTable> pTable = ownerTable(KaDb::kForRead); !pTable.isNull())
      KaDbSymbolTableImpl::getImpl(pTable.get())->needSorting();
  }
}

// Brings four things into agreement: the dependent flag, the block id, the kind of that block, and
// the bar in the name. The local variables take on the state a repair would give even when the
// audit only reports, so later checks do not report the same fault again.
void KaDbSymbolTableRecordImpl::verifyXrefDependence(KaDbAuditInfo* pAudit)
{
  // Whether a block is an external reference is the block records' to say: without them nothing is judged.
  const XrefBlockQuery query = g_xrefBlockQuery;
  if (!query || !database())
    return;
  KaDbObjectPtr pObject = m_id.openObject(KaDb::kForRead, true);
  if (pObject.isNull())
    return;
  KaDbHostAppServices* pHost = hostOf(this);
  const int bar = m_name.find(L'|');
  // PLAN|WALL gives the prefix PLAN. A bar in first place gives an empty prefix, for which lookup
  // finds nothing.
  const KaString prefix = bar > 0 ? m_name.left(bar) : KaString();
  auto lookup = [&](XrefBlockInfo& info) -> KaDbObjectId {
    KaDbSymbolTablePtr pBlocks = KaDbSymbolTable::cast(database()->getBlockTableId().openObject().get());
    if (pBlocks.isNull() || prefix.isEmpty())
      return KaDbObjectId();
    const KaDbObjectId id = pBlocks->getAt(prefix);
    if (id.isNull() || !query(id, info))
      return KaDbObjectId();
    return id;
  };
  XrefBlockInfo x;
  // The stored id counts only if the query accepts it and says that it is a block.
  bool hasX = !m_xrefBlockId.isNull() && query(m_xrefBlockId, x) && x.isBlock;
  bool dependent = isFlagSet(kDependent);
  KaDbObjectId xId = hasX ? m_xrefBlockId : KaDbObjectId();
  if (dependent && !hasX)
  {
    // Dependent, but without a usable block: the block is sought by the name's prefix. Its id is
    // stored only if it is an external reference with a path.
    XrefBlockInfo found;
    const KaDbObjectId id = lookup(found);
    if (bar > 0 && !id.isNull() && found.isXref && !found.path.isEmpty())
    {
      if (report(pAudit, pObject.get(), message(pHost, 691, L"Is externally dependent on an Xref, but XRefBlockId (%ls)", prefix),
                 message(pHost, 581, L"Created")))
        getImpl(writable(pObject.get()))->m_xrefBlockId = id;
    }
    // The block that was found, if any, is what the next check judges, whether or not its id was
    // stored.
    hasX = !id.isNull() && found.isBlock;
    x = found;
    xId = id;
  }
  // Dependence needs a block that is an external reference or an overlay and has a path. Otherwise
  // both flags and the id go together, since any one left behind would be a new contradiction.
  if (dependent && (!hasX || !(x.isXref || x.isOverlay) || x.path.isEmpty()))
  {
    if (report(pAudit, pObject.get(),
               message(pHost, 689, L"Is externally dependent on an Xref, but Xref BlockRecord (%ls)", kaDbGetObjectIdName(m_xrefBlockId)),
               message(pHost, 698, L"Removed dependence")))
    {
      KaDbSymbolTableRecordImpl* p = getImpl(writable(pObject.get()));
      p->setFlag(kDependent, false);
      p->setFlag(kResolved, false);
      p->m_xrefBlockId = KaDbObjectId();
    }
    dependent = false;
  }
  else if (!dependent && !m_xrefBlockId.isNull())
  {
    // A block id without the flag can be put right in two ways. If the block's name equals the
    // prefix of the record's name, the flag was missing and is set; otherwise the id is the odd
    // one out and is cleared.
    if (hasX && bar > 0 && x.name == prefix)
    {
      if (report(pAudit, pObject.get(),
                 message(pHost, 692, L"Is not externally dependent on an Xref, but XRefBlockId (%ls) is valid and name has vertical bar",
                         kaDbGetObjectIdName(xId)),
                 message(pHost, 578, L"Set to True")))
        getImpl(writable(pObject.get()))->setFlag(kDependent, true);
      dependent = true;
    }
    else if (report(pAudit, pObject.get(),
                    message(pHost, 690, L"Is not externally dependent on an Xref, but XRefBlockId (%ls) is not Null",
                            m_xrefBlockId.getHandle().ascii()),
                    message(pHost, 579, L"Set to Null")))
      getImpl(writable(pObject.get()))->m_xrefBlockId = KaDbObjectId();
  }
  else if (!dependent && bar > 0)
  {
    // There is no flag and no id, but the name has a bar. If the prefix names an external
    // reference or an overlay, the record is made dependent on it, with the resolved flag taken
    // from the block.
    XrefBlockInfo found;
    const KaDbObjectId id = lookup(found);
    if (!id.isNull() && (found.isXref || found.isOverlay))
    {
      if (report(pAudit, pObject.get(),
                 message(pHost, 692, L"Is not externally dependent on an Xref, but XRefBlockId (%ls) is valid and name has vertical bar",
                         kaDbGetObjectIdName(id)),
                 message(pHost, 578, L"Set to True")))
      {
        KaDbSymbolTableRecordImpl* p = getImpl(writable(pObject.get()));
        p->setFlag(kDependent, true);
        p->setFlag(kResolved, found.isResolved);
        p->m_xrefBlockId = id;
      }
      dependent = true;
      hasX = true;
      x = found;
    }
  }
  // The name is checked last, against the dependence settled above. A dependent WALL of the block
  // PLAN becomes PLAN|WALL.
  if (dependent && bar < 0 && hasX && !m_name.isEmpty())
  {
    const KaString fix = x.name + L"|" + m_name;
    if (report(pAudit, pObject.get(),
               message(pHost, 693, L"Is externally dependent on an Xref, but name (%ls) has no vertical bar", m_name), fix))
      getImpl(writable(pObject.get()))->setKeyName(fix);
  }
  else if (!dependent && bar > 0)
  {
    // The bar is reserved for dependent records, so an independent one gets a generated name.
    const KaString fix = kaDbGenerateName(m_id, pHost);
    if (report(pAudit, pObject.get(), message(pHost, 697, L"Non Xref-dependent record contains vertical bar."), fix))
      getImpl(writable(pObject.get()))->setKeyName(fix);
  }
}

void KaDbSymbolTableRecordImpl::verifyXrefDepFlagFromDXF()
{
  // Dependence needs a bar in the name; a flag without one is dropped along with the resolved
  // flag.
  if (isFlagSet(kDependent) && m_name.find(L'|') < 0)
  {
    setFlag(kDependent, false);
    setFlag(kResolved, false);
  }
}

void KaDbSymbolTableRecordImpl::adjustXrefDependenceFromDXF(KaDbSymbolTable* pTable)
{
  const int bar = m_name.find(L'|');
  // The text before the bar is looked up as the name of a block, so the table passed in has to be
  // the block table. Without a bar, or without a table, the id stays as it is.
  if (bar > 0 && pTable)
    m_xrefBlockId = pTable->getAt(m_name.left(bar), false);
}

bool KaDbSymbolTableRecordImpl::hasXData(int version, int filerType) const
{
  // Extended data is not filed for R12 and earlier, whatever the base class would say.
  return version > KaDb::kDHL_R12 && KaDbObjectImpl::hasXData(version, filerType);
}

bool KaDbSymbolTableRecordImpl::subErasePermanently()
{
  // The table still counts this record in its order, so it is told to sort again.
  if (KaSmartPtr<KaDbSymbolTable> pTable = ownerTable(KaDb::kForRead); !pTable.isNull())
    KaDbSymbolTableImpl::getImpl(pTable.get())->needSorting();
  return true;
}

void KaDbSymbolTableRecordImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbObjectImpl::audit(pAudit);
  // Only an empty name is passed on from here, so the check for bad characters in verifyName is
  // not reached by this path.
  if (pAudit && m_name.isEmpty())
    verifyName(pAudit);
}

int KaDbSymbolTableRecordImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  auto* pDxf = static_cast<KaDbDxfFiler*>(pFiler);
  switch (groupCode)
  {
  case 100:
    // The record base's marker; a class's own marker is read by its description.
    m_dxfRead.section = pDxf->rdString() == L"AcDbSymbolTableRecord" ? 0 : m_dxfRead.section;
    return 0;
  case 2:
    m_name = pDxf->rdString();
    return 0;
  case 70:
    // Only the low eight bits of the group are kept.
    m_flags = static_cast<KaUInt8>(pDxf->rdInt16());
    return 0;
  default:
    return KaDbObjectImpl::dxfReadData(pFiler, groupCode, pData);
  }
}

namespace
{
// The key of the extension record that carries the long name through an old file, and below it the
// text that marks the names inside that record: group 102 with the marker, group 1 with the short
// name, group 2 with the long one.
const wchar_t* const kRoundTripKey = L"ACAD_XREC_ROUNDTRIP";
const wchar_t* const kExtNames = L"EXTNAMES";
} // namespace

void KaDbSymbolTableRecordImpl::adjustRecordName(KaDbObject* pRecord, KaString& name)
{
  KaSmartPtr<KaDbSymbolTable> pTable = getImpl(static_cast<KaDbSymbolTableRecord*>(pRecord))->ownerTable(KaDb::kForRead);
  if (pTable.isNull())
    return;
  const int n = name.getLength();
  KaExtendSymNameCounter counter;
  // Each candidate is made from the original name, so counters do not pile up.
  KaString candidate = name;
  while (pTable->has(candidate))
  {
    const KaString t = counter.getBuf();
    const KaNameIterator it(name);
    // The limit is 25 characters. A name of 23 with a counter text of 2 is just extended; with a
    // name of 24 the counter takes the place of the last characters.
    candidate = t.getLength() + n > 25 ? it.replaceLastChars(t) : it.add(t);
    counter.increment();
  }
  name = candidate;
}

// The layouts' blocks take the spelling of the version written, which reads them back as the same blocks.
static bool isLayoutSpaceName(const KaString& name)
{
  return KaDbSymUtil::isBlockModelSpaceName(name) || KaDbSymUtil::isKindOfBlockPaperSpaceName(name, KaDb::kDHL_CURRENT);
}

// For R14 and earlier, replaces the name by a short upper-case one that is free in the table, and
// either stores the long name for the way back or warns about the change.
bool KaDbSymbolTableRecordImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  const bool deeper = KaDbObjectImpl::decomposeObject(pObject, saveType, version);
  if (version > KaDb::kDHL_R14 || m_id.isNull())
    return deeper;
  const KaNameIterator name(m_name);
  const int bar = name.find(L'|');
  KaString shortened;
  // A name without a bar is cut to 26 characters, or to 4 if the record's id is marked as
  // truncated. With a bar at position 4 or before, the first 31 characters of the whole name are
  // taken.
  if (bar <= 0)
    shortened = name.left(static_cast<KaDbStub*>(m_id)->isSet(kStubXrefNameTruncated) ? 4 : 26);
  else if (bar <= 4)
    shortened = name.left(31);
  else
  {
    KaString prefix = KaDbSymUtil::getSymbolName(m_xrefBlockId);
    const KaDbObjectPtr pBlock = m_xrefBlockId.openObject(KaDb::kForRead);
    const bool isBlock = !pBlock.isNull() && pBlock->isA() && pBlock->isA()->name() == L"AcDbBlockTableRecord";
    if (!isBlock)
      prefix = name.left(4);
    else
      prefix = prefix.left(static_cast<KaDbStub*>(m_xrefBlockId)->isSet(kStubXrefNameTruncated) ? 4 : 26);
    // The whole stays within 31 characters. A prefix of 26 leaves 30 - 26 = 4 after the bar, and
    // 26 + 1 + 4 = 31; a prefix of 4 leaves 26, again 31 in all.
    const int room = std::min(30 - prefix.getLength(), 26);
    shortened = prefix + L"|" + m_name.mid(bar + 1).left(std::max(room, 0));
  }
  KaString result = KaNameIterator(shortened).convertToR14Name();
  // A name that merely turns to upper case is not tested against the table here; one that was cut
  // or converted is.
  if (result != name.makeUpper())
    adjustRecordName(pObject, result);
  if (result == m_name)
    return deeper;
  // Kept before setName overwrites it, as the table's note, the extension record and the warning
  // all need the long name.
  const KaString longName = m_name;
  try
  {
    setName(result);
  }
  catch (const KaError_DuplicateRecordName&)
  {
    // The refused setName left the old name in place, so a free one is sought and set. A second
    // clash goes to the caller.
    adjustRecordName(pObject, result);
    setName(result);
  }
  if (KaSmartPtr<KaDbSymbolTable> pTable = ownerTable(KaDb::kForWrite); !pTable.isNull())
    KaDbSymbolTableImpl::getImpl(pTable.get())->noteRenamedBySave(longName, m_id);
  KaDbHostAppServices* pHost = hostOf(this);
  // The long name is stored only for a DWG file later than R12, and only if the host asks for it.
  // In other cases the user is warned, except about layout blocks.
  if (saveType == KaDb::kDwg && version > KaDb::kDHL_R12 && pHost && pHost->getSAVEROUNDTRIP())
  {
    KaSmartPtr<KaDbXrecord> pRec = pObject->createXrecord(KaString(kRoundTripKey), KaDb::kDrcIgnore);
    KaResBufPtr pHead = KaResBuf::newRb(102, KaString(kExtNames));
    KaResBufPtr pShort = KaResBuf::newRb(1, result);
    KaResBufPtr pLong = KaResBuf::newRb(2, longName);
    pHead->setNext(pShort.get());
    pShort->setNext(pLong.get());
    KaResBufPtr pOld = pRec->rbChain(database());
    // The three new entries go in front, and what the record held before is kept behind them.
    pLong->setNext(pOld.get());
    pRec->setFromRbChain(pHead.get(), database());
  }
  else if (pHost && !isLayoutSpaceName(longName))
    pHost->warning(kaDbGetWarningName(m_id) + L": name \"" + longName + L"\" written as \"" + result + L"\", " +
                   KaDb::DwgVersionToStr(version) + L" names are short and upper case");
  return deeper;
}

// Finishes a record after loading: decodes its name, settles its dependence, then restores a long
// name stored by decomposeObject and removes the stored copy.
void KaDbSymbolTableRecordImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  m_name = KaDbSymUtil::decodeCifName(m_name);
  if (isFlagSet(kDependent))
  {
    // Whatever the file says, a dependent record starts out unresolved; mergeXrefTable sets the
    // flag again.
    setFlag(kResolved, false);
    const int bar = m_name.find(L'|');
    // With neither a block id nor a prefix in the name there is nothing to depend on, and the flag
    // is dropped. Otherwise, with VISRETAIN off, the record is erased and the rest of the loading
    // is skipped.
    if (m_xrefBlockId.isNull() && bar < 1)
      setFlag(kDependent, false);
    else if (database() && !KaDbDatabaseFiling(database()).header().getVISRETAIN())
    {
      if (KaDbHostAppServices* pHost = hostOf(this))
        pHost->warning(kaDbGetWarningName(m_id) + L": erased, it depends on an external reference and $VISRETAIN is off");
      pObject->erase();
      return;
    }
  }
  KaDbObjectImpl::composeForLoad(pObject, saveType, version);
  const KaDbObjectId xdictId = pObject->extensionDictionary();
  if (xdictId.isNull())
    return;
  KaDbDictionaryPtr pXDict = KaDbDictionary::cast(xdictId.openObject(KaDb::kForWrite).get());
  if (pXDict.isNull())
    return;
  const KaDbObjectId recId = pXDict->getAt(KaString(kRoundTripKey));
  KaSmartPtr<KaDbXrecord> pRec = KaDbXrecord::cast(recId.isNull() ? nullptr : recId.openObject(KaDb::kForWrite).get());
  if (pRec.isNull())
    return;
  KaResBufPtr pChain = pRec->rbChain(database());
  KaResBuf* pBefore = nullptr;
  KaResBuf* pMarker = pChain.get();
  // pBefore ends up as the entry ahead of the marker, or stays null if the marker comes first; the
  // removal below depends on it.
  while (pMarker && !(pMarker->restype() == 102 && pMarker->getString() == kExtNames))
  {
    pBefore = pMarker;
    pMarker = pMarker->next().get();
  }
  if (!pMarker)
    return;
  KaResBufPtr pShort = pMarker->next();
  KaResBufPtr pLong = pShort.isNull() ? KaResBufPtr() : pShort->next();
  KaResBufPtr pRest;
  if (pShort.isNull() || pShort->restype() != 1 || pLong.isNull() || pLong->restype() != 2)
    pRest = KaResBufPtr(); // a damaged triple goes, with all after it
  else
  {
    pRest = pLong->next();
    // The long name comes back only if the record still has the short name that was stored with
    // it. A record renamed since then keeps its new name, and the stored names are removed all the
    // same.
    if (m_name == pShort->getString())
    {
      m_name = pLong->getString();
      if (KaSmartPtr<KaDbSymbolTable> pTable = ownerTable(KaDb::kForWrite); !pTable.isNull())
        KaDbSymbolTableImpl::getImpl(pTable.get())->needSorting();
    }
  }
  // Takes the names out of the chain. With entries ahead of them, the last of those is linked to
  // the rest; if the names came first, the rest becomes the chain; if nothing is left, the
  // extension record goes too.
  if (pBefore)
  {
    pBefore->setNext(pRest.get());
    pRec->setFromRbChain(pChain.get(), database());
  }
  else if (!pRest.isNull())
    pRec->setFromRbChain(pRest.get(), database());
  else
  {
    pRec->erase();
    pRec.release();
    pXDict->remove(KaString(kRoundTripKey));
  }
  // The record and then the dictionary are let go before the object is asked to release the
  // dictionary, which happens only if no other entry is in it.
  pRec.release();
  const bool empty = pXDict->numEntries() == 0;
  pXDict.release();
  if (empty)
    pObject->releaseExtensionDictionary();
}

// Marks the block of a dependent record whose name is over 31 characters, so that decomposeObject
// cuts the prefix to 4 and leaves more room after the bar. The mark sits on the block's id, so it
// holds for all records of that block.
void KaDbSymbolTableRecordImpl::truncateXRefName(std::vector<KaDbObjectId>& ids) const
{
  if (!isFlagSet(kDependent) || m_name.getLength() <= 31 || m_xrefBlockId.isNull())
    return;
  KaDbStub* pStub = m_xrefBlockId;
  // A block already marked is not added again, so the list gets it once however many long names
  // depend on it.
  if (pStub->isSet(kStubXrefNameTruncated))
    return;
  pStub->setFlags(kStubXrefNameTruncated, true);
  ids.push_back(m_xrefBlockId);
}
