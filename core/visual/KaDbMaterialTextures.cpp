/*
 * Converts the textures of material maps, and the colours they share, to and from DWG and DXF
 * streams. Wood and marble textures pass through one slot form, Values, while a generic texture
 * carries a tree of variants. dxfOutValues and dxfInValues serve files, copies and records alike;
 * the table of codes differs, and so does whether colours are read by position. Nothing is kept
 * between calls but the filer's position, so a reader has to take exactly what its writer put out,
 * and dxfInValues hands back the first group that is not part of its form.
 */
#include "KaDbMaterialTextures.h"
#include "KaCmColor.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaGiGenericTexture.h"
#include "KaGiMarbleTexture.h"
#include "KaGiWoodTexture.h"

namespace
{
// The group codes of a procedural texture's values. Files and copies use one set, channel records and
// the round-trip chain the other; the kind, the methods and the packed colours share their codes.
struct TextureCodes
{
  // An index in these arrays is a slot in Values: the colour's for a factor, the parameter's for a
  // parameter. The order inside each array therefore matters.
  int woodFactor[2];
  int woodParam[3];
  int marbleFactor[2];
  int marbleParam[2];
};
// In a copy this code comes twice in a row, first with the channel and then with the kind.
constexpr int kKindCode = 277;
constexpr int kWoodMethod[2] = {278, 279};
constexpr int kWoodValue[2] = {95, 96};
constexpr int kMarbleMethod[2] = {280, 281};
constexpr int kMarbleValue[2] = {97, 98};
constexpr TextureCodes kFileCodes{{460, 461}, {462, 463, 464}, {465, 466}, {466, 467}};
// No code stands twice here, so each group after the kind can be told by its code alone.
constexpr TextureCodes kRecordCodes{{140, 141}, {142, 143, 144}, {145, 146}, {147, 148}};

// Asked before each nextItem, so that a texture cut short ends the reading and no group beyond the
// object's own is taken.
bool atEnd(KaDbDxfFiler* pFiler)
{
  return pFiler->atEOF() || pFiler->atEndOfObject() || pFiler->atExtendedData();
}

// setColor throws on a value it does not accept. Catching that here lets one bad colour fall back
// while the rest of the material still loads.
KaCmEntityColor packed(KaUInt32 value)
{
  KaCmEntityColor color;
  try
  {
    color.setColor(value);
  }
  catch (const KaError&)
  {
    color = KaCmEntityColor(KaCmEntityColor::kByColor);
  }
  return color;
}

// The two colours and the real parameters of a wood or marble texture, read and set by slot.
struct Values
{
  // Slot 0 is wood's first colour or marble's stone, slot 1 wood's second colour or marble's vein.
  KaGiMaterialColor colors[2];
  double params[3] = {0.0, 0.0, 0.0};
  // How many of the params are in use: 3 for wood, 2 for marble, 0 for another kind. The DWG form
  // holds just this many reals.
  int paramCount = 0;

  static Values of(const KaGiProceduralTexture& texture)
  {
    Values v;
    if (const auto* pWood = dynamic_cast<const KaGiWoodTexture*>(&texture))
    {
      v.colors[0] = pWood->color1();
      v.colors[1] = pWood->color2();
      v.params[0] = pWood->radialNoise();
      v.params[1] = pWood->axialNoise();
      v.params[2] = pWood->grainThickness();
      v.paramCount = 3;
    }
    else if (const auto* pMarble = dynamic_cast<const KaGiMarbleTexture*>(&texture))
    {
      v.colors[0] = pMarble->stoneColor();
      v.colors[1] = pMarble->veinColor();
      v.params[0] = pMarble->veinSpacing();
      v.params[1] = pMarble->veinWidth();
      v.paramCount = 2;
    }
    return v;
  }

  // The mirror of of(): both must pair a slot with the same member. Another kind of texture is
  // left unchanged.
  void applyTo(KaGiProceduralTexture& texture) const
  {
    if (auto* pWood = dynamic_cast<KaGiWoodTexture*>(&texture))
    {
      pWood->setColor1(colors[0]);
      pWood->setColor2(colors[1]);
      pWood->setRadialNoise(params[0]);
      pWood->setAxialNoise(params[1]);
      pWood->setGrainThickness(params[2]);
    }
    else if (auto* pMarble = dynamic_cast<KaGiMarbleTexture*>(&texture))
    {
      pMarble->setStoneColor(colors[0]);
      pMarble->setVeinColor(colors[1]);
      pMarble->setVeinSpacing(params[0]);
      pMarble->setVeinWidth(params[1]);
    }
  }
};

// Null for the generic kind as well, which is why dwgIn and dxfInCopyTexture deal with that kind
// before they call this.
std::shared_ptr<KaGiProceduralTexture> newOfKind(int kind)
{
  if (kind == KaGiProceduralTexture::kWood)
    return std::make_shared<KaGiWoodTexture>();
  if (kind == KaGiProceduralTexture::kMarble)
    return std::make_shared<KaGiMarbleTexture>();
  return nullptr;
}

// Every value is written, defaults too, so that the readers that go by position get them all back.
void dxfOutValues(KaDbDxfFiler* pFiler, const KaGiProceduralTexture& texture, const TextureCodes& codes)
{
  // In a file wood gives the groups 278, 460, 95, 279, 461, 96, 462, 463, 464 and marble 280, 465,
  // 97, 281, 466, 98, 466, 467. The positional reader depends on the factor and the colour
  // following their method in this order.
  const bool wood = texture.type() == KaGiProceduralTexture::kWood;
  const Values v = Values::of(texture);
  for (int i = 0; i < 2; ++i)
  {
    const KaGiMaterialColor& c = v.colors[i];
    // The method is 16 bits wide for wood and 8 for marble; dxfInValues makes the same choice from
    // the code.
    if (wood)
      pFiler->wrInt16(kWoodMethod[i], static_cast<KaInt16>(c.method()));
    else
      pFiler->wrInt8(kMarbleMethod[i], static_cast<KaInt8>(c.method()));
    pFiler->wrDouble(wood ? codes.woodFactor[i] : codes.marbleFactor[i], c.factor());
    pFiler->wrInt32(wood ? kWoodValue[i] : kMarbleValue[i], static_cast<KaInt32>(c.color().color()));
  }
  for (int i = 0; i < v.paramCount; ++i)
    pFiler->wrDouble(wood ? codes.woodParam[i] : codes.marbleParam[i], v.params[i]);
}

// Gives the slot of a code, or -1. Callers join two searches with ||, so the slot they keep is
// from the table that matched.
int indexOf(const int* pCodes, int count, int code)
{
  for (int i = 0; i < count; ++i)
    if (pCodes[i] == code)
      return i;
  return -1;
}

// Reads the values of a texture while the groups are the form's. With positional colours the factor and
// the packed colour are the two items after a method, whatever their codes (a marble factor shares 466
// with the first parameter in files); else each group sets its own part. Groups of the other kind, or
// before any kind, are read and change nothing.
std::shared_ptr<KaGiProceduralTexture> dxfInValues(KaDbDxfFiler* pFiler, const TextureCodes& codes, bool positional,
                                                   std::shared_ptr<KaGiProceduralTexture> pTexture, bool kindRead)
{
  // Starts from the texture's own values, so that slots the stream leaves out keep them.
  Values v = pTexture ? Values::of(*pTexture) : Values();
  while (!atEnd(pFiler))
  {
    const int code = pFiler->nextItem();
    // Worked out anew for each group, because a kind group may have replaced the texture.
    const bool wood = pTexture && pTexture->type() == KaGiProceduralTexture::kWood;
    const bool marble = pTexture && pTexture->type() == KaGiProceduralTexture::kMarble;
    int i = -1;
    // A kind is taken once. After that, or when the caller has already read it, another 277
    // belongs to something else and is pushed back below.
    if (code == kKindCode && !kindRead)
    {
      kindRead = true;
      pTexture = newOfKind(pFiler->rdInt16());
      // The slots start again from the new texture's defaults, so nothing that came before the
      // kind is kept.
      v = pTexture ? Values::of(*pTexture) : Values();
    }
    else if ((i = indexOf(kWoodMethod, 2, code)) >= 0 || (i = indexOf(kMarbleMethod, 2, code)) >= 0)
    {
      // The code tells the kind: 280 and 281 are marble, 278 and 279 wood. A colour of the other
      // kind is still read whole, to keep the position, and then dropped.
      const bool mine = code >= kMarbleMethod[0] ? marble : wood;
      const int method = code >= kMarbleMethod[0] ? pFiler->rdInt8() : pFiler->rdInt16();
      KaGiMaterialColor color = v.colors[i];
      color.setMethod(method);
      if (positional)
      {
        // A colour cut short is dropped together with its method, since it is stored only once
        // complete. What was read before it is still applied.
        if (atEnd(pFiler))
          break;
        pFiler->nextItem();
        color.setFactor(pFiler->rdDouble());
        if (atEnd(pFiler))
          break;
        pFiler->nextItem();
        color.setColor(packed(static_cast<KaUInt32>(pFiler->rdInt32())));
      }
      if (mine)
        v.colors[i] = color;
    }
    else if ((i = indexOf(codes.woodParam, 3, code)) >= 0 || (i = indexOf(codes.marbleParam, 2, code)) >= 0)
    {
      const double value = pFiler->rdDouble();
      // The code decides whose value this is. In a file, 466 met outside a colour sets a marble's
      // vein spacing and leaves a wood texture alone.
      if (indexOf(codes.woodParam, 3, code) >= 0 ? wood : marble)
        v.params[i] = value;
    }
    else if (!positional && ((i = indexOf(codes.woodFactor, 2, code)) >= 0 || (i = indexOf(codes.marbleFactor, 2, code)) >= 0))
    {
      const double value = pFiler->rdDouble();
      if (indexOf(codes.woodFactor, 2, code) >= 0 ? wood : marble)
        v.colors[i].setFactor(value);
    }
    else if (!positional && ((i = indexOf(kWoodValue, 2, code)) >= 0 || (i = indexOf(kMarbleValue, 2, code)) >= 0))
    {
      const KaCmEntityColor value = packed(static_cast<KaUInt32>(pFiler->rdInt32()));
      if (code <= kWoodValue[1] ? wood : marble)
        v.colors[i].setColor(value);
    }
    else
    {
      // Goes back for the caller to read. In the positional form this also happens to a packed
      // colour that has no method before it.
      pFiler->pushBackItem();
      break;
    }
  }
  // Without a usable kind the groups have been read all the same, and the result is null.
  if (pTexture)
    v.applyTo(*pTexture);
  return pTexture;
}
} // namespace

// The packed colour is present for kOverride alone, so dwgInColor must test the method before
// reading on, or the fields after it would shift.
void KaDbMaterialTextures::dwgOutColor(KaDbDwgFiler* pFiler, const KaGiMaterialColor& color)
{
  pFiler->wrUInt8(static_cast<KaUInt8>(color.method()));
  pFiler->wrDouble(color.factor());
  if (color.method() == KaGiMaterialColor::kOverride)
    pFiler->wrInt32(static_cast<KaInt32>(color.color().color()));
}

// With another method the colour keeps the packed value it had before the call.
void KaDbMaterialTextures::dwgInColor(KaDbDwgFiler* pFiler, KaGiMaterialColor& color)
{
  color.setMethod(pFiler->rdUInt8());
  color.setFactor(pFiler->rdDouble());
  if (color.method() == KaGiMaterialColor::kOverride)
    color.setColor(packed(static_cast<KaUInt32>(pFiler->rdInt32())));
}

void KaDbMaterialTextures::dwgOut(KaDbDwgFiler* pFiler, const KaGiMaterialTexture* pTexture)
{
  const auto* pProcedural = dynamic_cast<const KaGiProceduralTexture*>(pTexture);
  // No texture: a kind the reader makes nothing of, so the stream stays whole.
  if (!pProcedural)
  {
    pFiler->wrInt16(-1);
    return;
  }
  pFiler->wrInt16(static_cast<KaInt16>(pProcedural->type()));
  if (const auto* pGeneric = dynamic_cast<const KaGiGenericTexture*>(pProcedural))
  {
    // A file gets the kind and nothing more. dwgIn tests the filer type in the same way; if the
    // two differed, the fields that follow would be misread.
    if (pFiler->filerType() != KaDb::kFileFiler)
      dwgOutVariant(pFiler, pGeneric->definition());
    return;
  }
  // Two colours follow the kind, then three reals for wood or two for marble.
  const Values v = Values::of(*pProcedural);
  dwgOutColor(pFiler, v.colors[0]);
  dwgOutColor(pFiler, v.colors[1]);
  for (int i = 0; i < v.paramCount; ++i)
    pFiler->wrDouble(v.params[i]);
}

KaGiMaterialTexturePtr KaDbMaterialTextures::dwgIn(KaDbDwgFiler* pFiler)
{
  // The -1 that stands for no texture, like an unknown kind, ends in a null result with nothing
  // more read.
  const int kind = pFiler->rdInt16();
  if (kind == KaGiProceduralTexture::kGeneric)
  {
    if (pFiler->filerType() == KaDb::kFileFiler)
      return nullptr;
    auto pGeneric = std::make_shared<KaGiGenericTexture>();
    KaGiVariant definition;
    dwgInVariant(pFiler, definition);
    pGeneric->setDefinition(definition);
    return pGeneric;
  }
  std::shared_ptr<KaGiProceduralTexture> pTexture = newOfKind(kind);
  if (!pTexture)
    return nullptr;
  // A new texture supplies the paramCount of its kind, and with it the number of reals to take
  // from the stream.
  Values v = Values::of(*pTexture);
  dwgInColor(pFiler, v.colors[0]);
  dwgInColor(pFiler, v.colors[1]);
  for (int i = 0; i < v.paramCount; ++i)
    v.params[i] = pFiler->rdDouble();
  v.applyTo(*pTexture);
  return pTexture;
}

// Writes the type, then the value, and calls itself for the elements of a table, each led by its
// name. A type without a case is written as the type alone.
void KaDbMaterialTextures::dwgOutVariant(KaDbDwgFiler* pFiler, const KaGiVariant& value)
{
  pFiler->wrInt16(static_cast<KaInt16>(value.type()));
  switch (value.type())
  {
  case KaGiVariant::kBoolean:
    pFiler->wrBool(value.asBoolean());
    break;
  case KaGiVariant::kInt:
    pFiler->wrInt16(static_cast<KaInt16>(value.asInt()));
    break;
  case KaGiVariant::kDouble:
    pFiler->wrDouble(value.asDouble());
    break;
  case KaGiVariant::kColor:
  {
    KaCmColor color;
    color.setColor(value.asColor().color());
    color.dwgOut(pFiler);
    break;
  }
  case KaGiVariant::kString:
    pFiler->wrString(value.asString());
    break;
  case KaGiVariant::kTable:
  {
    KaInt16 count = 0;
    // The count goes ahead of the elements, so the undefined ones, which are not written, must be
    // left out of it first: three elements with one undefined give 2.
    for (int i = 0; i < value.elementCount(); ++i)
      count += value.element(i).type() != KaGiVariant::kUndefined ? 1 : 0;
    pFiler->wrInt16(count);
    for (int i = 0; i < value.elementCount(); ++i)
      if (value.element(i).type() != KaGiVariant::kUndefined)
      {
        pFiler->wrString(value.elementName(i));
        dwgOutVariant(pFiler, value.element(i));
      }
    break;
  }
  default:
    break;
  }
}

// The type just read selects what to read next, so the cases have to match those of dwgOutVariant.
// A type without a case gives an empty variant.
void KaDbMaterialTextures::dwgInVariant(KaDbDwgFiler* pFiler, KaGiVariant& value)
{
  switch (pFiler->rdInt16())
  {
  case KaGiVariant::kBoolean:
    value.set(pFiler->rdBool());
    break;
  case KaGiVariant::kInt:
    value.set(static_cast<KaInt32>(pFiler->rdInt16()));
    break;
  case KaGiVariant::kDouble:
    value.set(pFiler->rdDouble());
    break;
  case KaGiVariant::kColor:
  {
    KaCmColor color;
    color.dwgIn(pFiler);
    value.set(color.entityColor());
    break;
  }
  case KaGiVariant::kString:
    value.set(pFiler->rdString());
    break;
  case KaGiVariant::kTable:
  {
    const int count = pFiler->rdInt16();
    for (int i = 0; i < count; ++i)
    {
      const KaString name = pFiler->rdString();
      KaGiVariant element;
      dwgInVariant(pFiler, element);
      value.setElem(name, element);
    }
    break;
  }
  default:
    value = KaGiVariant();
    break;
  }
}

// There is no type field here: the group code tells the type. Flags close what has no fixed
// length, 291 false after a colour and 292 false after a table.
void KaDbMaterialTextures::dxfOutVariant(KaDbDxfFiler* pFiler, const KaGiVariant& value)
{
  switch (value.type())
  {
  case KaGiVariant::kBoolean:
    pFiler->wrBool(291, value.asBoolean());
    break;
  case KaGiVariant::kInt:
    pFiler->wrInt16(271, static_cast<KaInt16>(value.asInt()));
    break;
  case KaGiVariant::kDouble:
    pFiler->wrDouble(469, value.asDouble());
    break;
  case KaGiVariant::kColor:
  {
    KaCmColor color;
    color.setColor(value.asColor().color());
    color.dxfOut(pFiler, 0);
    pFiler->wrBool(291, false);
    break;
  }
  case KaGiVariant::kString:
    pFiler->wrString(301, value.asString());
    break;
  case KaGiVariant::kTable:
    for (int i = 0; i < value.elementCount(); ++i)
      if (value.element(i).type() != KaGiVariant::kUndefined)
      {
        // An undefined element is passed over with its name, since a name without a value would
        // make the reader take the next group for that value.
        pFiler->wrString(300, value.elementName(i));
        dxfOutVariant(pFiler, value.element(i));
      }
    pFiler->wrBool(292, false);
    break;
  default:
    break;
  }
}

// Reads one value and returns, or gathers named elements until 292 ends the table. For 300 A, 271
// 5, 292 the inner call reads 5 and returns, and the outer one stores it under A and stops at 292.
void KaDbMaterialTextures::dxfInVariant(KaDbDxfFiler* pFiler, KaGiVariant& value)
{
  while (!atEnd(pFiler))
  {
    switch (pFiler->nextItem())
    {
    case 300:
    {
      const KaString name = pFiler->rdString();
      KaGiVariant element;
      dxfInVariant(pFiler, element);
      value.setElem(name, element);
      continue;
    }
    case 292:
      pFiler->rdBool();
      return;
    case 291:
      value.set(pFiler->rdBool());
      return;
    case 271:
      value.set(static_cast<KaInt32>(pFiler->rdInt16()));
      return;
    case 469:
      value.set(pFiler->rdDouble());
      return;
    case 301:
      value.set(pFiler->rdString());
      return;
    case 62:
    case 420:
    case 430:
    {
      // The colour reads its own groups, so the one already met is handed back first.
      pFiler->pushBackItem();
      KaCmColor color;
      color.dxfIn(pFiler, 0);
      value.set(color.entityColor());
      // The false that closes a colour.
      if (!atEnd(pFiler) && pFiler->nextItem() != 291)
        pFiler->pushBackItem();
      return;
    }
    default:
      continue; // not the variant's: skipped
    }
  }
}

void KaDbMaterialTextures::dxfOutMapTexture(KaDbDxfFiler* pFiler, const KaGiMaterialTexture* pTexture, int channel)
{
  const auto* pProcedural = dynamic_cast<const KaGiProceduralTexture*>(pTexture);
  if (!pProcedural)
    return;
  const bool copy = pFiler->filerType() != KaDb::kFileFiler;
  if (copy)
  {
    // True opens a texture here, whereas a 292 with false closes a table inside a generic
    // definition.
    pFiler->wrBool(292, true);
    pFiler->wrInt16(kKindCode, static_cast<KaInt16>(channel));
  }
  pFiler->wrInt16(kKindCode, static_cast<KaInt16>(pProcedural->type()));
  if (const auto* pGeneric = dynamic_cast<const KaGiGenericTexture*>(pProcedural))
  {
    if (copy)
      dxfOutVariant(pFiler, pGeneric->definition());
    return;
  }
  dxfOutValues(pFiler, *pProcedural, kFileCodes);
}

// The value of the kind group is still unread at the call. A generic or unknown kind gives null,
// but value groups that follow are still consumed.
KaGiMaterialTexturePtr KaDbMaterialTextures::dxfInFileTexture(KaDbDxfFiler* pFiler)
{
  return dxfInValues(pFiler, kFileCodes, true, newOfKind(pFiler->rdInt16()), true);
}

KaGiMaterialTexturePtr KaDbMaterialTextures::dxfInCopyTexture(KaDbDxfFiler* pFiler, int& channel)
{
  // Replaced only after both 277 groups are read, so each early return below reports no channel.
  // An unknown kind still reports its channel, with a null texture.
  channel = -1;
  pFiler->rdBool();
  if (atEnd(pFiler))
    return nullptr;
  if (pFiler->nextItem() != kKindCode)
  {
    pFiler->pushBackItem();
    return nullptr;
  }
  const int read = pFiler->rdInt16();
  if (atEnd(pFiler))
    return nullptr;
  if (pFiler->nextItem() != kKindCode)
  {
    pFiler->pushBackItem();
    return nullptr;
  }
  const int kind = pFiler->rdInt16();
  if (kind == -1)
    return nullptr;
  channel = read;
  if (kind == KaGiProceduralTexture::kGeneric)
  {
    auto pGeneric = std::make_shared<KaGiGenericTexture>();
    KaGiVariant definition;
    dxfInVariant(pFiler, definition);
    pGeneric->setDefinition(definition);
    return pGeneric;
  }
  return dxfInValues(pFiler, kFileCodes, true, newOfKind(kind), true);
}

bool KaDbMaterialTextures::dxfOutProcedural(KaDbDxfFiler* pFiler, const KaGiMaterialTexture* pTexture, int sourceCode)
{
  const auto* pProcedural = dynamic_cast<const KaGiProceduralTexture*>(pTexture);
  if (!pProcedural || pProcedural->type() == KaGiProceduralTexture::kGeneric)
    return false;
  // dxfInProcedural begins after this group, so whoever calls it must have read the source
  // already.
  pFiler->wrInt16(sourceCode, KaGiMaterialMap::kProcedural);
  pFiler->wrInt16(kKindCode, static_cast<KaInt16>(pProcedural->type()));
  dxfOutValues(pFiler, *pProcedural, kRecordCodes);
  return true;
}

// No kind is known at the start: values count once 277 has come, and are then matched by code in
// any order.
KaGiMaterialTexturePtr KaDbMaterialTextures::dxfInProcedural(KaDbDxfFiler* pFiler)
{
  return dxfInValues(pFiler, kRecordCodes, false, nullptr, false);
}
