#ifndef KA_DB_VIEW_STYLE_LAYOUT_H
#define KA_DB_VIEW_STYLE_LAYOUT_H

#include "KaCmColor.h"
#include "KaDbObjectId.h"
#include "KaResult.h"
#include "KaString.h"

#include <array>
#include <cstddef>
#include <vector>

class KaDbAuditInfo;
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
    int dwgFrom = 0;   // DWG files: the first version that holds it
  };

  struct Value
  {
    bool present = false;
    KaInt64 integer = 0;
    double real = 0.0;
    KaString text;
    KaDbObjectId id;
    std::vector<double> reals;
    KaCmColor color; // a colour (62): DWG keeps the whole colour, DXF its index
    bool operator==(const Value&) const = default;
  };

  struct Values
  {
    std::vector<Value> values;
    std::size_t cursor = 0; // while reading DXF: the next field
    bool operator==(const Values& other) const { return values == other.values; }
  };

  // pDwgOrder: the fields DWG files hold, by index in their order (the part numbers, 71, they leave out and
  // are counted from 0 on reading); null: DWG files have a form this system does not know.
  KaDbViewStyleLayout(const Field* pFields, std::size_t count, const std::size_t* pDwgOrder = nullptr,
                      std::size_t dwgCount = 0)
      : m_pFields(pFields), m_count(count), m_pDwgOrder(pDwgOrder), m_dwgCount(dwgCount)
  {
  }
  bool hasDwgFileForm() const { return m_pDwgOrder != nullptr; }
  // The section every view style begins with (AcDbModelDocViewStyle): version, description, whether it
  // changed, and in newer files its display name and flags.
  static const KaDbViewStyleLayout& modelDoc();
  // The section render settings begin with (AcDbRenderSettings): version, name, fog and background
  // switches, environment image, description, display index.
  static const KaDbViewStyleLayout& renderSettings();
  // No fields: the kind's section of an object that has only its own.
  static const KaDbViewStyleLayout& none();
  std::size_t count() const { return m_count; }
  const Field& field(std::size_t i) const { return m_pFields[i]; }
  // Every field that is not optional present with its default (zero, empty, null; parts numbered from 0).
  Values defaults() const;
  // The group at the cursor's place, optional fields before it skipped; false when it has none.
  bool dxfRead(Values& v, KaDbDxfFiler* pFiler, int code) const;
  // Whether every field that is not optional was read.
  bool complete(const Values& v) const;
  void dxfOut(const Values& v, KaDbDxfFiler* pFiler) const;
  // DWG files: the fields of the DWG order, each in its own form (colours whole, references in the handle
  // stream); the copy filers: every part of every value.
  void dwgIn(Values& v, KaDbDwgFiler* pFiler) const;
  void dwgOut(const Values& v, KaDbDwgFiler* pFiler) const;
  // The kind's values replaced: refused (invalid input) unless one a field; a count follows its reals and
  // the part numbers count the parts.
  KaResult assign(Values& v, const Values& values) const;
  // Reals that are not finite are named and, when the audit fixes, set to 0.
  void audit(Values& v, KaDbAuditInfo* pAudit, const KaDbObjectId& id, const wchar_t* dxfName) const;
  // The index of the n-th field of a code (0 first), or count() for none.
  std::size_t find(int code, int n = 0) const;

private:
  void dwgInFile(Values& v, KaDbDwgFiler* pFiler) const;
  void dwgOutFile(const Values& v, KaDbDwgFiler* pFiler) const;

  const Field* m_pFields;
  std::size_t m_count;
  const std::size_t* m_pDwgOrder;
  std::size_t m_dwgCount;
};

// A DWG order that is the fields' own order (the DWG form holds what DXF does, in its order).
template <std::size_t N>
constexpr std::array<std::size_t, N> kaFieldsInOrder()
{
  std::array<std::size_t, N> order{};
  for (std::size_t i = 0; i < N; ++i)
    order[i] = i;
  return order;
}

#endif
