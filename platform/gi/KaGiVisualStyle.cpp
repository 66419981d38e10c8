/*
 * Supplies the property types and defaults of a visual style and the helpers that write through
 * the virtual setTrait and trait of a derived class. The typed setters wrap their value in a
 * variant and pass it on, so type checking happens in one place. configureForType first puts every
 * property back to its default and then changes the few that set a type apart. Nothing is stored
 * here; the derived class owns the values and operations.
 */
#include "KaGiVisualStyle.h"
#include "KaError.h"

namespace
{
using V = KaGiVariant;

// Indexed by property number, eight to a row, so the third row starts at 16. The order must match
// the numbers used in defaultValue and configureForType.
constexpr V::VariantType kTypes[KaGiVisualStyle::kPropertyCount] = {
    V::kInt,     V::kInt,     V::kInt,     V::kInt,     V::kDouble,  V::kDouble,  V::kColor,   V::kInt,
    V::kInt,     V::kColor,   V::kColor,   V::kInt,     V::kInt,     V::kDouble,  V::kInt,     V::kColor,
    V::kDouble,  V::kInt,     V::kInt,     V::kInt,     V::kColor,   V::kInt,     V::kInt,     V::kInt,
    V::kBoolean, V::kInt,     V::kDouble,  V::kInt,     V::kBoolean, V::kBoolean, V::kBoolean, V::kBoolean,
    V::kBoolean, V::kBoolean, V::kBoolean, V::kBoolean, V::kBoolean, V::kInt,     V::kDouble,  V::kDouble,
    V::kInt,     V::kColor,   V::kInt,     V::kInt,     V::kColor,   V::kBoolean, V::kInt,     V::kInt,
    V::kInt,     V::kBoolean, V::kInt,     V::kColor,   V::kDouble,  V::kInt,     V::kString,  V::kBoolean,
    V::kDouble,  V::kDouble,
};

KaCmEntityColor rgb(KaUInt8 r, KaUInt8 g, KaUInt8 b)
{
  return KaCmEntityColor(r, g, b);
}

KaCmEntityColor method(KaCmEntityColor::ColorMethod m)
{
  return KaCmEntityColor(m);
}
} // namespace

KaGiVariant::VariantType KaGiVisualStyle::propertyType(int id)
{
  // The range check comes before the table read, so any int may be passed in.
  return id >= 0 && id < kPropertyCount ? kTypes[id] : KaGiVariant::kUndefined;
}

int KaGiVisualStyle::defaultOperation(int id)
{
  return id == 51 || id == 52 ? 0 : 1;
}

KaGiVariant KaGiVisualStyle::defaultValue(int id)
{
  // Only defaults that differ from false, 0 or 0.0 are listed, along with the colours and the
  // text. Each value must have the type kTypes gives its property, or setTrait will refuse it.
  switch (id)
  {
  case 0:
  case 1:
    return V(KaInt32(2));
  case 4:
    return V(0.6);
  case 5:
    return V(30.0);
  case 6:
    return V(rgb(255, 255, 255));
  case 7:
  case 11:
  case 12:
  case 17:
  case 25:
    return V(KaInt32(1));
  case 8:
    return V(KaInt32(4));
  case 9:
  case 15:
  case 20:
    return V(method(KaCmEntityColor::kForeground));
  case 10:
    return V(method(KaCmEntityColor::kNone));
  case 13:
  case 16:
  case 39:
  case 52:
  case 56:
  case 57:
    return V(1.0);
  case 14:
    return V(KaInt32(8));
  case 18:
    return V(KaInt32(6));
  case 19:
  case 53:
    return V(KaInt32(2));
  case 21:
    return V(KaInt32(5));
  case 29:
  case 30:
    return V(true);
  case 37:
  case 42:
  case 46:
  case 47:
  case 48:
  case 50:
    return V(KaInt32(50));
  case 41:
    return V(rgb(0, 0, 0));
  case 43:
    return V(KaInt32(3));
  case 44:
    return V(rgb(0, 0, 255));
  case 51:
    return V(method(KaCmEntityColor::kByLayer));
  case 54:
    return V(KaString(L"strokes_ogs.tif"));
  default:
    break;
  }
  switch (propertyType(id))
  {
  case V::kBoolean:
    return V(false);
  case V::kInt:
    return V(KaInt32(0));
  case V::kDouble:
    return V(0.0);
  default:
    // Reached for numbers outside 0 to 57, since every colour and text property has its own case
    // above.
    return V();
  }
}

bool KaGiVisualStyle::setTrait(int id, bool value, int operation)
{
  const KaGiVariant v(value);
  // Passing the address picks the virtual overload that takes a variant pointer; the bool overload
  // would need a conversion.
  return setTrait(id, &v, operation);
}

bool KaGiVisualStyle::setTrait(int id, KaInt32 value, int operation)
{
  const KaGiVariant v(value);
  // The value's C++ type decides the variant's type, so an int given for a double property is
  // refused, not converted.
  return setTrait(id, &v, operation);
}

bool KaGiVisualStyle::setTrait(int id, double value, int operation)
{
  const KaGiVariant v(value);
  return setTrait(id, &v, operation);
}

bool KaGiVisualStyle::setTrait(int id, const KaCmEntityColor& value, int operation)
{
  const KaGiVariant v(value);
  return setTrait(id, &v, operation);
}

bool KaGiVisualStyle::setTrait(int id, const KaString& value, int operation)
{
  const KaGiVariant v(value);
  return setTrait(id, &v, operation);
}

bool KaGiVisualStyle::setTraitFlag(int id, KaUInt32 bits, bool on)
{
  if (propertyType(id) != KaGiVariant::kInt)
    return false;
  int op = 1;
  // Reads the current operation along with the value, so that writing the new bits back leaves the
  // operation as it was. With an old value of 8, turning on bits 3 stores 11, and turning them off
  // again stores 8.
  const KaUInt32 old = static_cast<KaUInt32>(trait(id, &op).asInt());
  return setTrait(id, static_cast<KaInt32>(on ? old | bits : old & ~bits), op);
}

bool KaGiVisualStyle::traitFlag(int id, KaUInt32 bits) const
{
  // All the asked bits must be set: a value of 8 asked for bits 9 answers false. Asking for 0 bits
  // of an int property answers true.
  return propertyType(id) == KaGiVariant::kInt && (static_cast<KaUInt32>(trait(id).asInt()) & bits) == bits;
}

// Our choice of the values of each type, over the custom defaults: how faces are lit (0), shown (2), how
// edges are drawn (7, 8), and the 2D-wireframe marker (28).
void KaGiVisualStyle::configureForType(int type)
{
  // Thrown before any property is written, so a bad type leaves the style unchanged. The type
  // number itself is not stored by this method.
  if (type < 0 || type > 27)
    throw KaError(eInvalidInput, KaString().format(L"visual style type %d", type));
  // Resetting everything first makes the result independent of the type the style was configured
  // for before.
  for (int id = 0; id < kPropertyCount; ++id)
  {
    int op = 1;
    trait(id, &op);
    const KaGiVariant v = defaultValue(id);
    setTrait(id, &v, op);
  }
  // Passes the property's present operation back in, so only the value changes.
  const auto setInt = [&](int id, KaInt32 value) { setTrait(id, value, operation(id)); };
  switch (type)
  {
  case 0: // Flat
  case 1: // FlatWithEdges
    setInt(0, 1);
    setInt(7, type == 1 ? 2 : 0);
    break;
  case 2: // Gouraud
  case 3: // GouraudWithEdges
    setInt(0, 2);
    setInt(7, type == 3 ? 2 : 0);
    break;
  case 4: // 2dWireframe
    setTrait(28, true, operation(28));
    // Property 30 defaults to true, so it has to be turned off explicitly. Together with 28 it
    // separates this type from Wireframe, which sets 0 and 7 to the same values.
    setTrait(30, false, operation(30));
    setInt(0, 0);
    setInt(7, 1);
    break;
  case 5: // Wireframe
    setInt(0, 0);
    setInt(7, 1);
    break;
  case 6: // Hidden
    setInt(0, 0);
    setInt(2, 1);
    setInt(7, 2);
    setInt(8, 2);
    break;
  case 8: // Realistic
    setInt(0, 2);
    setInt(7, 0);
    break;
  case 9: // Conceptual
    setInt(0, 3);
    setInt(7, 2);
    break;
  case 23: // Shades of Gray
    setInt(2, 3);
    setTrait(6, KaCmEntityColor(128, 128, 128), operation(6));
    break;
  case 24: // Sketchy
    setInt(7, 2);
    // Gives 11: the default 8 stays set and bits 1 and 2 join it.
    setInt(14, 8 | 1 | 2);
    break;
  case 25: // X-Ray
    setTrait(4, 0.5, operation(4));
    setInt(3, 1);
    break;
  case 26: // Shaded with edges
    setInt(7, 2);
    break;
  // Types with no case, such as 7 and the custom type 10, keep the plain defaults.
  default:
    break;
  }
}
