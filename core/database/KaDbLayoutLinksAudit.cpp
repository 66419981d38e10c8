/*
 * Holds the installed layout-links check in one atomic pointer, replaced by each set call.
 */
#include "KaDbLayoutLinksAudit.h"

#include <atomic>

namespace
{
std::atomic<KaDbLayoutLinksAudit> g_audit{nullptr};
}

void kadbSetLayoutLinksAudit(KaDbLayoutLinksAudit audit)
{
  g_audit = audit;
}

KaDbLayoutLinksAudit kadbLayoutLinksAudit()
{
  return g_audit;
}
