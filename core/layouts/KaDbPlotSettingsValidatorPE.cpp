/*
 * Gives the class its runtime members and answers eNotImplementedYet for the one call a host need
 * not override.
 */
#include "KaDbPlotSettingsValidatorPE.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbPlotSettingsValidatorPE, KaRxObject, KA_RX_NO_CONSTRUCTOR);

KaResult KaDbPlotSettingsValidatorPE::reserved()
{
  return eNotImplementedYet;
}
