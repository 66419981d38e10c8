#ifndef KA_DB_EVAL_VARIANT_VALUE_TYPE_H
#define KA_DB_EVAL_VARIANT_VALUE_TYPE_H

#include "KaDbEvalVariant.h"
#include "KaRxValueType.h"

// Evaluation variants as the property system sees them: "KaDbEvalVariant", copied by the variant's own
// operations, equal by its equality, printed by its toString.
class KA_EXPORT KaDbEvalVariantValueType : public KaRxValueType
{
public:
  KaDbEvalVariantValueType() : KaRxValueType(KaString(L"KaDbEvalVariant"), false) {}
  bool subEqualTo(const void* a, const void* b) const override;

protected:
  KaString subToString(const void* pValue) const override;
};

// Made on first use and entered in the class dictionary under its name unless the variant's run-time class
// holds it; del takes its own entry out and deletes the value type.
template <>
struct KA_EXPORT KaRxValueType::Desc<KaDbEvalVariant>
{
  static const KaRxValueType& value();
  static void del();
};

#endif
