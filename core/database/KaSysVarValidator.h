#ifndef KA_SYS_VAR_VALIDATOR_H
#define KA_SYS_VAR_VALIDATOR_H

#include "KaDbObjectId.h"
#include "KaError_InvalidSysvarValue.h"

#include <type_traits>

class KaDbDatabase;

// The tables the reference rules look in.
enum KaSysVarTable
{
  kKaSysVarBlockTable,
  kKaSysVarTextStyleTable,
  kKaSysVarLinetypeTable
};

// Whether an id names a live record owned by that table of the database (the tables' own classes
// are not needed to tell). The table is opened first: its open errors pass through.
KA_EXPORT bool kaDbIsRecordOf(KaDbDatabase* pDb, KaSysVarTable table, const KaDbObjectId& id);
// A standard lineweight, or by layer, by block or default.
KA_EXPORT bool kaDbIsValidLineWeight(int weight);

// The check of a proposed variable value: bound to the database, the variable's name and a copy of
// the value. Each rule throws KaError_InvalidSysvarValue naming the variable when it rejects the
// value, and changes nothing.
template <class T>
class KaSysVarValidator
{
public:
  KaSysVarValidator(KaDbDatabase* pDb, const wchar_t* name, const T& value) : m_pDb(pDb), m_name(name), m_value(value) {}

  void ValidateNone() const {}
  void ValidateBOOL() const {}
  void ValidateColor() const {}
  void ValidateDecSep() const {}

  // lo <= value <= hi in the variable's own type; a NaN is outside every range.
  template <class L>
  void ValidateRange(L lo, L hi) const
  {
    const T low = static_cast<T>(lo);
    const T high = static_cast<T>(hi);
    if (!(low <= m_value && m_value <= high))
      throwRange(lo, hi);
  }
  void ValidatePositive() const
  {
    if (!(m_value >= 0))
      throw KaError_InvalidSysvarValue(m_name);
  }
  void ValidatePositiveNonZero() const
  {
    if (!(m_value > 0))
      throw KaError_InvalidSysvarValue(m_name);
  }
  // A real range with a tolerance of 1e-10 at both ends.
  void ValidateDouble(double lo, double hi) const
  {
    const double value = static_cast<double>(m_value);
    if (!(lo - 1e-10 <= value && value <= hi + 1e-10))
      throw KaError_InvalidSysvarValue(m_name, lo, hi);
  }
  // The standard lineweights and by layer, by block, default.
  void ValidateLineWeight(bool) const
  {
    if (!kaDbIsValidLineWeight(static_cast<int>(m_value)))
      throw KaError_InvalidSysvarValue(m_name);
  }
  void ValidateDimBlock() const { validateRecord(true, kKaSysVarBlockTable); }
  void ValidateTextStyle(bool allowNull) const { validateRecord(allowNull, kKaSysVarTextStyleTable); }
  void ValidateLinetype(bool allowNull) const { validateRecord(allowNull, kKaSysVarLinetypeTable); }

private:
  template <class L>
  [[noreturn]] void throwRange(L lo, L hi) const
  {
    if constexpr (std::is_floating_point_v<T>)
      throw KaError_InvalidSysvarValue(m_name, static_cast<double>(lo), static_cast<double>(hi));
    else
      throw KaError_InvalidSysvarValue(m_name, static_cast<int>(lo), static_cast<int>(hi));
  }
  void validateRecord(bool allowNull, KaSysVarTable table) const
  {
    KaDbObjectId id;
    if constexpr (std::is_base_of_v<KaDbObjectId, T>)
      id = m_value;
    if (id.isNull() && allowNull)
      return;
    if (!m_pDb || id.isNull() || !kaDbIsRecordOf(m_pDb, table, id))
      throw KaError_InvalidSysvarValue(m_name);
  }

  KaDbDatabase* m_pDb;
  const wchar_t* m_name;
  T m_value;
};

#endif
