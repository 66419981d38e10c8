#ifndef KA_DB_COUNT_FILER_H
#define KA_DB_COUNT_FILER_H

#include "KaArray.h"
#include "KaClrMemAllocator.h"
#include "KaDbPurgeFiler.h"

#include <map>

// The purge traversal's filer that counts, for chosen objects, the hard pointers and hard ownerships
// that reach them.
class KA_EXPORT KaDbCountFiler : public KaDbPurgeFiler
{
public:
  using IdArray = KaArray<KaDbObjectId, KaClrMemAllocator<KaDbObjectId>>;

  KaDbCountFiler();
  ~KaDbCountFiler() override;

  // Counter i counts id i; erased ids are not counted, and an id given twice counts into the later
  // counter. The counters are only ever increased.
  void init(const IdArray& ids, KaUInt32* pCounts);
  // One more for the id when it has a counter.
  void countReference(const KaDbObjectId& id);

  void addReference(const KaDbObjectId& id, KaDb::ReferenceType type) override;

private:
  std::map<KaDbObjectId, KaUInt32*> m_counters;
};

#endif
