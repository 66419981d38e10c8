/*
 * Copies a block's map on construction, so the count and the iterators do not follow later changes
 * to that block.
 */
#include "KaDbAppInfoRecordSetImpl.h"
#include "KaDbAppInfoRecordIteratorImpl.h"

KaDbAppInfoRecordSetImpl::KaDbAppInfoRecordSetImpl(const KaDbAppInfoDataStructure::RecordMap& records)
  : m_records(records)
{
}

KaDbAppInfoRecordSetImpl::~KaDbAppInfoRecordSetImpl() = default;

KaUInt32 KaDbAppInfoRecordSetImpl::getNumberOfRecords() const
{
  return static_cast<KaUInt32>(m_records.size());
}

KaSharedPtr<KaDbAppInfoRecordIterator> KaDbAppInfoRecordSetImpl::getRecordIterator() const
{
  if (m_records.empty())
    return KaSharedPtr<KaDbAppInfoRecordIterator>();
  // The iterator refers to m_records inside this set, which is why the set must stay alive while
  // it is used.
  return KaSharedPtr<KaDbAppInfoRecordIterator>(new KaDbAppInfoRecordIteratorImpl(m_records));
}
