#include "KaGiInit.h"

namespace
{
int s_initCount = 0;
}

void kagiInitialize()
{
  ++s_initCount;
}

void kagiUninitialize()
{
  if (s_initCount > 0)
    --s_initCount;
}

bool kagiIsInitialized()
{
  return s_initCount > 0;
}
