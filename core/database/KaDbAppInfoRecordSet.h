#ifndef KA_DB_APP_INFO_RECORD_SET_H
#define KA_DB_APP_INFO_RECORD_SET_H

#include "KaDb.h"
#include "KaSharedPtr.h"

class KaDbAppInfoRecordIterator;

// The records of one application-information block.
class KA_EXPORT KaDbAppInfoRecordSet
{
public:
  virtual ~KaDbAppInfoRecordSet();

  virtual KaUInt32 getNumberOfRecords() const = 0;
  // An iterator on the first record; null for a set without records.
  virtual KaSharedPtr<KaDbAppInfoRecordIterator> getRecordIterator() const = 0;
};

#endif
