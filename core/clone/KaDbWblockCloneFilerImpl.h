#ifndef KA_DB_WBLOCK_CLONE_FILER_IMPL_H
#define KA_DB_WBLOCK_CLONE_FILER_IMPL_H

#include "KaDbCloneFilerBase.h"
#include "KaDbWblockCloneFiler.h"

// The wblock-clone filer: follows hard ownership and hard pointers. What is owned softly stays
// behind; it is only marked as needing no owner.
class KA_EXPORT KaDbWblockCloneFilerImpl : public KaDbCloneFilerBase<KaDbWblockCloneFiler>
{
public:
  explicit KaDbWblockCloneFilerImpl(KaDbIdMapping* pMapping);

  KaDb::FilerType filerType() const override { return KaDb::kWblockCloneFiler; }

  void wrSoftOwnershipId(const KaDbObjectId& id) override;
  void wrHardOwnershipId(const KaDbObjectId& id) override;
  void wrHardPointerId(const KaDbObjectId& id) override;
  // Hard references reported without being written: collected as needed.
  void addReference(const KaDbObjectId& id, KaDb::ReferenceType refType) override;

  // Objects already in the destination are not copied.
  void defaultProcessReferences() override;
};

#endif
