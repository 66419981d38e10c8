/*
 * Builds one richly filled material and compares two materials channel by channel, so a test can
 * save the first, load it again and see what survived. The small helpers wrap a colour or a
 * texture in the form the setters take. Failures carry the caller's text and the channel name, and
 * the comparison continues after each one.
 */
#ifndef KA_TEXTURED_MATERIAL_H
#define KA_TEXTURED_MATERIAL_H

#include "KaDbMaterial.h"
#include "KaGiGenericTexture.h"
#include "KaGiMarbleTexture.h"
#include "KaGiWoodTexture.h"

#include <gtest/gtest.h>

#include <string>

// The red argument counts only for kOverride; for another method the colour is left as
// constructed, so a value that would not survive the file cannot cause a false mismatch.
inline KaGiMaterialColor materialColor(int method, double factor, KaUInt8 red)
{
  KaGiMaterialColor color;
  color.setMethod(method);
  color.setFactor(factor);
  if (method == KaGiMaterialColor::kOverride) // the files keep a colour of that method only
    color.setColor(KaCmEntityColor(red, 20, 30));
  return color;
}

inline KaGiMaterialMap textured(KaGiMaterialTexturePtr pTexture)
{
  KaGiMaterialMap map;
  map.setSource(KaGiMaterialMap::kProcedural);
  map.setTexture(std::move(pTexture));
  return map;
}

// A material with a map of every kind: wood, marble and a generic texture, an image with differing
// tilings, and the values older versions have no room for.
inline KaDbMaterialPtr texturedMaterial()
{
  auto pWood = std::make_shared<KaGiWoodTexture>();
  pWood->setColor1(materialColor(1, 0.0, 10));
  pWood->setColor2(materialColor(0, 0.5, 0));
  pWood->setRadialNoise(0.25);
  pWood->setAxialNoise(0.5);
  pWood->setGrainThickness(2.0);
  auto pMarble = std::make_shared<KaGiMarbleTexture>();
  pMarble->setStoneColor(materialColor(1, 0.75, 40));
  pMarble->setVeinColor(materialColor(1, 0.125, 50));
  pMarble->setVeinSpacing(3.0);
  pMarble->setVeinWidth(4.0);
  // A variant nested in the definition below, so the generic texture covers a tree of values and
  // not just a flat list.
  KaGiVariant inner;
  inner.setElem(KaString(L"on"), KaGiVariant(true));
  inner.setElem(KaString(L"tint"), KaGiVariant(KaCmEntityColor(1, 2, 3)));
  KaGiVariant definition;
  definition.setElem(KaString(L"scale"), KaGiVariant(2.5));
  definition.setElem(KaString(L"count"), KaGiVariant(KaInt32(7)));
  definition.setElem(KaString(L"name"), KaGiVariant(KaString(L"checker")));
  definition.setElem(KaString(L"inner"), inner);
  auto pGeneric = std::make_shared<KaGiGenericTexture>();
  pGeneric->setDefinition(definition);

  KaDbMaterialPtr p = KaDbMaterial::createObject();
  // The diffuse and bump maps share this one wood texture object, so a change to it after this
  // point could show in both.
  p->setDiffuse(materialColor(1, 0.5, 60), textured(pWood));
  p->setSpecular(materialColor(0, 1.0, 0), textured(pMarble), 0.25);
  p->setReflection(textured(pGeneric));
  KaGiMaterialMap image;
  image.setSourceFileName(KaString(L"brick.png"));
  // The two directions differ on purpose: with 2 and 3, a reader that swaps them or uses one for
  // both fails the opacity comparison.
  image.mapper().setUTiling(static_cast<KaGiMapper::Tiling>(2));
  image.mapper().setVTiling(static_cast<KaGiMapper::Tiling>(3));
  p->setOpacity(0.5, image);
  p->setBump(textured(pWood));
  // Fractions such as 0.5, 0.25 and 0.125 are exact in binary, which lets the comparison use plain
  // equality without a tolerance.
  p->setTranslucence(0.5);
  p->setSelfIllumination(0.25);
  p->setReflectivity(0.125);
  p->setIlluminationModel(1);
  p->setChannelFlags(3);
  p->setMode(1);
  p->setLuminance(5.0);
  return p;
}

// proxied: a 2000 DXF file, whose records of the generic texture and the advanced values hold groups the
// version has no room for and travel as proxies.
inline void expectSameMaterial(const KaDbMaterial* pWant, const KaDbMaterial* pGot, const std::string& where,
                               bool proxied = false)
{
  // These locals are reused for each channel, so a comparison has to come right after its own pair
  // of reads.
  KaGiMaterialColor wantColor, gotColor;
  KaGiMaterialMap want, got;
  double wantValue = 0, gotValue = 0;
  pWant->diffuse(wantColor, want);
  pGot->diffuse(gotColor, got);
  EXPECT_TRUE(want == got && wantColor == gotColor) << where << " diffuse";
  pWant->specular(wantColor, want, wantValue);
  pGot->specular(gotColor, got, gotValue);
  EXPECT_TRUE(want == got && wantColor == gotColor) << where << " specular";
  pWant->reflection(want);
  pGot->reflection(got);
  // With proxied set, the reflection maps are read but not compared, since that channel carries
  // the generic texture.
  EXPECT_TRUE(proxied || want == got) << where << " reflection";
  pWant->opacity(wantValue, want);
  pGot->opacity(gotValue, got);
  EXPECT_TRUE(want == got) << where << " opacity";
  pWant->bump(want);
  pGot->bump(got);
  EXPECT_TRUE(want == got) << where << " bump";
  EXPECT_EQ(pGot->translucence(), pWant->translucence()) << where;
  EXPECT_EQ(pGot->selfIllumination(), pWant->selfIllumination()) << where;
  EXPECT_EQ(pGot->reflectivity(), pWant->reflectivity()) << where;
  EXPECT_EQ(pGot->illuminationModel(), pWant->illuminationModel()) << where;
  EXPECT_EQ(pGot->channelFlags(), pWant->channelFlags()) << where;
  EXPECT_EQ(pGot->mode(), pWant->mode()) << where;
  // The advanced values are checked last so that this return skips them alone.
  if (proxied)
    return;
  EXPECT_EQ(pGot->hasAdvancedProperties(), pWant->hasAdvancedProperties()) << where;
  EXPECT_EQ(pGot->luminance(), pWant->luminance()) << where;
}

#endif
