#ifndef KA_DB_XREF_PURGE_FILER_H
#define KA_DB_XREF_PURGE_FILER_H

#include "KaDbSymbolTableRecord.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaIdFiler.h"
#include "KaStaticRxObject.h"

// Sees the records an object points to (hard pointers only) while the object writes itself, and marks
// resolved every record of class T among them that depends on an external reference, so that the purge of
// stale dependent records keeps it. Used on the stack (KaStaticRxObject).
template <class T>
class KaDbXrefPurgeFiler : public KaIdFiler
{
public:
  void wrSoftOwnershipId(const KaDbObjectId&) override {}
  void wrHardOwnershipId(const KaDbObjectId&) override {}
  void wrSoftPointerId(const KaDbObjectId&) override {}
  void wrHardPointerId(const KaDbObjectId& id) override
  {
    KaSmartPtr<T> pRecord = T::cast(id.openObject(KaDb::kForRead).get());
    if (pRecord.isNull() || !pRecord->isDependent())
      return;
    pRecord->upgradeOpen();
    KaDbSymbolTableRecordImpl::setXrefResolved(pRecord.get(), true);
  }
};

#endif
