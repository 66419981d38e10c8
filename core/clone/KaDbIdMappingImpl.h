#ifndef KA_DB_ID_MAPPING_IMPL_H
#define KA_DB_ID_MAPPING_IMPL_H

#include "KaDbIdMapping.h"

#include <map>

// The mapping as a map ordered by source id: O(log n) lookups, pairs walked in id order.
class KA_EXPORT KaDbIdMappingImpl : public KaDbIdMapping
{
public:
  KA_DECLARE_MEMBERS(KaDbIdMappingImpl);

  void assign(const KaDbIdPair& pair) override;
  bool compute(KaDbIdPair& pair) const override;
  bool del(const KaDbObjectId& key) override;
  KaDbDatabase* origDb() const override { return m_pOrigDb; }
  void setOrigDb(KaDbDatabase* pDb) override { m_pOrigDb = pDb; }
  // A clone within one drawing sets only the source.
  KaDbDatabase* destDb() const override { return m_pDestDb ? m_pDestDb : m_pOrigDb; }
  void setDestDb(KaDbDatabase* pDb) override { m_pDestDb = pDb; }
  KaDbIdMappingIterPtr newIterator() const override;
  KaDbObjectId insertingXrefBlockId() const override { return m_insertingXrefBlockId; }
  KaDb::DeepCloneType deepCloneContext() const override { return m_context; }
  KaDb::DuplicateRecordCloning duplicateRecordCloning() const override { return m_duplicateRecordCloning; }

  // Set by the operation that starts the clone, before the first object is copied.
  void setInsertingXrefBlockId(const KaDbObjectId& id) { m_insertingXrefBlockId = id; }
  void setDeepCloneContext(KaDb::DeepCloneType context) { m_context = context; }
  void setDuplicateRecordCloning(KaDb::DuplicateRecordCloning drc) { m_duplicateRecordCloning = drc; }

  using Pairs = std::map<KaDbObjectId, KaDbIdPair>;
  const Pairs& pairs() const { return m_pairs; }

private:
  Pairs m_pairs;
  KaDbDatabase* m_pOrigDb = nullptr; // not counted: the databases outlive the operation
  KaDbDatabase* m_pDestDb = nullptr;
  KaDb::DeepCloneType m_context = KaDb::kDcObjects;
  KaDb::DuplicateRecordCloning m_duplicateRecordCloning = KaDb::kDrcIgnore;
  KaDbObjectId m_insertingXrefBlockId;
};

#endif
