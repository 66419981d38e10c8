#include "KaObjUnloadResolverEx.h"
#include "KaError.h"

KaRxObject* KaObjUnloadResolverEx::load() const
{
  // Reading goes through the file module's filer controller before the view can be handed back.
  throw KaError(eNotImplementedYet, KaString(L"reloading an unloaded viewport"));
}
