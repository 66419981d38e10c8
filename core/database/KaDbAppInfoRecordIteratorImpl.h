/*
 * Declares the map-backed iterator, whose two members work as a pair: the position points into the
 * map that the reference names.
 */
#ifndef KA_DB_APP_INFO_RECORD_ITERATOR_IMPL_H
#define KA_DB_APP_INFO_RECORD_ITERATOR_IMPL_H

#include "KaDbAppInfoDataStructure.h"
#include "KaDbAppInfoRecordIterator.h"

// A position in a record set's map; the map belongs to the set.
class KA_EXPORT KaDbAppInfoRecordIteratorImpl : public KaDbAppInfoRecordIterator
{
public:
  explicit KaDbAppInfoRecordIteratorImpl(const KaDbAppInfoDataStructure::RecordMap& records);
  ~KaDbAppInfoRecordIteratorImpl() override;

  void start() override;
  void step() override;
  bool done() const override;
  KaSharedPtr<KaDbAppInfoRecord> getRecord() const override;

private:
  // A reference, not a copy: the constructor must not be given a temporary map.
  const KaDbAppInfoDataStructure::RecordMap& m_records;
  // Set to the first record on construction, so start() is needed only to go round again.
  KaDbAppInfoDataStructure::RecordMap::const_iterator m_position;
};

#endif
