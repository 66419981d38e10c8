/*
 * Maps numbered properties onto the places where a visual style keeps them. A write checks the id
 * and the value's type, passes the value to the face, edge or display part, to one of three own
 * colours or to the value array, and stores the operation last. Reading takes the same route
 * backwards, so the switches in setTrait, trait and colorOf have to agree on where an id lives.
 * Colours travel through variants as raw values; the colour overload of setTrait and colorOf are
 * the route that keeps their names.
 */
#include "KaGiVisualStyleImpl.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaGiVisualStyleImpl, KaGiVisualStyle, {
  KaSmartPtr<KaGiVisualStyleImpl> p = KaRxObjectImpl<KaGiVisualStyleImpl>::createObject();
  return KaRxObjectPtr(p.get());
});

bool checkPropRange(int property)
{
  return property >= 0 && property < KaGiVisualStyle::kPropertyCount;
}

namespace
{
using Face = KaGiFaceStyleImpl;
using Edge = KaGiEdgeStyleImpl;

// A colour of a part takes the raw value alone: a property write carries no colour or book name.
KaCmColor bareColor(const KaGiVariant& value)
{
  KaCmColor color;
  color.setColor(value.asColor().color());
  return color;
}

KaGiVariant colorVariant(const KaCmColorBase& color)
{
  // The variant gets the raw colour value only, so names are lost on this route; colorOf returns
  // them.
  KaCmEntityColor entityColor;
  entityColor.setColor(color.color());
  return KaGiVariant(entityColor);
}

KaGiVariant intVariant(KaInt32 value)
{
  return KaGiVariant(value);
}
} // namespace

KaGiVisualStyleImpl::KaGiVisualStyleImpl()
{
  for (int id = 0; id < kPropertyCount; ++id)
  {
    // Operations are set for all ids, values only for those held here. The parts start from their
    // own member defaults: id 5 begins as the face part's 30.0, while id 30 goes to m_values and
    // id 41 to m_colors[0].
    m_operations[id] = defaultOperation(id);
    if (KaCmColor* pColor = ownColor(id))
      pColor->setColor(defaultValue(id).asColor().color());
    else if (id > 27 && id != 53)
      m_values[id] = defaultValue(id);
  }
}

KaCmColor* KaGiVisualStyleImpl::ownColor(int id)
{
  return const_cast<KaCmColor*>(static_cast<const KaGiVisualStyleImpl*>(this)->ownColor(id));
}

// Null tells the caller that the id's value is not one of the three own colours and has to be
// looked for elsewhere.
const KaCmColor* KaGiVisualStyleImpl::ownColor(int id) const
{
  switch (id)
  {
  case 41:
    return &m_colors[0];
  case 44:
    return &m_colors[1];
  case 51:
    return &m_colors[2];
  default:
    return nullptr;
  }
}

bool KaGiVisualStyleImpl::setType(int type)
{
  try
  {
    // Only a KaError counts as a refusal; any other exception goes on to the caller.
    configureForType(type);
  }
  catch (const KaError&)
  {
    return false;
  }
  m_type = type;
  return true;
}

bool KaGiVisualStyleImpl::setTrait(int id, int operation)
{
  if (!checkPropRange(id))
    return false;
  m_operations[id] = operation;
  return true;
}

bool KaGiVisualStyleImpl::setTrait(int id, const KaGiVariant* pValue, int operation)
{
  // A value of another type is refused, not converted, so an integer can't be written to a
  // property of type double.
  if (!checkPropRange(id) || !pValue || pValue->type() != propertyType(id))
    return false;
  const KaGiVariant& v = *pValue;
  switch (id)
  {
  case 0: m_face.setLightingModel(v.asInt()); break;
  case 1: m_face.setLightingQuality(v.asInt()); break;
  case 2: m_face.setFaceColorMode(v.asInt()); break;
  case 3: m_face.setFaceModifiers(static_cast<KaUInt32>(v.asInt())); break;
  // Passing the bit's present state as the enabling flag leaves the modifiers unchanged. With
  // modifiers 2 the opacity bit 1 is clear, false is passed and they stay 2; with 3, true sets a
  // bit that is already there. The edge cases below work the same way.
  case 4: m_face.setOpacityLevel(v.asDouble(), m_face.isFaceModifierFlagSet(Face::kOpacity)); break;
  case 5: m_face.setSpecularAmount(v.asDouble(), m_face.isFaceModifierFlagSet(Face::kSpecular)); break;
  // True would switch the face colour mode to kMono as a side effect of writing the colour.
  case 6: m_face.setMonoColor(bareColor(v), false); break;
  case 7: m_edge.setEdgeModel(v.asInt()); break;
  case 8: m_edge.setEdgeStyles(static_cast<KaUInt32>(v.asInt())); break;
  case 9: m_edge.setIntersectionColor(bareColor(v)); break;
  case 10: m_edge.setObscuredColor(bareColor(v)); break;
  case 11: m_edge.setObscuredLinetype(v.asInt()); break;
  case 12: m_edge.setIntersectionLinetype(v.asInt()); break;
  case 13: m_edge.setCreaseAngle(v.asDouble()); break;
  case 14: m_edge.setEdgeModifiers(static_cast<KaUInt32>(v.asInt())); break;
  case 15: m_edge.setEdgeColor(bareColor(v), m_edge.isEdgeModifierFlagSet(Edge::kColor)); break;
  case 16: m_edge.setOpacityLevel(v.asDouble(), m_edge.isEdgeModifierFlagSet(Edge::kOpacity)); break;
  case 17: m_edge.setEdgeWidth(v.asInt(), m_edge.isEdgeModifierFlagSet(Edge::kWidth)); break;
  case 18: m_edge.setOverhangAmount(v.asInt(), m_edge.isEdgeModifierFlagSet(Edge::kOverhang)); break;
  case 19: m_edge.setJitterAmount(v.asInt(), m_edge.isEdgeModifierFlagSet(Edge::kJitter)); break;
  case 20: m_edge.setSilhouetteColor(bareColor(v)); break;
  // The cast keeps the low 16 bits: 40000 is stored as -25536 here, and 70000 isolines (23) as
  // 4464. Reading the property gives the narrowed number, not the one written.
  case 21: m_edge.setSilhouetteWidth(static_cast<KaInt16>(v.asInt())); break;
  case 22: m_edge.setHaloGap(v.asInt(), m_edge.isEdgeModifierFlagSet(Edge::kHaloGap)); break;
  case 23: m_edge.setIsolines(static_cast<KaUInt16>(v.asInt())); break;
  case 24: m_edge.setHidePrecision(v.asBoolean()); break;
  case 25: m_display.setDisplaySettings(static_cast<KaUInt32>(v.asInt())); break;
  case 26: m_display.setBrightness(v.asDouble()); break;
  case 27: m_display.setShadowType(v.asInt()); break;
  case 53: m_edge.setWiggleAmount(v.asInt(), m_edge.isEdgeModifierFlagSet(Edge::kWiggle)); break;
  default:
    if (KaCmColor* pColor = ownColor(id))
      pColor->setColor(v.asColor().color());
    else
      m_values[id] = v;
    break;
  }
  m_operations[id] = operation;
  return true;
}

bool KaGiVisualStyleImpl::setTrait(int id, const KaCmColorBase& color, int operation)
{
  // Unlike the variant overload, this one hands on the whole colour object. A colour property that
  // has neither a part nor an own colour behind it is refused before its operation is touched.
  if (!checkPropRange(id) || propertyType(id) != KaGiVariant::kColor)
    return false;
  switch (id)
  {
  case 6: m_face.setMonoColor(color, false); break;
  case 9: m_edge.setIntersectionColor(color); break;
  case 10: m_edge.setObscuredColor(color); break;
  case 15: m_edge.setEdgeColor(color, m_edge.isEdgeModifierFlagSet(Edge::kColor)); break;
  case 20: m_edge.setSilhouetteColor(color); break;
  default:
    if (KaCmColor* pColor = ownColor(id))
      *pColor = color;
    else
      return false;
    break;
  }
  m_operations[id] = operation;
  return true;
}

bool KaGiVisualStyleImpl::trait(int id, KaGiVariant& value, int* pOperation) const
{
  if (!checkPropRange(id))
    return false;
  // Bit sets travel as signed integers with the same bits; setTrait casts them back to unsigned,
  // so even the top bit survives the round trip.
  const auto asInt = [](KaUInt32 bits) { return intVariant(static_cast<KaInt32>(bits)); };
  switch (id)
  {
  case 0: value = intVariant(m_face.lightingModel()); break;
  case 1: value = intVariant(m_face.lightingQuality()); break;
  case 2: value = intVariant(m_face.faceColorMode()); break;
  case 3: value = asInt(m_face.faceModifiers()); break;
  case 4: value = KaGiVariant(m_face.opacityLevel()); break;
  case 5: value = KaGiVariant(m_face.specularAmount()); break;
  case 6: value = colorVariant(m_face.monoColor()); break;
  case 7: value = intVariant(m_edge.edgeModel()); break;
  case 8: value = asInt(m_edge.edgeStyles()); break;
  case 9: value = colorVariant(m_edge.intersectionColor()); break;
  case 10: value = colorVariant(m_edge.obscuredColor()); break;
  case 11: value = intVariant(m_edge.obscuredLinetype()); break;
  case 12: value = intVariant(m_edge.intersectionLinetype()); break;
  case 13: value = KaGiVariant(m_edge.creaseAngle()); break;
  case 14: value = asInt(m_edge.edgeModifiers()); break;
  case 15: value = colorVariant(m_edge.edgeColor()); break;
  case 16: value = KaGiVariant(m_edge.opacityLevel()); break;
  case 17: value = intVariant(m_edge.edgeWidth()); break;
  case 18: value = intVariant(m_edge.overhangAmount()); break;
  case 19: value = intVariant(m_edge.jitterAmount()); break;
  case 20: value = colorVariant(m_edge.silhouetteColor()); break;
  case 21: value = intVariant(m_edge.silhouetteWidth()); break;
  case 22: value = intVariant(m_edge.haloGap()); break;
  case 23: value = intVariant(m_edge.isolines()); break;
  case 24: value = KaGiVariant(m_edge.hidePrecision()); break;
  case 25: value = asInt(m_display.displaySettings()); break;
  case 26: value = KaGiVariant(m_display.brightness()); break;
  case 27: value = intVariant(m_display.shadowType()); break;
  case 53: value = intVariant(m_edge.wiggleAmount()); break;
  default:
    if (const KaCmColor* pColor = ownColor(id))
      value = colorVariant(*pColor);
    else
      value = m_values[id];
    break;
  }
  if (pOperation)
    *pOperation = m_operations[id];
  return true;
}

KaGiVariant KaGiVisualStyleImpl::trait(int id, int* pOperation) const
{
  KaGiVariant value;
  // The result is not needed: for an id out of range the default-constructed variant is returned
  // and the operation is left unwritten.
  trait(id, value, pOperation);
  return value;
}

int KaGiVisualStyleImpl::operation(int id) const
{
  return checkPropRange(id) ? m_operations[id] : -1;
}

KaCmColor KaGiVisualStyleImpl::colorOf(int id) const
{
  switch (id)
  {
  case 6: return KaCmColor(m_face.monoColor());
  case 9: return KaCmColor(m_edge.intersectionColor());
  case 10: return KaCmColor(m_edge.obscuredColor());
  case 15: return KaCmColor(m_edge.edgeColor());
  case 20: return KaCmColor(m_edge.silhouetteColor());
  default:
    if (const KaCmColor* pColor = ownColor(id))
      return *pColor;
    return KaCmColor();
  }
}
