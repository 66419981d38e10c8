#ifndef KA_DB_HEADER_VARIABLES_H
#define KA_DB_HEADER_VARIABLES_H

#include "KaCmColor.h"
#include "KaCmTransparency.h"
#include "KaDbDate.h"
#include "KaDbHeaderTypes.h"
#include "KaDbObjectId.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"
#include "KaRxObjectPtr.h"
#include "KaString.h"

#include "KaDbHeaderVariables.inc"

#include <iterator>
#include <utility>

// TEMPORARY: the current annotation scale is held through the run-time base until
// KaDbAnnotationScale exists; then this becomes KaSmartPtr<KaDbAnnotationScale>.
using KaDbAnnotationScalePtr = KaRxObjectPtr;

// The stored value of every header variable of a drawing, one field each in definition order,
// with raw accessors: a raw getter reads the field, a raw setter stores the value as given, with
// no check, no comparison, no undo record and no notification. Loaders, undo, defaults and audit
// repairs use them; the database's typed setters end in them. The database implementation record
// derives from this class and may hide a raw setter that needs the database (CANNOSCALE).
class KA_EXPORT KaDbHeaderVariables
{
public:
#define KA_HV_COUNT_ROW(...) +1
  static constexpr int kCount = 0 KA_DB_HEADER_VARIABLES(KA_HV_COUNT_ROW);
#undef KA_HV_COUNT_ROW

  // The variables by their position in the table (kLUNITS, k3DDWFPREC): the rows of the file
  // module's and the program's header tables name the variable they file by its id.
  enum class Id : int
  {
#define KA_HV_ID_ROW(Name, ...) k##Name,
    KA_DB_HEADER_VARIABLES(KA_HV_ID_ROW)
#undef KA_HV_ID_ROW
  };

  // The upper-case names, by position, for checks made while compiling.
  static constexpr const char* kNames[] = {
#define KA_HV_NAME_ROW(Name, ...) #Name,
      KA_DB_HEADER_VARIABLES(KA_HV_NAME_ROW)
#undef KA_HV_NAME_ROW
  };

  // A variable's stored type and raw accessors, by its id: Variable<Id::kLUNITS>::Type, get(h), set(h, v).
  template <Id id>
  struct Variable;

  // The imperial set, as a drawing being read starts out, except DWGCODEPAGE, which is 0 until
  // the file or the creation of a new drawing gives it.
  KaDbHeaderVariables();

  // Stores the defaults of a new drawing, one raw store per variable in definition order: the
  // metric values for any measurement other than 0 (MEASUREMENT itself then becomes 1), and a
  // newly created FINGERPRINTGUID on every call.
  void setHeaderDefaults(KaDb::MeasurementValue measurement);

  // The variable at a position of the definition order (upper case); null outside 0..kCount-1.
  static const wchar_t* variableName(int index);
  // Whether the database offers a validating setter; false also outside 0..kCount-1.
  static bool hasTypedSetter(int index);

#define KA_HV_ACCESSORS(Name, Type, ...)         \
  Type get##Name() const { return m_##Name; }    \
  void set##Name(Type value) { m_##Name = std::move(value); }
  KA_DB_HEADER_VARIABLES(KA_HV_ACCESSORS)
#undef KA_HV_ACCESSORS

protected:
#define KA_HV_FIELD(Name, Type, ...) Type m_##Name{};
  KA_DB_HEADER_VARIABLES(KA_HV_FIELD)
#undef KA_HV_FIELD

private:
  static KaString newGuid();
};

#define KA_HV_VARIABLE_ROW(Name, ValueType, ...)                                                            \
  template <>                                                                                              \
  struct KaDbHeaderVariables::Variable<KaDbHeaderVariables::Id::k##Name>                                   \
  {                                                                                                        \
    using Type = ValueType;                                                                                \
    static Type get(const KaDbHeaderVariables& h) { return h.get##Name(); }                                \
    static void set(KaDbHeaderVariables& h, Type value) { h.set##Name(std::move(value)); }                 \
  };
KA_DB_HEADER_VARIABLES(KA_HV_VARIABLE_ROW)
#undef KA_HV_VARIABLE_ROW

static_assert(std::size(KaDbHeaderVariables::kNames) == KaDbHeaderVariables::kCount);

#endif
