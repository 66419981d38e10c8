/*
 * Returns the shared header filer after taking and releasing the header lock, so callers use it
 * without that lock.
 */
#include "KaDbHostAppServices2.h"
#include "ExDbHeaderFiler.h"

KaDbKey* KaDbHostAppServices2::key()
{
  {
    std::lock_guard<std::recursive_mutex> lock(m_headerMutex);
  }
  return ExDbHeaderFiler::instance();
}
