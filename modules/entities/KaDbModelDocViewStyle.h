#ifndef KA_DB_MODELDOCVIEWSTYLE_H
#define KA_DB_MODELDOCVIEWSTYLE_H

#include "KaDbLaidOutObject.h"

// The view styles of model documentation (detail and section views): their common section is version,
// description, whether it changed, and in newer files a display name and flags.
class KaDbModelDocViewStyle : public KaDbLaidOutObject
{
public:
  KA_DECLARE_MEMBERS(KaDbModelDocViewStyle);

protected:
  explicit KaDbModelDocViewStyle(KaDbLaidOutObjectImpl* pImpl);
};

using KaDbModelDocViewStylePtr = KaSmartPtr<KaDbModelDocViewStyle>;

#endif
