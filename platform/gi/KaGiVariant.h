#ifndef KA_GI_VARIANT_H
#define KA_GI_VARIANT_H

#include "KaCmEntityColor.h"
#include "KaRootExport.h"
#include "KaString.h"

#include <utility>
#include <vector>

// One value of a visual-style property or of a texture's definition: a bool, an int, a double, a colour,
// a text, or a table of named values. Empty until set.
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
    kTable = 6,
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
  // Makes the variant a table (emptied when it was none) and sets the named element, replacing one there.
  void setElem(const KaString& name, const KaGiVariant& value);
  // The named element; null when there is none or the variant is no table.
  const KaGiVariant* getElem(const KaString& name) const;
  int elementCount() const { return static_cast<int>(m_elements.size()); }
  const KaString& elementName(int i) const { return m_elements[static_cast<std::size_t>(i)].first; }
  const KaGiVariant& element(int i) const { return m_elements[static_cast<std::size_t>(i)].second; }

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
  std::vector<std::pair<KaString, KaGiVariant>> m_elements; // a table's, in the order they were set
};

#endif
