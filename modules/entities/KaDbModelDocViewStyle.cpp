/*
 * Registers the common base of the view styles without a constructor, so only derived kinds are
 * made.
 */
#include "KaDbModelDocViewStyle.h"

#include "KaDbEntityMembers.h"
#include "KaDbLaidOutObjectImpl.h"

KA_CLASS_LIST_DEFINE_MEMBERS_WITH(KaDbModelDocViewStyle, KaDbObject, L"AcDbModelDocViewStyle", L"", 0, 0, 0, L"", 0, KA_RX_NO_CONSTRUCTOR)

KaDbModelDocViewStyle::KaDbModelDocViewStyle(KaDbLaidOutObjectImpl* pImpl) : KaDbLaidOutObject(pImpl) {}
