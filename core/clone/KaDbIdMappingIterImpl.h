#ifndef KA_DB_ID_MAPPING_ITER_IMPL_H
#define KA_DB_ID_MAPPING_ITER_IMPL_H

#include "KaDbIdMappingImpl.h"

#include <cstddef>

// Walks a KaDbIdMappingImpl, which it keeps alive, by a cursor into its key list: keys deleted during the walk
// (the current one included) are skipped, keys assigned during it are met after those already there.
class KA_EXPORT KaDbIdMappingIterImpl : public KaDbIdMappingIter
{
public:
  KA_DECLARE_MEMBERS(KaDbIdMappingIterImpl);

  explicit KaDbIdMappingIterImpl(const KaDbIdMappingImpl* pMapping);

  void start() override;
  bool done() const override;
  // 145 (out of range) when already at the end.
  void next() override;
  // The pair at the cursor, over slots deleted since the cursor got there; 145 past the end.
  bool getMap(KaDbIdPair& pair) const override;

private:
  void skipDeleted() const;

  KaSmartPtr<KaDbIdMappingImpl> m_pMapping;
  mutable std::size_t m_cursor = 0;
};

#endif
