#include "KaDbAttribute.h"
#include "KaGiWorldDraw.h"

bool KaDbAttribute::subWorldDraw(KaGiWorldDraw* pWd) const
{
  // An invisible attribute keeps its place in the insert but shows nothing.
  if (isInvisible())
    return true;
  return KaDbText::subWorldDraw(pWd);
}
