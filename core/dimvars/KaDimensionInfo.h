#ifndef KA_DIMENSION_INFO_H
#define KA_DIMENSION_INFO_H

#include "KaCmColor.h"
#include "KaDbHeaderTypes.h"
#include "KaDbObjectId.h"
#include "KaResBuf.h"
#include "KaString.h"

#include "KaDimensionVariables.inc"

#include <utility>

class KaDbAuditInfo;
class KaDbDatabase;
class KaDbObject;

// Bounds and defaults the dimension-variable table names.
constexpr double kDimMax = 1.7976931348623157e308;  // the largest finite double
constexpr double kDimMin = 2.2250738585072014e-308; // the smallest positive normalised double
constexpr double kDimPiOver4 = 0.7853981633974483;  // DIMJOGANG's default, 45 degrees

// One complete set of dimension variables: a plain value record with one field per variable.
// The setters store what they are given; checks, undo and notifications belong to the owner (the
// database header or a dimension style).
class KA_EXPORT KaDimensionInfo
{
public:
#define KA_DIM_COUNT_ROW(...) +1
  static constexpr int kCount = 0 KA_DIMENSION_VARIABLES(KA_DIM_COUNT_ROW);
#undef KA_DIM_COUNT_ROW

  // The imperial set.
  KaDimensionInfo();

  // Stores the imperial set for measurement 0 and the metric set for any other value.
  void setDefaultVar(KaDb::MeasurementValue measurement);

#define KA_DIM_ACCESSORS(Name, name, Type, ...)                                                            \
  Type name() const { return m_##name; }                                                                  \
  void set##Name(Type value) { m_##name = std::move(value); }                                             \
  static Type defVal##Name(KaDb::MeasurementValue measurement);
  KA_DIMENSION_VARIABLES(KA_DIM_ACCESSORS)
#undef KA_DIM_ACCESSORS

  // The legacy DIMFIT, derived from DIMATFIT and DIMTMOVE, and its split back into them.
  int dimfit() const;
  void setDimfit(int value);
  // The legacy DIMUNIT, derived from DIMLUNIT and DIMFRAC, and its split back into them.
  int dimunit() const;
  void setDimunit(int value);

  // The variable of a DXF group code in its override form (1000 text, 1005 handle, 1040 real,
  // 1070 integer; a colour keeps only its index); null for a code the record does not hold.
  KaResBufPtr getByDxfCode(int code) const;
  // Stores the value of the buffer into the variable of the code: 68 for a null buffer or a value
  // of another kind, 122 for a handle without a database; unknown codes change nothing. The arrow
  // names of codes 5 to 7 are looked up as arrow blocks (KaDmUtil::getArrowId).
  void setByDxfCode(int code, const KaResBuf* pValue, KaDbDatabase* pDb);

  // Every variable in table order through its audit rule: a bad value is reported (naming the owner,
  // else the database header) and, when the audit fixes, set to the default of the drawing's
  // measurement or to the repair its rule names.
  void auditDimInfo(KaDbAuditInfo* pAudit, KaDbDatabase* pDb, const KaDbObject* pOwner);

  // The table position of a DXF group code, or -1.
  static int indexOfDxfCode(int code);
  // The upper-case name of the variable at a table position; null outside 0..kCount-1.
  static const wchar_t* variableName(int index);

private:
#define KA_DIM_FIELD(Name, name, Type, ...) Type m_##name{};
  KA_DIMENSION_VARIABLES(KA_DIM_FIELD)
#undef KA_DIM_FIELD
};

#endif
