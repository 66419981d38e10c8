#ifndef KA_DB_DEEP_CLONE_FILER_IMPL_H
#define KA_DB_DEEP_CLONE_FILER_IMPL_H

#include "KaDbCloneFilerBase.h"
#include "KaDbDeepCloneFiler.h"

// The deep-clone filer: follows ownership, soft or hard; pointers are carried, not followed.
class KA_EXPORT KaDbDeepCloneFilerImpl : public KaDbCloneFilerBase<KaDbDeepCloneFiler>
{
public:
  explicit KaDbDeepCloneFilerImpl(KaDbIdMapping* pMapping);

  KaDb::FilerType filerType() const override { return KaDb::kDeepCloneFiler; }

  void wrSoftOwnershipId(const KaDbObjectId& id) override;
  void wrHardOwnershipId(const KaDbObjectId& id) override;
  // Ownership reported without being written: collected as needed.
  void addReference(const KaDbObjectId& id, KaDb::ReferenceType refType) override;

  void defaultProcessReferences() override;
};

#endif
