#include "KaDbHeaderVariables.h"
#include "KaRxInit.h"

namespace
{
struct VariableInfo
{
  const wchar_t* name;
  bool typedSetter;
};

#define KA_HV_INFO(Name, Type, Imperial, Metric, Setter, ...) {L## #Name, KA_HV_SETTER_KIND(Setter) != KaHvSetterKind::kNone},
const VariableInfo s_variables[] = {KA_DB_HEADER_VARIABLES(KA_HV_INFO)};
#undef KA_HV_INFO

static_assert(sizeof(s_variables) / sizeof(s_variables[0]) == KaDbHeaderVariables::kCount);
} // namespace

KaDbHeaderVariables::KaDbHeaderVariables()
{
  setHeaderDefaults(KaDb::kEnglish);
  setDWGCODEPAGE(KaCodePageId(0));
}

// The metric value when the row has one and the measurement asks for it, else the imperial one.
#define KA_HV_DEFAULT_VALUE(Type, Imperial, ...) __VA_OPT__(metric ? Type(__VA_ARGS__) :) Type(Imperial)

void KaDbHeaderVariables::setHeaderDefaults(KaDb::MeasurementValue measurement)
{
  const bool metric = measurement != KaDb::kEnglish;
#define KA_HV_STORE_DEFAULT(Name, Type, Imperial, Metric, ...) set##Name(KA_HV_DEFAULT_VALUE(Type, Imperial, Metric));
  KA_DB_HEADER_VARIABLES(KA_HV_STORE_DEFAULT)
#undef KA_HV_STORE_DEFAULT
}

#undef KA_HV_DEFAULT_VALUE

const wchar_t* KaDbHeaderVariables::variableName(int index)
{
  return index >= 0 && index < kCount ? s_variables[index].name : nullptr;
}

bool KaDbHeaderVariables::hasTypedSetter(int index)
{
  return index >= 0 && index < kCount && s_variables[index].typedSetter;
}

KaString KaDbHeaderVariables::newGuid()
{
  if (KaRxSystemServices* pServices = karxSystemServices())
    return pServices->createGuid();
  // Without a host (tools, tests) the run-time's own services still make a proper GUID.
  KaRxSystemServices services;
  return services.createGuid();
}
