/*
 * Publishes one services pointer without owning it. The release store pairs with the acquire load,
 * so a reader sees the object fully built.
 */
#include "KaDbValueServices.h"
#include "KaError.h"

#include <atomic>

namespace
{
std::atomic<KaDbValueServices*> s_pServices{nullptr};
}

KaDbValueServices& KaDbValueServices::get()
{
  KaDbValueServices* pServices = s_pServices.load(std::memory_order_acquire);
  if (!pServices)
    throw KaError(eNotInitializedYet);
  return *pServices;
}

void KaDbValueServices::install(KaDbValueServices* pServices)
{
  s_pServices.store(pServices, std::memory_order_release);
}
