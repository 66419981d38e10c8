/*
 * Keeps a viewport's links to a model view, a sheet view and a label block in one xrecord of its
 * extension dictionary. The record is a result-buffer chain: three boolean flags, then the linked
 * ids, with the model view stored as a braced group. Each setter checks its target, completes the
 * flags, edits the chain and writes it back whole; each getter reads the flag first and looks for
 * the id only when the flag is true. syncModelView follows the model link and hands the linked
 * view record to the viewport's data interface.
 */
#include "KaDbAbstractViewportData.h"
#include "KaDbBlockReference.h"
#include "KaDbDictionary.h"
#include "KaDbViewTableRecord.h"
#include "KaDbViewport.h"
#include "KaDbXrecord.h"
#include "KaDbXrefObjectId.h"
#include "KaError.h"
#include "KaResBuf.h"

namespace
{
const wchar_t* const kViewsKey = L"ASDK_XREC_VIEWS";
// The sheet view and the label have a flag code and an id code each. The model view is a group and
// has no id code here, so removeModelView passes its flag code twice.
constexpr int kModelFlag = 290, kSheetFlag = 291, kLabelFlag = 292, kSheetCode = 330, kLabelCode = 331;

bool opensGroup(const KaResBuf* p)
{
  return p->restype() == 102 && p->getString() == KaString(L"{AcDbXrefObjectId");
}

// The first item of the code outside the model view's group (whose own 330 is its local id).
KaResBufPtr firstOutside(const KaResBufPtr& pChain, int code)
{
  // In 290, 291, 292, 102 "{AcDbXrefObjectId", 330 a, 102 "}", 330 b, a search for 330 passes a
  // and returns b, the sheet view. A null chain gives a null result.
  bool inside = false;
  for (KaResBufPtr p = pChain; !p.isNull(); p = p->next())
  {
    if (opensGroup(p.get()))
      inside = true;
    else if (inside && p->restype() == 102 && p->getString() == KaString(L"}"))
      inside = false;
    else if (!inside && p->restype() == code)
      return p;
  }
  return KaResBufPtr();
}

// The chain's head is the model flag and is never the one unlinked.
void unlink(const KaResBufPtr& pChain, const KaResBuf* pItem)
{
  // The list is singly linked, so the loop looks one item ahead to have the predecessor at hand.
  // An item that is not found leaves the chain as it was.
  for (KaResBufPtr p = pChain; !p.isNull() && !p->next().isNull(); p = p->next())
    if (p->next().get() == pItem)
    {
      p->setNext(pItem->next().get());
      return;
    }
}

// Gives a null chain when the dictionary or the record is missing, which callers treat as no link
// set. Unlike writableChain it opens for read and creates nothing.
KaResBufPtr readChain(const KaDbViewport* pViewport)
{
  KaDbDictionaryPtr pDict =
      KaDbDictionary::cast(pViewport->extensionDictionary().openObject(KaDb::kForRead).get());
  if (pDict.isNull())
    return KaResBufPtr();
  KaSmartPtr<KaDbXrecord> pRecord = KaDbXrecord::cast(pDict->getAt(kViewsKey, KaDb::kForRead).get());
  return pRecord.isNull() ? KaResBufPtr() : pRecord->rbChain(pViewport->database());
}

// The link's id: null when its flag is missing or false, 441 when flagged but gone.
KaDbObjectId linked(const KaDbViewport* pViewport, int flagCode, int code)
{
  pViewport->assertReadEnabled();
  KaResBufPtr pChain = readChain(pViewport);
  KaResBufPtr pFlag = firstOutside(pChain, flagCode);
  if (pFlag.isNull() || !pFlag->getBool())
    return KaDbObjectId();
  KaResBufPtr pItem = firstOutside(pChain, code);
  if (pItem.isNull())
    throw KaError(static_cast<KaResult>(441), KaString(L"the viewport's view link is flagged but missing"));
  return pItem->getObjectId(pViewport->database());
}

// The xrecord's chain with its three flags completed, in the order the form has them.
KaResBufPtr writableChain(KaDbViewport* pViewport, KaSmartPtr<KaDbXrecord>& pRecord)
{
  // The record goes back to the caller, which must store the edited chain in it with
  // setFromRbChain.
  pRecord = pViewport->createXrecord(KaString(kViewsKey), KaDb::kDrcIgnore);
  KaResBufPtr pChain = pRecord->rbChain(pViewport->database());
  KaResBufPtr pAfter;
  // A chain with 290 alone gets a false 291 behind it and a false 292 behind that. A flag already
  // there keeps its value and becomes the place after which the next one goes.
  for (int code : {kModelFlag, kSheetFlag, kLabelFlag})
  {
    KaResBufPtr pFlag = firstOutside(pChain, code);
    if (pFlag.isNull())
    {
      pFlag = KaResBuf::newRb(code, false);
      // Only a missing model flag comes here without a predecessor; it becomes the new head, and
      // for an empty chain its next is null.
      if (pAfter.isNull())
      {
        pFlag->setNext(pChain.get());
        pChain = pFlag;
      }
      else
      {
        pFlag->setNext(pAfter->next().get());
        pAfter->setNext(pFlag.get());
      }
    }
    pAfter = pFlag;
  }
  return pChain;
}

// The new item takes over pAt's tail before pAt is pointed at it; the other order would lose the
// tail. pAt must not be null.
void insertAfter(const KaResBufPtr& pAt, int code, const KaDbObjectId& id)
{
  KaResBufPtr pItem = KaResBuf::newRb(code, id);
  pItem->setNext(pAt->next().get());
  pAt->setNext(pItem.get());
}

void setLink(KaDbViewport* pViewport, int flagCode, int code, const KaDbObjectId& id)
{
  KaSmartPtr<KaDbXrecord> pRecord;
  KaResBufPtr pChain = writableChain(pViewport, pRecord);
  // writableChain has made sure that the flag exists, so no null check is needed.
  firstOutside(pChain, flagCode)->setBool(true);
  // An id already present is overwritten in place, so setting a link twice adds no second item.
  if (KaResBufPtr pItem = firstOutside(pChain, code); !pItem.isNull())
    pItem->setObjectId(id);
  else
  {
    // The label follows the sheet view when there is one; each follows the flags otherwise.
    KaResBufPtr pSheet = code == kLabelCode ? firstOutside(pChain, kSheetCode) : KaResBufPtr();
    insertAfter(pSheet.isNull() ? firstOutside(pChain, kLabelFlag) : pSheet, code, id);
  }
  pRecord->setFromRbChain(pChain.get(), pViewport->database());
}

// The model view's group goes whole: what came before it is linked to what follows its closing brace.
void unlinkGroup(const KaResBufPtr& pChain)
{
  KaResBufPtr pStart = pChain, pEnd;
  // pStart moves from the head to the group's first item and pEnd to its last; a null start means
  // there is no group.
  KaDbXrefObjectId::seekToResbuf(pStart, pEnd);
  if (pStart.isNull())
    return;
  for (KaResBufPtr p = pChain; !p.isNull(); p = p->next())
    if (p->next() == pStart)
    {
      // Without a closing item the chain is cut here, and everything after the group's start goes
      // too.
      p->setNext(pEnd.isNull() ? nullptr : pEnd->next().get());
      return;
    }
}

// Needs the dictionary and the record to exist. removeLink makes sure of it by returning early
// when readChain found no true flag.
void storeChain(KaDbViewport* pViewport, const KaResBufPtr& pChain)
{
  KaDbDictionaryPtr pDict =
      KaDbDictionary::cast(pViewport->extensionDictionary().openObject(KaDb::kForRead).get());
  KaSmartPtr<KaDbXrecord> pRecord = KaDbXrecord::cast(pDict->getAt(kViewsKey, KaDb::kForWrite).get());
  pRecord->setFromRbChain(pChain.get(), pViewport->database());
}

// The flag stays in the chain with the value false, while the id or the model view's group is
// taken out. A link that is not set returns before anything is written.
void removeLink(KaDbViewport* pViewport, int flagCode, int code)
{
  pViewport->assertWriteEnabled();
  KaResBufPtr pChain = readChain(pViewport);
  KaResBufPtr pFlag = firstOutside(pChain, flagCode);
  if (pFlag.isNull() || !pFlag->getBool())
    return;
  pFlag->setBool(false);
  if (code == kModelFlag)
    unlinkGroup(pChain);
  else if (KaResBufPtr pItem = firstOutside(pChain, code); !pItem.isNull())
    unlink(pChain, pItem.get());
  storeChain(pViewport, pChain);
}

// Runs before setLink, so a wrong id is refused with 401 before the xrecord is touched.
template <class Target>
void checkTarget(const KaDbObjectId& id)
{
  if (!id.isValid() || Target::cast(id.openObject(KaDb::kForRead).get()).isNull())
    throw KaError(static_cast<KaResult>(401), KaString(L"the viewport cannot link to that object"));
}
} // namespace

void KaDbViewport::setSheetView(const KaDbObjectId& viewId)
{
  assertWriteEnabled();
  checkTarget<KaDbViewTableRecord>(viewId);
  setLink(this, kSheetFlag, kSheetCode, viewId);
}

KaDbObjectId KaDbViewport::getSheetView() const
{
  return linked(this, kSheetFlag, kSheetCode);
}

void KaDbViewport::removeSheetView()
{
  removeLink(this, kSheetFlag, kSheetCode);
}

void KaDbViewport::setLabelBlock(const KaDbObjectId& blockReferenceId)
{
  assertWriteEnabled();
  checkTarget<KaDbBlockReference>(blockReferenceId);
  setLink(this, kLabelFlag, kLabelCode, blockReferenceId);
}

KaDbObjectId KaDbViewport::getLabelBlock() const
{
  return linked(this, kLabelFlag, kLabelCode);
}

void KaDbViewport::removeLabelBlock()
{
  removeLink(this, kLabelFlag, kLabelCode);
}

void KaDbViewport::setModelView(const KaDbXrefObjectId& viewId)
{
  assertWriteEnabled();
  if (!viewId.localId().isValid())
    throw KaError(static_cast<KaResult>(401), KaString(L"the viewport cannot link to that object"));
  // The id may lead into an external reference, so the resolved object is what gets checked: a
  // wrong one gives 406 for an external id and 444 for a local one.
  const KaDbObjectId resolved = viewId.resolveObjectId();
  if (KaDbViewTableRecord::cast(resolved.openObject(KaDb::kForRead).get()).isNull())
  {
    if (viewId.isXref())
      throw KaError(static_cast<KaResult>(406), KaString(L"the external object is not a view"));
    throw KaError(static_cast<KaResult>(444), KaString(L"the model view link needs a view"));
  }
  KaSmartPtr<KaDbXrecord> pRecord;
  KaResBufPtr pChain = writableChain(this, pRecord);
  firstOutside(pChain, kModelFlag)->setBool(true);
  // The old group goes first, or the chain would hold two. Sheet and label ids lie outside it and
  // stay.
  unlinkGroup(pChain);
  KaResBufPtr pFirst, pLast;
  viewId.serializeToResbuf(pFirst, pLast);
  // The chain has at least its three flags, so there is always a last item to append to.
  KaResBufPtr pTail = pChain;
  while (!pTail->next().isNull())
    pTail = pTail->next();
  pTail->setNext(pFirst.get());
  pRecord->setFromRbChain(pChain.get(), database());
}

// A link that is not set gives a null id; a true flag without its group is an error, 441.
KaDbXrefObjectId KaDbViewport::getModelView() const
{
  assertReadEnabled();
  KaResBufPtr pChain = readChain(this);
  KaResBufPtr pFlag = firstOutside(pChain, kModelFlag);
  if (pFlag.isNull() || !pFlag->getBool())
    return KaDbXrefObjectId();
  KaResBufPtr pStart = pChain, pEnd;
  KaDbXrefObjectId::seekToResbuf(pStart, pEnd);
  if (pStart.isNull())
    throw KaError(static_cast<KaResult>(441), KaString(L"the viewport's model view is flagged but missing"));
  KaDbXrefObjectId id;
  KaResBufPtr pNext;
  id.serializeFromResbuf(pStart.get(), pNext, database());
  return id;
}

void KaDbViewport::removeModelView()
{
  removeLink(this, kModelFlag, kModelFlag);
}

// Returns 419 when no link is set, 445 when the link cannot be read or resolves to nothing, and
// 404 when the target is not a view. Write access is demanded only after these checks, once there
// is something to apply.
KaResult KaDbViewport::syncModelView()
{
  KaDbXrefObjectId linkedView;
  try
  {
    linkedView = getModelView();
  }
  catch (const KaError&)
  {
    return static_cast<KaResult>(445);
  }
  if (linkedView.isNull())
    return static_cast<KaResult>(419);
  const KaDbObjectId resolved = linkedView.resolveObjectId();
  if (!resolved.isValid())
    return static_cast<KaResult>(445);
  KaDbViewTableRecordPtr pView = KaDbViewTableRecord::cast(resolved.openObject(KaDb::kForRead).get());
  if (pView.isNull())
    return static_cast<KaResult>(404);
  assertWriteEnabled();
  KaSmartPtr<KaDbAbstractViewportData> pData(queryX(KaDbAbstractViewportData::desc()), kKaRxObjAttach);
  if (pData.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the viewport has no view data"));
  const KaDbViewTableRecord* pSource = pView.get();
  pData->setView(this, pSource);
  pData->setUcs(this, pSource);
  pData->setProps(this, pSource);
  return eOk;
}
