#ifndef KA_GS_MODEL_LAYOUT_HELPER_H
#define KA_GS_MODEL_LAYOUT_HELPER_H

#include "KaGsLayoutHelper.h"

// The layout helper of model space: one view per active viewport record.
class KA_EXPORT KaGsModelLayoutHelper : public KaGsLayoutHelper
{
public:
  KA_DECLARE_MEMBERS(KaGsModelLayoutHelper);
};

using KaGsModelLayoutHelperPtr = KaSmartPtr<KaGsModelLayoutHelper>;

#endif
