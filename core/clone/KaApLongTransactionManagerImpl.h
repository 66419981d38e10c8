#ifndef KA_AP_LONG_TRANSACTION_MANAGER_IMPL_H
#define KA_AP_LONG_TRANSACTION_MANAGER_IMPL_H

#include "KaApLongTransactionManager.h"

#include <vector>

class KaApLongTransactionReactor;

class KaApLongTransactionManagerImpl : public KaApLongTransactionManager
{
public:
  KaApLongTransactionManagerImpl() = default;
  ~KaApLongTransactionManagerImpl() override;

  const std::vector<KaApLongTransactionReactor*>& reactors() const { return m_reactors; }
  const std::vector<KaRxClass*>& classFilter() const { return m_classFilter; }

private:
  std::vector<KaApLongTransactionReactor*> m_reactors;
  // Classes whose objects a check-out leaves out; each entry holds a reference to its descriptor.
  std::vector<KaRxClass*> m_classFilter;
};

#endif
