/*
 * Draws a trace through its implementation record, after checking read access.
 */
#include "KaDbTrace.h"
#include "KaDbTraceImpl.h"

bool KaDbTrace::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  return KaDbTraceImpl::getImpl(this)->worldDraw(this, pWd);
}
