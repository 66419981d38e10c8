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
  KaDbDatabase* destDb() const override { return m_pDestDb; }
  void setDestDb(KaDbDatabase* pDb) override { m_pDestDb = pDb; }
  KaDbIdMappingIterPtr newIterator() const override;

  using Pairs = std::map<KaDbObjectId, KaDbIdPair>;
  const Pairs& pairs() const { return m_pairs; }

private:
  Pairs m_pairs;
  KaDbDatabase* m_pOrigDb = nullptr; // not counted: the databases outlive the operation
  KaDbDatabase* m_pDestDb = nullptr;
};

#endif
