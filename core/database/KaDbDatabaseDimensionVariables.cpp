/*
 * Generates the database's dimension-variable accessors, and the replay of their undo records,
 * from the single table KA_DIMENSION_VARIABLES. A setter hands its change to
 * KaDbHeaderValueProtocol together with an opcode derived from the variable's row;
 * replayDimensionUndo turns such an opcode back into a call of the same setter. Both directions
 * rely on the same row order.
 */
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaSysVarValidator.h"
#include "KaDbDatabaseInternal.h"
#include "KaDbHeaderValueProtocol.h"

namespace
{
// The opcode is this base plus the zero-based row: the first variable has 375, the third 377.
constexpr int kFirstDimensionOpcode = 375;

// One enumerator for each table row, numbered from 0. Inserting or moving a row shifts the opcodes
// of those after it.
enum DimensionIndex
{
#define KA_DB_DIMENSION_INDEX(Name, name, ...) kDimension_##name,
  KA_DIMENSION_VARIABLES(KA_DB_DIMENSION_INDEX)
#undef KA_DB_DIMENSION_INDEX
};

} // namespace

bool KaDbDatabaseInternal::isDimensionOpcode(int opcode)
{
  // The upper bound is exclusive, so kCount has to agree with the number of table rows.
  return opcode >= kFirstDimensionOpcode && opcode < kFirstDimensionOpcode + KaDimensionInfo::kCount;
}

void KaDbDatabaseInternal::replayDimensionUndo(KaDbDatabase* pDb, KaDbDwgFiler* pFiler, int opcode)
{
  // An opcode outside the table matches no case: nothing is read from the filer and no variable
  // changes.
  switch (opcode - kFirstDimensionOpcode)
  {
#define KA_DB_DIMENSION_REPLAY(Name, name, Type, ...)   \
  case kDimension_##name:                              \
    pDb->set##Name(KaDbHeaderValueProtocol::read<Type>(pFiler)); \
    return;
    KA_DIMENSION_VARIABLES(KA_DB_DIMENSION_REPLAY)
#undef KA_DB_DIMENSION_REPLAY
  }
}

// The getter reads the dimension info directly. The setter describes the variable to the protocol:
// name, opcode, validation rule, raw read and write, and the two notifications. The description
// holds only a pointer into the upper-case string, which therefore has to live until change
// returns.
#define KA_DB_DEFINE_DIMENSION_ACCESSORS(Name, name, Type, Code, Imperial, Metric, Rule, ...)           \
  Type KaDbDatabase::name() const                                                                     \
  {                                                                                                   \
    return m_pDbImpl->dimensionInfo().name();                                                         \
  }                                                                                                   \
  void KaDbDatabase::set##Name(Type value)                                                            \
  {                                                                                                   \
    /* The rule names the variable in lower case, the notifications in upper case. */                 \
    KaString upper(L## #name);                                                                        \
    upper.makeUpper();                                                                                \
    const KaDbHeaderValueProtocol::Variable<Type> variable{                                           \
        upper.c_str(),                                                                                \
        static_cast<KaInt16>(kFirstDimensionOpcode + kDimension_##name),                              \
        [](KaDbDatabase* pDb, const Type& v) { KaSysVarValidator<Type>(pDb, L## #name, v).Validate##Rule; }, \
        [](const KaDbDatabaseImpl* pImpl) { return pImpl->dimensionInfo().name(); },                  \
        [](KaDbDatabaseImpl* pImpl, Type&& v) { pImpl->dimensionInfo().set##Name(std::move(v)); },   \
        &KaDbDatabaseImpl::fire_headerSysVar_##name##_WillChange,                                     \
        &KaDbDatabaseImpl::fire_headerSysVar_##name##_Changed,                                        \
        true};                                                                                        \
    KaDbHeaderValueProtocol::change(this, variable, std::move(value));                                \
  }
KA_DIMENSION_VARIABLES(KA_DB_DEFINE_DIMENSION_ACCESSORS)
#undef KA_DB_DEFINE_DIMENSION_ACCESSORS

int KaDbDatabase::dimfit() const
{
  return m_pDbImpl->dimensionInfo().dimfit();
}

// Unlike the generated setters, this one and setDimunit write straight to the dimension info,
// without the protocol's rule, opcode or notifications.
void KaDbDatabase::setDimfit(int value)
{
  m_pDbImpl->dimensionInfo().setDimfit(value);
}

int KaDbDatabase::dimunit() const
{
  return m_pDbImpl->dimensionInfo().dimunit();
}

void KaDbDatabase::setDimunit(int value)
{
  m_pDbImpl->dimensionInfo().setDimunit(value);
}
