#ifndef KA_DB_APP_INFO_RECORD_ITERATOR_H
#define KA_DB_APP_INFO_RECORD_ITERATOR_H

#include "KaRootExport.h"
#include "KaSharedPtr.h"

class KaDbAppInfoRecord;

// Walks the records of a set in GUID order; it must not outlive its set.
class KA_EXPORT KaDbAppInfoRecordIterator
{
public:
  virtual ~KaDbAppInfoRecordIterator();

  virtual void start() = 0;
  virtual void step() = 0;
  virtual bool done() const = 0;
  // A new record for the current position; null when done.
  virtual KaSharedPtr<KaDbAppInfoRecord> getRecord() const = 0;
};

#endif
