/*
 * Passes each call on to an implementation object that it owns and that holds the ids and the
 * position. Opening the current record is the one step added here.
 */
#include "KaDbSymbolTableIterator.h"
#include "KaDbSymbolTableIteratorImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbSymbolTableIterator, KaRxObject, KA_RX_NO_CONSTRUCTOR);

// A null argument gets an implementation over an empty list, so the other methods use m_pImpl
// unchecked and done() is true at once.
KaDbSymbolTableIterator::KaDbSymbolTableIterator(KaDbSymbolTableIteratorImpl* pImpl)
    : m_pImpl(pImpl ? pImpl : new KaDbSymbolTableIteratorImpl({}))
{
}

KaDbSymbolTableIterator::~KaDbSymbolTableIterator() = default;

void KaDbSymbolTableIterator::start(bool atBeginning, bool skipDeleted)
{
  m_pImpl->start(atBeginning, skipDeleted);
}

bool KaDbSymbolTableIterator::done() const
{
  return m_pImpl->done();
}

KaDbObjectId KaDbSymbolTableIterator::getRecordId() const
{
  return m_pImpl->getRecordId();
}

KaSmartPtr<KaDbSymbolTableRecord> KaDbSymbolTableIterator::getRecord(KaDb::OpenMode mode, bool openErasedRecord) const
{
  // Past either end the id is null, and the caller gets a null pointer without an open being
  // tried.
  const KaDbObjectId id = getRecordId();
  if (id.isNull())
    return KaSmartPtr<KaDbSymbolTableRecord>();
  return KaDbSymbolTableRecord::cast(id.openObject(mode, openErasedRecord).get());
}

void KaDbSymbolTableIterator::step(bool forward, bool skipDeleted)
{
  m_pImpl->step(forward, skipDeleted);
}

bool KaDbSymbolTableIterator::seek(const KaDbObjectId& id)
{
  return m_pImpl->seek(id);
}

bool KaDbSymbolTableIterator::seek(const KaDbSymbolTableRecord* pRecord)
{
  return pRecord && m_pImpl->seek(pRecord->objectId());
}
