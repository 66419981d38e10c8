/*
 * Holds the process-wide atomic pointer through which the database's audit reaches the symbol
 * tables.
 */
#include "KaDbTablesAudit.h"

#include <atomic>

namespace
{
std::atomic<const KaDbTablesAudit*> g_pTablesAudit{nullptr};
}

void kadbSetTablesAudit(const KaDbTablesAudit* pAudit)
{
  g_pTablesAudit = pAudit;
}

const KaDbTablesAudit* kadbTablesAudit()
{
  return g_pTablesAudit;
}
