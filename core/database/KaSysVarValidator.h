#ifndef KA_SYS_VAR_VALIDATOR_H
#define KA_SYS_VAR_VALIDATOR_H

#include "KaCmColor.h"
#include "KaCmTransparency.h"
#include "KaDbObjectId.h"
#include "KaError_InvalidSysvarValue.h"

#include <type_traits>

class KaDbDatabase;

// The tables the reference rules look in.
enum KaSysVarTable
{
  kKaSysVarBlockTable,
  kKaSysVarTextStyleTable,
  kKaSysVarLinetypeTable,
  kKaSysVarLayerTable,
  kKaSysVarDimStyleTable,
  kKaSysVarUcsTable
};

// The dictionaries the style rules look in; each is made first when the drawing has none.
enum KaSysVarDictionary
{
  kKaSysVarMLStyleDictionary,
  kKaSysVarTableStyleDictionary,
  kKaSysVarDetailViewStyleDictionary,
  kKaSysVarSectionViewStyleDictionary,
  kKaSysVarMLeaderStyleDictionary,
  kKaSysVarPlotStyleNameDictionary,
  kKaSysVarVisualStyleDictionary,
  kKaSysVarMaterialDictionary,
  kKaSysVarLayoutDictionary
};

// Whether an id names a live record owned by that table of the database (the tables' own classes
// are not needed to tell). The table is opened first: its open errors pass through.
KA_EXPORT bool kaDbIsRecordOf(KaDbDatabase* pDb, KaSysVarTable table, const KaDbObjectId& id);
// The same for the table of a given id, which must open (its open errors pass through).
KA_EXPORT bool kaDbIsRecordOfTable(KaDbDatabase* pDb, const KaDbObjectId& tableId, const KaDbObjectId& id);
// Whether the dictionary of the database holds the id as an entry; its open errors pass through.
KA_EXPORT bool kaDbIsEntryOf(KaDbDatabase* pDb, KaSysVarDictionary dictionary, const KaDbObjectId& id);
// The same for the dictionary of a given id: its open errors pass through, and an object that is no
// dictionary fails with eNotThatKindOfClass.
KA_EXPORT bool kaDbIsEntryOfDictionary(const KaDbObjectId& dictionaryId, const KaDbObjectId& id);
// A standard lineweight, or by layer, by block or default.
KA_EXPORT bool kaDbIsValidLineWeight(int weight);
// ANNOTATIVEDWG's first check: whether model space holds an annotative entity (ANNOTATIVEDWG is then stored
// as 0); result 3 where the entity walk is not built yet.
KA_EXPORT bool kaDbHasAnnotativeObjects(KaDbDatabase* pDb);
// MLEADERSCALE's check of the current multileader style: result 3 until its class is built.
KA_EXPORT bool kaDbIsCurrentMLeaderStyleAnnotative(KaDbDatabase* pDb);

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
  template <class L, class H>
  void ValidateRange(L lo, H hi) const
  {
    const T low = static_cast<T>(lo);
    const T high = static_cast<T>(hi);
    if (!(low <= m_value && m_value <= high))
      throwRange(lo, hi);
  }
  // A NaN is refused by every rule on reals: it compares false both ways.
  template <class B>
  void ValidateGr(B bound) const
  {
    if (isNan() || static_cast<T>(bound) >= m_value)
      throw KaError_InvalidSysvarValue(m_name);
  }
  template <class B>
  void ValidateEqGr(B bound) const
  {
    if (isNan() || m_value < static_cast<T>(bound))
      throw KaError_InvalidSysvarValue(m_name);
  }
  void ValidateNonZero() const
  {
    if (m_value == 0)
      throw KaError_InvalidSysvarValue(m_name);
  }
  // 0 to 4, each also with 32, 64 or both added.
  void ValidatePDMODE() const
  {
    if ((static_cast<unsigned>(static_cast<int>(m_value)) & 0xFF9Fu) > 4u)
      throw KaError_InvalidSysvarValue(m_name);
  }
  // Every colour but none.
  void ValidateCmColor() const
  {
    if (m_value.colorMethod() == KaCmEntityColor::kNone)
      throw KaError_InvalidSysvarValue(m_name);
  }
  void ValidateTransparency() const
  {
    if (m_value.isInvalid())
      throw KaError_InvalidSysvarValue(m_name);
  }
  // A drawing whose model space holds annotative entities keeps ANNOTATIVEDWG 0 (stored as the check
  // finds them) and refuses any value; otherwise 0 or 1.
  void ValidateANNOTATIVEDWG() const
  {
    if (database() && kaDbHasAnnotativeObjects(database()))
      throw KaError_InvalidSysvarValue(m_name);
    ValidateRange(0, 1);
  }
  // Not below 0, and 0 while the current multileader style is annotative.
  void ValidateMLeaderScale() const
  {
    if (!(m_value >= 0))
      throw KaError_InvalidSysvarValue(m_name);
    if (m_value != 0 && m_pDb && kaDbIsCurrentMLeaderStyleAnnotative(m_pDb))
      throw KaError_InvalidSysvarValue(m_name);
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
  // The standard lineweights, and unless standardOnly is set also by layer, by block and default.
  void ValidateLineWeight(bool standardOnly) const
  {
    const int weight = static_cast<int>(m_value);
    if (!kaDbIsValidLineWeight(weight) || (standardOnly && weight < 0))
      throw KaError_InvalidSysvarValue(m_name);
  }
  // A record of the symbol table tableId; a null value only when allowNull is set. The drawing is
  // needed even for a null value.
  void ValidateTableRecordId(const KaDbObjectId& tableId, bool allowNull) const
  {
    KaDbDatabase* pDb = drawing();
    const KaDbObjectId id = idValue();
    if (id.isNull() && allowNull)
      return;
    if (id.isNull() || !kaDbIsRecordOfTable(pDb, tableId, id))
      throw KaError_InvalidSysvarValue(m_name);
  }
  // An entry of the dictionary dictionaryId; a null value never is one.
  void ValidateDictObjectId(const KaDbObjectId& dictionaryId) const
  {
    drawing();
    const KaDbObjectId id = idValue();
    if (id.isNull() || !kaDbIsEntryOfDictionary(dictionaryId, id))
      throw KaError_InvalidSysvarValue(m_name);
  }
  void ValidateDimBlock() const { validateRecord(true, kKaSysVarBlockTable); }
  // The layer and text-style rules ask for the drawing before they accept a null value.
  void ValidateTextStyle(bool allowNull) const
  {
    drawing();
    validateRecord(allowNull, kKaSysVarTextStyleTable);
  }
  void ValidateLinetype(bool allowNull) const { validateRecord(allowNull, kKaSysVarLinetypeTable); }
  void ValidateLayer(bool allowNull) const
  {
    drawing();
    validateRecord(allowNull, kKaSysVarLayerTable);
  }
  void ValidateDimStyle() const { validateRecord(false, kKaSysVarDimStyleTable); }
  void ValidateUcsRec() const { validateRecord(true, kKaSysVarUcsTable); }
  void ValidateMLStyle() const { validateEntry(false, kKaSysVarMLStyleDictionary); }
  void ValidateTableStyle() const { validateEntry(false, kKaSysVarTableStyleDictionary); }
  void ValidateViewDetailStyle() const { validateEntry(false, kKaSysVarDetailViewStyleDictionary); }
  void ValidateViewSectionStyle() const { validateEntry(false, kKaSysVarSectionViewStyleDictionary); }
  void ValidateMLeaderStyle() const { validateEntry(false, kKaSysVarMLeaderStyleDictionary); }
  void ValidatePSName() const { validateEntry(true, kKaSysVarPlotStyleNameDictionary); }
  void ValidateVisualStyle() const { validateEntry(true, kKaSysVarVisualStyleDictionary); }
  void ValidateMaterial() const { validateEntry(true, kKaSysVarMaterialDictionary); }
  void ValidateLayout() const { validateEntry(false, kKaSysVarLayoutDictionary); }

protected:
  bool isNan() const
  {
    if constexpr (std::is_floating_point_v<T>)
      return m_value != m_value;
    return false;
  }
  template <class L, class H>
  [[noreturn]] void throwRange(L lo, H hi) const
  {
    if constexpr (std::is_floating_point_v<T>)
      throw KaError_InvalidSysvarValue(m_name, static_cast<double>(lo), static_cast<double>(hi));
    else
      throw KaError_InvalidSysvarValue(m_name, static_cast<int>(lo), static_cast<int>(hi));
  }
  KaDbDatabase* database() const
  {
    if (m_pDb)
      return m_pDb;
    if constexpr (std::is_base_of_v<KaDbObjectId, T>)
      return m_value.database();
    return nullptr;
  }
  // The drawing the value is for; the name error when neither the validator nor the value knows it.
  KaDbDatabase* drawing() const
  {
    KaDbDatabase* pDb = database();
    if (!pDb)
      throw KaError_InvalidSysvarValue(m_name);
    return pDb;
  }
  KaDbObjectId idValue() const
  {
    if constexpr (std::is_base_of_v<KaDbObjectId, T>)
      return m_value;
    return KaDbObjectId();
  }
  void validateRecord(bool allowNull, KaSysVarTable table) const
  {
    const KaDbObjectId id = idValue();
    if (id.isNull() && allowNull)
      return;
    KaDbDatabase* pDb = database();
    if (!pDb || id.isNull() || !kaDbIsRecordOf(pDb, table, id))
      throw KaError_InvalidSysvarValue(m_name);
  }
  void validateEntry(bool allowNull, KaSysVarDictionary dictionary) const
  {
    const KaDbObjectId id = idValue();
    if (id.isNull() && allowNull)
      return;
    KaDbDatabase* pDb = database();
    if (!pDb || id.isNull() || !kaDbIsEntryOf(pDb, dictionary, id))
      throw KaError_InvalidSysvarValue(m_name);
  }

  KaDbDatabase* m_pDb;
  const wchar_t* m_name;
  T m_value;
};

#endif
