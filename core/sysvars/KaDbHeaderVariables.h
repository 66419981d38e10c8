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
#include "KaDbHeaderVariableRows.h"

#include <iterator>
#include <type_traits>
#include <utility>

// TEMPORARY: the current annotation scale is held through the run-time base until
// KaDbAnnotationScale exists; then this becomes KaSmartPtr<KaDbAnnotationScale>.
using KaDbAnnotationScalePtr = KaRxObjectPtr;

// Whether a dictionary form can carry a value of the stored type T.
template <class T>
constexpr bool kaSysVarFormSuits(KaSysVarForm form)
{
  using F = KaSysVarForm;
  if (form == F::kNone)
    return true;
  if constexpr (std::is_same_v<T, double>)
    return form == F::kReal || form == F::kAngle;
  else if constexpr (std::is_same_v<T, bool>)
    return form == F::kFlag || form == F::kBoolean;
  else if constexpr (std::is_same_v<T, KaInt8> || std::is_same_v<T, KaUInt8>)
    return form == F::kInt8;
  else if constexpr (std::is_same_v<T, KaCodePageId>)
    return form == F::kCodePage;
  else if constexpr (std::is_same_v<T, KaInt16> || std::is_same_v<T, KaUInt16> || std::is_enum_v<T>)
    return form == F::kInt16;
  else if constexpr (std::is_same_v<T, KaInt32> || std::is_same_v<T, KaUInt32>)
    return form == F::kInt32;
  else if constexpr (std::is_same_v<T, KaInt64>)
    return form == F::kInt64;
  else if constexpr (std::is_same_v<T, KaString>)
    return form == F::kText;
  else if constexpr (std::is_same_v<T, KaCmTransparency>)
    return form == F::kTransparency;
  else if constexpr (std::is_same_v<T, KaCmColor>)
    return form == F::kColor;
  else if constexpr (std::is_same_v<T, KaGePoint2d>)
    return form == F::kPoint2d;
  else if constexpr (std::is_base_of_v<KaDbObjectId, T>)
    return form == F::kRecord;
  else if constexpr (std::is_same_v<T, KaDbDate>)
    return form == F::kDate;
  else if constexpr (std::is_same_v<T, KaDbAnnotationScalePtr>)
    return form == F::kScale;
  else
    return false;
}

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

  // How each variable is set through the database, by position.
  static constexpr KaHvSetterKind kSetterKinds[] = {
#define KA_HV_SETTER_KIND_ROW(Name, Type, Imperial, Metric, Setter, ...) KA_HV_SETTER_KIND(Setter),
      KA_DB_HEADER_VARIABLES(KA_HV_SETTER_KIND_ROW)
#undef KA_HV_SETTER_KIND_ROW
  };
  // The first opcode of the run the database's undo records give the typed setters, in definition order.
  static constexpr KaInt16 kFirstOpcode = 16;
  // The undo opcode of a variable's setter; -1 for a variable without one in the run.
  static constexpr KaInt16 opcode(Id id)
  {
    const int index = static_cast<int>(id);
    if (!kaHvInOpcodeRun(kSetterKinds[index]))
      return -1;
    KaInt16 op = kFirstOpcode;
    for (int i = 0; i < index; ++i)
      op += kaHvInOpcodeRun(kSetterKinds[i]) ? 1 : 0;
    return op;
  }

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

// The undo records of the typed setters form one dense run, 16 to 247, in definition order; the current
// multileader style and annotation scale own 140 and 141 of it.
static_assert(KaDbHeaderVariables::opcode(KaDbHeaderVariables::Id::kHPPATHWIDTH) == 16);
static_assert(KaDbHeaderVariables::opcode(KaDbHeaderVariables::Id::kCMLEADERSTYLE) == 140);
static_assert(KaDbHeaderVariables::opcode(KaDbHeaderVariables::Id::kCANNOSCALE) == 141);
static_assert(KaDbHeaderVariables::opcode(KaDbHeaderVariables::Id::kMATERIALFBX) == 247);
static_assert(KaDbHeaderVariables::opcode(KaDbHeaderVariables::Id::kTEXTSTYLE) == -1);

// Each dictionary entry's form and converter suit the variable's stored type.
#define KA_HV_ENTRY_CHECK_ROW(Name, Type, Imperial, Metric, Setter, Entry, ...)                                 \
  static_assert(kaSysVarFormSuits<Type>(KA_HV_ENTRY_FORM(Entry)), #Name ": its form does not suit its type");  \
  static_assert(kaSysVarConverterSuits(KA_HV_ENTRY_FORM(Entry), KA_HV_ENTRY_CONVERTER(Entry)),                \
                #Name ": its converter does not suit its form");
KA_DB_HEADER_VARIABLES(KA_HV_ENTRY_CHECK_ROW)
#undef KA_HV_ENTRY_CHECK_ROW

#endif
