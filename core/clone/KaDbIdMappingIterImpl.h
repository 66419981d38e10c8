#ifndef KA_DB_ID_MAPPING_ITER_IMPL_H
#define KA_DB_ID_MAPPING_ITER_IMPL_H

#include "KaDbIdMappingImpl.h"

// Iterator over a KaDbIdMappingImpl, which it keeps alive; pairs added while it walks may be missed.
class KA_EXPORT KaDbIdMappingIterImpl : public KaDbIdMappingIter
{
public:
  KA_DECLARE_MEMBERS(KaDbIdMappingIterImpl);

  explicit KaDbIdMappingIterImpl(const KaDbIdMappingImpl* pMapping);

  void start() override;
  bool done() const override;
  void next() override;
  bool getMap(KaDbIdPair& pair) const override;

private:
  KaSmartPtr<KaDbIdMappingImpl> m_pMapping;
  KaDbIdMappingImpl::Pairs::const_iterator m_it;
};

#endif
