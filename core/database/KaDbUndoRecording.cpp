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

void KaDbUndoRecording::setFilerEnabled(bool on) const
{
  m_pImpl->setUndoFilerEnabled(on);
}

bool KaDbUndoRecording::isOutputForced() const
{
  return m_pImpl->isUndoOutputForced();
}

void KaDbUndoRecording::forceOutput(bool on) const
{
  m_pImpl->forceUndoOutput(on);
}
