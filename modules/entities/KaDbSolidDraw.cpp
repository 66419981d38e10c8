/*
 * Draws a solid through the shared outline code once reading is allowed.
 */
#include "KaDbSolid.h"
#include "KaDbSolidImpl.h"

bool KaDbSolid::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  return KaDbSolidImpl::getImpl(this)->worldDraw(this, pWd);
}
