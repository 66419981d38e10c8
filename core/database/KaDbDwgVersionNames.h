#ifndef KA_DB_DWG_VERSION_NAMES_H
#define KA_DB_DWG_VERSION_NAMES_H

#include "KaDb.h"
#include "KaString.h"

namespace KaDb
{
// Version given for a signature that is not recognised.
constexpr int kDwgVersionUnknownSignature = 32766;

// The signature a version is written with; empty for versions without one.
KA_EXPORT KaString DwgVersionToStr(DwgVersion version);
// The version of a signature, compared exactly; kDwgVersionUnknownSignature for any other text.
KA_EXPORT DwgVersion DwgVersionFromStr(const KaString& signature);
} // namespace KaDb

#endif
