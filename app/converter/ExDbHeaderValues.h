#ifndef EX_DB_HEADER_VALUES_H
#define EX_DB_HEADER_VALUES_H

#include "KaCmColor.h"
#include "KaDbDate.h"
#include "KaDbHandle.h"
#include "KaDbObjectId.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"
#include "KaString.h"

#include <limits>
#include <type_traits>
#include <variant>

class KaDbDwgFiler;

// Whether a value fits the bits of an integer type read signed or unsigned: files keep such bits either way.
template <class I>
constexpr bool exFitsIntegerBits(KaInt64 value)
{
  using S = std::make_signed_t<I>;
  using U = std::make_unsigned_t<I>;
  return value >= static_cast<KaInt64>(std::numeric_limits<S>::min()) &&
         (value < 0 || static_cast<KaUInt64>(value) <= static_cast<KaUInt64>(std::numeric_limits<U>::max()));
}

// Where the header filer takes the values of the header items from and puts them: a drawing's
// database, or anything else that keeps values by item name or binding. Integers travel as 64-bit values;
// the filer narrows them to the item's width when writing and widens them when reading; a value
// beyond the width (read as signed or unsigned) is written as the nearest end and reported.
class ExDbHeaderValues
{
public:
  using Value = std::variant<bool, KaInt64, double, KaString, KaDbHandle, KaDbObjectId, KaGePoint2d, KaGePoint3d,
                             KaDbDate, KaCmColor>;
  // The filer operation of an item (a date and a colour file themselves).
  enum Kind
  {
    Bool,
    Int8,
    UInt8,
    Int16,
    Int32,
    Int64,
    Double,
    String,
    DbHandle,
    HardPointer,
    HardOwner,
    Point2d,
    Point3d,
    Date,
    Colour
  };

  // What an item is to the database, as the item table binds it: a header variable by its
  // KaDbHeaderVariables::Id, a dimension variable by its position in the dimension table, or
  // neither (then the item is known by its name alone).
  struct Binding
  {
    enum Table
    {
      kNone,
      kHeader,
      kDimension
    };
    Table table = kNone;
    int index = -1;
  };

  virtual ~ExDbHeaderValues() = default;

  // The value to write for an item.
  virtual Value value(const KaString& name, Kind kind, Binding binding) = 0;
  // A value read for an item.
  virtual void setValue(const KaString& name, Kind kind, Binding binding, const Value& value) = 0;
  // The references a purge or wblock-clone filer must see after the items.
  virtual void addTrailingReferences(KaDbDwgFiler* pFiler) = 0;
  // A value the filer could not file as it is ("$NAME: value 300 does not fit ..."); a keeper that
  // has someone to tell passes it on.
  virtual void report(const KaString& text) { (void)text; }
};

#endif
