/*
 * Describes the error with host message 712, or with KaError's text when there are no services.
 */
#include "KaError_UnknownSysvar.h"
#include "KaRxInit.h"

KaString KaError_UnknownSysvar::description() const
{
  KaRxSystemServices* pServices = karxSystemServices();
  return pServices ? pServices->formatMsg(712, name().c_str()) : KaError::description();
}
