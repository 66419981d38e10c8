/*
 * Holds the single throw that the reader overrides of writing filers share.
 */
#include "KaDbDxfOutputFiler.h"

void KaDbDxfOutputFiler::refuse()
{
  throw KaError(eNotApplicable, KaString(L"a DXF writer does not read"));
}
