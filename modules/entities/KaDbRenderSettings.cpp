/*
 * Registers the common base of the render settings kinds without a constructor, since a derived
 * class must supply the record.
 */
#include "KaDbRenderSettings.h"

#include "KaDbEntityMembers.h"
#include "KaDbLaidOutObjectImpl.h"

KA_CLASS_LIST_DEFINE_MEMBERS_WITH(KaDbRenderSettings, KaDbObject, L"AcDbRenderSettings", L"", 0, 0, 0, L"", 0, KA_RX_NO_CONSTRUCTOR)

KaDbRenderSettings::KaDbRenderSettings(KaDbLaidOutObjectImpl* pImpl) : KaDbLaidOutObject(pImpl) {}
