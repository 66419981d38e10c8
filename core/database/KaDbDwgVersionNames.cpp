/*
 * Translates between drawing versions and their signature texts by linear search in two constant
 * tables, one for each direction; the first matching row wins.
 */
#include "KaDbDwgVersionNames.h"

#include "KaDbDwgVersionSignatures.inc"

namespace
{
struct VersionSignature
{
  int version;
  const wchar_t* signature;
};

// The two lists name their columns in opposite order; these macros bring both to version first, as
// VersionSignature needs, and make the text a wide literal.
#define KA_TO_ROW(Version, Signature) {Version, L##Signature},
#define KA_FROM_ROW(Signature, Version) {Version, L##Signature},
constexpr VersionSignature kWritten[] = {KA_DWG_VERSION_TO_SIGNATURE(KA_TO_ROW)};
constexpr VersionSignature kRecognised[] = {KA_DWG_SIGNATURE_TO_VERSION(KA_FROM_ROW)};
#undef KA_TO_ROW
#undef KA_FROM_ROW
} // namespace

KaString KaDb::DwgVersionToStr(DwgVersion version)
{
  for (const VersionSignature& row : kWritten)
    if (row.version == version)
      return KaString(row.signature);
  return KaString();
}

KaDb::DwgVersion KaDb::DwgVersionFromStr(const KaString& signature)
{
  for (const VersionSignature& row : kRecognised)
    if (signature == row.signature)
      return static_cast<DwgVersion>(row.version);
  return static_cast<DwgVersion>(kDwgVersionUnknownSignature);
}
