/*
 * Describes the error with host message 883, or with KaError's text when there are no services.
 */
#include "KaError_ModelSpaceSysvar.h"
#include "KaRxInit.h"

KaString KaError_ModelSpaceSysvar::description() const
{
  KaRxSystemServices* pServices = karxSystemServices();
  return pServices ? pServices->formatMsg(883, name().c_str()) : KaError::description();
}
