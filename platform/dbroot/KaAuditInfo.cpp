/*
 * Keeps the audit's counts within 0 to INT_MAX and its print destination within the enumeration.
 */
#include "KaAuditInfo.h"
#include "KaError.h"

#include <climits>

namespace
{
void addCount(int& total, int count)
{
  if (count < 0)
    throw KaError(eInvalidInput, KaString(L"negative audit count"));
  // The count is compared with the room left, so the sum cannot overflow: INT_MAX - 2 plus 5 gives
  // INT_MAX.
  total = count > INT_MAX - total ? INT_MAX : total + count;
}
} // namespace

KaAuditInfo::~KaAuditInfo() = default;

void KaAuditInfo::errorsFound(int count)
{
  addCount(m_numErrors, count);
}

void KaAuditInfo::errorsFixed(int count)
{
  addCount(m_numFixes, count);
}

void KaAuditInfo::setPrintDest(PrintDest dest)
{
  if (dest < kSilent || dest > kBoth)
    throw KaError(eInvalidInput, KaString(L"audit print destination"));
  m_printDest = dest;
}
