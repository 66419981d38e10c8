#ifndef KA_DB_CLONE_FILER_BASE_H
#define KA_DB_CLONE_FILER_BASE_H

#include "KaCopyFilerBase2.h"
#include "KaDbDwgCopyFiler.h"
#include "KaDbObjectIdContainer.h"
#include "KaMemoryStreamImpl.h"
#include "KaRxObjectImpl.h"
#include "KaStreamBuf.h"

// What the two clone filers share: the in-memory stream the object is written to and its copy reads
// from, the references collected on the way, and ids read back through the mapping where it names a final
// stand-in (the owner given above all); references to copies are left to the translation that ends the clone.
// TInterface is the clone filer's interface.
template <class TInterface>
class KaDbCloneFilerBase : public KaDbDwgCopyFiler<KaCopyFilerBase2<TInterface, KaStreamBuf>>
{
public:
  static constexpr KaUInt32 kPageDataSize = 256;

  explicit KaDbCloneFilerBase(KaDbIdMapping* pMapping) : m_refs(pMapping)
  {
    this->setStream(KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>, KaStreamBuf>::createObject(kPageDataSize).get());
    this->setDatabaseRef(pMapping->origDb());
  }
  ~KaDbCloneFilerBase() override { this->releaseStream(); }

  void start() override { m_refs.rewind(); }
  bool nextReference(KaDbObjectId& id) override { return m_refs.next(id); }
  KaDbIdMapping* idMapping() const override { return m_refs.idMap(); }

  KaDbObjectId rdSoftOwnershipId() override { return m_refs.translated(Base::rdSoftOwnershipId()); }
  KaDbObjectId rdHardOwnershipId() override { return m_refs.translated(Base::rdHardOwnershipId()); }
  KaDbObjectId rdHardPointerId() override { return m_refs.translated(Base::rdHardPointerId()); }
  KaDbObjectId rdSoftPointerId() override { return m_refs.translated(Base::rdSoftPointerId()); }

protected:
  using Base = KaDbDwgCopyFiler<KaCopyFilerBase2<TInterface, KaStreamBuf>>;

  KaDbObjectIdContainer m_refs;
};

#endif
