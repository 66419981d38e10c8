#ifndef KA_GI_VARIANT_H
#define KA_GI_VARIANT_H

#include "KaCmEntityColor.h"
#include "KaRootExport.h"
#include "KaString.h"

// One value of a visual-style property: a bool, an int, a double, a colour or a text. Empty until set.
class KA_EXPORT KaGiVariant
{
public:
  enum VariantType
  {
    kUndefined = 0,
    kBoolean = 1,
    kInt = 2,
    kDouble = 3,
    kColor = 4,
    kString = 5,
  };

  KaGiVariant() = default;
  explicit KaGiVariant(bool value) { set(value); }
  explicit KaGiVariant(KaInt32 value) { set(value); }
  explicit KaGiVariant(double value) { set(value); }
  explicit KaGiVariant(const KaCmEntityColor& value) { set(value); }
  explicit KaGiVariant(const KaString& value) { set(value); }

  VariantType type() const { return m_type; }

  void set(bool value);
  void set(KaInt32 value);
  void set(double value);
  void set(const KaCmEntityColor& value);
  void set(const KaString& value);

  // A value of another type converts where it can: numbers to numbers and bools, else 0 or empty.
  bool asBoolean() const;
  KaInt32 asInt() const;
  double asDouble() const;
  KaCmEntityColor asColor() const;
  KaString asString() const { return m_type == kString ? m_text : KaString(); }

  bool operator==(const KaGiVariant& other) const;
  bool operator!=(const KaGiVariant& other) const { return !(*this == other); }

private:
  VariantType m_type = kUndefined;
  KaInt32 m_int = 0; // a bool as 0 or 1, an int, a colour's packed word
  double m_double = 0.0;
  KaString m_text;
};

#endif
