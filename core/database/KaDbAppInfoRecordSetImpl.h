#ifndef KA_DB_APP_INFO_RECORD_SET_IMPL_H
#define KA_DB_APP_INFO_RECORD_SET_IMPL_H

#include "KaDbAppInfoDataStructure.h"
#include "KaDbAppInfoRecordSet.h"

// A set over its own copy of a block's GUID-to-text map.
class KA_EXPORT KaDbAppInfoRecordSetImpl : public KaDbAppInfoRecordSet
{
public:
  explicit KaDbAppInfoRecordSetImpl(const KaDbAppInfoDataStructure::RecordMap& records);
  ~KaDbAppInfoRecordSetImpl() override;

  KaUInt32 getNumberOfRecords() const override;
  KaSharedPtr<KaDbAppInfoRecordIterator> getRecordIterator() const override;

private:
  KaDbAppInfoDataStructure::RecordMap m_records;
};

#endif
