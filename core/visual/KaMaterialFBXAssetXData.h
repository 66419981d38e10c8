#ifndef KA_MATERIAL_FBX_ASSET_X_DATA_H
#define KA_MATERIAL_FBX_ASSET_X_DATA_H

#include "KaRootExport.h"
#include "KaString.h"

#include <memory>
#include <vector>

// The FBX asset record an outside application may attach to a material ("FBXASSET" of its extension
// dictionary): three numbers, a name and two binary streams (empty when the record has none).
class KA_EXPORT KaMaterialFBXAssetXData
{
public:
  KaInt16 value70 = -1;
  KaInt16 value71 = -1;
  KaInt32 value90 = -1;
  KaString name;
  std::vector<KaUInt8> firstStream;
  std::vector<KaUInt8> secondStream;
};

using KaMaterialFBXAssetXDataPtr = std::shared_ptr<KaMaterialFBXAssetXData>;

#endif
