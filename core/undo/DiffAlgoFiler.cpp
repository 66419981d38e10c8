/*
 * Compares the values an object files with its saved copy, item by item, and writes the difference
 * as it goes. Each wr method passes its value to feed, which puts it into the pending filer. While
 * the two states agree, a match only lengthens the open run; the first mismatch closes the run and
 * leaves the value pending, and processInput then looks for the place where they agree again.
 * Deletions are written when a run closes, insertions when a new one opens, and writeEnd writes
 * whatever is left over.
 */
#include "DiffAlgoFiler.h"
#include "KaRxObjectImpl.h"

namespace
{
enum ScriptCode : KaInt8
{
  kInsertOne = 0,
  kInsertMany = 1,
  kDeleteOne = 2,
  kDeleteMany = 3,
  kEnd = 4
};
} // namespace

KaSmartPtr<DiffAlgoFiler> DiffAlgoFiler::createObject(KaDbUndoObjFiler* pSaved, KaDbDwgFiler* pOutput)
{
  return KaRxObjectImpl<DiffAlgoFiler>::createObject(pSaved, pOutput);
}

DiffAlgoFiler::DiffAlgoFiler(KaDbUndoObjFiler* pSaved, KaDbDwgFiler* pOutput)
{
  init(pSaved, pOutput);
  reset();
}

void DiffAlgoFiler::init(KaDbUndoObjFiler* pSaved, KaDbDwgFiler* pOutput)
{
  if (!pSaved || !pOutput)
    throw KaError(eNullObjectPointer, KaString(L"difference filer"));
  m_pSaved = pSaved;
  m_pOutput = pOutput;
  m_pPending = KaDbUndoObjFiler::createObject(pSaved->database());
}

// Saved items before m_savedDone are matched or written; those from there up to m_savedNext were
// passed over and may still match. m_pendingStart and m_newIndex are positions in the present
// state. An m_lastRunEnd of -1 makes the first operation's position 0.
void DiffAlgoFiler::reset()
{
  m_savedDone = m_savedNext = m_runLength = m_pendingStart = m_newIndex = 0;
  m_runStart = m_lastRunEnd = -1;
}

template <class Put>
void DiffAlgoFiler::feed(Put put)
{
  // Every saved item is dealt with: later values need no operation.
  if (doneDst())
    return;
  // Read before put adds the value: items already waiting mean that the two states are out of
  // step.
  const bool wasPending = m_pPending->size() > 0;
  put(*m_pPending);
  if (wasPending)
  {
    processInput();
    return;
  }
  const bool equal = m_pSaved->isItemEqual(m_savedNext, *m_pPending, 0);
  if (equal)
    m_pPending->reset();
  checkSimpleCase(equal);
}

void DiffAlgoFiler::checkSimpleCase(bool equal)
{
  if (equal)
  {
    if (!runOpen())
      m_runStart = m_pendingStart;
    ++m_runLength;
    ++m_savedDone;
    ++m_savedNext;
    ++m_pendingStart;
    ++m_newIndex;
    return;
  }
  // The value stays pending, and its saved item is passed over but not done, so processInput can
  // still match either of them later.
  flushEqual();
  ++m_savedNext;
}

// Take saved A B C and present A X C. X closes the run of A and waits. C equals saved item 2, so B
// is inserted at position 1 and a run starts at 2. writeEnd closes that run, which deletes one
// value at 1, and the script reads 0 1 B, 2 1, 4.
void DiffAlgoFiler::processInput()
{
  // A broken run leaves the values after it pending and starts over with them.
  for (;;)
  {
    if (doneDst())
      return;
    const KaInt32 pending = m_pPending->size();
    if (pending == 1)
    {
      const bool equal = m_pSaved->isItemEqual(m_savedNext, *m_pPending, 0);
      if (equal)
        m_pPending->reset();
      checkSimpleCase(equal);
      return;
    }
    ++m_newIndex;
    // Back: a saved item passed over equals the newest value.
    for (KaInt32 i = m_savedDone; i < m_savedNext; ++i)
    {
      if (!m_pSaved->isItemEqual(i, *m_pPending, pending - 1))
        continue;
      flushAdd(m_savedDone, i - m_savedDone);
      // The unmatched pending values now lie between m_lastRunEnd and this start, which is how
      // flushEqual comes to delete them.
      m_runStart = m_newIndex;
      m_runLength = 1;
      m_pendingStart += pending;
      m_newIndex = m_pendingStart;
      m_pPending->reset();
      ++m_savedDone;
      ++m_savedNext;
      return;
    }
    // Forward: the pending values against the saved items from savedNext on.
    bool broke = false;
    for (KaInt32 j = m_pendingStart; j <= m_newIndex;)
    {
      // With no run open, the pending values keep waiting here, as a later value may still equal a
      // saved item passed over.
      if (m_savedNext == m_pSaved->size())
        return;
      if (m_pSaved->isItemEqual(m_savedNext, *m_pPending, j - m_pendingStart))
      {
        if (!runOpen())
        {
          flushAdd(m_savedDone, m_savedNext - m_savedDone);
          m_runStart = j;
        }
        ++m_runLength;
        ++m_savedDone;
        ++m_savedNext;
        ++j;
        continue;
      }
      if (!runOpen())
      {
        ++j;
        continue;
      }
      const KaInt32 k = j - m_pendingStart;
      flushEqual();
      m_pendingStart = j;
      m_pPending->deleteItemsAt(0, k);
      // The next value has to be appended behind those kept.
      m_pPending->seekEnd();
      broke = true;
      break;
    }
    if (broke && m_pPending->size() > 1)
    {
      // Offsets the increment at the top of the loop, since no new value has arrived.
      --m_newIndex;
      continue;
    }
    if (!broke && runOpen())
    {
      // The run reached the newest value.
      m_pPending->reset();
      m_newIndex = m_runStart + m_runLength;
      m_pendingStart = m_newIndex;
    }
    else
      ++m_savedNext;
    return;
  }
}

void DiffAlgoFiler::flushEqual()
{
  if (!runOpen())
    return;
  // Counts the present values between two runs: one ending at 0 and the next starting at 4 give n
  // = 3, deleted from position 1.
  const KaInt32 n = m_runStart - m_lastRunEnd - 1;
  if (n != 0)
  {
    if (n == 1)
      m_pOutput->wrInt8(kDeleteOne);
    else
    {
      m_pOutput->wrInt8(kDeleteMany);
      m_pOutput->wrInt32(n);
    }
    m_pOutput->wrInt32(m_lastRunEnd + 1);
  }
  m_lastRunEnd = m_runStart + m_runLength - 1;
  m_runLength = 0;
  m_runStart = -1;
}

// The run must be closed first, because the position is taken from m_lastRunEnd. A count of 0
// writes nothing but still moves both saved indexes to start, which the backward match relies on
// to return to its item.
void DiffAlgoFiler::flushAdd(KaInt32 start, KaInt32 count)
{
  if (count != 0)
  {
    if (count == 1)
      m_pOutput->wrInt8(kInsertOne);
    else
    {
      m_pOutput->wrInt8(kInsertMany);
      m_pOutput->wrInt32(count);
    }
    m_pOutput->wrInt32(m_lastRunEnd + 1);
    for (KaInt32 i = start; i < start + count; ++i)
      m_pSaved->wrItem(i, m_pOutput);
  }
  m_savedDone = m_savedNext = start + count;
}

void DiffAlgoFiler::writeEnd()
{
  if (runOpen())
    flushEqual();
  // With saved A B C and present A, this inserts two items at position 1, behind the run just
  // closed.
  flushAdd(m_savedDone, m_pSaved->size() - m_savedDone);
  m_pOutput->wrInt8(kEnd);
}

// Each writer repeats its own call on the pending filer, so a value is held there in the same form
// as the object filed it.
void DiffAlgoFiler::wrBool(bool value) { feed([&](KaDbUndoObjFiler& f) { f.wrBool(value); }); }
void DiffAlgoFiler::wrString(const KaString& value) { feed([&](KaDbUndoObjFiler& f) { f.wrString(value); }); }
void DiffAlgoFiler::wrBytes(const void* pBuffer, KaUInt32 nBytes)
{
  if (nBytes != 0) // no item, as in the saved copy
    feed([&](KaDbUndoObjFiler& f) { f.wrBytes(pBuffer, nBytes); });
}
void DiffAlgoFiler::wrInt8(KaInt8 value) { feed([&](KaDbUndoObjFiler& f) { f.wrInt8(value); }); }
void DiffAlgoFiler::wrUInt8(KaUInt8 value) { feed([&](KaDbUndoObjFiler& f) { f.wrUInt8(value); }); }
void DiffAlgoFiler::wrInt16(KaInt16 value) { feed([&](KaDbUndoObjFiler& f) { f.wrInt16(value); }); }
void DiffAlgoFiler::wrInt32(KaInt32 value) { feed([&](KaDbUndoObjFiler& f) { f.wrInt32(value); }); }
void DiffAlgoFiler::wrInt64(KaInt64 value) { feed([&](KaDbUndoObjFiler& f) { f.wrInt64(value); }); }
void DiffAlgoFiler::wrDouble(double value) { feed([&](KaDbUndoObjFiler& f) { f.wrDouble(value); }); }
void DiffAlgoFiler::wrDbHandle(const KaDbHandle& handle) { feed([&](KaDbUndoObjFiler& f) { f.wrDbHandle(handle); }); }
void DiffAlgoFiler::wrSoftOwnershipId(const KaDbObjectId& id) { feed([&](KaDbUndoObjFiler& f) { f.wrSoftOwnershipId(id); }); }
void DiffAlgoFiler::wrHardOwnershipId(const KaDbObjectId& id) { feed([&](KaDbUndoObjFiler& f) { f.wrHardOwnershipId(id); }); }
void DiffAlgoFiler::wrSoftPointerId(const KaDbObjectId& id) { feed([&](KaDbUndoObjFiler& f) { f.wrSoftPointerId(id); }); }
void DiffAlgoFiler::wrHardPointerId(const KaDbObjectId& id) { feed([&](KaDbUndoObjFiler& f) { f.wrHardPointerId(id); }); }
void DiffAlgoFiler::wrPoint2d(const KaGePoint2d& value) { feed([&](KaDbUndoObjFiler& f) { f.wrPoint2d(value); }); }
void DiffAlgoFiler::wrPoint3d(const KaGePoint3d& value) { feed([&](KaDbUndoObjFiler& f) { f.wrPoint3d(value); }); }
void DiffAlgoFiler::wrVector2d(const KaGeVector2d& value) { feed([&](KaDbUndoObjFiler& f) { f.wrVector2d(value); }); }
void DiffAlgoFiler::wrVector3d(const KaGeVector3d& value) { feed([&](KaDbUndoObjFiler& f) { f.wrVector3d(value); }); }
void DiffAlgoFiler::wrScale3d(const KaGeScale3d& value) { feed([&](KaDbUndoObjFiler& f) { f.wrScale3d(value); }); }
