#ifndef KA_DB_VIEW_STYLE_LAYOUT_H
#define KA_DB_VIEW_STYLE_LAYOUT_H

#include "KaDbObjectId.h"
#include "KaString.h"

#include <cstddef>
#include <vector>

class KaDbDwgFiler;
class KaDbDxfFiler;

// The fields of a section of a view style (or of render settings) as its files give them: in a fixed order, the same group
// code standing for several fields (the colour, text style and height of each part), some fields given
// only by some versions. A layout is that order; its values are one per field, with whether the file
// gave it, so that a style is written back as read. The last field may be a count followed by that many
// reals (the hatch angles of a section view).
class KaDbViewStyleLayout
{
public:
  struct Field
  {
    const wchar_t* name;
    int code;
    bool optional;
    bool countedReals; // a 90 count, then that many 40 groups
  };

  struct Value
  {
    bool present = false;
    KaInt64 integer = 0;
    double real = 0.0;
    KaString text;
    KaDbObjectId id;
    std::vector<double> reals;
    bool operator==(const Value&) const = default;
  };

  struct Values
  {
    std::vector<Value> values;
    std::size_t cursor = 0; // while reading DXF: the next field
    bool operator==(const Values& other) const { return values == other.values; }
  };

  KaDbViewStyleLayout(const Field* pFields, std::size_t count) : m_pFields(pFields), m_count(count) {}
  // The section every view style begins with (AcDbModelDocViewStyle): version, description, whether it
  // changed, and in newer files its display name and flags.
  static const KaDbViewStyleLayout& modelDoc();
  // The section render settings begin with (AcDbRenderSettings): version, name, fog and background
  // switches, environment image, description, display index.
  static const KaDbViewStyleLayout& renderSettings();
  std::size_t count() const { return m_count; }
  const Field& field(std::size_t i) const { return m_pFields[i]; }
  // Every field present with its default (zero, empty, null).
  Values defaults() const;
  // The group at the cursor's place, optional fields before it skipped; false when it has none.
  bool dxfRead(Values& v, KaDbDxfFiler* pFiler, int code) const;
  // Whether every field that is not optional was read.
  bool complete(const Values& v) const;
  void dxfOut(const Values& v, KaDbDxfFiler* pFiler) const;
  void dwgIn(Values& v, KaDbDwgFiler* pFiler) const;
  void dwgOut(const Values& v, KaDbDwgFiler* pFiler) const;
  // The index of the n-th field of a code (0 first), or count() for none.
  std::size_t find(int code, int n = 0) const;

private:
  const Field* m_pFields;
  std::size_t m_count;
};

#endif
