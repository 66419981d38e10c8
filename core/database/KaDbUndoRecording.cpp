#include "KaDbUndoRecording.h"
#include "KaDbDatabaseImpl.h"
#include "KaError.h"

KaDbUndoRecording::KaDbUndoRecording(const KaDbDatabase* pDb)
    : m_pImpl(pDb ? KaDbDatabaseImpl::getImpl(pDb) : nullptr)
{
  if (!m_pImpl)
    throw KaError(eNoDatabase);
}

KaDbUndoFiler* KaDbUndoRecording::filer(bool create) const
{
  return m_pImpl->getDbUndoFiler(create);
}

KaDbUndoFiler* KaDbUndoRecording::existingFiler() const
{
  return m_pImpl->currentUndoFiler();
}

bool KaDbUndoRecording::isPerformingUndo() const
{
  return m_pImpl->isPerformingDbUndo();
}

bool KaDbUndoRecording::isFilerEnabled() const
{
  return m_pImpl->isUndoFilerEnabled();
}

// Every object a load's workers read passes through these side by side: the drawing's state word is written only
// where the mark changes, not taken over by each processor in turn for a write that changes nothing.
void KaDbUndoRecording::setFilerEnabled(bool on) const
{
  if (m_pImpl->isUndoFilerEnabled() != on)
    m_pImpl->setUndoFilerEnabled(on);
}

bool KaDbUndoRecording::isOutputForced() const
{
  return m_pImpl->isUndoOutputForced();
}

void KaDbUndoRecording::forceOutput(bool on) const
{
  if (m_pImpl->isUndoOutputForced() != on)
    m_pImpl->forceUndoOutput(on);
}
