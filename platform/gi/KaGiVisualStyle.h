#ifndef KA_GI_VISUAL_STYLE_H
#define KA_GI_VISUAL_STYLE_H

#include "KaGiVariant.h"
#include "KaRxClassList.h"

// A visual style's settings: 58 numbered properties, each a value of a fixed type and an operation code.
class KA_EXPORT KaGiVisualStyle : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaGiVisualStyle);

public:
  static constexpr int kPropertyCount = 58;

  // The value type of a property; kUndefined outside 0 to 57.
  static KaGiVariant::VariantType propertyType(int id);
  // The value of a property in a style of the custom type (10).
  static KaGiVariant defaultValue(int id);
  // The operation of a property in a new style: 1, but 0 for properties 51 and 52.
  static int defaultOperation(int id);

  virtual bool setType(int type) = 0;
  virtual int type() const = 0;
  // Operation alone: false outside 0 to 57.
  virtual bool setTrait(int id, int operation) = 0;
  // False outside 0 to 57, for no value, or for a value of another type than the property's.
  virtual bool setTrait(int id, const KaGiVariant* pValue, int operation) = 0;
  // The value (empty outside 0 to 57) and, when asked, its operation (untouched outside 0 to 57).
  virtual KaGiVariant trait(int id, int* pOperation = nullptr) const = 0;
  // -1 outside 0 to 57.
  virtual int operation(int id) const = 0;

  bool setTrait(int id, bool value, int operation);
  bool setTrait(int id, KaInt32 value, int operation);
  bool setTrait(int id, double value, int operation);
  bool setTrait(int id, const KaCmEntityColor& value, int operation);
  bool setTrait(int id, const KaString& value, int operation);
  // Sets or clears bits of an int property; false when it is no int property.
  bool setTraitFlag(int id, KaUInt32 bits, bool on);
  bool traitFlag(int id, KaUInt32 bits) const;

  // Gives every property the values of a style of the type (operations stay); throws KaError (invalid
  // input) for a type other than 0 to 27.
  void configureForType(int type);
};

#endif
