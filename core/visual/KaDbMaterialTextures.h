#ifndef KA_DB_MATERIAL_TEXTURES_H
#define KA_DB_MATERIAL_TEXTURES_H

#include "KaGiMaterialColor.h"
#include "KaGiMaterialMap.h"
#include "KaGiVariant.h"

class KaDbDwgFiler;
class KaDbDxfFiler;

// The forms in which a material files the textures of its maps and the colours they share: the DWG
// record, the DXF groups of files and of copies, the channel records and the round-trip chain.
class KA_EXPORT KaDbMaterialTextures
{
public:
  // Material colour in DWG: method, factor, and the packed colour when the method is 1. A packed value
  // the colour rejects reads as the default colour.
  static void dwgOutColor(KaDbDwgFiler* pFiler, const KaGiMaterialColor& color);
  static void dwgInColor(KaDbDwgFiler* pFiler, KaGiMaterialColor& color);

  // The texture that follows a map's source 2 in DWG: its kind, then its values (a generic texture's
  // definition only for copies, as files keep it in the channel's record).
  static void dwgOut(KaDbDwgFiler* pFiler, const KaGiMaterialTexture* pTexture);
  static KaGiMaterialTexturePtr dwgIn(KaDbDwgFiler* pFiler);

  static void dwgOutVariant(KaDbDwgFiler* pFiler, const KaGiVariant& value);
  static void dwgInVariant(KaDbDwgFiler* pFiler, KaGiVariant& value);
  static void dxfOutVariant(KaDbDxfFiler* pFiler, const KaGiVariant& value);
  static void dxfInVariant(KaDbDxfFiler* pFiler, KaGiVariant& value);

  // A material's DXF groups of a texture: in a file the diffuse texture after its transform, in a copy
  // each channel's, led by 292 and the channel. Nothing for a map without a procedural texture.
  static void dxfOutMapTexture(KaDbDxfFiler* pFiler, const KaGiMaterialTexture* pTexture, int channel);
  // Reads the texture that starts with the kind group (277) just met.
  static KaGiMaterialTexturePtr dxfInFileTexture(KaDbDxfFiler* pFiler);
  // Reads the copy form after its 292: the channel (-1 when the form is cut short) and the texture.
  static KaGiMaterialTexturePtr dxfInCopyTexture(KaDbDxfFiler* pFiler, int& channel);

  // The procedural form of channel records and the round-trip chain: the channel's source group with 2,
  // the kind and the values. False, nothing written, for a texture that is neither wood nor marble.
  static bool dxfOutProcedural(KaDbDxfFiler* pFiler, const KaGiMaterialTexture* pTexture, int sourceCode);
  // The values after a source group: read while the groups belong to the form, the first other group
  // pushed back. Null when no kind came, or a kind that is neither wood nor marble.
  static KaGiMaterialTexturePtr dxfInProcedural(KaDbDxfFiler* pFiler);
};

#endif
