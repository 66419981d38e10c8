#ifndef KA_BASE_LINETYPE_P_E_IMPL_H
#define KA_BASE_LINETYPE_P_E_IMPL_H

#include "KaDbBaseLinetypePE.h"

// Where the linetype extensions of every database kind derive from; the kinds supply the operations.
class KA_EXPORT KaBaseLinetypePEImpl : public KaDbBaseLinetypePE
{
};

#endif
