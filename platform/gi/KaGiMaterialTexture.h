#ifndef KA_GI_MATERIAL_TEXTURE_H
#define KA_GI_MATERIAL_TEXTURE_H

#include <memory>

// What a material map shows instead of an image file. Maps share a texture and replace it whole.
class KaGiMaterialTexture
{
public:
  virtual ~KaGiMaterialTexture() = default;
  virtual bool isEqualTo(const KaGiMaterialTexture& other) const = 0;
};

using KaGiMaterialTexturePtr = std::shared_ptr<KaGiMaterialTexture>;

#endif
