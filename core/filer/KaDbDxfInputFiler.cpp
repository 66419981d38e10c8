/*
 * Holds the single throw that all writer overrides of reading filers share.
 */
#include "KaDbDxfInputFiler.h"

void KaDbDxfInputFiler::refuse()
{
  throw KaError(eNotApplicable, KaString(L"a DXF reader does not write"));
}
