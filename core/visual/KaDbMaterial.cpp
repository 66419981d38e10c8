/*
 * Holds a material's colours, texture maps, scalars and advanced values, and files them in DWG and
 * DXF. There are two sets of maps: getters return m_maps, while reading fills m_fileMaps, which is
 * also the set written to files. Other filers write m_maps. Each read ends with showReadMaps,
 * which shows what was read. The functions of MaterialSteps do the filing and are reached through
 * the class description by the four field methods at the end. The DWG reader and writer must agree
 * field by field, under the same conditions on version and filer kind.
 */
#include "KaDbMaterial.h"
#include "KaDbClassDescription.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbDwgFiler.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbDxfDeferredWarning.h"
#include "KaDbDxfFiler.h"
#include "KaDbHostAppServices.h"
#include "KaDbMaterialImpl.h"
#include "KaDbMaterialTextures.h"
#include "KaDbXrecord.h"
#include "KaResBuf.h"

#include <vector>

namespace
{
using Impl = KaDbMaterialImpl;

// The groups of one channel's map in DXF, in writing order.
struct MapCodes
{
  int blend;
  int source;
  int file;
  int projection;
  int tiling;
  int autoTransform;
  int matrix;
  // The source value that may be left out on writing; the last row has 0 where the others have 1.
  int defaultSource;
};

// Indexed by channel number, so the rows must keep the order of the channels. In the first row,
// for example, the file name is group 3 and the transform is group 43, written sixteen times.
constexpr MapCodes kMapCodes[KaDbMaterial::kChannelCount] = {
    {42, 72, 3, 73, 74, 75, 43, 1},        {46, 77, 4, 78, 79, 170, 47, 1},      {48, 171, 6, 172, 173, 174, 49, 1},
    {141, 175, 7, 176, 177, 178, 142, 1}, {143, 179, 8, 270, 271, 272, 144, 1}, {146, 273, 9, 274, 275, 276, 147, 0},
};

// The groups of the three colours: method, factor, value.
struct ColorCodes
{
  int method;
  int factor;
  int value;
};
constexpr ColorCodes kAmbientCodes{70, 40, 90};
constexpr ColorCodes kDiffuseCodes{71, 41, 91};
constexpr ColorCodes kSpecularCodes{76, 45, 92};

// Extended data ends the object's own groups too, so the read loops stop in front of it.
bool atEnd(KaDbDxfFiler* pFiler)
{
  return pFiler->atEOF() || pFiler->atEndOfObject() || pFiler->atExtendedData();
}

bool isFileFiler(const KaDbFiler* pFiler)
{
  return pFiler->filerType() == KaDb::kFileFiler;
}

// ---- DWG ----

// Files carry the maps a save prepared; copies the maps the material shows.
const KaGiMaterialMap* mapsToWrite(const Impl* pImpl, const KaDbFiler* pFiler)
{
  return isFileFiler(pFiler) ? pImpl->m_fileMaps : pImpl->m_maps;
}

// dwgInMap reads the same sequence. The values carry no tags, so a field added on one side only
// would shift everything behind it.
void dwgOutMap(KaDbDwgFiler* pFiler, const KaGiMaterialMap& map)
{
  pFiler->wrDouble(map.blendFactor());
  const KaGiMapper& mapper = map.mapper();
  pFiler->wrUInt8(static_cast<KaUInt8>(mapper.projection()));
  pFiler->wrUInt8(static_cast<KaUInt8>(mapper.uTiling()));
  // A file holds one tiling value, the U one, and dwgInMap uses it for both directions. Other
  // filers carry both, so a copy keeps a differing V.
  if (!isFileFiler(pFiler))
    pFiler->wrUInt8(static_cast<KaUInt8>(mapper.vTiling()));
  pFiler->wrUInt8(static_cast<KaUInt8>(mapper.autoTransform()));
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      pFiler->wrDouble(mapper.transform()(r, c));
  // The source goes before its data because the reader needs it to know whether a file name, a
  // texture or nothing follows.
  pFiler->wrUInt8(static_cast<KaUInt8>(map.source()));
  if (map.source() == KaGiMaterialMap::kFile)
    pFiler->wrString(map.sourceFileName());
  else if (map.source() == KaGiMaterialMap::kProcedural)
    KaDbMaterialTextures::dwgOut(pFiler, map.texture().get());
}

void dwgInMap(KaDbDwgFiler* pFiler, KaGiMaterialMap& map)
{
  map.setBlendFactor(pFiler->rdDouble());
  KaGiMapper& mapper = map.mapper();
  mapper.setProjection(static_cast<KaGiMapper::Projection>(pFiler->rdUInt8()));
  mapper.setUTiling(static_cast<KaGiMapper::Tiling>(pFiler->rdUInt8()));
  // From a file V repeats the U value, so U has to be set first.
  mapper.setVTiling(static_cast<KaGiMapper::Tiling>(isFileFiler(pFiler) ? mapper.uTiling() : pFiler->rdUInt8()));
  mapper.setAutoTransform(static_cast<KaGiMapper::AutoTransform>(pFiler->rdUInt8()));
  KaGeMatrix3d transform;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      transform(r, c) = pFiler->rdDouble();
  mapper.setTransform(transform);
  map.setSource(pFiler->rdUInt8());
  if (map.source() == KaGiMaterialMap::kFile)
    map.setSourceFileName(pFiler->rdString());
  // A map that is not procedural has its texture cleared, so none is left from before the read.
  map.setTexture(map.source() == KaGiMaterialMap::kProcedural ? KaDbMaterialTextures::dwgIn(pFiler) : nullptr);
}

// ---- DXF ----

void optInt16(KaDbDxfFiler* pFiler, int code, int value, int def)
{
  // A group left out leaves the reader's field as it was, so def has to be the value a new
  // material starts with.
  if (value != def || pFiler->includesDefaultValues())
    pFiler->wrInt16(code, static_cast<KaInt16>(value));
}

void optInt32(KaDbDxfFiler* pFiler, int code, KaInt32 value, KaInt32 def)
{
  if (value != def || pFiler->includesDefaultValues())
    pFiler->wrInt32(code, value);
}

void optDouble(KaDbDxfFiler* pFiler, int code, double value, double def)
{
  // The comparison is exact: with a default of 1.0, a value of 0.9999999 is written.
  if (value != def || pFiler->includesDefaultValues())
    pFiler->wrDouble(code, value);
}

void optString(KaDbDxfFiler* pFiler, int code, const KaString& value)
{
  if (!value.isEmpty() || pFiler->includesDefaultValues())
    pFiler->wrString(code, value);
}

void dxfOutColor(KaDbDxfFiler* pFiler, const ColorCodes& codes, const KaGiMaterialColor& color)
{
  optInt16(pFiler, codes.method, color.method(), 0);
  optDouble(pFiler, codes.factor, color.factor(), 1.0);
  // The colour value goes out for the override method only; with another method just the method
  // and factor are filed.
  if (color.method() == KaGiMaterialColor::kOverride)
    pFiler->wrUInt32(codes.value, color.color().color());
}

void dxfOutMap(KaDbDxfFiler* pFiler, int channel, const KaGiMaterialMap& map)
{
  const MapCodes& codes = kMapCodes[channel];
  const KaGiMapper& mapper = map.mapper();
  optDouble(pFiler, codes.blend, map.blendFactor(), 1.0);
  // After 2004 the diffuse source is written even when it equals the default.
  if (channel == KaDbMaterial::kDiffuse && pFiler->dwgVersion() > KaDb::kDHL_2004)
    pFiler->wrInt16(codes.source, static_cast<KaInt16>(map.source()));
  else
    optInt16(pFiler, codes.source, map.source(), codes.defaultSource);
  optString(pFiler, codes.file, map.sourceFileName());
  optInt16(pFiler, codes.projection, mapper.projection(), 1);
  // A file gets one tiling group. A copy may have two of the same code in a row, which the reader
  // takes as U and then V. When they differ neither may be left out: with U 1 and V 2, dropping
  // the default U would read back as 2 and 2.
  if (isFileFiler(pFiler))
    optInt16(pFiler, codes.tiling, mapper.uTiling(), 1);
  else if (mapper.uTiling() == mapper.vTiling())
  {
    optInt16(pFiler, codes.tiling, mapper.uTiling(), 1);
    optInt16(pFiler, codes.tiling, mapper.vTiling(), 1);
  }
  else
  {
    pFiler->wrInt16(codes.tiling, static_cast<KaInt16>(mapper.uTiling()));
    pFiler->wrInt16(codes.tiling, static_cast<KaInt16>(mapper.vTiling()));
  }
  optInt16(pFiler, codes.autoTransform, mapper.autoTransform(), 1);
  // Sixteen groups of one code, row by row. An identity transform is left out even when the filer
  // wants defaults.
  if (!mapper.transform().isIdentity())
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        pFiler->wrDouble(codes.matrix, mapper.transform()(r, c));
  // Files hold the diffuse texture only, from 2007 on (a save keeps the others in their channel's record).
  if (map.source() == KaGiMaterialMap::kProcedural &&
      (!isFileFiler(pFiler) || (channel == KaDbMaterial::kDiffuse && pFiler->dwgVersion() > KaDb::kDHL_2004)))
    KaDbMaterialTextures::dxfOutMapTexture(pFiler, map.texture().get(), channel);
}

// The transform starts with the group just read; it counts only when all 16 values come under its code.
KaGeMatrix3d dxfInMatrix(KaDbDxfFiler* pFiler, int code)
{
  double values[16];
  values[0] = pFiler->rdDouble();
  for (int i = 1; i < 16; ++i)
  {
    if (atEnd(pFiler))
      return KaGeMatrix3d();
    // A group of another code is pushed back for the main loop, so a short matrix costs only the
    // transform, which becomes identity.
    if (pFiler->nextItem() != code)
    {
      pFiler->pushBackItem();
      return KaGeMatrix3d();
    }
    values[i] = pFiler->rdDouble();
  }
  KaGeMatrix3d m;
  // The values come row by row: index 6 goes to row 1, column 2.
  for (int i = 0; i < 16; ++i)
    m(i / 4, i % 4) = values[i];
  return m;
}

// The advanced block, in its order after 291; a group out of place ends it there.
void dxfInAdvanced(KaDbDxfFiler* pFiler, Impl* pImpl)
{
  pImpl->m_advanced = pFiler->rdBool();
  // The order in which dxfOut writes the block. It has to be read here in one go because 270, 272
  // and 273 are map codes as well: in the main loop they would change a channel's map.
  const int order[] = {460, 461, 462, 463, 290, 270, 464, 293, 272, 273};
  for (int code : order)
  {
    if (atEnd(pFiler))
      return;
    if (pFiler->nextItem() != code)
    {
      // Given back so that the main loop handles it; the fields not reached keep their values.
      pFiler->pushBackItem();
      return;
    }
    switch (code)
    {
    case 460:
      pImpl->m_colorBleedScale = pFiler->rdDouble();
      break;
    case 461:
      pImpl->m_indirectBumpScale = pFiler->rdDouble();
      break;
    case 462:
      pImpl->m_reflectanceScale = pFiler->rdDouble();
      break;
    case 463:
      pImpl->m_transmittanceScale = pFiler->rdDouble();
      break;
    case 290:
      pImpl->m_twoSided = pFiler->rdBool();
      break;
    case 270:
      pImpl->m_luminanceMode = pFiler->rdInt16();
      break;
    case 464:
      pImpl->m_luminance = pFiler->rdDouble();
      break;
    case 293:
      pImpl->m_anonymous = pFiler->rdBool();
      break;
    case 272:
      pImpl->m_globalIllumination = pFiler->rdInt16();
      break;
    // Only 273, the last code in the order, gets here.
    default:
      pImpl->m_finalGather = pFiler->rdInt16();
      break;
    }
  }
}

// Reads a map group of a channel; false when the code is none of the map groups.
bool dxfInMapGroup(KaDbDxfFiler* pFiler, Impl* pImpl, int code)
{
  for (int channel = 0; channel < KaDbMaterial::kChannelCount; ++channel)
  {
    const MapCodes& codes = kMapCodes[channel];
    // The read fills the file maps whatever the filer kind; they show only after showReadMaps.
    KaGiMaterialMap& map = pImpl->m_fileMaps[channel];
    KaGiMapper& mapper = map.mapper();
    if (code == codes.blend)
      map.setBlendFactor(pFiler->rdDouble());
    else if (code == codes.source)
      map.setSource(pFiler->rdInt16());
    else if (code == codes.file)
      map.setSourceFileName(pFiler->rdString());
    else if (code == codes.projection)
      mapper.setProjection(static_cast<KaGiMapper::Projection>(pFiler->rdInt16()));
    else if (code == codes.tiling)
    {
      mapper.setUTiling(static_cast<KaGiMapper::Tiling>(pFiler->rdInt16()));
      // V starts as a copy of U. In a copy, a second group of the same code right behind it
      // replaces V; any other group is pushed back.
      mapper.setVTiling(static_cast<KaGiMapper::Tiling>(mapper.uTiling()));
      if (!isFileFiler(pFiler) && !atEnd(pFiler))
      {
        if (pFiler->nextItem() == code)
          mapper.setVTiling(static_cast<KaGiMapper::Tiling>(pFiler->rdInt16()));
        else
          pFiler->pushBackItem();
      }
    }
    else if (code == codes.autoTransform)
      mapper.setAutoTransform(static_cast<KaGiMapper::AutoTransform>(pFiler->rdInt16()));
    else if (code == codes.matrix)
      mapper.setTransform(dxfInMatrix(pFiler, code));
    else
      continue;
    // Reached when a branch above has taken the group; the continue in the last branch moves on to
    // the next channel.
    return true;
  }
  return false;
}

// Looks the code up without reading its value, so NormalMapGroups can judge a group before it is
// consumed. Code 78 gives 1, the second row; a code of no map gives -1.
int channelOfMapGroup(int code)
{
  for (int channel = 0; channel < KaDbMaterial::kChannelCount; ++channel)
  {
    const MapCodes& c = kMapCodes[channel];
    for (int mapCode : {c.blend, c.source, c.file, c.projection, c.tiling, c.autoTransform, c.matrix})
      if (code == mapCode)
        return channel;
  }
  return -1;
}

// Files from 2013 on may end the record with a normal map (271 method, 465 strength, then the diffuse
// map's codes again). This library keeps no normal map; read as the diffuse map's, those groups would
// overwrite it. Tells them by their place: diffuse codes after the groups of a later part of the record,
// 271 after the refraction map or a second time.
struct NormalMapGroups
{
  // Set by the first group that belongs behind the diffuse map; from then on diffuse map codes are
  // taken for the normal map's.
  bool pastDiffuse = false;
  bool pastRefraction = false;
  // Set by the first 271, which is a map's tiling; a second one is the normal map's method.
  bool bumpTilingRead = false;

  // True when the group belongs to the normal map and must not be handed on. The flags record what
  // has gone by, so groups must be passed in file order. With 3, 44, 3 the first 3 is the diffuse
  // file name, 44 sets pastDiffuse and the second 3 returns true.
  bool take(int code)
  {
    const int channel = channelOfMapGroup(code);
    if (code == 465 || (channel == KaDbMaterial::kDiffuse && pastDiffuse))
      return true;
    if (code == 271)
    {
      if (pastRefraction || bumpTilingRead)
        return true;
      bumpTilingRead = true;
    }
    // Besides the maps of later channels, these are gloss (44), the specular colour (76, 45, 92),
    // opacity (140) and refraction index (145), which dxfOut writes after the diffuse map.
    if (channel > KaDbMaterial::kDiffuse || code == 44 || code == 76 || code == 45 || code == 92 || code == 140 ||
        code == 145)
      pastDiffuse = true;
    if (channel == KaDbMaterial::kRefraction || code == 145)
      pastRefraction = true;
    return false;
  }
};

// Tries the three codes of each colour in turn and reads the value into the part that matches;
// false leaves the group unread for the map groups.
bool dxfInColorGroup(KaDbDxfFiler* pFiler, Impl* pImpl, int code)
{
  const std::pair<const ColorCodes*, KaGiMaterialColor*> colors[] = {
      {&kAmbientCodes, &pImpl->m_ambient}, {&kDiffuseCodes, &pImpl->m_diffuse}, {&kSpecularCodes, &pImpl->m_specular}};
  for (const auto& [pCodes, pColor] : colors)
  {
    if (code == pCodes->method)
      pColor->setMethod(pFiler->rdInt16());
    else if (code == pCodes->factor)
      pColor->setFactor(pFiler->rdDouble());
    else if (code == pCodes->value)
    {
      KaCmEntityColor value;
      // dxfOutColor writes the value unsigned; it is read signed here, and the cast keeps all 32
      // bits.
      value.setColor(static_cast<KaUInt32>(pFiler->rdInt32()));
      pColor->setColor(value);
    }
    else
      continue;
    return true;
  }
  return false;
}

// The filing steps that kSteps names. The two DWG functions mirror each other field by field,
// while dxfIn goes by group code and needs a fixed order only for the advanced block and for
// telling a normal map apart.
struct MaterialSteps
{
  static KaResult dwgIn(KaDbMaterial* pMaterial, KaDbDwgFiler* pFiler)
  {
    Impl* pImpl = Impl::getImpl(pMaterial);
    pImpl->m_name = pFiler->rdString();
    pImpl->m_description = pFiler->rdString();
    KaDbMaterialTextures::dwgInColor(pFiler, pImpl->m_ambient);
    KaDbMaterialTextures::dwgInColor(pFiler, pImpl->m_diffuse);
    // The maps go into m_fileMaps from every kind of filer, so a copied material also needs
    // showReadMaps at the end before its getters return them.
    dwgInMap(pFiler, pImpl->m_fileMaps[KaDbMaterial::kDiffuse]);
    KaDbMaterialTextures::dwgInColor(pFiler, pImpl->m_specular);
    dwgInMap(pFiler, pImpl->m_fileMaps[KaDbMaterial::kSpecular]);
    pImpl->m_gloss = pFiler->rdDouble();
    dwgInMap(pFiler, pImpl->m_fileMaps[KaDbMaterial::kReflection]);
    pImpl->m_opacity = pFiler->rdDouble();
    dwgInMap(pFiler, pImpl->m_fileMaps[KaDbMaterial::kOpacity]);
    dwgInMap(pFiler, pImpl->m_fileMaps[KaDbMaterial::kBump]);
    pImpl->m_refractionIndex = pFiler->rdDouble();
    dwgInMap(pFiler, pImpl->m_fileMaps[KaDbMaterial::kRefraction]);
    // Data up to 2004 has none of these values, and the fields then keep what they held. dwgOut
    // has the same condition.
    if (pFiler->dwgVersion() > KaDb::kDHL_2004)
    {
      pImpl->m_translucence = pFiler->rdDouble();
      pImpl->m_selfIllumination = pFiler->rdDouble();
      pImpl->m_reflectivity = pFiler->rdDouble();
      pImpl->m_illuminationModel = pFiler->rdInt32();
      pImpl->m_channelFlags = static_cast<KaUInt32>(pFiler->rdInt32());
      pImpl->m_mode = pFiler->rdInt32();
    }
    // The advanced block travels in copies only: a file read leaves these fields alone, as dwgOut
    // writes none of them to a file.
    if (!isFileFiler(pFiler))
    {
      pImpl->m_advanced = pFiler->rdBool();
      pImpl->m_colorBleedScale = pFiler->rdDouble();
      pImpl->m_indirectBumpScale = pFiler->rdDouble();
      pImpl->m_reflectanceScale = pFiler->rdDouble();
      pImpl->m_transmittanceScale = pFiler->rdDouble();
      pImpl->m_twoSided = pFiler->rdBool();
      pImpl->m_luminanceMode = pFiler->rdInt16();
      pImpl->m_luminance = pFiler->rdDouble();
      pImpl->m_anonymous = pFiler->rdBool();
      pImpl->m_globalIllumination = pFiler->rdInt16();
      pImpl->m_finalGather = pFiler->rdInt16();
    }
    // Shown at once; a load completes them from the records.
    pImpl->showReadMaps();
    return eOk;
  }

  static void dwgOut(const KaDbMaterial* pMaterial, KaDbDwgFiler* pFiler)
  {
    const Impl* pImpl = Impl::getImpl(pMaterial);
    const KaGiMaterialMap* pMaps = mapsToWrite(pImpl, pFiler);
    // Taken through name(), which asks the owning dictionary first, so a renamed entry is filed
    // under its present name even if m_name still has the old one.
    pFiler->wrString(pMaterial->name());
    pFiler->wrString(pImpl->m_description);
    KaDbMaterialTextures::dwgOutColor(pFiler, pImpl->m_ambient);
    KaDbMaterialTextures::dwgOutColor(pFiler, pImpl->m_diffuse);
    dwgOutMap(pFiler, pMaps[KaDbMaterial::kDiffuse]);
    KaDbMaterialTextures::dwgOutColor(pFiler, pImpl->m_specular);
    dwgOutMap(pFiler, pMaps[KaDbMaterial::kSpecular]);
    pFiler->wrDouble(pImpl->m_gloss);
    dwgOutMap(pFiler, pMaps[KaDbMaterial::kReflection]);
    pFiler->wrDouble(pImpl->m_opacity);
    dwgOutMap(pFiler, pMaps[KaDbMaterial::kOpacity]);
    dwgOutMap(pFiler, pMaps[KaDbMaterial::kBump]);
    pFiler->wrDouble(pImpl->m_refractionIndex);
    dwgOutMap(pFiler, pMaps[KaDbMaterial::kRefraction]);
    if (pFiler->dwgVersion() > KaDb::kDHL_2004)
    {
      pFiler->wrDouble(pImpl->m_translucence);
      pFiler->wrDouble(pImpl->m_selfIllumination);
      pFiler->wrDouble(pImpl->m_reflectivity);
      pFiler->wrInt32(pImpl->m_illuminationModel);
      pFiler->wrInt32(static_cast<KaInt32>(pImpl->m_channelFlags));
      pFiler->wrInt32(pImpl->m_mode);
    }
    // The same order as in dwgIn. Two values of one type swapped on one side would be read without
    // any error.
    if (!isFileFiler(pFiler))
    {
      pFiler->wrBool(pImpl->m_advanced);
      pFiler->wrDouble(pImpl->m_colorBleedScale);
      pFiler->wrDouble(pImpl->m_indirectBumpScale);
      pFiler->wrDouble(pImpl->m_reflectanceScale);
      pFiler->wrDouble(pImpl->m_transmittanceScale);
      pFiler->wrBool(pImpl->m_twoSided);
      pFiler->wrInt16(static_cast<KaInt16>(pImpl->m_luminanceMode));
      pFiler->wrDouble(pImpl->m_luminance);
      pFiler->wrBool(pImpl->m_anonymous);
      pFiler->wrInt16(static_cast<KaInt16>(pImpl->m_globalIllumination));
      pFiler->wrInt16(static_cast<KaInt16>(pImpl->m_finalGather));
    }
  }

  static void dxfOut(const KaDbMaterial* pMaterial, KaDbDxfFiler* pFiler)
  {
    const Impl* pImpl = Impl::getImpl(pMaterial);
    const KaGiMaterialMap* pMaps = mapsToWrite(pImpl, pFiler);
    pFiler->wrString(1, pMaterial->name());
    optString(pFiler, 2, pImpl->m_description);
    dxfOutColor(pFiler, kAmbientCodes, pImpl->m_ambient);
    dxfOutColor(pFiler, kDiffuseCodes, pImpl->m_diffuse);
    dxfOutMap(pFiler, KaDbMaterial::kDiffuse, pMaps[KaDbMaterial::kDiffuse]);
    // Gloss has its place behind the diffuse map: on reading, NormalMapGroups takes 44 as a sign
    // that the diffuse map is over.
    optDouble(pFiler, 44, pImpl->m_gloss, 0.5);
    dxfOutColor(pFiler, kSpecularCodes, pImpl->m_specular);
    dxfOutMap(pFiler, KaDbMaterial::kSpecular, pMaps[KaDbMaterial::kSpecular]);
    dxfOutMap(pFiler, KaDbMaterial::kReflection, pMaps[KaDbMaterial::kReflection]);
    optDouble(pFiler, 140, pImpl->m_opacity, 1.0);
    dxfOutMap(pFiler, KaDbMaterial::kOpacity, pMaps[KaDbMaterial::kOpacity]);
    dxfOutMap(pFiler, KaDbMaterial::kBump, pMaps[KaDbMaterial::kBump]);
    optDouble(pFiler, 145, pImpl->m_refractionIndex, 1.0);
    dxfOutMap(pFiler, KaDbMaterial::kRefraction, pMaps[KaDbMaterial::kRefraction]);
    if (pFiler->dwgVersion() > KaDb::kDHL_2004)
    {
      optDouble(pFiler, 148, pImpl->m_translucence, 0.0);
      optDouble(pFiler, 149, pImpl->m_selfIllumination, 0.0);
      optDouble(pFiler, 468, pImpl->m_reflectivity, 0.0);
      optInt32(pFiler, 93, pImpl->m_illuminationModel, 0);
      // Always: a new material's flags are 127, so leaving out 0 would read back as 127.
      pFiler->wrInt32(94, static_cast<KaInt32>(pImpl->m_channelFlags));
      // Written out here because the group holds an 8-bit value and the helpers cover 16-bit,
      // 32-bit, double and string groups.
      if (pImpl->m_mode != 0 || pFiler->includesDefaultValues())
        pFiler->wrInt8(282, static_cast<KaInt8>(pImpl->m_mode));
    }
    if (!isFileFiler(pFiler))
    {
      // 291 must open the block, as it is what makes dxfIn call dxfInAdvanced. The others follow
      // in the order listed there and are written even at their defaults, because the reader ends
      // the block at the first missing group.
      pFiler->wrBool(291, pImpl->m_advanced);
      pFiler->wrDouble(460, pImpl->m_colorBleedScale);
      pFiler->wrDouble(461, pImpl->m_indirectBumpScale);
      pFiler->wrDouble(462, pImpl->m_reflectanceScale);
      pFiler->wrDouble(463, pImpl->m_transmittanceScale);
      pFiler->wrBool(290, pImpl->m_twoSided);
      pFiler->wrInt16(270, static_cast<KaInt16>(pImpl->m_luminanceMode));
      pFiler->wrDouble(464, pImpl->m_luminance);
      pFiler->wrBool(293, pImpl->m_anonymous);
      pFiler->wrInt16(272, static_cast<KaInt16>(pImpl->m_globalIllumination));
      pFiler->wrInt16(273, static_cast<KaInt16>(pImpl->m_finalGather));
    }
  }

  // Every group up to the end of the object, in any order.
  static KaResult dxfIn(KaDbMaterial* pMaterial, KaDbDxfFiler* pFiler)
  {
    Impl* pImpl = Impl::getImpl(pMaterial);
    NormalMapGroups normalMap;
    // Becomes true for a file name that is not empty, a method other than 0 or a strength other
    // than 1.0.
    bool normalMapLost = false;
    while (!atEnd(pFiler))
    {
      const int code = pFiler->nextItem();
      // Asked before the switch so that it sees the groups handled there too, such as 44 and 145,
      // which move its flags on.
      if (normalMap.take(code))
      {
        // No normal map is kept: one that says more than the defaults is named, not dropped in silence.
        if ((code == 3 && !pFiler->rdString().isEmpty()) || (code == 271 && pFiler->rdInt16() != 0) ||
            (code == 465 && pFiler->rdDouble() != 1.0))
          normalMapLost = true;
        continue;
      }
      switch (code)
      {
      case 1:
        pImpl->m_name = pFiler->rdString();
        continue;
      case 2:
        pImpl->m_description = pFiler->rdString();
        continue;
      case 44:
        pImpl->m_gloss = pFiler->rdDouble();
        continue;
      case 140:
        pImpl->m_opacity = pFiler->rdDouble();
        continue;
      case 145:
        pImpl->m_refractionIndex = pFiler->rdDouble();
        continue;
      case 148:
        pImpl->m_translucence = pFiler->rdDouble();
        continue;
      case 149:
        pImpl->m_selfIllumination = pFiler->rdDouble();
        continue;
      case 468:
        pImpl->m_reflectivity = pFiler->rdDouble();
        continue;
      case 93:
        pImpl->m_illuminationModel = pFiler->rdInt32();
        continue;
      case 94:
        pImpl->m_channelFlags = static_cast<KaUInt32>(pFiler->rdInt32());
        continue;
      case 282:
        pImpl->m_mode = pFiler->rdInt8();
        continue;
      case 291:
        dxfInAdvanced(pFiler, pImpl);
        continue;
      case 277:
        // A file has a texture for the diffuse channel alone, so this group needs no channel
        // number.
        pImpl->m_fileMaps[KaDbMaterial::kDiffuse].setTexture(KaDbMaterialTextures::dxfInFileTexture(pFiler));
        continue;
      case 292:
        if (!isFileFiler(pFiler))
        {
          // Starts out of range, so a texture that comes with no channel is dropped and not stored
          // in channel 0. The range test below also keeps a wrong number from indexing outside the
          // maps.
          int channel = -1;
          KaGiMaterialTexturePtr pTexture = KaDbMaterialTextures::dxfInCopyTexture(pFiler, channel);
          if (channel >= 0 && channel < KaDbMaterial::kChannelCount)
            pImpl->m_fileMaps[channel].setTexture(pTexture);
        }
        continue;
      default:
        break;
      }
      // The codes of the switch, the colours and the maps do not overlap, so the order of these
      // tests does not matter.
      if (dxfInColorGroup(pFiler, pImpl, code) || dxfInMapGroup(pFiler, pImpl, code))
        continue;
      // any other group is not ours: skipped
    }
    // Warned about once, after the loop, however many groups were left out.
    if (normalMapLost)
      KaDbDxfDeferredWarning::warn(pMaterial, pFiler, L"normal map left out, this library keeps none");
    // Shown at once; a load completes them from the records.
    pImpl->showReadMaps();
    return eOk;
  }
};
} // namespace

// What the described filing works from: the marker of this class's data, then one custom step made
// of the four functions above. A new field is therefore added in those functions, not as a step of
// its own.
template <>
struct KaDbClassDescription<KaDbMaterial>
{
  using Base = KaDbObject;
  using Impl = KaDbMaterialImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_dxfRead;
  // Maps, colours and the advanced block change form with the version and the filer kind in both forms.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbMaterial"),
                 kaCustom<KaDbMaterial>("material", &MaterialSteps::dwgIn, &MaterialSteps::dwgOut, &MaterialSteps::dxfIn,
                                        &MaterialSteps::dxfOut));
  static_assert(kadbDescriptionIsSound(kSteps));
};

#include "KaDbDescribedFiling.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbMaterial, KaDbObject,
                           return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbMaterial), kKaRxObjAttach););

KaDbMaterialImpl* KaDbMaterialImpl::getImpl(const KaDbMaterial* pMaterial)
{
  return static_cast<KaDbMaterialImpl*>(KaDbObjectImpl::getImpl(pMaterial));
}

KaDbMaterialImpl::KaDbMaterialImpl()
{
  // Set in both map sets, so that the shown map and the one a file filer writes start out alike.
  m_maps[KaDbMaterial::kRefraction].setSource(KaGiMaterialMap::kScene);
  m_fileMaps[KaDbMaterial::kRefraction].setSource(KaGiMaterialMap::kScene);
}

int KaDbMaterialImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kadbDescribedDxfReadData<KaDbMaterial>(this, pFiler, groupCode, pData);
}

KaDbMaterial::KaDbMaterial() : KaDbObject(new KaDbMaterialImpl)
{
}

// Stores the name and, when the material is in a dictionary, renames its entry as well. Without an
// owner, as for a material just created, the stored name is all there is. A refusal by the
// dictionary gives eInvalidKey, whether it comes as false or as an exception.
KaResult KaDbMaterial::setName(const KaString& name)
{
  assertWriteEnabled();
  KaDbMaterialImpl* pImpl = KaDbMaterialImpl::getImpl(this);
  pImpl->m_name = name;
  const KaDbObjectId owner = ownerId();
  if (owner.isNull())
    return eOk;
  KaDbDictionaryPtr pOwner = KaDbDictionary::cast(owner.openObject(KaDb::kForWrite).get());
  if (pOwner.isNull())
    return eOk;
  const KaString key = pOwner->nameAt(objectId());
  // An empty key means that the owner has no entry for this material, so there is nothing to
  // rename; an equal key needs no change.
  if (key.isEmpty() || key == name)
    return eOk;
  try
  {
    return pOwner->setName(key, name) ? eOk : eInvalidKey;
  }
  catch (const KaError&)
  {
    return eInvalidKey;
  }
}

// The key in the owning dictionary takes precedence. m_name is used only when there is no owner or
// the owner does not open as a dictionary.
KaString KaDbMaterial::name() const
{
  assertReadEnabled();
  const KaDbObjectId owner = ownerId();
  if (!owner.isNull())
  {
    KaDbDictionaryPtr pOwner = KaDbDictionary::cast(owner.openObject(KaDb::kForRead).get());
    if (!pOwner.isNull())
      return pOwner->nameAt(objectId());
  }
  return KaDbMaterialImpl::getImpl(this)->m_name;
}

void KaDbMaterial::setDescription(const KaString& description)
{
  assertWriteEnabled();
  KaDbMaterialImpl::getImpl(this)->m_description = description;
}

KaString KaDbMaterial::description() const
{
  assertReadEnabled();
  return KaDbMaterialImpl::getImpl(this)->m_description;
}

void KaDbMaterial::setAmbient(const KaGiMaterialColor& color)
{
  assertWriteEnabled();
  KaDbMaterialImpl::getImpl(this)->m_ambient = color;
}

void KaDbMaterial::ambient(KaGiMaterialColor& color) const
{
  assertReadEnabled();
  color = KaDbMaterialImpl::getImpl(this)->m_ambient;
}

void KaDbMaterial::setDiffuse(const KaGiMaterialColor& color, const KaGiMaterialMap& map)
{
  assertWriteEnabled();
  KaDbMaterialImpl* pImpl = KaDbMaterialImpl::getImpl(this);
  pImpl->m_diffuse = color;
  // The setters pass a map to setMap and do not write m_maps themselves, because the material has
  // a second set of maps for files.
  pImpl->setMap(kDiffuse, map);
}

void KaDbMaterial::diffuse(KaGiMaterialColor& color, KaGiMaterialMap& map) const
{
  assertReadEnabled();
  const KaDbMaterialImpl* pImpl = KaDbMaterialImpl::getImpl(this);
  color = pImpl->m_diffuse;
  // Getters return the shown set; m_fileMaps is for filing only.
  map = pImpl->m_maps[kDiffuse];
}

void KaDbMaterial::setSpecular(const KaGiMaterialColor& color, const KaGiMaterialMap& map, double gloss)
{
  assertWriteEnabled();
  KaDbMaterialImpl* pImpl = KaDbMaterialImpl::getImpl(this);
  pImpl->m_specular = color;
  pImpl->setMap(kSpecular, map);
  // The same field that setShininess changes, so the last call of either decides.
  pImpl->m_gloss = gloss;
}

void KaDbMaterial::specular(KaGiMaterialColor& color, KaGiMaterialMap& map, double& gloss) const
{
  assertReadEnabled();
  const KaDbMaterialImpl* pImpl = KaDbMaterialImpl::getImpl(this);
  color = pImpl->m_specular;
  map = pImpl->m_maps[kSpecular];
  gloss = pImpl->m_gloss;
}

void KaDbMaterial::setReflection(const KaGiMaterialMap& map)
{
  assertWriteEnabled();
  KaDbMaterialImpl::getImpl(this)->setMap(kReflection, map);
}

void KaDbMaterial::reflection(KaGiMaterialMap& map) const
{
  assertReadEnabled();
  map = KaDbMaterialImpl::getImpl(this)->m_maps[kReflection];
}

void KaDbMaterial::setOpacity(double opacity, const KaGiMaterialMap& map)
{
  assertWriteEnabled();
  KaDbMaterialImpl* pImpl = KaDbMaterialImpl::getImpl(this);
  pImpl->setMap(kOpacity, map);
  pImpl->m_opacity = opacity;
}

void KaDbMaterial::opacity(double& opacity, KaGiMaterialMap& map) const
{
  assertReadEnabled();
  const KaDbMaterialImpl* pImpl = KaDbMaterialImpl::getImpl(this);
  opacity = pImpl->m_opacity;
  map = pImpl->m_maps[kOpacity];
}

void KaDbMaterial::setBump(const KaGiMaterialMap& map)
{
  assertWriteEnabled();
  KaDbMaterialImpl::getImpl(this)->setMap(kBump, map);
}

void KaDbMaterial::bump(KaGiMaterialMap& map) const
{
  assertReadEnabled();
  map = KaDbMaterialImpl::getImpl(this)->m_maps[kBump];
}

void KaDbMaterial::setRefraction(double index, const KaGiMaterialMap& map)
{
  assertWriteEnabled();
  KaDbMaterialImpl* pImpl = KaDbMaterialImpl::getImpl(this);
  pImpl->setMap(kRefraction, map);
  pImpl->m_refractionIndex = index;
}

void KaDbMaterial::refraction(double& index, KaGiMaterialMap& map) const
{
  assertReadEnabled();
  const KaDbMaterialImpl* pImpl = KaDbMaterialImpl::getImpl(this);
  index = pImpl->m_refractionIndex;
  map = pImpl->m_maps[kRefraction];
}

// Makes a getter and a setter for one field. With Advanced true the setter also raises m_advanced,
// even when the value does not change. No setter lowers the flag again; reading an advanced block
// replaces it.
#define KA_MATERIAL_SCALAR(Getter, Setter, Type, Field, Advanced) \
  Type KaDbMaterial::Getter() const                               \
  {                                                               \
    assertReadEnabled();                                          \
    return KaDbMaterialImpl::getImpl(this)->Field;                \
  }                                                               \
  void KaDbMaterial::Setter(Type value)                           \
  {                                                               \
    assertWriteEnabled();                                         \
    KaDbMaterialImpl* pImpl = KaDbMaterialImpl::getImpl(this);    \
    pImpl->Field = value;                                         \
    if (Advanced)                                                 \
      pImpl->m_advanced = true;                                   \
  }

// The values up to shininess leave the advanced flag alone; those from colorBleedScale on raise
// it.
KA_MATERIAL_SCALAR(translucence, setTranslucence, double, m_translucence, false)
KA_MATERIAL_SCALAR(selfIllumination, setSelfIllumination, double, m_selfIllumination, false)
KA_MATERIAL_SCALAR(reflectivity, setReflectivity, double, m_reflectivity, false)
KA_MATERIAL_SCALAR(mode, setMode, int, m_mode, false)
KA_MATERIAL_SCALAR(channelFlags, setChannelFlags, KaUInt32, m_channelFlags, false)
KA_MATERIAL_SCALAR(illuminationModel, setIlluminationModel, int, m_illuminationModel, false)
KA_MATERIAL_SCALAR(shininess, setShininess, double, m_gloss, false)
KA_MATERIAL_SCALAR(colorBleedScale, setColorBleedScale, double, m_colorBleedScale, true)
KA_MATERIAL_SCALAR(indirectBumpScale, setIndirectBumpScale, double, m_indirectBumpScale, true)
KA_MATERIAL_SCALAR(reflectanceScale, setReflectanceScale, double, m_reflectanceScale, true)
KA_MATERIAL_SCALAR(transmittanceScale, setTransmittanceScale, double, m_transmittanceScale, true)
KA_MATERIAL_SCALAR(twoSided, setTwoSided, bool, m_twoSided, true)
KA_MATERIAL_SCALAR(luminanceMode, setLuminanceMode, int, m_luminanceMode, true)
KA_MATERIAL_SCALAR(luminance, setLuminance, double, m_luminance, true)
KA_MATERIAL_SCALAR(isAnonymous, setAnonymous, bool, m_anonymous, true)
KA_MATERIAL_SCALAR(globalIllumination, setGlobalIllumination, int, m_globalIllumination, true)
KA_MATERIAL_SCALAR(finalGather, setFinalGather, int, m_finalGather, true)
#undef KA_MATERIAL_SCALAR

void KaDbMaterial::normalMap(KaGiMaterialMap& map, int& method, double& strength) const
{
  assertReadEnabled();
  const KaDbMaterialImpl* pImpl = KaDbMaterialImpl::getImpl(this);
  // dxfIn leaves out a normal map and setNormalMap stores none, so neither changes what is
  // returned here.
  map = pImpl->m_normalMap;
  method = pImpl->m_normalMapMethod;
  strength = pImpl->m_normalMapStrength;
}

// The arguments are not kept, since the library holds no normal map; the call still demands write
// access.
void KaDbMaterial::setNormalMap(const KaGiMaterialMap&, int, double)
{
  assertWriteEnabled();
}

bool KaDbMaterial::hasAdvancedProperties() const
{
  assertReadEnabled();
  return KaDbMaterialImpl::getImpl(this)->m_advanced;
}

// Reads the "FBXASSET" xrecord of the extension dictionary. Each missing or wrong step on the way
// has its own result: 401 without an extension dictionary, eObjectHasWrongType when it is no
// dictionary, eNullObjectId without the record and eWrongObjectType when that is no xrecord. The
// data is built in a new object and handed over at the very end, so a failure leaves pData as it
// was.
KaResult KaDbMaterial::getFbx(KaMaterialFBXAssetXDataPtr& pData) const
{
  assertReadEnabled();
  const KaDbObjectId xdictId = extensionDictionary();
  if (xdictId.isNull())
    return static_cast<KaResult>(401); // Invalid object Id
  KaDbDictionaryPtr pXDict = KaDbDictionary::cast(xdictId.openObject(KaDb::kForRead).get());
  if (pXDict.isNull())
    return eObjectHasWrongType;
  const KaDbObjectId recordId = pXDict->getAt(KaString(L"FBXASSET"));
  if (recordId.isNull())
    return eNullObjectId;
  KaDbXrecordPtr pRecord = KaDbXrecord::cast(recordId.openObject(KaDb::kForRead).get());
  if (pRecord.isNull())
    return eWrongObjectType;
  auto pRead = std::make_shared<KaMaterialFBXAssetXData>();
  for (KaResBufPtr p = pRecord->rbChain(); !p.isNull();)
  {
    const int code = p->restype();
    if (code == 310 || code == 311)
    {
      // A run of chunks of one code is one stream.
      std::vector<KaUInt8>& stream = code == 310 ? pRead->firstStream : pRead->secondStream;
      // A later run of the same code replaces the earlier one: 310 A, 310 B, 311 C, 310 D leaves D
      // in the first stream and C in the second.
      stream.clear();
      for (; !p.isNull() && p->restype() == code; p = p->next())
      {
        const KaBinaryData& chunk = p->getBinaryChunk();
        if (!chunk.empty())
          stream.insert(stream.end(), chunk.data(), chunk.data() + chunk.length());
      }
      // p already stands on the first item after the run; going on to the step at the foot of the
      // loop would skip that item.
      continue;
    }
    switch (code)
    {
    case 1:
      pRead->name = p->getString();
      break;
    case 70:
      pRead->value70 = p->getInt16();
      break;
    case 71:
      pRead->value71 = p->getInt16();
      break;
    case 90:
      pRead->value90 = p->getInt32();
      break;
    default:
      // Unlike dxfIn, which passes over groups it does not know, one unknown code here fails the
      // whole read.
      return eUnknownFileType;
    }
    p = p->next();
  }
  // Tested after the loop because group 71 may stand anywhere in the record.
  if (pRead->value71 == -1)
    return static_cast<KaResult>(484); // The parameter does not have a value
  pData = pRead;
  return eOk;
}

// Refuses only the erasing of the material that CMATERIAL names. Undoing an erase, and a material
// outside a database, go straight to the base class.
KaResult KaDbMaterial::subErase(bool erasing)
{
  KaDbDatabase* pDb = database();
  if (erasing && pDb && objectId() == pDb->getCMATERIAL())
    return static_cast<KaResult>(116); // the current material cannot be erased
  return KaDbObject::subErase(erasing);
}

// This and the three methods below only check access; the described filing then runs the steps of
// KaDbClassDescription, which lead to MaterialSteps.
KaResult KaDbMaterial::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbMaterial::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbMaterial::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbMaterial::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}
