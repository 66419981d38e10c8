#ifndef KA_DB_XLATE_FILER_IMPL_H
#define KA_DB_XLATE_FILER_IMPL_H

#include "KaCopyFilerBase2.h"
#include "KaDbDwgCopyFiler.h"
#include "KaDbDwgFiler.h"
#include "KaRxMembers.h"
#include "KaStreamBuf.h"

class KaDbIdMapping;
class KaDbObject;

// Rewrites the references of copied objects: each copy is written into memory and read back, and
// every id read is replaced by the id the clone's mapping gives for it. Ids the mapping does not know
// stay when they belong to the database read into and become null otherwise. Counting is left to the
// concrete object (a static instance, or the counted template).
class KA_EXPORT KaDbXlateFilerImpl : public KaDbDwgCopyFiler<KaCopyFilerBase2<KaDbDwgFiler, KaStreamBuf>>
{
public:
  KA_DECLARE_MEMBERS(KaDbXlateFilerImpl);

  explicit KaDbXlateFilerImpl(KaDbIdMapping* pMapping = nullptr);
  ~KaDbXlateFilerImpl() override;

  KaDb::FilerType filerType() const override { return KaDb::kIdXlateFiler; }
  bool usesReferences() const override { return false; }

  void setIdMapping(KaDbIdMapping* pMapping) { m_pMapping = pMapping; }
  KaDbIdMapping* idMapping() const { return m_pMapping; }
  void setTranslateOnlyInFluxObjects(bool on) { m_translateOnlyInFlux = on; }
  void setTranslateXData(bool on) { m_translateXData = on; }
  bool translatesXData() const { return m_translateXData; }

  // The object must be open for write. Nothing for null, nor (when asked) for ids not in flux.
  void translateObjectIds(KaDbObject* pObject);
  // Every cloned pair of the mapping: its clone translated, then its source told of the copy.
  void translateIds(KaDbIdMapping* pMapping);

  KaDbObjectId rdSoftOwnershipId() override;
  KaDbObjectId rdHardOwnershipId() override;
  KaDbObjectId rdHardPointerId() override;
  KaDbObjectId rdSoftPointerId() override;

  // The id when it belongs to the filer's database, else null.
  KaDbObjectId validate(const KaDbObjectId& id) const;

private:
  KaDbObjectId translate(const KaDbObjectId& raw) const;

  bool m_translateOnlyInFlux = true;
  bool m_translateXData = true;
  KaDbIdMapping* m_pMapping; // not owned
};

#endif
