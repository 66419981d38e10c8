#include "KaDbRootInit.h"

namespace
{
int s_initCount = 0;
}

void kaDbRootInitialize()
{
  ++s_initCount;
}

void kaDbRootUninitialize()
{
  if (s_initCount > 0)
    --s_initCount;
}

bool kaDbRootIsInitialized()
{
  return s_initCount > 0;
}
