/*
 * Records object states and partial changes as backward-linked records in a byte stream, and
 * replays them newest first to undo. The stream position is where the next record goes and
 * m_nNewestRecord is the head of the chain, so the two have to move together. startUndoRecord
 * opens a step and, at depth 0, first hands the finished one with a trailer to the host's
 * controller; undo fetches it back through load once the stream is used up. With differential undo
 * on, an object's saved copy can stay in m_diffData and reach the stream later as a script against
 * a newer state.
 */
#include "KaDbUndoFilerImpl.h"

#include "KaDbDatabase.h"
#include "KaDbUndoRecording.h"
#include "KaDbDiffUndoSwitch.h"
#include "KaDbHostAppServices.h"
#include "KaDbHostAppProgressMeter.h"
#include "KaDbObject.h"
#include "KaDbObjectImpl.h"
#include "KaDbUndoControllerRecord.h"
#include "KaDbUndoObjFiler.h"
#include "DiffAlgoFiler.h"
#include "KaMemoryStreamImpl.h"
#include "KaRxInit.h"
#include "KaRxObjectImpl.h"
#include "KaRxSystemServices.h"

namespace
{
// Bit of a whole-object record's form byte that restores the object's differential-copy-saved flag.
constexpr KaUInt8 kDiffSavedMark = 0x40;
// Catalogue text shown by the progress meter while undoing.
constexpr unsigned int kUndoingMessage = 899;

// These values share one byte with kDiffSavedMark, so they must stay clear of bit 0x40. A byte of
// 0x41, for instance, is a diff base whose object carried the saved mark.
enum WholeRecordForm : KaUInt8
{
  kFormWholeObject = 0,
  kFormDiffBase = 1,
  kFormDiffScript = 2
};
} // namespace

// The controller is made lazily by startUndoRecord, so this answers null until a top-level step
// begins while an earlier one still holds data. The cast is unchecked and relies on the database's
// filer being a KaDbUndoFilerImpl.
KaDbUndoController* kadbGetUndoController(KaDbDatabase* pDb)
{
  if (!pDb)
    return nullptr;
  auto* pFiler = static_cast<KaDbUndoFilerImpl*>(KaDbUndoRecording(pDb).filer());
  return pFiler ? pFiler->getUndoController() : nullptr;
}

KaSmartPtr<KaDbUndoFiler> KaDbUndoFilerImpl::createObject(KaDbDatabase* pDatabase)
{
  KaSmartPtr<KaDbUndoFilerImpl> pFiler = KaRxObjectImpl<KaDbUndoFilerImpl>::createObject();
  pFiler->init(pDatabase);
  return pFiler;
}

KaDbUndoFilerImpl::~KaDbUndoFilerImpl()
{
  m_diffData.clear();
  m_pRedoFiler = nullptr;
  m_pUndoController = nullptr;
  releaseStream();
}

void KaDbUndoFilerImpl::wrDatabase(KaDbDatabase* pDatabase)
{
  wrAddress(pDatabase);
}

KaDbDatabase* KaDbUndoFilerImpl::rdDatabase()
{
  return static_cast<KaDbDatabase*>(rdAddress());
}

void KaDbUndoFilerImpl::wrClass(const KaRxClass* pClass)
{
  wrAddress(pClass);
}

KaRxClass* KaDbUndoFilerImpl::rdClass()
{
  return static_cast<KaRxClass*>(rdAddress());
}

// No database, no host services and a null answer all mean the caller uses its own stream. An
// answer of another type is an error rather than a reason to fall back.
KaSmartPtr<KaStreamBuf> KaDbUndoFilerImpl::newHostUndoStream()
{
  KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
  if (!pHost)
    return KaSmartPtr<KaStreamBuf>();
  KaRxObjectPtr pAnswer = pHost->newUndoStream();
  if (pAnswer.isNull())
    return KaSmartPtr<KaStreamBuf>();
  auto* pStream = dynamic_cast<KaStreamBuf*>(pAnswer.get());
  if (!pStream)
    throw KaError(eWrongObjectType, KaString(L"host undo stream"));
  return KaSmartPtr<KaStreamBuf>(pStream);
}

// Null is a normal result: startUndoRecord then discards the finished step, and asks the host
// again at the next top-level step that follows recorded data.
KaSmartPtr<KaDbUndoController> KaDbUndoFilerImpl::newHostUndoController()
{
  KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
  if (!pHost)
    return KaSmartPtr<KaDbUndoController>();
  KaRxObjectPtr pAnswer = pHost->newUndoController();
  if (pAnswer.isNull())
    return KaSmartPtr<KaDbUndoController>();
  auto* pController = dynamic_cast<KaDbUndoController*>(pAnswer.get());
  if (!pController)
    throw KaError(eWrongObjectType, KaString(L"host undo controller"));
  return KaSmartPtr<KaDbUndoController>(pController);
}

void KaDbUndoFilerImpl::init(KaDbDatabase* pDatabase)
{
  if (!pDatabase)
    throw KaError(eNoDatabase, KaString(L"undo filer"));
  // The host is asked through the database, so the database is attached first.
  setDatabaseRef(pDatabase);
  KaSmartPtr<KaStreamBuf> pStream = newHostUndoStream();
  if (pStream.isNull())
    pStream = KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>, KaStreamBuf>::createObject(kPageDataSize);
  setStream(pStream.get());
  // Measures the width of the trailer's offset in this stream's encoding.
  wrInt64(-1);
  // This equals the width of one int64 because the stream starts at position 0. If the stream
  // stores it in 8 bytes, load later looks for the trailer 8 bytes before the end.
  m_nTrailerSize = static_cast<KaInt32>(tell());
  rewind();
}

void KaDbUndoFilerImpl::setProgressMeter(KaDbHostAppProgressMeter* pMeter)
{
  m_pMeter = pMeter;
}

// Truncation cuts at the current position, so the rewind has to come first. The -1 marks an empty
// chain, which is what makes undo turn to load.
void KaDbUndoFilerImpl::emptyStream()
{
  rewind();
  liveStream().truncate();
  m_nNewestRecord = -1;
}

// Each record stores the offset of the one before it. With the newest record at 0 and the position
// at 40, the new record starts at 40, stores link 0 and becomes the head. If its body throws, the
// head returns to 0 and the position to 40, so the next record overwrites the remains.
template <class Body>
void KaDbUndoFilerImpl::writeRecord(KaDbObject* pObject, bool full, Body body)
{
  const KaInt64 previous = m_nNewestRecord;
  const KaUInt64 start = tell();
  try
  {
    m_nNewestRecord = static_cast<KaInt64>(start);
    wrInt64(previous);
    wrSoftPointerId(pObject->objectId());
    wrBool(full);
    body();
  }
  catch (...)
  {
    // A half-written record must not stay in the chain: undo would read it back into the object.
    m_nNewestRecord = previous;
    seek(static_cast<KaInt64>(start), KaDb::kSeekFromStart);
    throw;
  }
}

// A partial record ends here after its header, and the caller appends the change. A whole record
// has a form byte only when differential undo is on, and nothing in the record tells which layout
// it has, so the switch must have the same value when replayRecord reads it.
void KaDbUndoFilerImpl::writeObjectUndo(KaDbObject* pObject, bool full)
{
  if (!pObject)
    throw KaError(eNullObjectPointer, KaString(L"undo record"));
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  const bool diffUndo = full && kadbIsDiffUndoEnabled();
  writeRecord(pObject, full, [&] {
    if (!full)
      return;
    if (!diffUndo)
    {
      pObject->dwgOut(this);
      return;
    }
    // While the object is being undone, its saved mark is neither noted in the form byte nor
    // cleared below.
    const bool undoing = pObject->isUndoing();
    const bool base = pImpl->isFlagSet(kObjDiffUndoEnabled);
    KaUInt8 form = base ? kFormDiffBase : kFormWholeObject;
    if (!undoing && pImpl->isFlagSet(kObjDiffUndoSaved))
      form |= kDiffSavedMark;
    wrInt8(static_cast<KaInt8>(form));
    if (base)
    {
      writeObjectForDiff(pObject);
      return;
    }
    pObject->dwgOut(this);
    // Scripts written earlier now have a whole state to be replayed on, so the mark is dropped.
    // Replaying this record sets it again from bit 0x40 of the form byte.
    if (!undoing)
      pImpl->setFlag(kObjDiffUndoSaved, false);
  });
}

void KaDbUndoFilerImpl::startUndoRecord(KaUInt32 depth)
{
  if (depth == 0)
  {
    if (m_bHasData)
    {
      if (m_pUndoController.isNull())
        m_pUndoController = newHostUndoController();
      if (!m_pUndoController.isNull())
      {
        // Pending copies must become records before the trailer is written, so that they belong to
        // this step and the trailer names the last of them as the newest.
        if (kadbIsDiffUndoEnabled())
          flushDiffDataAll();
        const KaUInt64 trailerPosition = tell();
        // The trailer lets load find the head of the chain again. With records up to offset 120,
        // the newest at 80 and an 8-byte trailer, the controller is given 128 bytes whose last 8
        // hold 80.
        wrInt64(m_nNewestRecord);
        const KaUInt64 length = tell();
        rewind();
        try
        {
          m_pUndoController->pushStep(stream(), length, m_nBlockingOption);
        }
        catch (...)
        {
          // The step stays here, recordable and undoable, as if the hand-over had not been tried.
          seek(static_cast<KaInt64>(trailerPosition), KaDb::kSeekFromStart);
          throw;
        }
      }
    }
    emptyStream();
    // The new step holds nothing yet, whether or not the last one was kept.
    m_nBlockingOption = kPlainStep;
    m_pRedoFiler = nullptr;
  }
  // A step start is a partial record of the database: header, class, opcode 0 and the depth. Its
  // replay reports the depth through recordUndone, which is what lets undo stop.
  writeObjectUndo(database(), false);
  wrClass(KaDbDatabase::desc());
  wrInt16(0);
  m_nDepthReached = depth;
  wrInt32(static_cast<KaInt32>(depth));
  m_bHasData = true;
}

// undo compares the depth noted here with its target after each record. Depth 0 means the
// top-level step held in the stream is used up, so only steps kept by the controller count for
// hasUndo from then on.
void KaDbUndoFilerImpl::recordUndone(KaUInt32 depth)
{
  m_nDepthReached = depth;
  if (depth == 0)
  {
    m_bHasData = false;
    m_nBlockingOption = kPlainStep;
  }
}

bool KaDbUndoFilerImpl::hasUndo() const
{
  return m_bHasData || (!m_pUndoController.isNull() && m_pUndoController->hasSteps());
}

// Take records at 0 (a step start of depth 0), 40 and 90 (a step start of depth 1), with the
// position at 130. undo(1) replays the record at 90 and leaves the position there for new records.
// undo(0) goes on through 40 to 0 and empties the stream.
void KaDbUndoFilerImpl::undo(KaUInt32 depth)
{
  // The largest unsigned value keeps the loop running until a step start reports a real depth.
  m_nDepthReached = kNoDepthReached;
  KaInt64 lastStart = 0;
  KaInt64 end = static_cast<KaInt64>(tell());
  startMeter();
  do
  {
    // The stream holds no more records, so the newest step kept by the controller continues the
    // undo. If there is none, the loop ends without having reached the wanted depth.
    if (m_nNewestRecord == -1)
    {
      lastStart = 0;
      if (!load())
      {
        m_bHasData = false;
        break;
      }
      end = static_cast<KaInt64>(tell());
    }
    // Records only ever link backwards; anything else is a broken chain, not a record.
    if (m_nNewestRecord < 0 || m_nNewestRecord >= end)
      throw KaError(eFilerError, KaString(L"undo record chain"));
    lastStart = m_nNewestRecord;
    seek(lastStart, KaDb::kSeekFromStart);
    // A link must be -1 or lie before its own record. Offsets therefore shrink from record to
    // record, and a damaged chain cannot make the loop go round.
    const KaInt64 link = rdInt64();
    if (link < -1 || link >= lastStart)
      throw KaError(eFilerError, KaString(L"undo record chain"));
    // The record leaves the chain before it is replayed, so after a failure it is no longer the
    // head.
    m_nNewestRecord = link;
    const KaDbObjectId id = rdSoftPointerId();
    try
    {
      replayRecord(id, end);
    }
    catch (...)
    {
      rollBackRecording();
      throw;
    }
    // Records lie back to back, so the next older one ends where this one starts.
    end = lastStart;
    if (m_pMeter)
      m_pMeter->meterProgress();
  } while (depth < m_nDepthReached);

  if (lastStart != 0)
    seek(lastStart, KaDb::kSeekFromStart);
  else
    emptyStream();
  if (m_pMeter)
    m_pMeter->stop();
}

// The limit is only an estimate, because the meter advances once per record, not per object. The
// text comes from the host, else from the system services, else it stays empty.
void KaDbUndoFilerImpl::startMeter()
{
  if (!m_pMeter)
    return;
  KaDbDatabase* pDb = database();
  const KaUInt64 objects = pDb->approxNumObjects();
  // The meter takes an int, so a count such as 3,000,000,000 is cut to 0x7FFFFFFF instead of
  // turning negative.
  m_pMeter->setLimit(objects > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(objects));
  KaString text;
  if (KaDbHostAppServices* pHost = pDb->appServices())
    text = pHost->formatMessage(kUndoingMessage);
  else if (KaRxSystemServices* pSystem = karxSystemServices())
    text = pSystem->formatMessage(kUndoingMessage);
  m_pMeter->start(text);
}

// A record whose object cannot be opened, or belongs to another database, is skipped without an
// error. Its unread bytes do no harm, since undo seeks to the next record by its link.
void KaDbUndoFilerImpl::replayRecord(const KaDbObjectId& id, KaInt64 end)
{
  KaDbDatabase* pDb = database();
  KaSmartPtr<KaDbObject> pObject = id.openObject(KaDb::kForWrite, true);
  if (pObject.isNull() || pObject->database() != pDb)
    return;
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject.get());
  const bool diffUndo = kadbIsDiffUndoEnabled();
  // Tells whether the object is marked as undoing and downgraded afterwards. Without differential
  // undo that holds for each record; with it, the record's kind decides below.
  bool closeAfter = !diffUndo;
  if (closeAfter)
    pImpl->setFlag(kObjUndoing, true);
  if (!rdBool())
  {
    // A partial record whose writer stopped after the header has nothing to replay.
    if (static_cast<KaInt64>(tell()) < end)
    {
      // With differential undo the object is marked only now, so a record that holds just a header
      // leaves it alone.
      if (diffUndo)
      {
        closeAfter = true;
        pImpl->setFlag(kObjUndoing, true);
      }
      KaRxClass* pClass = rdClass();
      pObject->applyPartialUndo(this, pClass);
    }
  }
  else if (!diffUndo)
    pObject->dwgIn(this);
  else
  {
    const KaUInt8 formByte = static_cast<KaUInt8>(rdInt8());
    // Takes the saved mark out before the form is compared: 0x41 becomes 1, a diff base.
    const KaUInt8 form = formByte & static_cast<KaUInt8>(~kDiffSavedMark);
    if (form > kFormDiffScript)
      throw KaError(eFilerError, KaString(L"undo record form"));
    // A script only rebuilds a saved copy in memory. The object keeps its state, so it is neither
    // marked as undoing nor downgraded.
    closeAfter = form != kFormDiffScript;
    if (closeAfter)
      pImpl->setFlag(kObjUndoing, true);
    if (form == kFormWholeObject)
      pObject->dwgIn(this);
    else
      readObjectDiff(pObject.get(), form == kFormDiffScript);
    if (form != kFormDiffScript)
      pImpl->setFlag(kObjDiffUndoSaved, (formByte & kDiffSavedMark) != 0);
  }
  // The database stays open across the whole replay, so its mark must not outlive its record.
  if (pObject.get() == pDb)
    pImpl->setFlag(kObjUndoing, false);
  // The downgrade comes before the mark is cleared, so objects other than the database are still
  // marked as undoing while it runs.
  if (closeAfter)
    pObject->downgradeOpen();
  pImpl->setFlag(kObjUndoing, false);
}

// Runs an undo on the filer the database currently records into, back to a step start no deeper
// than the number of active transactions. Recording is switched off meanwhile, so taking the
// changes back does not itself get recorded.
void KaDbUndoFilerImpl::rollBackRecording()
{
  KaDbDatabase* pDb = database();
  KaDbUndoFiler* pCurrent = KaDbUndoRecording(pDb).filer();
  // Replaying this filer into itself has no recording of its own to take back.
  if (!pCurrent || pCurrent == this)
    return;
  KaSmartPtr<KaDbUndoFilerImpl> pFiler(static_cast<KaDbUndoFilerImpl*>(pCurrent));
  pDb->disableUndoRecording(true);
  try
  {
    pFiler->undo(static_cast<KaUInt32>(pDb->numActiveTransactions()));
  }
  catch (...)
  {
    // The error of the record that failed is the one the caller needs to see.
  }
  pDb->disableUndoRecording(false);
}

// Reverses the hand-over in startUndoRecord. For a step of 128 bytes with an 8-byte trailer, it
// reads the newest record's offset at 120 and leaves the position at 120. A step without any bytes
// counts as nothing to undo.
bool KaDbUndoFilerImpl::load()
{
  if (m_pUndoController.isNull() || !m_pUndoController->hasSteps())
    return false;
  rewind();
  m_nBlockingOption = m_pUndoController->popStep(stream());
  // popStep leaves the position after the step's bytes. Longer contents from before would
  // otherwise remain behind them, and the seek from the end would miss the trailer.
  liveStream().truncate();
  if (liveStream().length() == 0)
    return false;
  seek(-static_cast<KaInt64>(m_nTrailerSize), KaDb::kSeekFromEnd);
  const KaInt64 trailerPosition = static_cast<KaInt64>(tell());
  m_nNewestRecord = rdInt64();
  // Later records overwrite the trailer.
  seek(trailerPosition, KaDb::kSeekFromStart);
  m_bHasData = true;
  return true;
}

// Only the controller's steps are cleared; the controller itself stays and takes the steps that
// follow.
void KaDbUndoFilerImpl::clearUndo()
{
  if (!m_pUndoController.isNull() && m_pUndoController->hasSteps())
    m_pUndoController->clearSteps();
  if (kadbIsDiffUndoEnabled())
    clearDiffDataAll();
  m_bHasData = false;
  m_nBlockingOption = kPlainStep;
  emptyStream();
  m_pRedoFiler = nullptr;
}

// Returns the slot itself, which can be null even with create set: when recording is disabled, or
// when there is nothing to undo. The redo filer is of this same class, with a stream of its own.
KaSmartPtr<KaDbUndoFilerImpl>& KaDbUndoFilerImpl::redoFiler(bool create)
{
  if (create && m_pRedoFiler.isNull() && !KaDbObjectImpl::getImpl(database())->isUndoRecordingDisabled() && hasUndo())
  {
    KaSmartPtr<KaDbUndoFiler> pFiler = createObject(database());
    m_pRedoFiler = static_cast<KaDbUndoFilerImpl*>(pFiler.get());
  }
  return m_pRedoFiler;
}

KaSmartPtr<KaDbObject> KaDbUndoFilerImpl::getErasedObject(const KaDbHandle&)
{
  return KaSmartPtr<KaDbObject>();
}

bool KaDbUndoFilerImpl::hasUndoMark() const
{
  // Testing the current step first spares a walk through the controller's steps.
  return m_nBlockingOption == kMarkSet || getUNDOMARKS() > 0;
}

// Suppose the kept steps are, newest first: mark, group ended, mark, group started, mark. The
// middle mark is skipped and the result is 2, plus 1 if the current step is a mark. A group that
// was started but not ended hides nothing, because only an end sets insideGroup.
int KaDbUndoFilerImpl::getUNDOMARKS() const
{
  int count = m_nBlockingOption == kMarkSet ? 1 : 0;
  if (m_pUndoController.isNull())
    return count;
  // Newest first, so a group's end comes before its start; marks between them belong to the group.
  bool insideGroup = false;
  for (KaRxIteratorPtr pIt = m_pUndoController->newStepIterator(); !pIt.isNull() && !pIt->done(); pIt->next())
  {
    KaRxObjectPtr pObject = pIt->object();
    const auto* pRecord = dynamic_cast<const KaDbUndoControllerRecord*>(pObject.get());
    if (!pRecord)
      throw KaError(eWrongObjectType, KaString(L"undo controller step"));
    switch (pRecord->blockingOption())
    {
    case kGroupEnded:
      insideGroup = true;
      break;
    case kGroupStarted:
      insideGroup = false;
      break;
    case kMarkSet:
      if (!insideGroup)
        ++count;
      break;
    default:
      break;
    }
  }
  return count;
}

void KaDbUndoFilerImpl::swapIds(const KaDbObjectId& id1, const KaDbObjectId& id2)
{
  // Each id's newest saved copy moves to the other id.
  const KaDbObjectId ids[2] = {id1, id2};
  // Both copies are taken out before either is put back, so the second lookup cannot pick up the
  // copy that just moved.
  DiffCopy taken[2];
  bool found[2] = {false, false};
  for (int i = 0; i < 2; ++i)
  {
    auto it = m_diffData.find(ids[i]);
    if (it == m_diffData.end() || it->second.isEmpty())
      continue;
    taken[i] = it->second.last();
    found[i] = true;
    it->second.removeLast();
    if (it->second.isEmpty())
      m_diffData.erase(it);
  }
  for (int i = 0; i < 2; ++i)
  {
    if (found[i])
      appendDiffData(ids[1 - i], taken[i].first, taken[i].second.get());
  }
}

// Keeps each object's depths strictly rising, which lets the other methods treat the last copy as
// the deepest. With depths 0 and 2 held, a copy for 1 or 2 is ignored and one for 3 is added.
void KaDbUndoFilerImpl::appendDiffData(const KaDbObjectId& id, KaInt32 depth, KaDbDwgFiler* pCopy)
{
  DiffCopyArray& copies = m_diffData[id];
  // A copy is kept only for a deeper level than the newest one already held.
  if (!copies.isEmpty() && copies.last().first >= depth)
    return;
  copies.append(DiffCopy(depth, KaSmartPtr<KaDbDwgFiler>(pCopy)));
}

void KaDbUndoFilerImpl::clearDiffDataAll()
{
  m_diffData.clear();
}

void KaDbUndoFilerImpl::flushDiffDataAll()
{
  // Each script is made against the object's state now, deepest copy first, so each replays on it.
  for (const auto& entry : m_diffData)
  {
    if (entry.second.isEmpty())
      continue;
    KaDbObjectPtr pObject = entry.first.safeOpenObject(KaDb::kForRead);
    // Undo reads these records in reverse, so with copies for depths 0 and 1 the script for 0 is
    // replayed first. That rebuilds the copies in rising depth, the order appendDiffData accepts.
    for (KaUInt32 i = entry.second.length(); i-- > 0;)
      writeObjDiff(pObject.get(), entry.second[i].first, entry.second[i].second.get());
  }
  m_diffData.clear();
}

namespace
{
// The map holds its copies by base class, while scripts need access to single items, so any other
// kind of filer is refused here.
KaDbUndoObjFiler* itemFiler(KaDbDwgFiler* pCopy)
{
  auto* pItems = dynamic_cast<KaDbUndoObjFiler*>(pCopy);
  if (!pItems)
    throw KaError(eWrongObjectType, KaString(L"saved copy of differential undo"));
  return pItems;
}
} // namespace

// The stream receives just the depth, which later serves as the key to the copy. The record can
// restore the object only while that copy is in m_diffData or a newer script has rebuilt it.
void KaDbUndoFilerImpl::writeObjectForDiff(KaDbObject* pObject)
{
  const KaInt32 depth = KaDbObjectImpl::getImpl(pObject)->transSavedIn();
  wrInt32(depth);
  KaSmartPtr<KaDbUndoObjFiler> pCopy = KaDbUndoObjFiler::createObject(database());
  pObject->dwgOut(pCopy.get());
  appendDiffData(pObject->objectId(), depth, pCopy.get());
}

void KaDbUndoFilerImpl::writeObjDiff(KaDbObject* pObject, KaInt32 depth, KaDbDwgFiler* pCopy)
{
  KaDbUndoObjFiler* pSaved = itemFiler(pCopy);
  writeRecord(pObject, true, [&] {
    wrInt8(static_cast<KaInt8>(kFormDiffScript));
    wrInt32(depth);
    KaSmartPtr<DiffAlgoFiler> pDiff = DiffAlgoFiler::createObject(pSaved, this);
    pObject->dwgOut(pDiff.get());
    // readObjectDiff takes operations until it meets the end code 4, so the script must be
    // finished inside the record.
    pDiff->writeEnd();
  });
  if (!pObject->isUndoing())
    KaDbObjectImpl::getImpl(pObject)->setFlag(kObjDiffUndoSaved, true);
}

// Settles the copy saved at the object's current depth: it becomes a script record or, with
// restore, is read back into the object. The object then falls back to the next shallower copy.
// With depths 0 and 2 held, transSavedIn goes from 2 to 0, and after a second call to -1, meaning
// no copy.
void KaDbUndoFilerImpl::flushDiffData(KaDbObject* pObject, bool restore)
{
  auto it = m_diffData.find(pObject->objectId());
  if (it == m_diffData.end())
    return;
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  DiffCopyArray& copies = it->second;
  const KaInt32 depth = pImpl->transSavedIn();
  if (!copies.isEmpty() && copies.last().first == depth)
  {
    // Holds its own reference, because removeLast drops the array's before the copy has been read.
    KaSmartPtr<KaDbDwgFiler> pCopy = copies.last().second;
    if (!restore)
    {
      writeObjDiff(pObject, depth, pCopy.get());
      copies.removeLast();
    }
    else
    {
      KaDbUndoObjFiler* pSaved = itemFiler(pCopy.get());
      copies.removeLast();
      pSaved->rewind();
      // The earlier value is put back afterwards, so an object already being undone keeps its
      // mark.
      const bool undoing = pImpl->isFlagSet(kObjUndoing);
      pImpl->setFlag(kObjUndoing, true);
      try
      {
        pObject->dwgIn(pSaved);
      }
      catch (...)
      {
        pImpl->setFlag(kObjUndoing, undoing);
        throw;
      }
      pImpl->setFlag(kObjUndoing, undoing);
    }
    pImpl->setTransSavedIn(copies.isEmpty() ? -1 : copies.last().first);
  }
  if (copies.isEmpty())
    m_diffData.erase(it);
}

// Undo meets what is written here in reverse: first the whole state, then the script that rebuilds
// the copy from that state, and later the base record that uses the copy. Without a copy at this
// depth or a saved mark there is nothing to anchor.
void KaDbUndoFilerImpl::checkDiffUndoState(KaInt32 depth, KaDbObject* pObject)
{
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  auto it = m_diffData.find(pObject->objectId());
  const bool hasCopy = it != m_diffData.end() && !it->second.isEmpty() && it->second.last().first == depth;
  if (!hasCopy && !pImpl->isFlagSet(kObjDiffUndoSaved))
    return;
  if (hasCopy)
  {
    writeObjDiff(pObject, depth, it->second.last().second.get());
    it->second.removeLast();
  }
  // The present state, whole: undo meets it first and so starts from the state at this check.
  const bool diffEnabled = pImpl->isFlagSet(kObjDiffUndoEnabled);
  // With this flag set, writeObjectUndo would write another diff base instead of the whole state.
  pImpl->setFlag(kObjDiffUndoEnabled, false);
  try
  {
    writeObjectUndo(pObject, true);
  }
  catch (...)
  {
    pImpl->setFlag(kObjDiffUndoEnabled, diffEnabled);
    throw;
  }
  pImpl->setFlag(kObjDiffUndoEnabled, diffEnabled);
  if (hasCopy)
  {
    pImpl->setTransSavedIn(it->second.isEmpty() ? -1 : it->second.last().first);
    if (it->second.isEmpty())
      m_diffData.erase(it);
  }
}

void KaDbUndoFilerImpl::readObjectDiff(KaDbObject* pObject, bool script)
{
  const KaInt32 depth = rdInt32();
  const KaDbObjectId id = pObject->objectId();
  if (script)
  {
    // The saved copy rebuilt from the object's present state; the object itself is not changed.
    KaSmartPtr<KaDbUndoObjFiler> pCopy = KaDbUndoObjFiler::createObject(database());
    pObject->dwgOut(pCopy.get());
    KaInt32 shift = 0;
    for (;;)
    {
      const KaInt8 code = rdInt8();
      if (code == 4)
        break;
      if (code < 0 || code > 4)
        throw KaError(eFilerError, KaString().format(L"differential undo script operation %d", code));
      // Codes 0 and 1 insert one or several items, 2 and 3 delete one or several, and 4 ends the
      // script. Only 1 and 3 carry a count, which comes before the position.
      const KaInt32 count = (code == 1 || code == 3) ? rdInt32() : 1;
      if (count < 1)
        throw KaError(eFilerError, KaString().format(L"differential undo script count %d", count));
      // Positions refer to the item list as it was before the script, and shift converts them to
      // the list as changed so far. After inserting 2 items at 5, a deletion at 9 acts on index
      // 11, and shift drops from 2 to 1.
      const KaInt32 position = rdInt32() + shift;
      if (code <= 1)
      {
        for (KaInt32 i = 0; i < count; ++i)
          pCopy->rdItem(position + i, this);
        shift += count;
      }
      else
      {
        pCopy->deleteItemsAt(position, count);
        shift -= count;
      }
    }
    pCopy->rewind();
    appendDiffData(id, depth, pCopy.get());
    return;
  }
  auto it = m_diffData.find(id);
  if (it == m_diffData.end())
    return;
  DiffCopyArray& copies = it->second;
  for (KaUInt32 i = copies.length(); i-- > 0;)
  {
    if (copies[i].first != depth)
      continue;
    KaSmartPtr<KaDbDwgFiler> pCopy = copies[i].second;
    // The array and the map entry are settled before the object is read, so nothing touches the
    // iterator after dwgIn; pCopy keeps the copy alive until then.
    copies.removeAt(i);
    KaDbUndoObjFiler* pSaved = itemFiler(pCopy.get());
    pSaved->rewind();
    if (copies.isEmpty())
      m_diffData.erase(it);
    pObject->dwgIn(pSaved);
    return;
  }
  // A base whose copy was discarded (or never rebuilt) leaves the object as it is.
  if (copies.isEmpty())
    m_diffData.erase(it);
}
