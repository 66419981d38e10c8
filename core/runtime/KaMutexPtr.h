#ifndef KA_MUTEX_PTR_H
#define KA_MUTEX_PTR_H

#include "KaMutex.h"

#include <memory>

// A mutex made on first use.
class KaMutexPtr : KaNonCopyable
{
public:
  KaMutex* get()
  {
    if (!m_pMutex)
      m_pMutex = std::make_unique<KaMutex>();
    return m_pMutex.get();
  }

private:
  std::unique_ptr<KaMutex> m_pMutex;
};

#endif
