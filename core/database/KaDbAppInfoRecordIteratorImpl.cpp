/*
 * Moves a const map iterator through a record map and makes a new record object for each getRecord
 * call.
 */
#include "KaDbAppInfoRecordIteratorImpl.h"
#include "KaDbAppInfoRecordImpl.h"

KaDbAppInfoRecordIteratorImpl::KaDbAppInfoRecordIteratorImpl(const KaDbAppInfoDataStructure::RecordMap& records)
  : m_records(records), m_position(records.begin())
{
}

KaDbAppInfoRecordIteratorImpl::~KaDbAppInfoRecordIteratorImpl() = default;

void KaDbAppInfoRecordIteratorImpl::start()
{
  m_position = m_records.begin();
}

void KaDbAppInfoRecordIteratorImpl::step()
{
  // Advancing a map's end iterator is undefined, so a step when done changes nothing.
  if (m_position != m_records.end())
    ++m_position;
}

bool KaDbAppInfoRecordIteratorImpl::done() const
{
  return m_position == m_records.end();
}

KaSharedPtr<KaDbAppInfoRecord> KaDbAppInfoRecordIteratorImpl::getRecord() const
{
  if (m_position == m_records.end())
    return KaSharedPtr<KaDbAppInfoRecord>();
  // The record keeps its GUID and text as members of its own, so it can outlive this iterator.
  return KaSharedPtr<KaDbAppInfoRecord>(new KaDbAppInfoRecordImpl(m_position->first, m_position->second));
}
