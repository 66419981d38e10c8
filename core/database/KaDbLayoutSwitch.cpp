#include "KaDbLayoutSwitch.h"

#include <atomic>

namespace
{
std::atomic<const KaDbLayoutSwitch*> g_pSwitch{nullptr};
}

void kadbSetLayoutSwitch(const KaDbLayoutSwitch* pSwitch)
{
  g_pSwitch = pSwitch;
}

const KaDbLayoutSwitch* kadbLayoutSwitch()
{
  return g_pSwitch;
}
