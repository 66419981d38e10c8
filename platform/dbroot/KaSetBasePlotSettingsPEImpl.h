#ifndef KA_SET_BASE_PLOT_SETTINGS_P_E_IMPL_H
#define KA_SET_BASE_PLOT_SETTINGS_P_E_IMPL_H

#include "KaDbSetBasePlotSettingsPE.h"

// Where the plot-settings extensions of every database kind derive from; the kinds supply the operations.
class KA_EXPORT KaSetBasePlotSettingsPEImpl : public KaDbSetBasePlotSettingsPE
{
};

#endif
